/*
 * Checks that FiniteSum reports a NaN or infinity anywhere in the samples added to it, and stays
 * finite for large ordinary ones.
 */
#include "nq/piano/engine/FiniteSum.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace nq::piano;

namespace
{
TEST (FiniteSum, SeesANonFiniteSampleWhereverItLies)
{
    // 21 samples: two whole vectors and five single ones; a large but finite signal stays finite.
    std::vector<float> signal (21);
    // The largest sample is 1e30 * 3 = 3e30, so even the sum of 21 magnitudes stays far below the
    // float limit near 3.4e38.
    for (std::size_t s = 0; s < signal.size(); ++s)
        signal[s] = (s % 2 == 0 ? 1.0e30f : -3.0e29f) * (1.0f + 0.1f * (float)s);
    FiniteSum clean;
    clean.add (signal.data(), signal.size());
    EXPECT_TRUE (clean.isFinite());

    constexpr float infinity = std::numeric_limits<float>::infinity();
    // The positions are the first and last sample of each vector of eight and of the single
    // samples after them.
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), infinity, -infinity })
        for (const std::size_t at : { 0u, 7u, 8u, 15u, 16u, 20u })
        {
            auto x = signal;
            x[at] = bad;
            FiniteSum sum;
            sum.add (x.data(), x.size());
            EXPECT_FALSE (sum.isFinite()) << bad << " at " << at;
        }
}

TEST (FiniteSum, OppositeInfinitiesInTwoSignalsDoNotCancel)
{
    std::vector<float> a (12, 0.5f), b (12, 0.5f);
    a[3] = std::numeric_limits<float>::infinity();
    b[3] = -std::numeric_limits<float>::infinity();
    FiniteSum sum;
    sum.add (a.data(), a.size());
    sum.add (b.data(), b.size());
    EXPECT_FALSE (sum.isFinite());
}
} // namespace
