// The reduced form's per-sample products four lanes wide (where the processor has AVX2) give what the
// baseline ones give, to the bit, on every record's netlist: open port voltages, states and output.
#include "PedalTestSupport.h"

#include "nq/dsp/circuit/CircuitStamps.h"
#include "nq/dsp/circuit/DenseLu.h"
#include "nq/dsp/circuit/ReducedForm.h"

#include <gtest/gtest.h>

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
            s.build (record->netlist, rate);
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
                form[k].complete (currents);
                output[k] = form[k].advance (stamps[k]);
            }
            ASSERT_TRUE (same (output[0], output[1])) << id << " at " << i;
            for (std::size_t u = 0; u < stamps[0].size(); ++u)
                ASSERT_TRUE (same (form[0].unknownValue (u), form[1].unknownValue (u))) << id << " unknown " << u << " at " << i;
        }
    }
}
