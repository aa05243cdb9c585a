// A sample's solve started from the last solution moved along its slopes lands where one started
// from the line through the last two does, node by node, with fewer device evaluations.
#include "PedalTestSupport.h"

#include "nq/ampsim/pedals/CircuitPedalEngine.h"
#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
// Test names in gtest may hold only letters, digits and underscores, while record ids carry
// hyphens: "green-drive" becomes "green_drive".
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

// Both circuits get the same rate, netlist, knobs and input and differ in the start alone, so a
// gap in voltage or in the evaluation count comes from it.
TEST_P (TangentStart, LandsWhereTheExtrapolatedStartDoesWithFewerEvaluations)
{
    const auto record = bundledCircuitPedal (GetParam());
    ASSERT_TRUE (record.has_value());
    constexpr double rate = 96000.0;
    nq::dsp::circuit::NonlinearCircuit tangent, line;
    // Set before prepare, and on this circuit alone; the other keeps its default start.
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
        // Compared at every node from 1 up and after every sample, so a drift inside the circuit
        // counts even where the output would hide it.
        for (int node = 1; node < record->netlist.nodeCount; ++node)
            worst = std::max (worst, std::abs (tangent.getNodeVoltage (node) - line.getNodeVoltage (node)));
    }
    EXPECT_LT (worst, 1e-6);
    // A sample given up early would also cost few evaluations, so the saving below counts only if
    // every solve converged.
    EXPECT_EQ (tangent.getUnconvergedSamples(), 0);
    EXPECT_LT (tangent.getEvaluationCount(), line.getEvaluationCount());
}

INSTANTIATE_TEST_SUITE_P (Records, TangentStart,
                          ::testing::Values ("green-drive", "yellow-drive", "blues-drive", "clear-drive",
                                             "treble-booster", "opamp-distortion", "orange-distortion", "muff"),
                          tangentRowName);
