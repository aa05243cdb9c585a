// The solve through the devices' ports (with its reused Jacobians) lands where Newton on every
// unknown does, sample by sample, on the records' own netlists. (The full solve, the weaker of the
// two, does not converge on every sample of the hardest fuzzes, so they are not compared.)
#include "PedalTestSupport.h"

#include "nq/circuit/NonlinearCircuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
class ReducedSolve : public ::testing::TestWithParam<const char*>
{
};
} // namespace

TEST_P (ReducedSolve, AgreesWithTheFullSolveOnEveryNode)
{
    const auto record = bundledCircuitPedal (GetParam());
    ASSERT_TRUE (record.has_value());
    constexpr double rate = 96000.0;
    nq::dsp::circuit::NonlinearCircuit reduced, full;
    for (auto* c : { &reduced, &full })
    {
        c->prepare (rate, record->netlist);
        ASSERT_TRUE (c->isValid());
        for (int k = 0; k < static_cast<int> (record->knobs.size()); ++k)
            c->setControl (k, 0.7);
        c->setControl (CircuitPedal::guitarVolumeControl, 1.0);
    }
    full.setFullSolve (true);
    const auto notes = pluckedNotes (0.25, 0.5, rate);
    double worst = 0.0;
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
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
    EXPECT_LT (worst, 1e-9);
}

INSTANTIATE_TEST_SUITE_P (Records, ReducedSolve,
                          ::testing::Values ("green-drive", "blues-drive", "treble-booster", "red-comp", "vintage-phaser", "phase-stone", "vintage-vibe"),
                          [] (const auto& row)
                          {
                              std::string name = row.param;
                              std::replace (name.begin(), name.end(), '-', '_');
                              return name;
                          });
