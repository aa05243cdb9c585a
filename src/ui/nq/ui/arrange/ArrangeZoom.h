#pragma once

#include "nq/ui/arrange/TimeMapping.h"

#include <utility>

namespace nq::ui
{
/** The arrangement's horizontal zoom and scrolling as arithmetic on its time mapping. Every way
    of zooming (command, tool, wheel, a chosen time range) and scrolling ends in a mapping within
    `minPixelsPerSecond` to `maxPixelsPerSecond` whose start is 0 or later. Widths and x values
    are the lanes', counted from their left edge. */
struct ArrangeZoom
{
    static constexpr double minPixelsPerSecond = 2.0;
    static constexpr double maxPixelsPerSecond = 2000.0;

    /** The mapping with the zoom and the start brought within their limits. */
    static TimeMapping limited (double pixelsPerSecond, double startSeconds) noexcept;
    /** One zoom step in (x1.6) or out (x0.625); the anchor time stays on its x. */
    static TimeMapping zoomedAt (TimeMapping, double anchorSeconds, bool zoomIn) noexcept;
    /** One wheel notch in (x1.2) or out; the time under the lane x stays there. */
    static TimeMapping wheelZoomedAt (TimeMapping, double laneX, bool zoomIn) noexcept;
    /** The time range across a lane that wide; a range from 0 or earlier shows from 0 to its end. */
    static TimeMapping showing (double startSeconds, double endSeconds, int laneWidth) noexcept;
    /** Scrolled by half a view width per unit, towards earlier times for a positive amount. */
    static TimeMapping scrolled (TimeMapping, double amount, int laneWidth) noexcept;
    /** The first and last time a lane that wide shows. */
    static std::pair<double, double> visibleRange (TimeMapping, int laneWidth) noexcept;
};
} // namespace nq::ui
