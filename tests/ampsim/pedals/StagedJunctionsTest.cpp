// A chain of transistor stages (a drive, a fuzz) solves its ports stage after stage, and a pair wired
// straight together as one stage: through rest, plucked notes, a hot note that throws its stages far
// from one sample to the next, knobs moving, a sample not finite and the silence after it, it plays what
// the general solve plays within far less than its own stops, and hands the samples it does not take to
// the general solve without a click. Circuits whose stages would not solve so, and every circuit under
// the tightest stops, keep the general solve.
#include "PedalTestSupport.h"

#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
constexpr double rate = 96000.0;

/** Plays the workout through a circuit's general sample and another's staged one, the knobs moving
    every 3000 samples: the power of the difference under the general output's, in dB, and the largest
    difference in volts, from the sample after the one not finite on (its first is the operating point's). */
struct Difference
{
    double db = 0.0, largest = 0.0;
    bool finite = true;
};

Difference playBoth (const CircuitPedal& record, nq::dsp::circuit::NonlinearCircuit& general,
                     nq::dsp::circuit::NonlinearCircuit& staged, const std::vector<float>& input)
{
    Difference d;
    double signal = 0.0, difference = 0.0;
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        if (i % 3000 == 0)
            for (auto* c : { &general, &staged })
                for (const auto& knob : record.knobs)
                    c->setControl (knob.control,
                                   0.2 + 0.8 * static_cast<double> (i) / static_cast<double> (input.size()));
        const double in[3] = { input[i], 0.0, 0.0 };
        const double a = general.processSample (in);
        const double b = staged.process (in);
        d.finite = d.finite && std::isfinite (b);
        signal += a * a;
        difference += (a - b) * (a - b);
        d.largest = std::max (d.largest, std::abs (a - b));
    }
    d.db = signal > 0.0 ? 10.0 * std::log10 (difference / signal) : 0.0;
    return d;
}
} // namespace

TEST (StagedJunctions, AChainOfStagesPlaysTheGeneralSolveAndHandsBackWhatItCannotTake)
{
    std::vector<std::string> covered;
    for (const auto& id : allRecordIds())
    {
        const auto record = bundledCircuitPedal (id);
        ASSERT_TRUE (record.has_value()) << id;
        nq::dsp::circuit::NonlinearCircuit general, staged;
        prepareAsASignalCircuit (general, rate, record->netlist);
        staged.setStagedSolve (true);
        prepareAsASignalCircuit (staged, rate, record->netlist);
        ASSERT_TRUE (staged.isValid()) << id;
        if (staged.getSampleForm() != nq::dsp::circuit::SampleForm::staged)
            continue;
        covered.push_back (id);
        // A hot note sends the stages far from their last sample: some samples need the general solve.
        const auto input = solverWorkout (rate, { { 0.3, 0.2 }, { 0.2, 4.0 } });
        const auto d = playBoth (*record, general, staged, input);
        EXPECT_TRUE (d.finite) << id;
        EXPECT_LT (d.db, -70.0) << id;
        EXPECT_LT (d.largest, 0.01) << id;
        // It took most samples itself (one evaluation each, or a few), the not-finite one went to the
        // general solve (which returned to the operating point) and the silence after it settled.
        EXPECT_LT (staged.getEvaluationCount(), 3 * static_cast<std::int64_t> (input.size()) / 2) << id;
        EXPECT_EQ (staged.getUnconvergedSamples(), general.getUnconvergedSamples()) << id;
        const double quiet[3] = { 0.0, 0.0, 0.0 };
        EXPECT_NEAR (staged.process (quiet), general.processSample (quiet), 1.0e-6) << id;
    }
    // The chains of two and three stages and a leaking pair wired straight together (round-fuzz); not
    // a lone transistor (its own one-pass sample is faster), nor a muff's clipping stages with their
    // diodes.
    const std::vector<std::string> chains { "blues-drive", "round-fuzz", "mk-fuzz" };
    EXPECT_EQ (covered, chains);
}

TEST (StagedJunctions, TheTightestStopsAndACircuitNotAskedKeepTheGeneralSolve)
{
    using nq::dsp::circuit::SampleForm;
    const auto record = bundledCircuitPedal ("mk-fuzz");
    ASSERT_TRUE (record.has_value());
    nq::dsp::circuit::NonlinearCircuit tight, loose, unasked;
    tight.setStagedSolve (true);
    loose.setStagedSolve (true);
    prepareAsASignalCircuit (tight, rate, record->netlist, 1.0);
    prepareAsASignalCircuit (loose, rate, record->netlist);
    prepareAsASignalCircuit (unasked, rate, record->netlist);
    EXPECT_NE (tight.getSampleForm(), SampleForm::staged);
    EXPECT_EQ (loose.getSampleForm(), SampleForm::staged);
    // Under the same loose stops, a circuit not asked for the staged solve (one beside others in a
    // pedal) keeps one that plays the general solve to the bit.
    EXPECT_NE (unasked.getSampleForm(), SampleForm::staged);
    // Loosened after prepare, it takes them from there; tightened again, it stops; asked and no longer, too.
    tight.setToleranceScale (CircuitPedalEngine::signalToleranceScale, CircuitPedalEngine::chordToleranceScale);
    EXPECT_EQ (tight.getSampleForm(), SampleForm::staged);
    tight.setToleranceScale (1.0, 1.0);
    EXPECT_NE (tight.getSampleForm(), SampleForm::staged);
    unasked.setStagedSolve (true);
    EXPECT_EQ (unasked.getSampleForm(), SampleForm::staged);
    loose.setStagedSolve (false);
    EXPECT_NE (loose.getSampleForm(), SampleForm::staged);
}
