/*
 * Pins down the map between source time and warped time, and the quantizer that makes markers for
 * it from onsets. The map is piecewise linear: its anchors are the markers plus a start and an end
 * where no marker sits there, and the slope of each section is its stretch. A new marker list is
 * taken whole or refused whole. The quantizer pulls onsets towards grid lines and leaves out those
 * that would give an unusable marker.
 */
#include "nq/dsp/warp/OnsetQuantizer.h"
#include "nq/dsp/warp/WarpMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using nq::dsp::warp::quantizeOnsets;
using nq::dsp::warp::WarpMap;
using nq::dsp::warp::WarpMarker;

TEST (WarpMap, WithoutMarkersTheMapIsTheIdentity)
{
    const WarpMap map (5.0);
    const auto anchors = map.anchors();
    ASSERT_EQ (anchors.size(), 2u);
    EXPECT_EQ (anchors[1].sourceSeconds, 5.0);
    EXPECT_EQ (anchors[1].warpedSeconds, 5.0);
    EXPECT_DOUBLE_EQ (map.toWarped (2.5), 2.5);
    // Past the end the last section simply goes on, so 7.0 still maps to 7.0 in a 5 s source.
    EXPECT_DOUBLE_EQ (map.toWarped (7.0), 7.0);
    EXPECT_DOUBLE_EQ (map.stretchAt (3.0), 1.0);
    EXPECT_DOUBLE_EQ (map.getWarpedLength(), 5.0);
}

TEST (WarpMap, EmptyOrInvalidLengthGivesASingleAnchor)
{
    // A negative or NaN length counts as 0. The map then has no section to interpolate in, yet
    // still answers as the identity.
    for (const double length : { 0.0, -3.0, std::numeric_limits<double>::quiet_NaN() })
    {
        const WarpMap map (length);
        EXPECT_EQ (map.getSourceLength(), 0.0);
        EXPECT_EQ (map.anchors().size(), 1u);
        EXPECT_EQ (map.toWarped (1.5), 1.5);
        EXPECT_EQ (map.toSource (1.5), 1.5);
        EXPECT_EQ (map.stretchAt (1.5), 1.0);
        EXPECT_EQ (map.getWarpedLength(), 0.0);
    }
}

TEST (WarpMap, WorkedExampleOfOneMarker)
{
    WarpMap map (4.0);
    // Source 0 to 1 plays over 0 to 2, a stretch of 2. The rest keeps stretch 1 and is only
    // shifted, so the end lands at 2 + 3 = 5.
    ASSERT_TRUE (map.setMarkers ({ { 1.0, 2.0 } }));
    const auto anchors = map.anchors();
    ASSERT_EQ (anchors.size(), 3u);
    EXPECT_EQ (anchors[2].sourceSeconds, 4.0);
    EXPECT_EQ (anchors[2].warpedSeconds, 5.0);
    struct Case
    {
        const char* what;
        double actual, expected;
    };
    // A time right on a marker belongs to the section after it, hence stretch 1 at 1.0. Backwards,
    // 3.5 lies 1.5 past the marker's warped time, which gives 1 + 1.5 = 2.5.
    for (const auto c :
         { Case { "stretchAt(0.5)", map.stretchAt (0.5), 2.0 }, Case { "stretchAt(1.0)", map.stretchAt (1.0), 1.0 },
           Case { "toWarped(1.0)", map.toWarped (1.0), 2.0 }, Case { "toWarped(0.5)", map.toWarped (0.5), 1.0 },
           Case { "toSource(3.5)", map.toSource (3.5), 2.5 }, Case { "toSource(1.0)", map.toSource (1.0), 0.5 },
           Case { "warped length", map.getWarpedLength(), 5.0 } })
        EXPECT_DOUBLE_EQ (c.actual, c.expected) << c.what;
}

TEST (WarpMap, MarkerAtZeroMovesTheStartAndMarkerAtTheEndClosesTheMap)
{
    WarpMap map (4.0);
    ASSERT_TRUE (map.setMarkers ({ { 0.0, 0.5 } }));
    EXPECT_DOUBLE_EQ (map.toWarped (0.0), 0.5);
    // The length is measured from the warped start, not from zero: the map runs from 0.5 to 4.5,
    // which is 4.0.
    EXPECT_DOUBLE_EQ (map.getWarpedLength(), 4.0);
    ASSERT_TRUE (map.setMarkers ({ { 2.0, 3.0 }, { 4.0, 5.0 } }));
    // The marker at 4.0 takes the place of the end anchor, leaving 0, 2 and 4.
    EXPECT_EQ (map.anchors().size(), 3u);
    EXPECT_FALSE (map.setMarkers ({ { 4.0 + 2.0e-9, 5.0 } }));
}

TEST (WarpMap, StretchLimitsAndOrder)
{
    struct Case
    {
        std::vector<WarpMarker> markers;
        bool valid;
    };
    // Stretch is warped span over source span, and the first section starts at (0, 0). Both
    // limits, 0.25 and 4, are still allowed.
    const std::vector<Case> cases {
        { { { 1.0, 4.0 } }, true }, // stretch exactly 4
        { { { 1.0, 0.25 } }, true }, // exactly 0.25
        { { { 1.0, 4.01 } }, false },
        { { { 1.0, 0.24 } }, false },
        { { { 1.0, 0.0 } }, false }, // zero warped span
        { { { 1.0, 2.0 }, { 2.0, 1.9 } }, false }, // overtakes
        { { { 2.0, 2.0 }, { 1.0, 1.0 } }, false }, // unsorted order given
        { { { -0.1, 0.0 } }, false },
        { { { 1.0, 1.0 }, { 1.0, 1.5 } }, false },
        { { { std::numeric_limits<double>::quiet_NaN(), 1.0 } }, false },
    };
    // The list is judged in the order given: sorted, the pair (2, 2), (1, 1) would be the
    // identity, but here it is refused.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ (WarpMap::isValid (cases[i].markers, 10.0), cases[i].valid) << i;
}

