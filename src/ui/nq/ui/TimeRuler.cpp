/*
 * Draws bars, beats and the loop range, and turns the mouse into transport commands: a click moves
 * the play position, a drag sets a loop and switches it on. mouseDown stores the pressed time,
 * which mouseDrag and mouseUp then use, both measuring the travel against the same tolerance.
 * Painting and mouse positions depend on one time mapping, which has to be set again whenever the
 * view scrolls or zooms.
 */
#include "nq/ui/TimeRuler.h"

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

void TimeRuler::setSnapEnabled (bool shouldSnap)
{
    // No repaint: snapping changes what the mouse yields, not what is drawn.
    snapEnabled = shouldSnap;
}

double TimeRuler::secondsAt (int x) const
{
    auto seconds = (double)x / mapping.pixelsPerSecond + mapping.startSeconds;

    // Written as a negated test so that NaN becomes 0 too, not just times before the start.
    if (!(seconds > 0.0))
        seconds = 0.0;

    return snapEnabled ? timeline.snapSeconds (seconds, grid) : seconds;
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
        // At least one pixel wide, so a very short loop stays visible when zoomed out.
        g.fillRect (x0, 0, std::max (x1 - x0, 1), h / 3);
    }

    g.setFont (11.0f);

    const auto pps = mapping.pixelsPerSecond;
    const auto lines = timeline.getGridLines (mapping.startSeconds, mapping.startSeconds + w / pps, grid, 5.0 / pps);
    // Numbers need room: at 20 px a second and less they would run into each other.
    const bool numbered = lines.size() <= 1 || pps > 20.0;

    for (const auto& line : lines)
    {
        const int x = (int)std::trunc ((line.seconds - mapping.startSeconds) * pps);
        // The top third is the loop's band. At a height of 30, bar lines start at 10 and beat
        // lines at 20.
        const int top = line.isBar ? h / 3 : 2 * h / 3;
        g.setColour (line.isBar ? theme::gridBar : theme::gridBeat);
        g.drawVerticalLine (x, (float)top, (float)h);

        if (line.isBar && numbered)
        {
            g.setColour (theme::textSecondary);
            g.drawText (juce::String (line.barNumber), x + 3, h / 3, 40, 2 * h / 3, juce::Justification::centredLeft, true);
        }
    }

    g.setColour (theme::borderSubtle);
    g.drawHorizontalLine (h - 1, 0.0f, (float)w);
}

void TimeRuler::mouseDown (const juce::MouseEvent& e)
{
    // Already snapped here, so a plain click lands on the grid while snapping is on.
    pressSeconds = secondsAt (e.x);
    dragging = true;
}

void TimeRuler::mouseDrag (const juce::MouseEvent& e)
{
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
