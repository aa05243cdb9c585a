/*
 * Turns a marker list into anchor points and answers time queries by linear interpolation between
 * the two points around the query. setMarkers sorts, checks with isValid and only then rebuilds
 * the points; both go through buildPoints, so the sections that are checked are the ones that
 * play. A query outside the points extends the line of the first or last section.
 */
#include "nq/dsp/warp/WarpMap.h"

#include <algorithm>

namespace nq::dsp::warp
{
namespace
{
constexpr double epsilon = 1.0e-9;

// A marker {2, 3} in a source of 10 seconds gives (0, 0), (2, 3) and (10, 11): the tail's 8 source
// seconds take 8 warped ones.
std::vector<WarpMarker> buildPoints (std::span<const WarpMarker> markers, double sourceLength)
{
    std::vector<WarpMarker> points { WarpMarker { 0.0, 0.0 } };
    for (const auto& m : markers)
    {
        // A marker at the start replaces the start anchor, as a second point there would make a
        // section of no length.
        if (m.sourceSeconds <= epsilon)
            points.front() = WarpMarker { 0.0, m.warpedSeconds };
        else
            points.push_back (m);
    }
    const auto last = points.back();
    // A marker within epsilon of the end is the end anchor itself. A source of length 0 keeps one
    // point, which the queries treat as identity.
    if (sourceLength - epsilon > last.sourceSeconds)
        points.push_back ({ sourceLength, sourceLength - last.sourceSeconds + last.warpedSeconds });
    return points;
}

enum class Key
{
    Source,
    Warped
};

// The segment end index for a query: the first anchor whose key reaches the
// query (or passes it, for stretchAt), else the last segment.
std::size_t segmentEnd (const std::vector<WarpMarker>& a, double query, Key key, bool strictlyAbove)
{
    for (std::size_t k = 1; k < a.size(); ++k)
    {
        const double value = key == Key::Source ? a[k].sourceSeconds : a[k].warpedSeconds;
        if (strictlyAbove ? value > query : value >= query)
            return k;
    }
    return a.size() - 1;
}
} // namespace

// points is built from sourceLength, so sourceLength must stay declared first in the class.
WarpMap::WarpMap (double sourceLengthSeconds)
    : sourceLength (sourceLengthSeconds > 0.0 ? sourceLengthSeconds : 0.0), points (buildPoints ({}, sourceLength))
{
}

double WarpMap::toWarped (double t) const noexcept
{
    if (points.size() < 2)
        return t;
    const std::size_t k = segmentEnd (points, t, Key::Source, false);
    const auto& a = points[k - 1];
    const auto& b = points[k];
    const double span = b.sourceSeconds - a.sourceSeconds;
    if (span > epsilon)
        return a.warpedSeconds + (t - a.sourceSeconds) * (b.warpedSeconds - a.warpedSeconds) / span;
    return a.warpedSeconds;
}

double WarpMap::toSource (double w) const noexcept
{
    if (points.size() < 2)
        return w;
    const std::size_t k = segmentEnd (points, w, Key::Warped, false);
    const auto& a = points[k - 1];
    const auto& b = points[k];
    const double span = b.warpedSeconds - a.warpedSeconds;
    if (span > epsilon)
        return a.sourceSeconds + (w - a.warpedSeconds) * (b.sourceSeconds - a.sourceSeconds) / span;
    return a.sourceSeconds;
}

double WarpMap::stretchAt (double t) const noexcept
{
    if (points.size() < 2)
        return 1.0;
    // On a marker the section after it counts: with (0, 0), (2, 3), (10, 11), the stretch at 2 is
    // 1, not 1.5.
    const std::size_t k = segmentEnd (points, t, Key::Source, true);
    const auto& a = points[k - 1];
    const auto& b = points[k];
    const double span = b.sourceSeconds - a.sourceSeconds;
    return span > epsilon ? (b.warpedSeconds - a.warpedSeconds) / span : 1.0;
}

double WarpMap::getWarpedLength() const noexcept
{
    return points.empty() ? 0.0 : points.back().warpedSeconds - points.front().warpedSeconds;
}

bool WarpMap::isValid (std::span<const WarpMarker> markers, double sourceLength)
{
    // Starting below 0 lets a first marker at 0 pass; after it, equal source times are refused.
    double previous = -1.0;
    for (const auto& m : markers)
    {
        // Written as negations so that NaN times are rejected too.
        if (!(m.sourceSeconds >= 0.0) || !(m.sourceSeconds <= sourceLength + epsilon) || !(m.sourceSeconds > previous))
            return false;
        previous = m.sourceSeconds;
    }
    const auto points = buildPoints (markers, sourceLength);
    for (std::size_t k = 1; k < points.size(); ++k)
    {
        const double sourceSpan = points[k].sourceSeconds - points[k - 1].sourceSeconds;
        if (!(sourceSpan > epsilon))
            continue;
        const double warpedSpan = points[k].warpedSeconds - points[k - 1].warpedSeconds;
        // Warped time must rise strictly, or toSource would have no single answer.
        if (!(warpedSpan > 0.0))
            return false;
        const double stretch = warpedSpan / sourceSpan;
        // The limits are widened by 1e-9 so that rounding does not refuse a stretch of exactly 4
        // or 0.25.
        if (!(stretch <= 4.000000001) || !(stretch >= 0.249999999))
            return false;
    }
    return true;
}

bool WarpMap::setMarkers (std::vector<WarpMarker> newMarkers)
{
    std::sort (newMarkers.begin(), newMarkers.end(),
               [] (const WarpMarker& a, const WarpMarker& b) { return a.sourceSeconds < b.sourceSeconds; });
    if (!isValid (newMarkers, sourceLength))
        return false;
    markers = std::move (newMarkers);
    points = buildPoints (markers, sourceLength);
    return true;
}
} // namespace nq::dsp::warp