TEST (WarpMap, SetMarkersSortsAndKeepsTheOldMapOnFailure)
{
    WarpMap map (10.0);
    ASSERT_TRUE (map.setMarkers ({ { 5.0, 6.0 }, { 2.0, 2.5 } }));
    ASSERT_EQ (map.getMarkers().size(), 2u);
    EXPECT_EQ (map.getMarkers()[0].sourceSeconds, 2.0);
    // Sorting cannot mend two markers at one source time, so the call fails and the markers at 2
    // and 5 stay in force.
    EXPECT_FALSE (map.setMarkers ({ { 3.0, 3.0 }, { 3.0, 4.0 } }));
    EXPECT_EQ (map.getMarkers()[1].sourceSeconds, 5.0);
    EXPECT_DOUBLE_EQ (map.toWarped (2.0), 2.5);
}

TEST (QuantizeOnsets, WorkedExamples)
{
    const std::vector<double> onsets { 0.0, 0.6, 1.4, 10.0 };
    // The onsets at 0.0 and 10.0 lie on the ends of the source and give no markers. With grid
    // lines every 0.5, 0.6 goes to 0.5 and 1.4 to 1.5.
    auto markers = quantizeOnsets (onsets, 10.0, 0.5, 0.0, 1.0f, 0.25);
    ASSERT_EQ (markers.size(), 2u);
    EXPECT_DOUBLE_EQ (markers[0].sourceSeconds, 0.6);
    EXPECT_DOUBLE_EQ (markers[0].warpedSeconds, 0.5);
    EXPECT_DOUBLE_EQ (markers[1].warpedSeconds, 1.5);

    // Half strength covers half the way: 0.6 + 0.5 * (0.5 - 0.6) = 0.55.
    markers = quantizeOnsets (onsets, 10.0, 0.5, 0.0, 0.5f, 0.25);
    ASSERT_EQ (markers.size(), 2u);
    EXPECT_NEAR (markers[0].warpedSeconds, 0.55, 1.0e-12);
    EXPECT_NEAR (markers[1].warpedSeconds, 1.45, 1.0e-12);

    const std::vector<double> far { 2.3 };
    // The nearest line, 2.0, is 0.3 away, more than the 0.25 allowed. The onset still gets a
    // marker, but one that leaves it in place.
    markers = quantizeOnsets (far, 10.0, 1.0, 0.0, 1.0f, 0.25);
    ASSERT_EQ (markers.size(), 1u);
    EXPECT_DOUBLE_EQ (markers[0].warpedSeconds, 2.3);
}

TEST (QuantizeOnsets, GridStrengthAndInvalidMovesAreHandled)
{
    const std::vector<double> onsets { 0.6, 1.4 };
    EXPECT_TRUE (quantizeOnsets (onsets, 10.0, -0.5, 0.0, 1.0f, 0.25).empty());
    EXPECT_TRUE (quantizeOnsets (onsets, 10.0, 0.0, 0.0, 1.0f, 0.25).empty());
    // Strength is held to 0 to 1: unclamped, 2 would overshoot to 0.4 and -1 would push the onset
    // away to 0.7.
    auto strong = quantizeOnsets (onsets, 10.0, 0.5, 0.0, 2.0f, 0.25);
    EXPECT_DOUBLE_EQ (strong[0].warpedSeconds, 0.5);
    auto none = quantizeOnsets (onsets, 10.0, 0.5, 0.0, -1.0f, 0.25);
    EXPECT_DOUBLE_EQ (none[0].warpedSeconds, 0.6);
    // With an offset the grid lines move with it.
    auto shifted = quantizeOnsets (onsets, 10.0, 0.5, 0.1, 1.0f, 0.25);
    // The lines are now 0.1, 0.6, 1.1, 1.6: 0.6 is already on one, and 1.4 is nearer to 1.6 than
    // to 1.1.
    EXPECT_NEAR (shifted[0].warpedSeconds, 0.6, 1.0e-12);
    EXPECT_NEAR (shifted[1].warpedSeconds, 1.6, 1.0e-12);
    // An onset out of order is dropped; the ones before it stay.
    const std::vector<double> unordered { 1.4, 0.6, 2.1 };
    const auto kept = quantizeOnsets (unordered, 10.0, 0.5, 0.0, 1.0f, 0.25);
    ASSERT_EQ (kept.size(), 2u);
    EXPECT_DOUBLE_EQ (kept[0].sourceSeconds, 1.4);
    EXPECT_DOUBLE_EQ (kept[1].sourceSeconds, 2.1);
    // Pulling 0.05 onto 0.0 would leave the first section no playing time.
    const std::vector<double> early { 0.05, 0.26 };
    const auto squeezed = quantizeOnsets (early, 10.0, 0.25, 0.0, 1.0f, 0.25);
    // With 0.05 dropped, 0.26 is measured from the start of the map: 0.25 / 0.26 is a stretch of
    // about 0.96, well within the limits.
    ASSERT_EQ (squeezed.size(), 1u);
    EXPECT_DOUBLE_EQ (squeezed[0].sourceSeconds, 0.26);
}
