#pragma once

#include <span>
#include <vector>

namespace nq::dsp::warp
{
/** A source instant and the warped time at which it plays, in seconds. */
struct WarpMarker
{
    double sourceSeconds = 0.0;
    double warpedSeconds = 0.0;
};

/** Piecewise-linear map from a clip's source time to its warped (played)
    time: an anchor at the start, the user's markers, and a tail after the last
    marker that plays unstretched. Sections may stretch between 0.25 and 4. */
class WarpMap
{
public:
    /** An identity map; a length that is not above 0 (or NaN) becomes 0. */
    explicit WarpMap (double sourceLengthSeconds);

    const std::vector<WarpMarker>& getMarkers() const noexcept { return markers; }
    /** Start anchor, the markers after it and the end anchor. */
    std::vector<WarpMarker> anchors() const { return points; }

    double toWarped (double sourceSeconds) const noexcept;
    double toSource (double warpedSeconds) const noexcept;
    /** Warped seconds per source second of the section holding the time. */
    double stretchAt (double sourceSeconds) const noexcept;
    double getSourceLength() const noexcept { return sourceLength; }
    double getWarpedLength() const noexcept;

    /** Whether the markers, in the given order, are playable for the length. */
    static bool isValid (std::span<const WarpMarker> markers, double sourceLength);
    /** Sorts, validates and adopts the markers; false leaves the map unchanged. */
    bool setMarkers (std::vector<WarpMarker> newMarkers);

private:
    double sourceLength = 0.0;
    std::vector<WarpMarker> markers;
    std::vector<WarpMarker> points;
};
} // namespace nq::dsp::warp
