/*
 * Sends nine signals through filter chains in two ways, as a batch of jobs through runChains and
 * one at a time through process, and demands equal samples. Both sides get the same coefficients,
 * section order and input. The signals are run in two halves so that the state kept in the chains
 * is compared as well.
 */
#include "nq/drums/mixer/SectionChain.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
using namespace nq::drums;

TEST (SectionChain, SideBySideChainsEqualOneByOneToTheBit)
{
    for (const SideBySide width : { SideBySide::widest, SideBySide::four })
    {
        SCOPED_TRACE (width == SideBySide::four ? "four" : "widest");
        // Nine signals through chains of one to six sections: side by side in groups whose shorter
        // chains pass padding sections, and one left alone.
        std::mt19937 random (11);
        // The generator is seeded afresh for each width, so both widths see the same data.
        std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
        constexpr int length = 300;
        const std::size_t counts[] { 4, 4, 2, 4, 6, 4, 2, 4, 1 };
        const std::array<std::size_t, 6> order { 5, 0, 3, 1, 4, 2 };
        std::vector<SectionChain<6>> together (9), alone (9);
        std::vector<std::vector<float>> a (9), b (9);
        std::vector<ChainJob<6>> jobs;
        for (std::size_t j = 0; j < 9; ++j)
        {
            for (std::size_t i = 0; i < 6; ++i)
            {
                // Stable sections: poles inside the unit circle.
                const float r = 0.3f + 0.6f * (uniform (random) + 1.0f) / 2.0f,
                            w = 3.0f * (uniform (random) + 1.0f) / 2.0f;
                // A pole pair at radius r and angle w gives -2 r cos (w) and r * r as the last two
                // coefficients. r stays between 0.3 and 0.9, so the last one is at most 0.81.
                const SectionChain<6>::Coefficients c { uniform (random), uniform (random), uniform (random),
                                                        -2.0f * r * std::cos (w), r * r };
                together[j].setCoefficients (i, c);
                alone[j].setCoefficients (i, c);
            }
            for (int k = 0; k < 2 * length; ++k)
                a[j].push_back (uniform (random));
            b[j] = a[j];
        }
        for (int half = 0; half < 2; ++half) // the states carry over from one call to the next
        {
            // A job points at its samples, so the list is rebuilt for the second half with the
            // pointers moved on by length.
            jobs.clear();
            for (std::size_t j = 0; j < 9; ++j)
            {
                // Takes the last counts[j] entries of order: a count of 2 starts at offset 4 and
                // runs sections 4 and 2. Sections therefore run neither in index order nor from
                // section 0.
                jobs.push_back (
                    { &together[j], order.data() + (6 - counts[j]), counts[j], a[j].data() + half * length });
                alone[j].process (order.data() + (6 - counts[j]), counts[j], b[j].data() + half * length, length);
            }
            runChains (jobs.data(), jobs.size(), length, width);
        }
        for (std::size_t j = 0; j < 9; ++j)
            for (int k = 0; k < 2 * length; ++k)
                ASSERT_EQ (a[j][static_cast<std::size_t> (k)], b[j][static_cast<std::size_t> (k)])
                    << "signal " << j << " sample " << k;
    }
}
} // namespace
