/*
 * Runs signals up to the higher rate and back down, and checks delay, level, symmetry and memory
 * of the filters in between. The upsampled signal stays inside the oversampler: upsample returns a
 * view of the right length and downsample takes only the output, so the two must be called in
 * pairs, block by block. A single filter stage is also tested on its own.
 */
#include "DynamicsFiltersSignals.h"

#include "nq/dsp/nonlinear/HalfbandOversampler.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace
{
using nq::dsp::nonlinear::HalfbandOversampler;
namespace sig = nq::test::signals;

// Filter memory carries over from block to block, so the joined output equals one continuous run.
// The callers use the block size they gave to prepare.
std::vector<float> roundTrip (HalfbandOversampler& o, const std::vector<float>& input, std::size_t block)
{
    std::vector<float> out (input.size());
    for (std::size_t start = 0; start < input.size(); start += block)
    {
        const std::size_t n = std::min (block, input.size() - start);
        auto up = o.upsample (std::span (input).subspan (start, n));
        EXPECT_EQ (up.size(), n * static_cast<std::size_t> (o.getFactor()));
        o.downsample (std::span (out).subspan (start, n));
    }
    return out;
}

TEST (HalfbandOversampler, LatencyAndImpulsePeakPerFactor)
{
    struct Case
    {
        int factor;
        std::size_t latency;
    };
    // Latency is counted in samples at the base rate. The second stage adds 6 and the third only
    // 2, because later stages run at higher rates.
    for (const auto c : { Case { 2, 35 }, Case { 4, 41 }, Case { 8, 43 } })
    {
        HalfbandOversampler o;
        o.prepare (c.factor, 64);
        EXPECT_EQ (o.getLatencySamples(), c.latency);
        const auto out = roundTrip (o, sig::impulse (256), 64);
        EXPECT_EQ (sig::indexOfPeak (out), c.latency) << c.factor;
    }
}

TEST (HalfbandOversampler, OtherFactorsCopyTheSignalWithoutDelay)
{
    // Factors other than 2, 4 and 8 act as factor 1: the same length, exact values and no latency.
    for (const int factor : { 0, 1, 3, 5, 6, 7, 16 })
    {
        HalfbandOversampler o;
        o.prepare (factor, 32);
        EXPECT_EQ (o.getLatencySamples(), 0u);
        const auto input = sig::noise (32);
        auto up = o.upsample (input);
        ASSERT_EQ (up.size(), input.size());
        EXPECT_TRUE (std::equal (up.begin(), up.end(), input.begin()));
        std::vector<float> out (32);
        o.downsample (out);
        EXPECT_EQ (out, input);
    }
}

TEST (HalfbandOversampler, FactorTwoImpulseResponseIsSymmetricAboutItsLatency)
{
    HalfbandOversampler o;
    o.prepare (2, 128);
    const auto h = roundTrip (o, sig::impulse (128), 128);
    // The response covers samples 0 to 70 with its centre at 35, so the pairs run from 34 and 36
    // out to 0 and 70. After that a finite filter has nothing left to give, hence the exact zeros.
    for (std::size_t k = 1; k <= 35; ++k)
        EXPECT_NEAR (h[35 - k], h[35 + k], 1.0e-6f) << k;
    for (std::size_t k = 71; k < h.size(); ++k)
        EXPECT_EQ (h[k], 0.0f);
}

TEST (HalfbandOversampler, LowFrequencySineKeepsItsLevelAndIsDelayed)
{
    for (const auto& [factor, latency] : { std::pair { 2, 35 }, std::pair { 4, 41 }, std::pair { 8, 43 } })
    {
        HalfbandOversampler o;
        o.prepare (factor, 100);
        const auto input = sig::sine (1000.0, 48000.0, 4800, 0.8f);
        const auto out = roundTrip (o, input, 100);
        // Starting at 1000 skips the filters' start-up and keeps the unsigned index i - latency
        // from wrapping below zero.
        for (std::size_t i = 1000; i < input.size(); ++i)
            ASSERT_NEAR (out[i], input[i - static_cast<std::size_t> (latency)], 1.0e-3f) << factor << " at " << i;
    }
}

TEST (HalfbandOversampler, StageBranchSumsToOneAndSettlesOnConstantInput)
{
    HalfbandOversampler::Stage stage;
    stage.prepare (17, 0);
    const auto& c = stage.getCoefficients();
    ASSERT_EQ (c.size(), 36u);
    EXPECT_NEAR (std::accumulate (c.begin(), c.end(), 0.0), 1.0, 1.0e-6);

    // With 64 ones the 36-tap history is full by the end, so the last even output equals the sum
    // of the coefficients. The two outputs of input 63 are at 126 and 127.
    const std::vector<float> ones (64, 1.0f);
    std::vector<float> up (128);
    stage.up (ones, up);
    EXPECT_NEAR (up[126], 1.0f, 1.0e-6f); // even output
    EXPECT_NEAR (up[127], 1.0f, 1.0e-6f); // odd output: the centre tap
}

TEST (HalfbandOversampler, ResetClearsTheFilterMemory)
{
    HalfbandOversampler o;
    o.prepare (4, 64);
    // The output is dropped; the call only loads the filters with noise, whose tail would
    // otherwise sound in the silent block after the reset.
    roundTrip (o, sig::noise (64), 64);
    o.reset();
    const auto out = roundTrip (o, std::vector<float> (64, 0.0f), 64);
    EXPECT_EQ (sig::peak (out), 0.0f);
}
} // namespace
