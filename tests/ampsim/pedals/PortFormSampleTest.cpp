// A circuit of transistors alone (no op-amp) takes its samples in one pass (the form's products, the
// ports' usual solve, the states moved on), and hands those that do not end there back to the general
// path: every record of that kind plays what processSample plays, to the bit, through the settling
// from rest, a knob moving, plucked notes, a hot note that sends Newton on past its first step, a
// sample not finite and the silence after it.
#include "PedalTestSupport.h"

#include "nq/dsp/circuit/CircuitStamps.h"
#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

TEST (PortFormSample, EveryCircuitOfTransistorsAlonePlaysProcessSamplesOwnToTheBit)
{
    constexpr double rate = 96000.0;
    std::vector<std::string> covered;
    for (const auto& id : allRecordIds())
    {
        const auto record = bundledCircuitPedal (id);
        ASSERT_TRUE (record.has_value()) << id;
        nq::dsp::circuit::CircuitStamps stamps;
        stamps.build (record->netlist, rate, false);
        if (stamps.opAmpCount() != 0 || stamps.isLinear())
            continue;
        // Set up as the pedal engine sets a signal circuit up.
        nq::dsp::circuit::NonlinearCircuit circuit[2];
        for (auto& c : circuit)
        {
            prepareAsASignalCircuit (c, rate, record->netlist);
            ASSERT_TRUE (c.isValid()) << id;
        }
        if (circuit[1].getSampleForm() != nq::dsp::circuit::SampleForm::portForm)
            continue;
        covered.push_back (id);

        const auto input = solverWorkout (rate, { { 0.3, 0.2 }, { 0.2, 4.0 } });
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            if (i % 3000 == 0)
                for (auto& c : circuit)
                    for (int k = 0; k < static_cast<int> (record->knobs.size()); ++k)
                        c.setControl (record->knobs[static_cast<std::size_t> (k)].control,
                                      0.3 + 0.7 * static_cast<double> (i) / static_cast<double> (input.size()));
            const double in[3] = { input[i], 0.0, 0.0 };
            const double a = circuit[0].processSample (in);
            const double b = circuit[1].process (in);
            ASSERT_EQ (std::bit_cast<std::uint64_t> (a), std::bit_cast<std::uint64_t> (b)) << id << " at " << i;
            for (int node = 1; i % 97 == 0 && node < record->netlist.nodeCount; ++node)
            {
                ASSERT_EQ (std::bit_cast<std::uint64_t> (circuit[0].getNodeVoltage (node)),
                           std::bit_cast<std::uint64_t> (circuit[1].getNodeVoltage (node)))
                    << id << " node " << node << " at " << i;
            }
        }
        expectTheSameSolving (circuit[0], circuit[1], id);
        // Some samples went on past the one-pass sample's first Newton step, and the sample not finite
        // returned the circuit to its operating point.
        EXPECT_GT (circuit[1].getIterationCount(), static_cast<std::int64_t> (input.size())) << id;
        EXPECT_GT (circuit[1].getUnconvergedSamples(), 0) << id;
    }
    for (const char* id : { "treble-booster", "blues-drive", "round-fuzz", "mk-fuzz" })
        EXPECT_NE (std::find (covered.begin(), covered.end(), id), covered.end()) << id;
}
