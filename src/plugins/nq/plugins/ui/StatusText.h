#pragma once

#include "nq/plugins/ui/Lcd.h"

#include <functional>

namespace nq::plugins::ui
{

/** A line of status text, polled at 10 Hz; the display repaints only when the text changed. */
class StatusText
    : public juce::Component
    , public juce::Timer
{
public:
    explicit StatusText (std::function<juce::String()> textFunction);

    const Lcd& getDisplay() const noexcept { return display; }

    void resized() override;
    void timerCallback() override;

private:
    std::function<juce::String()> textFunction;
    Lcd display;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusText)
};

} // namespace nq::plugins::ui
