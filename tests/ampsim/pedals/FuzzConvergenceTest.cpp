// The fuzzes turned up, as the rig's presets set them, at a guitar's level with its hiss: a stage of
// very high gain swings across its range from one sample to the next, which once left Newton stalled
// for hundreds of steps on many samples and played what it stalled on. Counted, never timed.
#include "PedalTestSupport.h"

#include "nq/ampsim/pedals/CircuitPedalEngine.h"
#include "nq/dsp/generators/Lcg32.h"

#include <gtest/gtest.h>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
struct FuzzRow
{
    const char* record;
    float fuzz, tone;
    double unconvergedShare; // of inner samples, at most
};

const FuzzRow fuzzRows[] = {
    { "round-fuzz", 0.8f, 0.6f, 1.0e-3 }, // "Fuzz Lead"
    { "round-fuzz", 0.5f, 0.5f, 1.0e-3 },
    { "mk-fuzz", 0.7f, 0.4f, 1.0e-4 }, // "NQ Doom"
    { "mk-fuzz", 1.0f, 0.5f, 4.0e-3 },
};
} // namespace

TEST (FuzzConvergence, AtAGuitarsLevelWithItsHissEverySampleTakesFewSteps)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256, factor = 2; // Standard quality
    auto input = pluckedNotes (1.0, 0.4, rate);
    std::uint32_t state = 777u;
    for (auto& x : input)
    {
        state = nq::dsp::generators::Lcg32::advance (state);
        x += static_cast<float> (0.005 * (static_cast<double> (state >> 8) / 8388608.0 - 1.0));
    }
    for (const auto& row : fuzzRows)
    {
        SCOPED_TRACE (std::string (row.record) + " at " + std::to_string (row.fuzz));
        const auto record = bundledCircuitPedal (row.record);
        ASSERT_TRUE (record.has_value());
        CircuitPedalEngine engine;
        const float knobs[] = { row.fuzz, row.tone, 0.5f };
        ASSERT_TRUE (engine.prepare (*record, rate, block, factor, knobs));
        const auto stepsBefore = engine.getIterationCount();
        auto signal = input;
        for (std::size_t s = 0; s + block <= signal.size(); s += block)
            engine.render ({ signal.data() + s, static_cast<std::size_t> (block) }, knobs);
        const double innerSamples = static_cast<double> (signal.size() / block * block * factor);
        EXPECT_LE (static_cast<double> (engine.getUnconvergedSamples()), row.unconvergedShare * innerSamples);
        EXPECT_LT (static_cast<double> (engine.getIterationCount() - stepsBefore) / innerSamples, 12.0);
        for (const float y : signal)
            ASSERT_TRUE (std::isfinite (y));
    }
}
