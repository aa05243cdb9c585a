/*
 * Shows the tuner's note and its deviation in cents as a small meter. A timer polls the tuner 20
 * times a second and hands each reading to applyReading, which stores it and repaints only when
 * the display would visibly change; paint draws from that stored reading alone.
 */
#include "nq/ampsim/editor/TunerView.h"

#include "nq/plugins/i18n/NoteName.h"
#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::ampsim
{
namespace theme = plugins::ui::theme;

TunerView::TunerView (Tuner& tunerToPoll) : inputTuner (tunerToPoll)
{
    setTooltip (TRANS ("Tuner: note and deviation in cents (green = in tune)"));
    startTimerHz (20);
}

juce::String TunerView::noteName (int midiNote) { return plugins::i18n::noteName (midiNote); }

bool TunerView::applyReading (const std::optional<dsp::analysis::Pitch>& reading)
{
    // Compared with the reading on display, not with the last one polled, so slow drift still gets
    // through: with 3.0 shown, 3.4 is ignored and 3.6 is taken. The first test also guards the
    // second, which reads shown only when both hold a value.
    const auto changed = reading.has_value() != shown.has_value() ||
                         (reading && (std::abs (reading->cents - shown->cents) > 0.5f || reading->note != shown->note));
    if (!changed)
        return false;
    shown = reading;
    repaint();
    return true;
}

void TunerView::timerCallback() { applyReading (inputTuner.update()); }

void TunerView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    g.setColour (theme::backgroundInput);
    g.fillRoundedRectangle (x + 1, y + 1, juce::jmax (0.0f, w - 2), juce::jmax (0.0f, h - 2), 4.0f);

    g.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 16.0f, juce::Font::bold));
    g.setColour (shown ? theme::textPrimary : theme::textDisabled);
    g.drawText (shown ? noteName (shown->note) : juce::String ("--"),
                juce::Rectangle<float> (x, y, juce::jmin (w, 44.0f), h), juce::Justification::centred, true);

    // The meter starts 52 points in, right of the note, and ends 4 before the edge: a width of 156
    // gives 100. The clamps keep sizes from going negative in a tiny view.
    const auto mw = juce::jmax (0.0f, juce::jmax (0.0f, w - 48) - 8);
    const auto mh = juce::jmax (0.0f, h - 16);
    g.setColour (theme::borderStrong);
    g.drawRect (juce::Rectangle<float> (x + 52, y + 8, mw, mh), 1.0f);

    const auto m = x + 52 + mw / 2;
    g.setColour (theme::textSecondary);
    g.drawVerticalLine (static_cast<int> (m), y + 8, y + 8 + mh);

    if (!shown)
        return;
    // Two points less than half the frame, so the 4 point wide bar ends at the frame at full
    // deflection.
    const auto half = mw / 2 - 2;
    const auto c = shown->cents;
    // Limited to 50 cents either way: with half = 48, 25 cents moves the bar 24 points right, and
    // 70 cents stops at 48.
    const auto centre = c < -50.0f ? m - half : c > 50.0f ? m + half : m + (c / 50.0f) * half;
    const auto size = std::abs (c);
    g.setColour (size < 5.0f ? theme::meterLow : size < 15.0f ? theme::meterMid : theme::meterHigh);
    g.fillRect (juce::Rectangle<float> (centre - 2, y + 9, 4, mh - 2));
}
} // namespace nq::ampsim
