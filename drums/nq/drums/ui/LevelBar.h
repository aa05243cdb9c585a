#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nq::drums
{
/** A vertical peak meter from -60 to +6 dB: the bar falls 24 dB/s, the marker holds 1 s then falls
    36 dB/s, never below the bar. Polls its source 30 times a second. */
class LevelBar
    : public juce::Component
    , public juce::SettableTooltipClient
    , private juce::Timer
{
public:
    explicit LevelBar (std::function<float()> source);

    /** One ballistics step of dt seconds. */
    void advance (float seconds);

    float getLevel() const noexcept { return level; }
    float getPeak() const noexcept { return peak; }

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override { advance (1.0f / 30.0f); }

    std::function<float()> source;
    float level = -100.0f;
    float peak = -100.0f;
    float holdSeconds = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelBar)
};
} // namespace nq::drums
