#pragma once

#include "nq/plugins/ui/PluginLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::wave::ui
{
/** Ondrel's accent colour. */
inline const juce::Colour waveAccent { 0xff49d9c9 };

/** Strokes the path three times, wide and faint to narrow and solid, so it seems to glow. */
void strokeGlow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width);

/** The front panel's look: dark metal knobs with a glowing value arc; everything else is the suite's. */
class WaveLookAndFeel : public plugins::ui::PluginLookAndFeel
{
public:
    ~WaveLookAndFeel() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float startAngle,
                           float endAngle, juce::Slider&) override;
};
} // namespace nq::wave::ui
