/*
 * Pulls text from the supplied function into a centred 24-pixel-high display.
 */
#include "nq/plugins/ui/StatusText.h"

namespace nq::plugins::ui
{

StatusText::StatusText (std::function<juce::String()> function) : textFunction (std::move (function))
{
    addAndMakeVisible (display);
    // The first poll happens here, so the text does not wait 100 ms for a tick.
    timerCallback();
    startTimerHz (10);
}

void StatusText::timerCallback()
{
    if (textFunction != nullptr)
        display.setText (textFunction());
}

void StatusText::resized() { display.setBounds (getLocalBounds().withSizeKeepingCentre (getWidth() - 8, 24)); }

} // namespace nq::plugins::ui
