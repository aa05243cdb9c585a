#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nq::plugins::ui
{

/** A vertical bar that polls a dB value at 30 Hz: a level (-60..0 dB) or a gain reduction (0..24 dB, from the top). */
class Meter
    : public juce::Component
    , public juce::SettableTooltipClient
    , public juce::Timer
{
public:
    enum class Style
    {
        level = 0,
        reduction = 1
    };

    Meter (Style style, std::function<float()> valueDb, juce::String label);

    /** The value last shown, in dB. */
    float getLastValueDb() const noexcept { return lastValueDb; }

    /** The bar inside the meter's bounds, between the label and the value text. */
    static juce::Rectangle<float> barBounds (juce::Rectangle<int> bounds);

    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    Style style;
    std::function<float()> valueDb;
    juce::String label;
    float lastValueDb = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Meter)
};

} // namespace nq::plugins::ui
