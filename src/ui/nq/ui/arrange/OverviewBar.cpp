/*
 * Paints the project's clips scaled to the width of the bar, with a frame over the visible part,
 * and lets the mouse move or resize that frame. Painting and hit-testing share one mapping of the
 * whole project, so what is drawn is also what is gripped. mouseDown() records the grip, the
 * pressed time and the frame at that moment; mouseDrag() works out each new frame from those
 * values, stores it and reports it through the callback. setVisibleRange() changes the same frame
 * silently, so an owner can answer a report with it without causing a loop.
 */
#include "nq/ui/arrange/OverviewBar.h"

#include "nq/plugins/ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace nq::ui
{
namespace theme = plugins::ui::theme;

namespace
{
/** How far from a frame edge the mouse still grips it, in pixels. */
constexpr double overviewEdgeReach = 5.0;
/** Dragging an edge keeps the frame at least this wide, in seconds. */
constexpr double overviewMinimumFrame = 0.5;
} // namespace

OverviewBar::OverviewBar()
{
    setTooltip (TRANS ("Overview: drag the frame = scroll, drag the frame edges = zoom, click beside it = jump there"));
}

void OverviewBar::setContent (std::vector<Row> newRows, double newTotalSeconds)
{
    rows = std::move (newRows);
    // The lower limit keeps an empty project from giving a mapping that spans no time.
    totalSeconds = std::max (1.0, newTotalSeconds);
    repaint();
}

void OverviewBar::setVisibleRange (double start, double end)
{
    visibleStart = start;
    visibleEnd = std::max (start + 0.001, end);
    repaint();
}

TimeMapping OverviewBar::wholeProjectMapping() const noexcept
{
    return TimeMapping::spanning (0.0, totalSeconds, getWidth());
}

double OverviewBar::xToSeconds (double x) const noexcept { return wholeProjectMapping().xToSeconds (x); }

double OverviewBar::secondsToX (double seconds) const noexcept
{
    // A bar without width has every time at its left edge.
    return getWidth() > 0 ? wholeProjectMapping().secondsToExactX (seconds) : 0.0;
}

OverviewBar::Grip OverviewBar::gripAt (double x) const noexcept
{
    const auto x0 = secondsToX (visibleStart);
    const auto x1 = secondsToX (visibleEnd);

    // The order decides on narrow frames: with edges at 100 and 104, x 103 grips the left edge
    // although the right one is nearer.
    if (std::abs (x - x0) <= overviewEdgeReach)
        return Grip::leftEdge;
    if (std::abs (x - x1) <= overviewEdgeReach)
        return Grip::rightEdge;
    if (x0 < x && x < x1)
        return Grip::body;
    return Grip::none;
}

void OverviewBar::paint (juce::Graphics& g)
{
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();
    g.fillAll (theme::backgroundPanel);

    const float available = std::max (h - 6.0f, 0.0f);

    if (!rows.empty())
    {
        // In a 40 px bar 34 px are available: 4 rows get the full 6 px each, while 50 rows get the
        // minimum of 1 px and only the first 34 are drawn.
        const float rowHeight = juce::jlimit (1.0f, 6.0f, available / (float)rows.size());

        for (size_t j = 0; j < rows.size(); ++j)
        {
            const float top = 3.0f + (float)j * rowHeight;

            // The rows that would spill out of the strip are left out rather than squeezed.
            if (top + rowHeight > 3.0f + available + 0.5f)
                break;

            g.setColour (rows[j].colour.withAlpha (0.85f));

            for (const auto& clip : rows[j].clips)
            {
                const auto left = (float)secondsToX (clip.start);
                const auto right = (float)secondsToX (clip.start + clip.length);
                // Very short clips still get 1 px so that they do not vanish, and taller rows give
                // up 1 px as a gap to the next.
                g.fillRect (left, top, std::max (right - left, 1.0f), std::max (rowHeight - 1.0f, 1.0f));
            }
        }
    }

    const auto x0 = (float)secondsToX (visibleStart);
    const auto x1 = (float)secondsToX (visibleEnd);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRect (0.0f, 0.0f, x0, h);
    g.fillRect (x1, 0.0f, w - x1, h);

    g.setColour (theme::accent);
    g.drawRect (juce::Rectangle<float> (x0, 0.5f, std::max (x1 - x0, 2.0f), h - 1.0f), 1.5f);

    g.setColour (theme::borderSubtle);
    g.drawHorizontalLine (getHeight() - 1, 0.0f, w);
}

void OverviewBar::mouseMove (const juce::MouseEvent& e)
{
    switch (gripAt (e.position.x))
    {
        case Grip::leftEdge:
        case Grip::rightEdge: setMouseCursor (juce::MouseCursor::LeftRightResizeCursor); break;
        case Grip::body: setMouseCursor (juce::MouseCursor::DraggingHandCursor); break;
        case Grip::none: setMouseCursor (juce::MouseCursor::PointingHandCursor); break;
    }
}

void OverviewBar::mouseDown (const juce::MouseEvent& e)
{
    const double x = e.position.x;
    dragGrip = gripAt (x);

    if (dragGrip == Grip::none)
    {
        // A click beside the frame centres it on the clicked time and carries on as a drag of it.
        const auto width = visibleEnd - visibleStart;
        // With a 10 s frame, a click at 3 s would start it at -2 s, so it shows 0 to 10 s instead:
        // the width is kept and the centring gives way.
        visibleStart = std::max (0.0, xToSeconds (x) - width / 2.0);
        visibleEnd = visibleStart + width;
        reportVisibleRange();
        dragGrip = Grip::body;
    }

    // Taken after a possible jump, so that the drag continues from the frame as it is now and not
    // from where it was before the click.
    pressSeconds = xToSeconds (x);
    pressStart = visibleStart;
    pressEnd = visibleEnd;
    dragging = true;
    repaint();
}

void OverviewBar::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragging || dragGrip == Grip::none)
        return;

    // Measured from the press, not from the previous event, so a frame stopped at 0 does not move
    // again until the pointer is back where it ran into the limit.
    const auto delta = xToSeconds (e.position.x) - pressSeconds;
    double start = pressStart;
    double end = pressEnd;

    switch (dragGrip)
    {
        case Grip::body:
            start = pressStart + delta > 0.0 ? pressStart + delta : 0.0;
            // Derived from the limited start, which keeps the frame's length when it is pushed
            // against 0.
            end = pressEnd - pressStart + start;
            break;
        case Grip::leftEdge:
            start = std::min (std::max (pressStart + delta, 0.0), pressEnd - overviewMinimumFrame);
            break;
        case Grip::rightEdge: end = std::max (pressStart + overviewMinimumFrame, pressEnd + delta); break;
        case Grip::none: return;
    }

    visibleStart = start;
    visibleEnd = end;
    repaint();
    reportVisibleRange();
}

void OverviewBar::mouseUp (const juce::MouseEvent&) { dragging = false; }

void OverviewBar::reportVisibleRange()
{
    if (onVisibleRangeChanged)
        onVisibleRangeChanged (visibleStart, visibleEnd);
}
} // namespace nq::ui
