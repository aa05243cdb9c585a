#pragma once

#include "nq/plugins/ui/IconTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace nq::drums::ui3d
{
class Kit3DView;

/** The studio's row of buttons along its top edge: one per camera preset (lit while the preset
    holds), the quality button (kept hidden) and "2D". The view sets them up, lays them out and
    lights them. */
class StudioButtons
{
public:
    /** The button of a camera preset, by its index. */
    plugins::ui::IconTextButton& getCameraButton (int preset) noexcept { return cameraButtons[static_cast<std::size_t> (preset)]; }
    juce::TextButton& getQualityButton() noexcept { return qualityButton; }
    juce::TextButton& getTwoDButton() noexcept { return twoDButton; }

private:
    friend class Kit3DView;

    std::array<plugins::ui::IconTextButton, 6> cameraButtons;
    juce::TextButton qualityButton;
    juce::TextButton twoDButton { "2D" };
};
} // namespace nq::drums::ui3d
