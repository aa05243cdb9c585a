#pragma once

#include "nq/plugins/ui/IconTextButton.h"
#include "nq/plugins/ui3d/SceneView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace nq::drums::ui3d
{
/** The studio's row of buttons along its top edge: one per camera preset (lit while the preset
    holds), the quality button (kept hidden) and "2D" at the right end. The view gives them their
    texts and clicks; this lays them out and lights them. */
class StudioButtons
{
public:
    static constexpr int presetCount = 6;

    /** Lays the row out along the top edge of a view that size. */
    void layout (int viewWidth, int viewHeight);
    /** Lights the preset's button, none while the camera is free, and names the quality. */
    void light (int preset, bool freeCamera, plugins::ui3d::Quality quality);

    /** The button of a camera preset, by its index. */
    plugins::ui::IconTextButton& getCameraButton (int preset) noexcept
    {
        return cameraButtons[static_cast<std::size_t> (preset)];
    }
    juce::TextButton& getQualityButton() noexcept { return qualityButton; }
    juce::TextButton& getTwoDButton() noexcept { return twoDButton; }

private:
    std::array<plugins::ui::IconTextButton, presetCount> cameraButtons;
    juce::TextButton qualityButton;
    juce::TextButton twoDButton { "2D" };
};
} // namespace nq::drums::ui3d
