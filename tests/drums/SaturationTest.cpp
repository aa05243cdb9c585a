/*
 * Checks saturate, which overwrites a float buffer in place, against a tanh worked out in double
 * precision. The inputs combine an even sweep, random values of widely varying magnitude and
 * hand-picked edge values. NaN and the infinities have a test of their own, as the rounding bounds
 * used for finite values say nothing about them.
 */
#include "nq/drums/mixer/Saturation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
using namespace nq::drums;

TEST (Saturation, FollowsTheExactTanhWithinOneRoundingStep)
{
    std::vector<float> inputs;
    for (float x = -25.0f; x <= 25.0f; x += 0.0037f)
        inputs.push_back (x);
    std::mt19937 random (3);
    // Scaling by powers from 2^-40 to 2^3 gives many tiny inputs, which a plain uniform draw would
    // hardly ever produce.
    for (int i = 0; i < 20000; ++i)
        inputs.push_back (std::ldexp (std::uniform_real_distribution<float> (-1.0f, 1.0f) (random),
                                      std::uniform_int_distribution<int> (-40, 3) (random)));
    // 1 - tanh (x) is about 2 exp (-2x). It drops below half a float step near x = 9.01, so at
    // drive 1 the result still rounds below 1 for 9.0 and to 1 for 9.1.
    for (const float x : { 0.0f, -0.0f, 1e-30f, 0x1p-13f, -0x1p-13f, 0x1.0002p-13f, 9.0f, 9.1f, 100.0f, -1e30f })
        inputs.push_back (x);
    for (const float drive : { 1.0f, 1.9952623f })
    {
        std::vector<float> samples = inputs;
        saturate (samples.data(), static_cast<int> (samples.size()), drive, 1.0f);
        for (std::size_t i = 0; i < inputs.size(); ++i)
        {
            // The product is formed in float before it is widened, so its rounding is part of the
            // reference and does not count as error.
            const float expected = static_cast<float> (std::tanh (static_cast<double> (drive * inputs[i])));
            // One step of float rounding either way, measured where the two values lie.
            const float below = std::nextafter (expected, -2.0f), above = std::nextafter (expected, 2.0f);
            ASSERT_TRUE (samples[i] >= below && samples[i] <= above)
                << inputs[i] << " at drive " << drive << ": " << samples[i] << " for " << expected;
            // The range check cannot tell -0 from +0, since the two compare equal; the sign bit
            // can.
            ASSERT_EQ (std::signbit (samples[i]), std::signbit (expected)) << inputs[i];
        }
    }
    // The output gain is applied after the rounding to float.
    std::vector<float> halved = inputs, whole = inputs;
    // Halving is exact at these magnitudes, so the two runs can be compared for equality.
    saturate (halved.data(), static_cast<int> (halved.size()), 1.5f, 0.5f);
    saturate (whole.data(), static_cast<int> (whole.size()), 1.5f, 1.0f);
    for (std::size_t i = 0; i < inputs.size(); ++i)
        ASSERT_EQ (halved[i], whole[i] * 0.5f);
}

TEST (Saturation, KeepsNaNAndLimitsInfinities)
{
    std::vector<float> samples { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity() };
    saturate (samples.data(), 3, 2.0f, 0.7f);
    EXPECT_TRUE (std::isnan (samples[0]));
    // tanh reaches 1 at infinity, which leaves the output gain itself.
    EXPECT_EQ (samples[1], 0.7f);
    EXPECT_EQ (samples[2], -0.7f);
}
} // namespace
