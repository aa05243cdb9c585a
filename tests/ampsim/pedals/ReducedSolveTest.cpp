// The reduced solve (the linear part reduced to sources, states and device ports, with its reused
// Jacobians, shared controlling voltages and paired diodes) lands where Newton on every unknown
// does, sample by sample, on the records' own netlists, with the knobs still and while one glides.
// (The full solve, the weaker of the two, does not converge on every sample of the hardest clipping
// circuits, so they are not compared.)
#include "PedalTestSupport.h"

#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
class ReducedSolve : public ::testing::TestWithParam<const char*>
{
protected:
    /** The largest difference on any node over half a second of plucked notes; `glide` moves the
        first knob from 0.2 to 0.8 and back in 64 steps each way, one every 16 samples. */
    double worstDifference (bool glide)
    {
        const auto record = bundledCircuitPedal (GetParam());
        EXPECT_TRUE (record.has_value());
        if (!record.has_value())
            return 1.0;
        constexpr double rate = 96000.0;
        nq::dsp::circuit::NonlinearCircuit reduced, full;
        for (auto* c : { &reduced, &full })
        {
            c->prepare (rate, record->netlist);
            EXPECT_TRUE (c->isValid());
            for (int k = 0; k < static_cast<int> (record->knobs.size()); ++k)
                c->setControl (k, 0.7);
            c->setControl (CircuitPedal::guitarVolumeControl, 1.0);
        }
        full.setFullSolve (true);
        const auto notes = pluckedNotes (0.25, 0.5, rate);
        double worst = 0.0;
        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            if (glide && i % 16 == 0)
            {
                const auto step = static_cast<double> ((i / 16) % 128);
                const double position = 0.2 + 0.6 * (step < 64.0 ? step : 128.0 - step) / 64.0;
                reduced.setControl (0, position);
                full.setControl (0, position);
            }
            // A second input, where there is one, takes a 4 Hz triangle between 3 and 6 V (an LFO's).
            const double phase = std::fmod (4.0 * static_cast<double> (i) / rate, 1.0);
            const double in[3] = { notes[i], 3.0 + 6.0 * std::min (phase, 1.0 - phase), 0.0 };
            reduced.processSample (in);
            full.processSample (in);
            for (int node = 1; node < record->netlist.nodeCount; ++node)
                worst = std::max (worst, std::abs (reduced.getNodeVoltage (node) - full.getNodeVoltage (node)));
        }
        EXPECT_EQ (reduced.getUnconvergedSamples(), 0);
        EXPECT_EQ (full.getUnconvergedSamples(), 0);
        return worst;
    }
};

// The full solve loses a sample or two on the compressors while their sustain glides.
class ReducedSolveWhileAKnobGlides : public ReducedSolve
{
};

std::string testName (const ::testing::TestParamInfo<const char*>& row)
{
    std::string name = row.param;
    std::replace (name.begin(), name.end(), '-', '_');
    return name;
}
} // namespace

TEST_P (ReducedSolve, AgreesWithTheFullSolveOnEveryNode) { EXPECT_LT (worstDifference (false), 1e-9); }

TEST_P (ReducedSolveWhileAKnobGlides, AgreesWithTheFullSolveOnEveryNode) { EXPECT_LT (worstDifference (true), 1e-9); }

INSTANTIATE_TEST_SUITE_P (Records, ReducedSolve,
                          ::testing::Values ("green-drive", "yellow-drive", "blues-drive", "clear-drive",
                                             "treble-booster", "vintage-comp", "red-comp", "grey-comp", "tremolo",
                                             "harmonic-tremolo", "vintage-phaser", "phase-stone", "vintage-vibe",
                                             "deep-vibe", "vintage-chorus"),
                          testName);

INSTANTIATE_TEST_SUITE_P (Records, ReducedSolveWhileAKnobGlides,
                          ::testing::Values ("green-drive", "yellow-drive", "blues-drive", "clear-drive",
                                             "treble-booster", "red-comp", "tremolo", "harmonic-tremolo",
                                             "vintage-phaser", "phase-stone", "vintage-vibe", "deep-vibe",
                                             "vintage-chorus"),
                          testName);
