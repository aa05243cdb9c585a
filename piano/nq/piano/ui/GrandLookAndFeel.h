#pragma once

#include "nq/plugins/ui/PluginLookAndFeel.h"

namespace nq::piano::ui
{
/** Sostavo's controls: a knob with an eleven-tick scale lighting up to the value and an arc from zero,
    and slider text boxes on the input colour with an accent outline while edited. */
class GrandLookAndFeel : public plugins::ui::PluginLookAndFeel
{
public:
    GrandLookAndFeel();

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position, float startAngle,
                           float endAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    /** Whether scale tick i (0..10) is lit at that slider position. */
    static bool tickLit (int tick, float position) noexcept { return (float)tick / 10.0f <= position + 0.001f; }
};
} // namespace nq::piano::ui
