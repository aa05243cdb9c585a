/*
 * Turns zoom and scroll requests into new time mappings and keeps no state: the functions that
 * change the view take a mapping or a time range and return a fresh mapping through limited(),
 * while visibleRange() only reads one. The two step zooms clamp the scale before they derive the
 * start, so the fixed point is worked out with the scale that is really used.
 */
#include "nq/ui/arrange/ArrangeZoom.h"

#include <algorithm>

namespace nq::ui
{
namespace
{
constexpr double zoomInFactor = 1.6;
constexpr double zoomOutFactor = 0.625;
constexpr double wheelZoomFactor = 1.2;

double clampZoom (double pixelsPerSecond)
{
    return std::clamp (pixelsPerSecond, ArrangeZoom::minPixelsPerSecond, ArrangeZoom::maxPixelsPerSecond);
}
} // namespace

TimeMapping ArrangeZoom::limited (double pixelsPerSecond, double startSeconds) noexcept
{
    return { clampZoom (pixelsPerSecond), std::max (startSeconds, 0.0) };
}

TimeMapping ArrangeZoom::zoomedAt (TimeMapping mapping, double anchor, bool zoomIn) noexcept
{
    const int p = mapping.secondsToX (anchor);
    const auto pixelsPerSecond = clampZoom (mapping.pixelsPerSecond * (zoomIn ? zoomInFactor : zoomOutFactor));
    return limited (pixelsPerSecond, anchor - p / pixelsPerSecond);
}

TimeMapping ArrangeZoom::wheelZoomedAt (TimeMapping mapping, double laneX, bool zoomIn) noexcept
{
    const auto old = mapping.pixelsPerSecond;
    const auto pixelsPerSecond = clampZoom (zoomIn ? old * wheelZoomFactor : old / wheelZoomFactor);
    // The time under the pointer minus its distance at the new scale: at 100 px/s from 10 s, x 240
    // is 12.4 s, so 120 px/s starts at 10.4 s.
    return limited (pixelsPerSecond, laneX / old + mapping.startSeconds - laneX / pixelsPerSecond);
}

TimeMapping ArrangeZoom::showing (double start, double end, int laneWidth) noexcept
{
    const auto length = start > 0.0 ? end - start : end;
    // The floor of 0.01 s keeps an empty or reversed range from dividing by zero or giving a
    // negative zoom.
    return limited ((double)laneWidth / std::max (length, 0.01), start);
}

TimeMapping ArrangeZoom::scrolled (TimeMapping mapping, double amount, int laneWidth) noexcept
{
    return limited (mapping.pixelsPerSecond,
                    mapping.startSeconds - amount * mapping.secondsForPixels (laneWidth) * 0.5);
}

std::pair<double, double> ArrangeZoom::visibleRange (TimeMapping mapping, int laneWidth) noexcept
{
    return { mapping.startSeconds, mapping.xToSeconds (laneWidth) };
}
} // namespace nq::ui
