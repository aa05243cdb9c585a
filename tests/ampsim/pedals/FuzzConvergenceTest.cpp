// The fuzzes turned up, as the rig's presets set them, at a guitar's level with its hiss: a stage of
// very high gain swings across its range from one sample to the next, which once left Newton stalled
// for hundreds of steps on many samples and played what it stalled on; now they converge on every
// sample at a few evaluations each. Counted, never timed.
#include "PedalTestSupport.h"

#include "nq/ampsim/pedals/CircuitPedalEngine.h"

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
    double evaluations; // device evaluations per inner sample, fewer than this
};

const FuzzRow fuzzRows[] = {
    // A line search in the residual's valleys once took about 20 evaluations on the first three.
    { "round-fuzz", 0.8f, 0.6f, 0.0, 4.0 }, // "Fuzz Lead"
    { "round-fuzz", 0.5f, 0.5f, 0.0, 4.0 }, { "mk-fuzz", 0.7f, 0.4f, 0.0, 4.0 }, // "NQ Doom"
    { "mk-fuzz", 1.0f, 0.5f, 0.0, 40.0 }, // stalls now and then, and walks its sources there
    { "round-fuzz", 1.0f, 0.5f, 0.0, 4.0 }, { "muff", 1.0f, 0.5f, 0.0, 4.0 },
};
} // namespace

TEST (FuzzConvergence, AtAGuitarsLevelWithItsHissEverySampleTakesFewSteps)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256, factor = 2; // Standard quality
    const auto input = notesWithTheirHiss (2.0, rate);
    for (const auto& row : fuzzRows)
    {
        SCOPED_TRACE (std::string (row.record) + " at " + std::to_string (row.fuzz));
        const auto record = bundledCircuitPedal (row.record);
        ASSERT_TRUE (record.has_value());
        CircuitPedalEngine engine;
        const float knobs[] = { row.fuzz, row.tone, 0.5f };
        ASSERT_TRUE (engine.prepare (*record, rate, block, factor, knobs));
        const auto stepsBefore = engine.getIterationCount();
        const auto evaluationsBefore = engine.getEvaluationCount();
        auto signal = input;
        for (std::size_t s = 0; s + block <= signal.size(); s += block)
            engine.render ({ signal.data() + s, static_cast<std::size_t> (block) }, knobs);
        const double innerSamples = static_cast<double> (signal.size() / block * block * factor);
        EXPECT_LE (static_cast<double> (engine.getUnconvergedSamples()), row.unconvergedShare * innerSamples);
        EXPECT_LT (static_cast<double> (engine.getIterationCount() - stepsBefore) / innerSamples, 12.0);
        EXPECT_LT (static_cast<double> (engine.getEvaluationCount() - evaluationsBefore) / innerSamples,
                   row.evaluations);
        for (const float y : signal)
            ASSERT_TRUE (std::isfinite (y));
    }
}
