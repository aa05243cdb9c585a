/*
 * Draws the loop bar, grid lines and bar numbers of the visible time, and turns presses into seeks
 * or loop edits. Loop and grid are read from the service at each paint, so no copy of them is kept
 * here. mouseDown fixes the time of the press; mouseDrag uses it as one end of the loop once past
 * the tolerance, and mouseUp seeks to it when the pointer is within the tolerance.
 */
#include "nq/ui/arrange/TimeRuler.h"

#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::ui
{
namespace theme = plugins::ui::theme;

TimeRuler::TimeRuler (services::TransportService& transportToUse, services::TimelineService& timelineToUse)
    : transport (transportToUse), timeline (timelineToUse)
{
}

void TimeRuler::setTimeMapping (TimeMapping newMapping)
{
    mapping = newMapping;
    repaint();
}

void TimeRuler::setGridResolution (services::GridResolution newGrid)
{
    grid = newGrid;
    repaint();
}

void TimeRuler::setSnapEnabled (bool shouldSnap) { snapEnabled = shouldSnap; }

double TimeRuler::secondsAt (int x) const
{
    auto seconds = mapping.xToSeconds ((double)x);

    // Written so that NaN becomes 0 too, before the grid sees the value.
    if (!(seconds > 0.0))
        seconds = 0.0;

    return snapEnabled ? timeline.snapSeconds (seconds, grid) : seconds;
}

int TimeRuler::barNumberStep (const juce::Array<services::GridLine>& lines, double pixelsPerSecond,
                              const juce::Font& font)
{
    // Every bar is numbered while the numbers have room; when bars come closer, every second,
    // fourth ... bar, so that the numbers never run into each other at any zoom.
    const services::GridLine* first = nullptr;
    const services::GridLine* second = nullptr;
    for (const auto& line : lines)
    {
        if (!line.isBar)
            continue;
        (first == nullptr ? first : second) = &line;
        if (second != nullptr)
            break;
    }
    // With fewer than two bars, or numbers that do not rise, there is no spacing to measure. This
    // also keeps barsApart above 0 for the division below.
    if (first == nullptr || second == nullptr || second->barNumber <= first->barNumber)
        return 1;

    const int barsApart = second->barNumber - first->barNumber;
    const double pixelsPerBar = (second->seconds - first->seconds) * pixelsPerSecond / barsApart;
    // Measures a number beyond the last line's, so that one more digit has room: 98 with bars 2
    // apart is measured as 100.
    const auto widest = juce::String (lines.getLast().barNumber + barsApart);
    const double needed = font.getStringWidthFloat (widest) + 8.0;
    int step = barsApart;
    // Bars 2 s apart at 10 pixels per second are 20 px wide; a number needing 30 px doubles step 1
    // to 2, which gives 40 px. The cap ends the loop when the bars have no width, before the step
    // could overflow.
    while (step * pixelsPerBar < needed && step < (1 << 20))
        step *= 2;
    return step;
}

void TimeRuler::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.fillAll (theme::backgroundPanel);

    const auto loop = timeline.getLoopRange();

    if (loop.end > loop.start)
    {
        const int x0 = mapping.secondsToX (loop.start);
        const int x1 = mapping.secondsToX (loop.end);
        g.setColour (timeline.isLooping() ? theme::accent.withAlpha (0.6f) : theme::borderStrong);
        // A loop shorter than a pixel still shows as one.
        g.fillRect (x0, 0, std::max (x1 - x0, 1), h / 3);
    }

    g.setFont (11.0f);

    const auto pps = mapping.pixelsPerSecond;
    const auto lines = timeline.getGridLines (mapping.startSeconds, mapping.startSeconds + w / pps, grid, 5.0 / pps);
    // Needs the font set above, because the step depends on the width of the drawn numbers.
    const int step = barNumberStep (lines, pps, g.getCurrentFont());

    for (const auto& line : lines)
    {
        const int x = (int)std::trunc ((line.seconds - mapping.startSeconds) * pps);
        const int top = line.isBar ? h / 3 : 2 * h / 3;
        g.setColour (line.isBar ? theme::gridBar : theme::gridBeat);
        g.drawVerticalLine (x, (float)top, (float)h);

        // Counted from bar 1, so step 4 numbers bars 1, 5 and 9 and the same bars keep their
        // numbers while scrolling.
        if (line.isBar && (line.barNumber - 1) % step == 0)
        {
            g.setColour (theme::textSecondary);
            g.drawText (juce::String (line.barNumber), x + 3, h / 3, 40, 2 * h / 3, juce::Justification::centredLeft,
                        true);
        }
    }

    g.setColour (theme::borderSubtle);
    g.drawHorizontalLine (h - 1, 0.0f, (float)w);
}

void TimeRuler::mouseDown (const juce::MouseEvent& e)
{
    pressSeconds = secondsAt (e.x);
    dragging = true;
}

void TimeRuler::mouseDrag (const juce::MouseEvent& e)
{
    // Only the horizontal distance counts, so a press that slips up or down remains a click.
    if (!dragging || std::abs (e.getDistanceFromDragStartX()) <= clickTolerance)
        return;

    timeline.setLoopRange ({ pressSeconds, secondsAt (e.x) });
    timeline.setLooping (true);
}

void TimeRuler::mouseUp (const juce::MouseEvent& e)
{
    if (dragging && std::abs (e.getDistanceFromDragStartX()) <= clickTolerance)
        transport.setPositionSeconds (pressSeconds);

    dragging = false;
}
} // namespace nq::ui
