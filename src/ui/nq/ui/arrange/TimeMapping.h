#pragma once

namespace nq::ui
{
/** How project time lies along the x axis of a timeline view: x counts from the view's own left
    edge, where `startSeconds` is. Every view that turns x into time or back (lanes, rulers, the
    overview bar, the sample editor) goes through this one mapping, so that a time picked with the
    mouse is drawn on the pixel it was picked at. The arrangement keeps the zoom within 2 to 2000
    pixels per second and the start at 0 or later. */
struct TimeMapping
{
    double pixelsPerSecond = 40.0;
    double startSeconds = 0.0;

    /** The mapping that shows `lengthSeconds` from `startSeconds` across `width` pixels; a width
        below one pixel counts as one, so that a view not laid out yet still maps finitely. */
    static TimeMapping spanning (double startSeconds, double lengthSeconds, int width) noexcept;

    /** The x of a time, truncated toward zero: a time just left of the start is still x 0.
        The time of an x maps back to that x. */
    int secondsToX (double seconds) const noexcept;
    /** The x of a time with its fraction kept, for drawing finer than a pixel. */
    double secondsToExactX (double seconds) const noexcept;
    /** The time at an x (fractions of a pixel allowed). */
    double xToSeconds (double x) const noexcept;
    /** The length of time a horizontal distance covers, for drags that move by an offset. */
    double secondsForPixels (double pixels) const noexcept;
};
} // namespace nq::ui
