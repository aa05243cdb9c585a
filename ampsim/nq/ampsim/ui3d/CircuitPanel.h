#pragma once

#include "nq/ampsim/ui3d/CircuitScene.h"

#include "nq/plugins/ui3d/SceneView.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::ampsim::ui3d
{
/** The circuit of an amp or pedal as a 3D open chassis inside the circuit view: two framing
    buttons, parts picked and selected by click, tooltips, section labels, a callout for the
    selected part, a legend of the wire colours and a peak-hold of the activity. Message thread. */
class CircuitPanel
    : public juce::Component
    , public plugins::ui3d::SceneInteraction
{
public:
    CircuitPanel();
    ~CircuitPanel() override;

    /** A part was clicked (press and release within 4 pixels). */
    std::function<void (const juce::String& partId)> onPartClicked;
    /** The 3D view became ready or failed. */
    std::function<void()> onViewStateChanged;

    /** Builds the scene; the camera goes to the whole circuit only when parts or sections changed. */
    void setDescription (const schematic::Description&);
    void setSelected (const juce::String& partId);
    /** Merges into the held peaks, which fall by 18 % per call. */
    void setActivity (const CircuitActivity&);
    /** The part's name, two spaces and its value; empty for an unknown id. */
    juce::String textFor (const juce::String& partId) const;
    void paintLabels (juce::Graphics&);

    /** The selected part's callout box for a text that wants `width` pixels, kept 4 px inside a
        panel of the given size. */
    static juce::Rectangle<int> calloutBox (juce::Point<float> part, int width, int panelWidth, int panelHeight);
    /** How many legend entries fit before 136 px from the panel's right edge, and where each starts. */
    static std::vector<float> legendPositions (int panelWidth);

    plugins::ui3d::SceneView& getView() noexcept { return view; }
    const CircuitScene& getScene() const noexcept { return scene; }
    const CircuitActivity& getHeldActivity() const noexcept { return activity; }
    const juce::String& getSelectedPart() const noexcept { return selectedPart; }

    void resized() override;
    void paint (juce::Graphics&) override;

    int controlAt (const plugins::ui3d::Ray&) override;
    void controlPressed (int, const juce::MouseEvent&) override;
    void controlReleased (int, const juce::MouseEvent&) override;
    void controlDoubleClicked (int) override;
    juce::String controlName (int) override;
    juce::String controlValueText (int) override;

    juce::TextButton wholeButton, partButton;

private:
    struct Overlay : juce::Component
    {
        explicit Overlay (CircuitPanel& o) : owner (o) { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics& g) override { owner.paintLabels (g); }
        CircuitPanel& owner;
    };

    const schematic::Component* findPart (const juce::String& partId) const;

    CircuitScene scene;
    plugins::ui3d::SceneView view;
    std::unique_ptr<Overlay> overlay;
    schematic::Description description;
    juce::StringArray partIds;
    juce::String selectedPart;
    juce::String structureKey;
    CircuitActivity activity;
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE (CircuitPanel)
};
} // namespace nq::ampsim::ui3d
