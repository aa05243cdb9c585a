// A run of inner samples limited two at a time against each limited alone, to the bit: not finite,
// signed zeros, at and past the limit, and runs of odd length.
#include "nq/ampsim/pedals/InnerSampleLimits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

using namespace nq::ampsim;

namespace
{
// Runs are prefixes of this list, so the order decides which values sit side by side: each NaN is
// followed by an ordinary value, and the two infinities are neighbours.
const std::vector<double> awkward = { 0.0,
                                      -0.0,
                                      0.25,
                                      -3.5,
                                      10.0,
                                      -10.0,
                                      10.000001,
                                      -12.0,
                                      1.0e300,
                                      -1.0e-310,
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      std::nan (""),
                                      7.0,
                                      -std::nan (""),
                                      9.999999 };
constexpr double limit = 10.0;
} // namespace

TEST (InnerSampleLimits, ARunLimitsEachSampleAsItIsLimitedAlone)
{
    for (std::size_t length = 0; length <= awkward.size(); ++length)
    {
        std::vector<float> in;
        // Narrowing changes some values before the call: -1.0e-310 is too small for a float and
        // becomes -0.0, while 10.000001 still lands just above the limit.
        for (std::size_t i = 0; i < length; ++i)
            in.push_back (static_cast<float> (awkward[i]));
        // The filler 99 lies past the limit of 10, so an entry the run leaves unwritten can't pass
        // for a limited one.
        std::vector<double> cleaned (length, 99.0);
        cleanInnerInputs (in, cleaned, limit);
        // Bits are compared because == takes 0.0 and -0.0 as equal and a NaN as unequal to itself.
        for (std::size_t i = 0; i < length; ++i)
            ASSERT_EQ (std::bit_cast<std::uint64_t> (cleaned[i]),
                       std::bit_cast<std::uint64_t> (cleanInnerInput (in[i], limit)))
                << "length " << length << ", sample " << i;

        // Outputs go in as doubles, so 1.0e300 and -1.0e-310 arrive unnarrowed here.
        const std::vector<double> out (awkward.begin(), awkward.begin() + static_cast<std::ptrdiff_t> (length));
        std::vector<float> kept (length, 99.0f);
        // The peak carries on from 0.5: an empty run must hand back 0.5, as must the first three
        // samples, whose largest magnitude is 0.25.
        const float peak = keepInnerOutputs (out, kept, limit, 0.5f);
        float expectedPeak = 0.5f;
        for (std::size_t i = 0; i < length; ++i)
        {
            const float alone = keptInnerOutput (out[i], limit);
            ASSERT_EQ (std::bit_cast<std::uint32_t> (kept[i]), std::bit_cast<std::uint32_t> (alone))
                << "length " << length << ", sample " << i;
            expectedPeak = std::max (expectedPeak, std::abs (alone));
        }
        EXPECT_EQ (peak, expectedPeak) << "length " << length;
    }
}
