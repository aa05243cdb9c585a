/*
 * Polls the processor from a timer, smooths the deviation and redraws the display. Each tick
 * copies the reading into the shown values, and paint and the status line work from those alone,
 * so needle, colour and text agree within a frame. Timer callbacks and painting both run on the
 * message thread, so the shown values need no lock.
 */
#include "nq/plugins/effects/tools/TunerView.h"

#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::plugins
{

TunerView::TunerView (TunerProcessor& tunerToShow) : tuner (tunerToShow) { startTimerHz (30); }

TunerView::~TunerView() { stopTimer(); }

void TunerView::timerCallback()
{
    const auto now = tuner.getReading();
    reading = now.valid;

    // Without a valid reading the last values stay; the reading flag keeps them off the display.
    if (now.valid)
    {
        // Cents count from the shown note, so gliding makes sense only while that note stays. From
        // 0 towards a steady 20 the needle goes to 7, 11.6 and 14.5; a new note jumps straight to
        // its value.
        if (now.note == shownNote)
            shownCents += (now.cents - shownCents) * 0.35f;
        else
            shownCents = now.cents;
        shownNote = now.note;
        shownFrequency = now.frequency;
    }

    repaint();
}

juce::String TunerView::getStatusLine() const
{
    if (!reading)
        return juce::translate ("Play a single note");

    // Only the plus sign is added here, as a negative number brings its own. The sign follows the
    // unrounded value: 0.3 gives "+0" and -0.3 gives "0".
    const auto cents = static_cast<int> (std::nearbyint (shownCents)); // halves to even
    return (shownCents >= 0.0f ? "+" : "") + juce::String (cents) + " ct   " + juce::String (shownFrequency, 1) + " Hz";
}

void TunerView::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().reduced (8);
    area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));
    const auto colour = inTune (shownCents) ? ui::theme::meterLow : ui::theme::textPrimary;

    // The strips are cut from the top at 72, 44 and 22 pixels, 138 in all. Each is limited to the
    // height left, so a small view loses the lower ones first.
    const auto noteLine = area.removeFromTop (juce::jmin (72, area.getHeight()));
    if (reading)
    {
        g.setColour (colour);
        g.setFont (ui::makeFont (56.0f, juce::Font::bold));
        g.drawText (shownNote, noteLine, juce::Justification::centred, true);
    }
    else
    {
        g.setColour (ui::theme::textDisabled);
        g.setFont (ui::makeFont (56.0f, juce::Font::bold));
        g.drawText (juce::String::fromUTF8 ("\xe2\x80\x93"), noteLine, juce::Justification::centred, true);
    }

    const auto band = area.removeFromTop (juce::jmin (44, area.getHeight())).toFloat();
    const auto scaleWidth = juce::jmax (0.0f, band.getWidth() - 48.0f);
    const auto left = band.getX() + 24.0f;
    const auto centreY = band.getCentreY();
    // Maps -50 cents to the left end, 0 to the middle and +50 to the right end.
    auto xOf = [&] (float cents) { return left + scaleWidth * (cents + 50.0f) / 100.0f; };

    g.setColour (ui::theme::backgroundInput);
    g.fillRoundedRectangle (left, centreY - 5.0f, scaleWidth, 10.0f, 5.0f);
    g.setColour (ui::theme::meterLow.withAlpha (0.35f));
    // The marked zone must keep the same 3 cents as inTune, or the needle would change colour away
    // from its edge.
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (xOf (-3.0f), centreY - 5.0f, xOf (3.0f), centreY + 5.0f));

    for (int cents = -50; cents <= 50; cents += 10)
    {
        // Rounded to whole pixels so the tick lines look evenly sharp.
        const auto x = static_cast<float> (juce::roundToInt (xOf (static_cast<float> (cents))));
        const auto reach = cents == 0 ? 16.0f : 10.0f;
        g.setColour (cents == 0 ? ui::theme::textPrimary : ui::theme::borderStrong);
        g.drawLine (x, centreY - reach, x, centreY + reach);
    }

    if (reading)
    {
        g.setColour (colour);
        // The limit keeps the needle on the scale.
        const auto x = xOf (juce::jlimit (-50.0f, 50.0f, shownCents));
        g.fillRoundedRectangle (x - 3.0f, band.getY(), 6.0f, band.getHeight(), 3.0f);
    }

    const auto textLine = area.removeFromTop (juce::jmin (22, area.getHeight()));
    g.setColour (ui::theme::textSecondary);
    g.setFont (ui::makeFont (13.0f));
    g.drawText (getStatusLine(), textLine, juce::Justification::centred, true);
}

} // namespace nq::plugins
