#include "nq/dsp/generators/Lcg32.h"
#include "nq/dsp/generators/RandomUnit.h"
#include "nq/dsp/generators/Xorshift32.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

using namespace nq::dsp::generators;

// Seeded sounds and stored renders depend on these exact sequences: the published first values of each generator.
TEST (RandomGenerators, FollowTheirPublishedSequences)
{
    Xorshift32 xorshift (2463534242u);
    Lcg32 lcg (0u);
    const std::array<std::uint32_t, 3> xorshiftValues { 723471715u, 2497366906u, 2064144800u };
    const std::array<std::uint32_t, 3> lcgValues { 1013904223u, 1196435762u, 3519870697u };
    std::uint32_t x = 2463534242u, l = 0u;
    for (std::size_t i = 0; i < 3; ++i)
    {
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
    Xorshift32 stuck (0u);
    EXPECT_EQ (stuck.next(), 0u);
}

TEST (RandomGenerators, MapsKeepTheirRangesAtTheEdges)
{
    struct Case
    {
        std::uint32_t bits;
        double unitDouble, unit24, bipolar24;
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
        ASSERT_EQ (static_cast<float> (toUnit24 (bits)), static_cast<float> (bits >> 8) / 16777216.0f) << bits;
        ASSERT_EQ (static_cast<float> (toBipolar24 (bits)), static_cast<float> (bits >> 8) * (1.0f / 8388608.0f) - 1.0f) << bits;
        ASSERT_EQ (toUnitFloat (bits), static_cast<float> (bits) * 0x1p-32f) << bits;
    }
}
