// A compressor's linear form (its op-amps linear, an OTA, its clamp and the detector's diode on the
// ports) takes its samples in one pass, and hands those that do not end there back to the general
// path: each record of that kind plays what the general sample plays, to the bit, through the
// settling from rest, knobs moving, quiet notes, notes loud enough to take its op-amps past their
// linear bounds (to the full model and back), a sample not finite and the silence after it; both
// through processSample and through the engine's inline entry.
#include "PedalTestSupport.h"

#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

TEST (OtaFormSample, EveryCompressorsLinearFormPlaysTheGeneralSamplesOwnToTheBit)
{
    constexpr double rate = 48000.0;
    std::vector<std::string> covered;
    for (const auto& id : allRecordIds())
    {
        const auto record = bundledCircuitPedal (id);
        ASSERT_TRUE (record.has_value()) << id;
        // Set up as the pedal engine sets a signal circuit up; the first without the one pass.
        nq::dsp::circuit::NonlinearCircuit circuit[3];
        for (auto& c : circuit)
        {
            c.setIdlePortsByCurrent (record->idlePortsByCurrent);
            c.setLinearOutputShare (record->linearOutputShare);
        }
        circuit[0].setFormSamples (false);
        for (auto& c : circuit)
        {
            prepareAsASignalCircuit (c, rate, record->netlist);
            ASSERT_TRUE (c.isValid()) << id;
        }
        ASSERT_FALSE (circuit[0].takesOtaFormSamples()) << id;
        ASSERT_EQ (circuit[1].takesOtaFormSamples(), circuit[2].takesOtaFormSamples()) << id;
        if (!circuit[1].takesOtaFormSamples())
            continue;
        covered.push_back (id);

        const auto input = solverWorkout (rate, { { 0.3, 0.2 }, { 0.3, 6.0 }, { 0.2, 0.05 } });
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            if (i % 3000 == 0)
                for (auto& c : circuit)
                    for (int k = 0; k < static_cast<int> (record->knobs.size()); ++k)
                        c.setControl (record->knobs[static_cast<std::size_t> (k)].control, 0.3 + 0.7 * static_cast<double> ((i / 3000 + static_cast<std::size_t> (k)) % 5) / 4.0);
            const double in[3] = { input[i], 0.0, 0.0 };
            const double a = circuit[0].processSample (in);
            const double b[2] = { circuit[1].processSample (in), circuit[2].processOtaFormSample (in) };
            for (int k = 1; k < 3; ++k)
            {
                ASSERT_EQ (std::bit_cast<std::uint64_t> (a), std::bit_cast<std::uint64_t> (b[k - 1])) << id << " circuit " << k << " at " << i;
                for (int node = 1; i % 97 == 0 && node < record->netlist.nodeCount; ++node)
                {
                    ASSERT_EQ (std::bit_cast<std::uint64_t> (circuit[0].getNodeVoltage (node)), std::bit_cast<std::uint64_t> (circuit[k].getNodeVoltage (node)))
                        << id << " circuit " << k << " node " << node << " at " << i;
                }
            }
        }
        for (int k = 1; k < 3; ++k)
            expectTheSameSolving (circuit[0], circuit[k], id + " circuit " + std::to_string (k));
        // Some samples went on past the one-pass sample's first Newton step, and the sample not finite
        // returned the circuit to its operating point.
        EXPECT_GT (circuit[1].getIterationCount(), static_cast<std::int64_t> (input.size())) << id;
        EXPECT_GT (circuit[1].getUnconvergedSamples(), 0) << id;
    }
    for (const char* id : { "vintage-comp", "red-comp" })
        EXPECT_NE (std::find (covered.begin(), covered.end(), id), covered.end()) << id;
}
