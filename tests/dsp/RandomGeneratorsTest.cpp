/*
 * Pins the random generators and their integer-to-real maps to exact values, with no tolerance
 * anywhere. Xorshift32 and Lcg32 are checked against listed numbers, the maps at their extreme
 * inputs and against plain float arithmetic, and MinimalStandard against std::minstd_rand. The
 * sequence tests run two sources in lockstep, so both sides have to draw equally often.
 */
#include "nq/dsp/generators/Lcg32.h"
#include "nq/dsp/generators/MinimalStandard.h"
#include "nq/dsp/generators/RandomUnit.h"
#include "nq/dsp/generators/Xorshift32.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

using namespace nq::dsp::generators;

// Seeded sounds and stored renders depend on these exact sequences: the published first values of each generator.
TEST (RandomGenerators, FollowTheirPublishedSequences)
{
    Xorshift32 xorshift (2463534242u);
    // Zero is a usable seed here: the first step already gives 1013904223. Xorshift32 would stay
    // at zero.
    Lcg32 lcg (0u);
    const std::array<std::uint32_t, 3> xorshiftValues { 723471715u, 2497366906u, 2064144800u };
    const std::array<std::uint32_t, 3> lcgValues { 1013904223u, 1196435762u, 3519870697u };
    std::uint32_t x = 2463534242u, l = 0u;
    for (std::size_t i = 0; i < 3; ++i)
    {
        // The static advance() is fed its own result, while next() steps the object. Both have to
        // agree, and next() returns the state after the step, so the seed itself never comes out.
        x = Xorshift32::advance (x);
        l = Lcg32::advance (l);
        EXPECT_EQ (xorshift.next(), xorshiftValues[i]) << i;
        EXPECT_EQ (lcg.next(), lcgValues[i]) << i;
        EXPECT_EQ (x, xorshiftValues[i]) << i;
        EXPECT_EQ (l, lcgValues[i]) << i;
        EXPECT_EQ (xorshift.getState(), x);
        EXPECT_EQ (lcg.getState(), l);
    }
}

TEST (RandomGenerators, XorshiftNeverReachesZeroFromANonZeroSeed)
{
    Xorshift32 random (1u);
    for (int i = 0; i < 1 << 20; ++i)
        ASSERT_NE (random.next(), 0u) << i;
    // The constructor keeps a zero seed as it is, and shifts and xors of zero give zero, so
    // callers have to supply a non-zero seed.
    Xorshift32 stuck (0u);
    EXPECT_EQ (stuck.next(), 0u);
}

TEST (RandomGenerators, MapsKeepTheirRangesAtTheEdges)
{
    struct Case
    {
        std::uint32_t bits;
        double unitDouble, unit24, bipolar24;
        // Unlike the double and 24-bit maps, these can reach 1.0: 0xFFFFFFFF rounds up to 2^32
        // when converted to float, and 0x7FFFFFFF to 2^31.
        float unitFloat, signedFloat;
    };
    const std::array<Case, 4> cases { {
        { 0u, 0.0, 0.0, -1.0, 0.0f, 0.0f },
        { 0x80000000u, 0.5, 0.5, 0.0, 0.5f, -1.0f },
        { 0x7FFFFFFFu, 0.5 - 0x1p-32, 0.5 - 0x1p-24, -0x1p-23, 0.5f, 1.0f },
        { 0xFFFFFFFFu, 1.0 - 0x1p-32, 1.0 - 0x1p-24, 1.0 - 0x1p-23, 1.0f, -0x1p-31f },
    } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bits);
        EXPECT_EQ (toUnitDouble (c.bits), c.unitDouble);
        EXPECT_EQ (toUnit24 (c.bits), c.unit24);
        EXPECT_EQ (toBipolar24 (c.bits), c.bipolar24);
        EXPECT_EQ (toUnitFloat (c.bits), c.unitFloat);
        EXPECT_EQ (toSignedFloat (c.bits), c.signedFloat);
    }
}

// Float owners compute these in float; the maps promise the same value, so either may use them.
TEST (RandomGenerators, TwentyFourBitMapsAreExactInFloat)
{
    Lcg32 random (12345u);
    for (int i = 0; i < 100000; ++i)
    {
        const auto bits = random.next();
        // A float holds 24 significant bits, so bits >> 8 converts without rounding and the
        // division by 2^24 is exact.
        ASSERT_EQ (static_cast<float> (toUnit24 (bits)), static_cast<float> (bits >> 8) / 16777216.0f) << bits;
        ASSERT_EQ (static_cast<float> (toBipolar24 (bits)), static_cast<float> (bits >> 8) * (1.0f / 8388608.0f) - 1.0f)
            << bits;
        ASSERT_EQ (toUnitFloat (bits), static_cast<float> (bits) * 0x1p-32f) << bits;
    }
}

// The synthesised body and room responses were tuned on the standard library's minimal standard engine and its
// canonical reals: the generator must give those very numbers, including for the seeds it has to move off zero.
TEST (RandomGenerators, MinimalStandardGivesTheStandardEnginesSequenceAndReals)
{
    // Both 0 and 2147483647 reduce to 0 and are moved to 1; 0xFFFFFFFF is twice the modulus plus
    // 1, so it reduces to 1 directly.
    const std::array<std::uint32_t, 6> seeds { 1u, 7u, 0x5EEDu, 0u, 2147483647u, 0xFFFFFFFFu };
    for (const auto seed : seeds)
    {
        SCOPED_TRACE (seed);
        const auto reduced = seed % 2147483647u;
        // Integers and reals use separate engines because one 53-bit real takes two draws from
        // this 31-bit engine.
        std::minstd_rand integers (reduced == 0 ? 1u : reduced), reals (reduced == 0 ? 1u : reduced);
        MinimalStandard ownIntegers (seed), ownReals (seed);
        for (int i = 0; i < 10000; ++i)
        {
            ASSERT_EQ (ownIntegers.next(), integers()) << i;
            const double expected = std::generate_canonical<double, 53> (reals);
            // Alternating the two calls on one generator also shows that they consume the same
            // number of draws; otherwise the next value would no longer match.
            if (i % 2 == 0)
            {
                ASSERT_EQ (ownReals.nextUnit(), expected) << i;
            }
            else
            {
                ASSERT_EQ (ownReals.nextBipolar(), 2.0 * expected - 1.0) << i;
            }
        }
    }
}
