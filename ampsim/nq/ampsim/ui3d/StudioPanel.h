#pragma once

#include "nq/ampsim/ui3d/StudioScene.h"

#include "nq/plugins/ui3d/SceneView.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::ampsim::ui3d
{
/** A cabinet with its close microphones and the room pair in a small studio, with camera
    buttons and labels naming each microphone with its distance and angle. Reads the cabinet's
    state twelve times a second and rebuilds the scene when it changed. Message thread. */
class StudioPanel
    : public juce::Component
    , private juce::Timer
{
public:
    StudioPanel (juce::AudioProcessorValueTreeState& parameters, const plugins::ui::AssetLibrary& assets,
                 CabModule& cab);
    ~StudioPanel() override;

    /** Called whenever the view reports that it became ready or failed. */
    std::function<void()> onViewStateChanged;

    /** Reads the state and rebuilds the scene when it changed. */
    void refresh();
    void showView (StudioScene::View, bool animate);
    /** Display only: the sound stays the same. */
    void setGrilleVisible (bool);
    bool isGrilleVisible() const noexcept { return grilleVisible; }
    void paintLabels (juce::Graphics&);
    /** The text of microphone k's label. */
    juce::String labelText (int mic) const;

    plugins::ui3d::SceneView& getView() noexcept { return view; }
    const StudioScene& getScene() const noexcept { return scene; }

    void resized() override;
    void paint (juce::Graphics&) override;

    juce::TextButton roomButton, cabButton, mic1Button, mic2Button, aboveButton, grilleButton;

private:
    struct Overlay : juce::Component
    {
        explicit Overlay (StudioPanel& o) : owner (o) { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics& g) override { owner.paintLabels (g); }
        StudioPanel& owner;
    };

    void timerCallback() override;

    juce::AudioProcessorValueTreeState& parameters;
    const plugins::ui::AssetLibrary& assets;
    CabModule& cab;
    StudioScene scene;
    plugins::ui3d::SceneView view;
    std::unique_ptr<Overlay> overlay;
    bool grilleVisible = true;
    bool sceneBuilt = false;

    JUCE_DECLARE_NON_COPYABLE (StudioPanel)
};
} // namespace nq::ampsim::ui3d
