/*
 * Mirrors the processor's notice into a strip with a close button, using the serial to tell a new
 * notice from one already closed.
 */
#include "nq/products/StateNoticeBanner.h"

#include "nq/products/ProductProcessor.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::products
{
StateNoticeBanner::StateNoticeBanner (ProductProcessor& p) : processor (p)
{
    closeButton.setButtonText (juce::translate ("OK"));
    closeButton.setTooltip (juce::translate ("Close this notice"));
    closeButton.onClick = [this]
    {
        // Remembers the serial, not the text: after closing notice 3, notice 4 shows even with the
        // same words.
        closedSerial = shownSerial;
        setVisible (false);
    };
    addAndMakeVisible (closeButton);
    setVisible (false);
    // Picks up a notice that was there before the window, without waiting for the first tick.
    refresh();
    startTimerHz (10);
}

StateNoticeBanner::~StateNoticeBanner() = default;

void StateNoticeBanner::placeIn (juce::Rectangle<int> editorBounds)
{
    setBounds (editorBounds.removeFromBottom (std::min (height, editorBounds.getHeight())));
    toFront (false);
}

void StateNoticeBanner::refresh()
{
    const auto notice = processor.getStateNotice();
    // Both are compared because a clean load empties the text without raising the serial.
    if (notice.serial == shownSerial && notice.text == shownText)
        return;
    shownSerial = notice.serial;
    shownText = notice.text;
    setTooltip (shownText);
    setVisible (shownText.isNotEmpty() && shownSerial != closedSerial);
    if (isVisible())
        toFront (false);
    repaint();
}

void StateNoticeBanner::paint (juce::Graphics& g)
{
    namespace theme = plugins::ui::theme;
    g.fillAll (theme::backgroundElevated);
    g.setColour (theme::record);
    g.fillRect (0, 0, 4, getHeight());
    g.setColour (theme::textPrimary);
    g.setFont (juce::Font (13.0f));
    // The text stays on one line, squeezed to 80% width at most; the tooltip holds it in full.
    g.drawFittedText (shownText, getLocalBounds().withTrimmedLeft (12).withTrimmedRight (closeButton.getWidth() + 12),
                      juce::Justification::centredLeft, 1, 0.8f);
}

void StateNoticeBanner::resized() { closeButton.setBounds (getLocalBounds().removeFromRight (56).reduced (4)); }
} // namespace nq::products
