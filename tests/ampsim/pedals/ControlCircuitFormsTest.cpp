// The LFO control circuits solved as the engine solves them (the integrator linear while its
// comparator sits against a rail, the full model through each snap) against the full model alone:
// over five seconds at the speed knob's 0, 5 and 10, the same period and the same waveform.
#include "ModulationTestSupport.h"

#include "nq/ampsim/pedals/CircuitPedal.h"
#include "nq/ampsim/pedals/CircuitPedalEngine.h"
#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace nq::ampsim;
using nq::ampsim::test::meanPeriod;

namespace
{
constexpr int seconds = 5;

struct ControlRun
{
    std::vector<double> out;
    std::size_t linearSamples = 0;
    std::int32_t unconverged = 0;
    std::int64_t evaluations = 0; // of the devices through a Newton over several ports, or the full model's
};

ControlRun runControl (const CircuitPedal& record, double innerRate, int speedControl, double speed, bool mixedForms)
{
    nq::dsp::circuit::NonlinearCircuit c;
    CircuitPedalEngine::setUpControlCircuit (c, !mixedForms);
    c.prepare (innerRate, record.control);
    EXPECT_TRUE (c.isValid());
    if (speedControl >= 0)
        c.setControl (speedControl, speed);
    ControlRun r;
    const auto n = static_cast<std::size_t> (seconds * innerRate);
    r.out.reserve (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        r.out.push_back (c.processSample ({}));
        r.linearSamples += c.solvedWithLinearOpAmps() ? 1 : 0;
    }
    r.unconverged = c.getUnconvergedSamples();
    r.evaluations = c.getEvaluationCount();
    return r;
}

class ControlCircuitForms : public ::testing::TestWithParam<nq::ampsim::test::LfoRecord>
{
};
} // namespace

TEST_P (ControlCircuitForms, KeepTheFullModelsPeriodAndWaveformOverFiveSeconds)
{
    const auto record = bundledCircuitPedal (GetParam().id);
    ASSERT_TRUE (record.has_value()) << record.error().message;
    ASSERT_TRUE (record->hasControl);
    // The engine's inner rates at Standard and High from 48 kHz. At the slowest speed some LFOs turn
    // less than twice in five seconds (the slow flangers at 5 too): their waveform is compared alone.
    for (const double rate : { 96000.0, 192000.0 })
    {
        for (const double speed : { 0.0, 0.5, 1.0 })
        {
            SCOPED_TRACE (::testing::Message() << rate << " Hz, speed " << speed);
            const auto full = runControl (*record, rate, GetParam().speedControl, speed, false);
            const auto mixed = runControl (*record, rate, GetParam().speedControl, speed, true);
            EXPECT_EQ (full.unconverged, 0);
            EXPECT_EQ (mixed.unconverged, 0);
            EXPECT_EQ (full.linearSamples, 0u);
            // Most samples take a form with the integrator linear; the snaps go to the full model.
            EXPECT_GT (mixed.linearSamples, mixed.out.size() * 8 / 10);
            // The integrator stays linear through its triangle's peaks, beside the comparator's one
            // output voltage: only the snaps evaluate the devices through the full model.
            EXPECT_LT (mixed.evaluations, static_cast<std::int64_t> (mixed.out.size() / 50));
            const double period = meanPeriod (full.out, static_cast<std::size_t> (rate));
            EXPECT_TRUE (speed < 1.0 || period > 0.0);
            if (period > 0.0)
            {
                EXPECT_NEAR (meanPeriod (mixed.out, static_cast<std::size_t> (rate)), period, 1e-5 * period);
            }
            const auto [low, high] = std::minmax_element (full.out.begin(), full.out.end());
            double worst = 0.0;
            for (std::size_t i = 0; i < full.out.size(); ++i)
                worst = std::max (worst, std::abs (full.out[i] - mixed.out[i]));
            std::printf ("%-16s %.0f speed %.1f linear %.3f evaluations %.4f period %.3f %.3f worst %.3g of %.3g\n",
                         GetParam().id, rate, speed, (double)mixed.linearSamples / (double)mixed.out.size(),
                         (double)mixed.evaluations / (double)mixed.out.size(), period,
                         meanPeriod (mixed.out, static_cast<std::size_t> (rate)), worst, *high - *low);
            // Five seconds on, the waveform still lies on the full model's within a thousandth of its swing.
            EXPECT_LT (worst, 1e-3 * (*high - *low));
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Records, ControlCircuitForms, ::testing::ValuesIn (nq::ampsim::test::lfoRecords),
                          [] (const auto& row)
                          {
                              std::string name = row.param.id;
                              std::replace (name.begin(), name.end(), '-', '_');
                              return name;
                          });

TEST (ControlCircuitForms, AnOutputBoundSetAfterPrepareActsAsOneSetBefore)
{
    // The forms work their bounds out when they are built; a share set later must reach them, or
    // the triangle's peaks would leave the linear form at the bound the circuit was built with.
    const auto record = bundledCircuitPedal ("tremolo");
    ASSERT_TRUE (record.has_value()) << record.error().message;
    constexpr double rate = 96000.0, share = 0.6;
    nq::dsp::circuit::NonlinearCircuit before, after;
    CircuitPedalEngine::setUpControlCircuit (before, false);
    CircuitPedalEngine::setUpControlCircuit (after, false);
    before.setLinearOutputShare (share);
    after.setLinearOutputShare (2.0); // outside 0 to 1: the bound every circuit starts with
    before.prepare (rate, record->control);
    after.prepare (rate, record->control);
    after.setLinearOutputShare (share);
    std::size_t differing = 0;
    for (int i = 0; i < static_cast<int> (rate); ++i)
        differing += before.processSample ({}) != after.processSample ({}) ? 1 : 0;
    EXPECT_EQ (differing, 0u);
    EXPECT_EQ (before.getEvaluationCount(), after.getEvaluationCount());
}
