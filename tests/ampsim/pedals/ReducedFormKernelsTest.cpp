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
#include <limits>
#include <vector>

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
                ASSERT_TRUE (same (form[0].unknownValue (u), form[1].unknownValue (u)))
                    << id << " unknown " << u << " at " << i;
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
                EXPECT_FALSE (form[k].complete (currents))
                    << id << (inInput ? " input" : " current") << (k == 1 ? " wide" : "");
            }
        }
    }
}

TEST (ReducedFormKernels, AWholeSampleOfALinearCircuitGivesWhatItsStepsGiveToTheBit)
{
    // A netlist whose op-amps are linear and that has no device (a delay's send, post and mixer, a
    // chorus's buffer) takes each sample in one pass: it must leave every row, state and unknown
    // where begin and complete leave them, wide and baseline, and refuse a value not finite.
    constexpr double rate = 96000.0;
    const auto same = [] (double a, double b)
    { return std::bit_cast<std::uint64_t> (a) == std::bit_cast<std::uint64_t> (b); };
    std::size_t alone = 0;
    for (const auto& id : allRecordIds())
    {
        const auto record = bundledCircuitPedal (id);
        ASSERT_TRUE (record.has_value()) << id;
        std::vector<const nq::dsp::circuit::Topology*> netlists { &record->netlist };
        if (record->delay.present)
            netlists.insert (netlists.end(), { &record->delay.send, &record->delay.mixer });
        if (record->delay.hasPost)
            netlists.push_back (&record->delay.post);
        for (const auto* netlist : netlists)
        {
            // Steps, then whole samples on the wide and on the baseline products.
            nq::dsp::circuit::CircuitStamps stamps[4];
            nq::dsp::circuit::ReducedForm form[4];
            nq::dsp::circuit::DenseLu lu;
            for (auto& s : stamps)
                s.build (*netlist, rate, true, true);
            lu.setSize (stamps[0].size());
            ASSERT_TRUE (lu.factor (stamps[0].transientMatrix())) << id;
            // Each op-amp's input difference and inner node watched, as a circuit's linear form watches them.
            std::vector<nq::dsp::circuit::CircuitStamps::Probe> watched;
            for (std::size_t k = 0; k < stamps[0].opAmpCount(); ++k)
            {
                const auto& o = stamps[0].opAmp (k);
                watched.push_back ({ o.plus, o.minus });
                watched.push_back ({ o.inner, -1 });
            }
            for (int k = 0; k < 4; ++k)
            {
                form[k].prepare (stamps[k], netlist->outputNode - 1, k == 2, watched);
                form[k].refresh (stamps[k], lu);
            }
            if (!form[0].runsAlone())
            {
                EXPECT_FALSE (stamps[0].isLinear() && stamps[0].probeCount() == stamps[0].capacitorCount())
                    << id << " could run alone";
                continue;
            }
            if (watched.size() < 2)
                continue;
            ++alone;
            const double inf = std::numeric_limits<double>::infinity();
            const nq::dsp::circuit::ReducedForm::WatchedBounds open { 1.0, inf, inf }, shut { 1.0, -1.0, inf };
            const auto notes = pluckedNotes (0.02, 0.25, rate);
            for (std::size_t i = 0; i < notes.size(); ++i)
            {
                const double in[3] = { notes[i], 0.5 * notes[i], 4.5 };
                form[0].begin (stamps[0], in, {});
                ASSERT_TRUE (form[0].complete ({})) << id << " at " << i;
                double output[4] { form[0].advance (stamps[0]) };
                ASSERT_TRUE (form[1].stepAlone (stamps[1], in)) << id << " at " << i;
                output[1] = form[1].advance (stamps[1]);
                ASSERT_TRUE (form[2].sampleAlone (stamps[2], in, open, output[2])) << id << " at " << i;
                ASSERT_TRUE (form[3].sampleAlone (stamps[3], in, open, output[3])) << id << " at " << i;
                for (int k = 1; k < 4; ++k)
                {
                    ASSERT_TRUE (same (output[0], output[k])) << id << " at " << i;
                    for (std::size_t u = 0; u < stamps[0].size(); ++u)
                        ASSERT_TRUE (same (form[0].unknownValue (u), form[k].unknownValue (u)))
                            << id << " unknown " << u << " at " << i;
                }
            }
            // Fewer inputs than the netlist has: the rest read 0, as begin reads them.
            const double one[1] = { 0.3 };
            form[0].begin (stamps[0], one, {});
            ASSERT_TRUE (form[0].complete ({}));
            ASSERT_TRUE (form[1].stepAlone (stamps[1], one));
            for (std::size_t u = 0; u < stamps[0].size(); ++u)
                ASSERT_TRUE (same (form[0].unknownValue (u), form[1].unknownValue (u))) << id << " unknown " << u;
            for (const double bad : { std::nan (""), inf })
            {
                const double in[3] = { bad, 0.0, 0.0 };
                for (int k = 1; k < 3; ++k)
                    EXPECT_FALSE (form[k].stepAlone (stamps[k], in)) << id << (k == 2 ? " wide" : "");
                for (int k = 2; k < 4; ++k)
                {
                    double out = 0.0;
                    EXPECT_FALSE (form[k].sampleAlone (stamps[k], in, open, out)) << id << (k == 2 ? " wide" : "");
                }
            }
            // A sample outside its bounds moves nothing on: the next one starts where the last ended.
            const double in[3] = { 0.1, 0.0, 0.0 };
            form[0].begin (stamps[0], in, {});
            ASSERT_TRUE (form[0].complete ({}));
            const double expected = form[0].advance (stamps[0]);
            for (int k = 2; k < 4; ++k)
            {
                double out = 0.0;
                EXPECT_FALSE (form[k].sampleAlone (stamps[k], one, shut, out)) << id;
                ASSERT_TRUE (form[k].sampleAlone (stamps[k], in, open, out)) << id;
                EXPECT_TRUE (same (expected, out)) << id << (k == 2 ? " wide" : "");
            }
        }
    }
    // The delays', choruses' and flangers' send, post and mixer at least.
    EXPECT_GE (alone, 18u);
}
