// The reduced form's per-sample products four lanes wide (where the processor has AVX2) give what the
// baseline ones give, to the bit, on every record's netlist: open port voltages, states and output,
// with the photocells folded every 16 samples.
#include "PedalTestSupport.h"

#include "nq/dsp/circuit/CircuitStamps.h"
#include "nq/dsp/circuit/DenseLu.h"
#include "nq/dsp/circuit/ReducedForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

TEST (ReducedFormKernels, WideAndBaselineProductsAgreeToTheBitOnEveryRecord)
{
    if (!__builtin_cpu_supports ("avx2"))
        GTEST_SKIP() << "this processor runs the baseline products only";
    constexpr double rate = 96000.0;
    const auto same = [] (double a, double b)
    { return std::bit_cast<std::uint64_t> (a) == std::bit_cast<std::uint64_t> (b); };
    for (const auto& id : allRecordIds())
    {
        const auto record = bundledCircuitPedal (id);
        ASSERT_TRUE (record.has_value()) << id;
        nq::dsp::circuit::CircuitStamps stamps[2];
        nq::dsp::circuit::ReducedForm form[2];
        nq::dsp::circuit::DenseLu lu;
        for (auto& s : stamps)
            s.build (record->netlist, rate, true);
        lu.setSize (stamps[0].size());
        ASSERT_TRUE (lu.factor (stamps[0].transientMatrix())) << id;
        for (int k = 0; k < 2; ++k)
        {
            form[k].prepare (stamps[k], record->netlist.outputNode - 1, k == 1);
            form[k].refresh (stamps[k], lu);
        }
        const std::size_t ports = stamps[0].portCount();
        std::vector<double> open[2] = { std::vector<double> (ports), std::vector<double> (ports) };
        std::vector<double> currents (ports);
        const auto notes = pluckedNotes (0.02, 0.5, rate);
        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            if (i % 16 == 15)
                for (int k = 0; k < 2; ++k)
                {
                    stamps[k].updateFoldedCells (16);
                    ASSERT_TRUE (form[k].fold (stamps[k])) << id;
                }
            const double in[3] = { notes[i], 4.5, 0.0 };
            for (int k = 0; k < 2; ++k)
                form[k].begin (stamps[k], in, open[k]);
            for (std::size_t j = 0; j < ports; ++j)
            {
                ASSERT_TRUE (same (open[0][j], open[1][j])) << id << " port " << j << " at " << i;
                // Currents that move with the voltages, as a device's would.
                currents[j] = 1.0e-4 * std::tanh (open[0][j]);
            }
            double output[2] {};
            for (int k = 0; k < 2; ++k)
            {
                ASSERT_TRUE (form[k].complete (currents)) << id << " at " << i;
                output[k] = form[k].advance (stamps[k]);
            }
            ASSERT_TRUE (same (output[0], output[1])) << id << " at " << i;
            for (std::size_t u = 0; u < stamps[0].size(); ++u)
                ASSERT_TRUE (same (form[0].unknownValue (u), form[1].unknownValue (u))) << id << " unknown " << u << " at " << i;
        }
        // A value not finite in an input or a port's current fails the sample on both.
        const double nan = std::nan ("");
        for (const bool inInput : { true, false })
        {
            const double in[3] = { inInput ? nan : 0.1, 4.5, 0.0 };
            std::fill (currents.begin(), currents.end(), inInput ? 0.0 : nan);
            if (!inInput && currents.empty())
                continue;
            for (int k = 0; k < 2; ++k)
            {
                form[k].begin (stamps[k], in, open[k]);
                EXPECT_FALSE (form[k].complete (currents)) << id << (inInput ? " input" : " current") << (k == 1 ? " wide" : "");
            }
        }
    }
}
