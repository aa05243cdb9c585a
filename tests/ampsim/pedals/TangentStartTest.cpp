// A sample's solve started from the last solution moved along its slopes lands where one started
// from the line through the last two does, node by node, with fewer device evaluations; and the
// fuzzes turned up, fed a guitar's level with its hiss, converge on every sample at a few
// evaluations each (the mk fuzz at full fuzz still stalls now and then: FuzzConvergence bounds it).
// Counted, never timed.
#include "PedalTestSupport.h"

#include "nq/ampsim/pedals/CircuitPedalEngine.h"
#include "nq/circuit/NonlinearCircuit.h"
#include "nq/dsp/generators/Lcg32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
/** Plucked notes with a hiss of 5 mV, as a guitar's pickup gives them. */
std::vector<float> notesWithTheirHiss (double seconds, double rate)
{
    auto input = pluckedNotes (seconds, 0.4, rate);
    std::uint32_t state = 777u;
    for (auto& x : input)
    {
        state = nq::dsp::generators::Lcg32::advance (state);
        x += static_cast<float> (0.005 * (static_cast<double> (state >> 8) / 8388608.0 - 1.0));
    }
    return input;
}

std::string tangentRowName (const ::testing::TestParamInfo<const char*>& row)
{
    std::string name = row.param;
    std::replace (name.begin(), name.end(), '-', '_');
    return name;
}

class TangentStart : public ::testing::TestWithParam<const char*>
{
};
} // namespace

TEST_P (TangentStart, LandsWhereTheExtrapolatedStartDoesWithFewerEvaluations)
{
    const auto record = bundledCircuitPedal (GetParam());
    ASSERT_TRUE (record.has_value());
    constexpr double rate = 96000.0;
    nq::dsp::circuit::NonlinearCircuit tangent, line;
    tangent.setTangentStart (true);
    for (auto* c : { &tangent, &line })
    {
        c->prepare (rate, record->netlist);
        ASSERT_TRUE (c->isValid());
        for (int k = 0; k < static_cast<int> (record->knobs.size()); ++k)
            c->setControl (k, 0.7);
        c->setControl (CircuitPedal::guitarVolumeControl, 1.0);
    }
    const auto notes = notesWithTheirHiss (0.25, rate);
    double worst = 0.0;
    for (const float x : notes)
    {
        const double in[3] = { x, 0.0, 0.0 };
        tangent.processSample (in);
        line.processSample (in);
        for (int node = 1; node < record->netlist.nodeCount; ++node)
            worst = std::max (worst, std::abs (tangent.getNodeVoltage (node) - line.getNodeVoltage (node)));
    }
    EXPECT_LT (worst, 1e-6);
    EXPECT_EQ (tangent.getUnconvergedSamples(), 0);
    EXPECT_LT (tangent.getEvaluationCount(), line.getEvaluationCount());
}

INSTANTIATE_TEST_SUITE_P (Records, TangentStart,
                          ::testing::Values ("green-drive", "yellow-drive", "blues-drive", "clear-drive", "treble-booster", "opamp-distortion",
                                             "orange-distortion", "muff"),
                          tangentRowName);

TEST (FuzzEffort, TurnedUpAtAGuitarsLevelEverySampleConvergesInAFewEvaluations)
{
    struct Row
    {
        const char* record;
        float fuzz, tone;
    };
    const Row rows[] = {
        { "round-fuzz", 0.8f, 0.6f }, // "Fuzz Lead"
        { "round-fuzz", 0.5f, 0.5f },
        { "mk-fuzz", 0.7f, 0.4f }, // "NQ Doom"
    };
    constexpr double rate = 48000.0;
    constexpr int block = 256, factor = 2;
    const auto input = notesWithTheirHiss (1.0, rate);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (row.record) + " at " + std::to_string (row.fuzz));
        const auto record = bundledCircuitPedal (row.record);
        ASSERT_TRUE (record.has_value());
        CircuitPedalEngine engine;
        const float knobs[] = { row.fuzz, row.tone, 0.5f };
        ASSERT_TRUE (engine.prepare (*record, rate, block, factor, knobs));
        const auto evaluationsBefore = engine.getEvaluationCount();
        auto signal = input;
        for (std::size_t s = 0; s + block <= signal.size(); s += block)
            engine.render ({ signal.data() + s, static_cast<std::size_t> (block) }, knobs);
        const double innerSamples = static_cast<double> (signal.size() / block * block * factor);
        EXPECT_EQ (engine.getUnconvergedSamples(), 0);
        // A line search in the residual's valleys took about 20 here.
        EXPECT_LT (static_cast<double> (engine.getEvaluationCount() - evaluationsBefore) / innerSamples, 4.0);
    }
}
