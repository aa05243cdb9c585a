#pragma once

namespace nq::ui
{
/** How project time lies along the x axis of every lane: x counts from the lane's own left
    edge, where `startSeconds` is. The arrangement keeps the zoom within 2 to 2000 pixels per
    second and the start at 0 or later. */
struct TimeMapping
{
    double pixelsPerSecond = 40.0;
    double startSeconds = 0.0;

    /** The x of a time, truncated toward zero: a time just left of the start is still x 0.
        The time of an x maps back to that x. */
    int secondsToX (double seconds) const noexcept;
    /** The time at an x (fractions of a pixel allowed). */
    double xToSeconds (double x) const noexcept;
};
} // namespace nq::ui
