#pragma once

#include "nq/ampsim/ui3d/DeviceScene.h"

#include "nq/plugins/ui3d/SceneView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace nq::ampsim::ui3d
{
/** One amplifier or pedal of the rig as a live 3D model with a row of camera buttons, for the
    rig editor's detail area. Message thread only. */
class DevicePanel : public juce::Component
{
public:
    /** A model makes an amplifier, none a pedal. */
    DevicePanel (juce::AudioProcessorValueTreeState& state, const plugins::ui::AssetLibrary& assets,
                 const AmpModel* model, const plugins::ui::FaceDescription& face);
    ~DevicePanel() override;

    /** Called whenever the view reports that it became ready or failed. */
    std::function<void()> onViewStateChanged;

    /** The height the editor gives the panel at that width; deviceLevel while it shows its
        device level. */
    int heightForWidth (int width, bool deviceLevel) const;

    /** False when a pedal's face could not be built; the editor shows the 2D face then. */
    bool isBuilt() const noexcept { return built; }
    plugins::ui3d::SceneView& getView() noexcept { return view; }
    DeviceScene& getDevice() noexcept { return device; }
    juce::TextButton& getButton (DeviceScene::View which) noexcept { return buttons[static_cast<size_t> (which)]; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    DeviceScene device;

public:
    /** Read by the editor, which discards a panel whose device was not built. */
    bool built = false;

private:
    plugins::ui3d::SceneView view;
    // Whole device, front, angled, panel, rear: the order of DeviceScene::View.
    std::array<juce::TextButton, 5> buttons;

    JUCE_DECLARE_NON_COPYABLE (DevicePanel)
};
} // namespace nq::ampsim::ui3d
