// A record that barely aliases runs its circuits slower than the quality asks: the rate it runs at,
// and the latency it reports and keeps, which stays the quality's.
#include "PedalTestSupport.h"

#include "nq/ampsim/pedals/CircuitPedalEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

/** Where the largest sample of an impulse through the engine lands, in host samples. */
int impulseArrival (CircuitPedalEngine& engine, bool bypassed)
{
    std::vector<float> samples (4 * block, 0.0f);
    samples[3] = 0.2f;
    std::vector<float> knobs (CircuitPedalEngine::maxKnobs, 0.5f);
    for (std::size_t start = 0; start < samples.size(); start += block)
    {
        const std::span<float> part { samples.data() + start, static_cast<std::size_t> (block) };
        if (bypassed)
            engine.renderBypassed (part);
        else
            engine.render (part, knobs);
    }
    const auto peak = std::max_element (samples.begin(), samples.end(),
                                        [] (float a, float b) { return std::abs (a) < std::abs (b); });
    return static_cast<int> (peak - samples.begin()) - 3;
}
} // namespace

TEST (OversamplingDivisor, TheCircuitsRunSlowerWhileTheLatencyStaysTheQualitys)
{
    struct Row
    {
        int factor;
        int divisor;
        double minimumInnerRate;
        bool reference;
        int innerFactor;
    };
    const Row rows[] = {
        { 2, 2, 0.0, false, 1 }, { 4, 2, 0.0, false, 2 },     { 4, 4, 0.0, false, 1 }, { 8, 2, 0.0, false, 4 },
        { 1, 4, 0.0, false, 1 }, { 4, 4, 96000.0, false, 2 }, // never under the record's lowest rate
        { 2, 2, 0.0, true, 2 }, // the reference solve keeps the quality's rate
        { 4, 1, 0.0, false, 4 },
    };
    auto record = bundledCircuitPedal ("tremolo");
    ASSERT_TRUE (record.has_value());
    const std::vector<float> knobs (record->knobs.size(), 0.5f);
    for (const auto& row : rows)
    {
        SCOPED_TRACE ("x" + std::to_string (row.factor) + " / " + std::to_string (row.divisor) +
                      (row.reference ? " reference" : ""));
        record->oversamplingDivisor = 1;
        record->minimumInnerRate = 0.0;
        CircuitPedalEngine full;
        ASSERT_TRUE (full.prepare (*record, rate, block, row.factor, knobs));

        record->oversamplingDivisor = row.divisor;
        record->minimumInnerRate = row.minimumInnerRate;
        CircuitPedalEngine engine;
        engine.setReferenceSolve (row.reference);
        ASSERT_TRUE (engine.prepare (*record, rate, block, row.factor, knobs));
        EXPECT_EQ (engine.getFactor(), row.innerFactor);
        EXPECT_EQ (engine.getLatencySamples(), full.getLatencySamples());
        EXPECT_EQ (impulseArrival (engine, true), full.getLatencySamples());
        EXPECT_EQ (impulseArrival (engine, false), impulseArrival (full, false));
        engine.reset();
        EXPECT_EQ (impulseArrival (engine, true), full.getLatencySamples()) << "after a reset";
    }
}
