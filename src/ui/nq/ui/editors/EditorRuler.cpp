/*
 * Paints a two-part time strip and turns mouse positions into transport positions. Drawing and
 * dragging both go through the two mapping functions the owner supplies, so the ruler keeps no
 * scroll or zoom of its own and has to be repainted when the mapping changes. A click moves only
 * the transport; the drawn play head follows when the owner next calls setPlayheadSeconds.
 */
#include "nq/ui/editors/EditorRuler.h"

#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::ui
{
namespace theme = plugins::ui::theme;

EditorRuler::EditorRuler (services::TransportService& transportToUse, services::TimelineService& timelineToUse)
    : transport (transportToUse), timeline (timelineToUse)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (TRANS ("Bars and project time. Click or drag to move the play position"));
}

void EditorRuler::setPlayheadSeconds (std::optional<double> seconds)
{
    const bool same = seconds.has_value() == playheadSeconds.has_value() &&
                      (!seconds.has_value() || *seconds == *playheadSeconds); // NaN never equals
    if (same)
        return;

    playheadSeconds = seconds;
    repaint();
}

void EditorRuler::movePlayheadTo (int x)
{
    if (!xToSeconds)
        return;

    // Clamping x holds a drag beyond the strip at its edge. The comparison below also turns a NaN
    // time into 0, since NaN > 0.0 is false.
    const auto seconds = xToSeconds ((double)juce::jlimit (0, getWidth(), x));
    transport.setPositionSeconds (seconds > 0.0 ? seconds : 0.0);
}

double EditorRuler::labelStepSeconds (double secondsPerPixel)
{
    // At 0.05 s per pixel a 2 s step is 40 px wide and is passed over; 5 s gives 100 px and is
    // returned.
    for (const double step : { 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0 })
        if (step / secondsPerPixel >= 64.0)
            return step;

    return 600.0;
}

juce::String EditorRuler::timeLabel (double seconds, double stepSeconds)
{
    const auto minutes = (int)(seconds / 60.0);
    const auto rest = seconds - 60.0 * minutes;
    juce::String text;

    // The seconds are padded to a fixed width: 65.5 s at a 0.5 s step leaves "5.5" after the
    // minute and reads "1:05.5".
    if (stepSeconds >= 1.0)
        text = juce::String (juce::roundToInt (rest)).paddedLeft ('0', 2);
    else if (stepSeconds >= 0.1)
        text = juce::String (rest, 1).paddedLeft ('0', 4);
    else
        text = juce::String (rest, 2).paddedLeft ('0', 5);

    return juce::String (minutes) + ":" + text;
}

// paintPlayhead's triangle reaches 6 px left and 6.5 px right of x, so a margin of 8 px covers it.
bool EditorRuler::isPlayheadDrawn (float x, int width) { return x >= -8.0f && x <= (float)width + 8.0f; }

void EditorRuler::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundPanel);
    const int w = getWidth();
    const int h = getHeight();

    if (!xToSeconds || !secondsToX || w <= 1)
        return;

    auto start = xToSeconds (0.0);
    if (!(start > 0.0))
        start = 0.0;
    const auto end = xToSeconds ((double)w);
    // The negated test also catches a NaN end. An empty span would make secondsPerPixel zero, and
    // labelStepSeconds divides by it.
    if (!(end > start))
        return;

    const auto secondsPerPixel = (end - start) / w;
    const int half = h / 2;
    g.setFont (10.0f);

    const services::GridResolution beats { services::GridResolution::Type::beat, {} };
    int lastLabelEnd = -1000;

    for (const auto& line : timeline.getGridLines (start, end, beats, 5.0 * secondsPerPixel))
    {
        const int x = juce::roundToInt (secondsToX (line.seconds));
        g.setColour (line.isBar ? theme::gridBar : theme::gridBeat);
        g.drawVerticalLine (x, line.isBar ? 0.0f : (float)(half - 5), (float)half);

        // Text width is estimated at 7 px a character: label "12" at x 100 ends at 117, so the
        // next label needs an x above 123. The initial -1000 lets the first one through.
        if (line.isBar && lastLabelEnd + 6 < x)
        {
            const juce::String label (line.barNumber);
            g.setColour (theme::textPrimary);
            g.drawText (label, x + 3, 0, 40, half, juce::Justification::centredLeft, true);
            lastLabelEnd = x + 3 + 7 * label.length();
        }
    }

    const auto step = labelStepSeconds (secondsPerPixel);
    g.setColour (theme::textSecondary);

    // Starting at a multiple of the step keeps the labels on round times while the view scrolls: a
    // start of 7.2 with step 5 begins at 10.
    for (auto t = std::ceil (start / step) * step; t < end; t += step)
    {
        const int x = juce::roundToInt (secondsToX (t));
        g.drawVerticalLine (x, (float)(h - 5), (float)h);
        g.drawText (timeLabel (t, step), x + 3, half, 60, h - half, juce::Justification::centredLeft, true);
    }

    g.setColour (theme::borderSubtle);
    g.drawHorizontalLine (half, 0.0f, (float)w);
    g.drawHorizontalLine (h - 1, 0.0f, (float)w);

    paintPlayhead (g);
}

void EditorRuler::paintPlayhead (juce::Graphics& g) const
{
    if (!playheadSeconds)
        return;

    // secondsToX is called without a test here because paint returns early when it is not set.
    const auto x = (float)secondsToX (*playheadSeconds);
    if (!isPlayheadDrawn (x, getWidth()))
        return;

    g.setColour (theme::textPrimary);
    g.fillRect (x - 0.5f, 0.0f, 1.5f, (float)getHeight());
    juce::Path head;
    head.addTriangle (x - 6.0f, 0.0f, x + 6.5f, 0.0f, x + 0.25f, 9.0f);
    g.fillPath (head);
}

void EditorRuler::mouseDown (const juce::MouseEvent& e) { movePlayheadTo (e.x); }

void EditorRuler::mouseDrag (const juce::MouseEvent& e) { movePlayheadTo (e.x); }
} // namespace nq::ui
