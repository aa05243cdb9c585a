#pragma once

#include <algorithm>

namespace nq::te
{
/** A span of the edit's timeline in seconds. */
struct TimeRange
{
    double start = 0.0;
    double end = 0.0;

    TimeRange() = default;
    TimeRange (double s, double e) : start (std::min (s, e)), end (std::max (s, e)) {}

    double getStart() const noexcept { return start; }
    double getEnd() const noexcept { return end; }
    double getLength() const noexcept { return end - start; }
    bool isEmpty() const noexcept { return end <= start; }
    bool contains (double t) const noexcept { return t >= start && t < end; }
    bool overlaps (const TimeRange& o) const noexcept { return start < o.end && o.start < end; }
};

/** Where a clip lies: its range on the timeline, and how far into its content it starts. */
struct ClipPosition
{
    TimeRange time;
    double offset = 0.0; // seconds of timeline before the clip start that its content begins

    double getStart() const noexcept { return time.start; }
    double getEnd() const noexcept { return time.end; }
    double getLength() const noexcept { return time.getLength(); }
    double getOffset() const noexcept { return offset; }
};
} // namespace nq::te
