// The op-amps solved linear inside their rails and on the full model near them, against the full
// model alone.
#include "CircuitTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace nq::test::circuit
{
namespace
{
/** A non-inverting stage biased at mid supply with a gain of 22, optionally with back-to-back diodes in its
    feedback (a drive's clipper). Nodes: 1 input, 2 the 4.5 V supply, 3 the non-inverting input, 4 the
    inverting input, 5 the output, 6 the gain leg's capacitor. */
Topology gainStage (bool diodes)
{
    auto t = netlist (7, 5,
                      { part (inputSource, 1, 0), part (supply, 2, 0, 4.5), part (capacitor, 1, 3, 1e-6),
                        part (resistor, 2, 3, 100e3), part (operationalAmplifier, 3, 4, 0.0, 5),
                        part (resistor, 5, 4, 100e3), part (capacitor, 5, 4, 1e-9), part (resistor, 4, 6, 4.7e3),
                        part (capacitor, 6, 2, 1e-6) });
    if (diodes)
    {
        t.elements.push_back (part (diode, 5, 4));
        t.elements.push_back (part (diode, 4, 5));
        t.diodes = { DiodeModel { 2.5e-9, 1.75 } };
    }
    t.opamps = { OpAmpModel {} }; // rails 1.5 and 7.5 V
    return t;
}

/** gainStage without diodes, its output (node 5) divided by three about mid supply (node 7) into a
    follower (output node 8): the first op-amp swings into its rails, the second stays well inside. */
Topology gainStageIntoFollower()
{
    auto t = gainStage (false);
    t.nodeCount = 9;
    t.outputNode = 8;
    for (const auto& e :
         { part (resistor, 5, 7, 100e3), part (resistor, 7, 2, 50e3), part (operationalAmplifier, 7, 8, 0.0, 8) })
        t.elements.push_back (e);
    return t;
}

/** gainStage without diodes, its output (node 5) through 10 kilohms to an asymmetric clipper (output
    node 7): one diode up to mid supply, two in series down from it (nodes 2, 8), each its own port. */
Topology gainStageIntoClipper()
{
    auto t = gainStage (false);
    t.nodeCount = 9;
    t.outputNode = 7;
    for (const auto& e : { part (resistor, 5, 7, 10e3), part (diode, 7, 2), part (diode, 2, 8), part (diode, 8, 7) })
        t.elements.push_back (e);
    t.diodes = { DiodeModel { 2.5e-9, 1.75 } };
    return t;
}

struct Rendered
{
    std::vector<double> out;
    std::size_t linearSamples = 0;
    std::vector<bool> linear; // per sample: whether it was solved with linear op-amps
};

/** A 220 Hz note of this amplitude, dying away at `decay` per second, for a fifth of a second. */
Rendered render (const Topology& t, bool linear, double amplitude, double decay = 0.0)
{
    NonlinearCircuit c;
    c.setLinearOpAmps (linear);
    c.prepare (96000.0, t);
    EXPECT_TRUE (c.isValid());
    Rendered r;
    for (int i = 0; i < 19200; ++i)
    {
        const double time = i / 96000.0;
        const double x = amplitude * std::exp (-decay * time) * std::sin (2.0 * std::numbers::pi * 220.0 * time);
        r.out.push_back (c.processSample ({ &x, 1 }));
        r.linear.push_back (c.solvedWithLinearOpAmps());
        r.linearSamples += r.linear.back() ? 1 : 0;
        EXPECT_TRUE (std::isfinite (r.out.back()));
    }
    EXPECT_EQ (c.getUnconvergedSamples(), 0);
    return r;
}

double largestDifference (const std::vector<double>& a, const std::vector<double>& b)
{
    double d = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        d = std::max (d, std::abs (a[i] - b[i]));
    return d;
}
} // namespace

TEST (LinearOpAmps, InsideTheRailsTheLinearModelGivesTheFullModelsSound)
{
    // The diodes clip the output to about a volt either side of mid supply, far inside the rails:
    // every sample after the first is solved linear, and the loop's gain leaves the difference tiny.
    const auto t = gainStage (true);
    const auto full = render (t, false, 0.2), linear = render (t, true, 0.2);
    EXPECT_EQ (full.linearSamples, 0u);
    EXPECT_EQ (linear.linearSamples, linear.out.size() - 1);
    const auto swing = std::minmax_element (full.out.begin() + 9600, full.out.end());
    EXPECT_GT (*swing.second - *swing.first, 1.0); // the diodes do clip
    EXPECT_LT (largestDifference (full.out, linear.out), 1e-4);
}

TEST (LinearOpAmps, DrivenIntoTheRailsTheOutputStageTakesOverWithoutAClick)
{
    // Without diodes a 0.2 V note asks for 4.4 V either side: the output stage bends into both
    // rails each cycle. Those samples solve the output stage alone (the input stage linear, far
    // from its limit while the loop holds), or the full model where the loop lets go; the rest
    // are linear. The handovers each way leave the result where the full model alone puts it.
    // What is left is the linear stretches' own: the output stage's bend over the loop's gain,
    // largest where the note swings fastest.
    const auto t = gainStage (false);
    const auto full = render (t, false, 0.2), linear = render (t, true, 0.2);
    for (const auto* r : { &full, &linear })
    {
        const auto swing = std::minmax_element (r->out.begin() + 9600, r->out.end());
        EXPECT_LT (*swing.second, 7.5);
        EXPECT_GT (*swing.first, 1.5);
        EXPECT_GT (*swing.second - *swing.first, 4.5); // well into the rails' bend
    }
    EXPECT_GT (linear.linearSamples, linear.out.size() * 9 / 10);
    EXPECT_LT (largestDifference (full.out, linear.out), 2e-3);
}

TEST (LinearOpAmps, BesideAnOpAmpInItsRailsTheOthersStayLinear)
{
    // Only the gain stage goes to its full model (or its output stage's) while it clips; the follower
    // after it stays linear, so every sample has some op-amp linear. On the full model for the whole circuit each time
    // one op-amp clips, as with one op-amp, fewer than nine in ten would. The result stays where the full model alone
    // puts it, as close as with one op-amp.
    const auto t = gainStageIntoFollower();
    const auto full = render (t, false, 0.2), linear = render (t, true, 0.2);
    const auto swing = std::minmax_element (full.out.begin() + 9600, full.out.end());
    EXPECT_GT (*swing.second - *swing.first, 1.5); // a third of the gain stage's swing into its rails
    EXPECT_LT (*swing.second - *swing.first, 2.0);
    EXPECT_EQ (full.linearSamples, 0u);
    EXPECT_GT (linear.linearSamples, linear.out.size() * 9 / 10);
    EXPECT_LT (largestDifference (full.out, linear.out), 1e-3);
}

TEST (LinearOpAmps, BesideClippingDiodesTheOutputStageAloneTakesTheRails)
{
    // One op-amp beside diodes that are not a lone junction: where it bends into its rails its
    // output stage alone solves the sample with the diodes, as it would with the op-amp alone, and
    // the full model only where the loop lets go. The result stays where the full model alone puts it.
    const auto t = gainStageIntoClipper();
    const auto full = render (t, false, 0.2), linear = render (t, true, 0.2);
    const auto swing = std::minmax_element (full.out.begin() + 9600, full.out.end());
    EXPECT_GT (*swing.second - *swing.first, 1.0); // the diodes do clip
    EXPECT_LT (*swing.second - *swing.first, 2.5);
    EXPECT_EQ (full.linearSamples, 0u);
    EXPECT_GT (linear.linearSamples, linear.out.size() * 9 / 10);
    EXPECT_LT (largestDifference (full.out, linear.out), 2e-3);
}

TEST (LinearOpAmps, DrivenFarPastItsInputTheFullModelHoldsAndHandsBackAsTheNoteDies)
{
    // A 2 V note asks the gain stage for 44 V: its input stage is driven far past its bound through
    // most of each cycle, where the full model solves it and looks for the way back less often. As
    // the note dies away to millivolts its samples go back to the linear model, and the result
    // stays where the full model alone puts it, as close as the linear stretches' bend lets it.
    const auto t = gainStage (false);
    const auto full = render (t, false, 2.0, 25.0), linear = render (t, true, 2.0, 25.0);
    const auto share = [&linear] (std::size_t from, std::size_t to)
    {
        return static_cast<double> (std::count (linear.linear.begin() + static_cast<std::ptrdiff_t> (from),
                                                linear.linear.begin() + static_cast<std::ptrdiff_t> (to), true)) /
               static_cast<double> (to - from);
    };
    const std::size_t samples = linear.out.size();
    EXPECT_LT (share (0, samples / 10), 0.5);
    EXPECT_GT (share (samples * 3 / 4, samples), 0.9);
    EXPECT_LT (largestDifference (full.out, linear.out), 3e-3);
}

TEST (LinearOpAmps, RunsOfSamplesGiveWhatSampleBySampleGives)
{
    // The gain stage is one op-amp and no other device: each sample is its linear form's one pass,
    // and a run of samples one pass of the kernel, up to a sample that leaves the bounds. Driven into
    // the rails, runs end on such samples and start again after the full model hands back: every
    // output, and the count of steps, as processSample's, whatever the runs' length. From one input
    // to four, each more through a resistor into the stage's input (the kernel has a loop for each
    // count up to three, and one for any count past them).
    constexpr std::size_t samples = 9600, most = 4;
    for (std::size_t inputs = 1; inputs <= most; ++inputs)
    {
        auto t = gainStage (false);
        for (std::size_t k = 1; k < inputs; ++k)
        {
            const int node = t.nodeCount++;
            t.elements.push_back (part (inputSource, node, 0));
            t.elements.push_back (part (resistor, node, 3, 220e3));
        }
        // Input k of sample i at in[k][i], and at side[i][k] beside the sample's others.
        std::vector<std::vector<double>> in (inputs, std::vector<double> (samples));
        std::vector<std::array<double, most>> side (samples);
        for (std::size_t i = 0; i < samples; ++i)
            for (std::size_t k = 0; k < inputs; ++k)
                side[i][k] = in[k][i] =
                    0.2 / static_cast<double> (k + 1) *
                    std::sin (2.0 * std::numbers::pi * 220.0 * static_cast<double> ((k + 1) * i) / 96000.0);
        const auto prepared = []
        {
            auto c = std::make_unique<NonlinearCircuit>();
            c->setLinearOpAmps (true);
            return c;
        };
        auto bySample = prepared();
        bySample->prepare (96000.0, t);
        ASSERT_TRUE (bySample->isValid()) << inputs << " inputs";
        std::vector<double> expected (samples);
        std::size_t fullSamples = 0;
        for (std::size_t i = 0; i < samples; ++i)
        {
            expected[i] = bySample->processSample ({ side[i].data(), inputs });
            fullSamples += bySample->solvedWithLinearOpAmps() ? 0 : 1;
        }
        EXPECT_GT (fullSamples, samples / 100) << inputs << " inputs"; // the runs do end, down to the full model
        for (const std::size_t run : { std::size_t { 1 }, std::size_t { 7 }, std::size_t { 16 }, samples })
        {
            auto c = prepared();
            c->prepare (96000.0, t);
            // Its form is the one op-amp's alone (it also serves one pass watched, sample by sample).
            ASSERT_EQ (c->getSampleForm(), nq::dsp::circuit::SampleForm::alone) << inputs << " inputs";
            std::vector<double> out (samples);
            for (std::size_t at = 0; at < samples; at += run)
            {
                const std::size_t n = std::min (run, samples - at);
                std::vector<const double*> from;
                for (const auto& plane : in)
                    from.push_back (plane.data() + at);
                if (run == 1)
                    out[at] = c->process ({ side[at].data(), inputs });
                else
                    c->process (from, { out.data() + at, n });
            }
            for (std::size_t i = 0; i < samples; ++i)
                ASSERT_EQ (out[i], expected[i]) << inputs << " inputs, runs of " << run << ", sample " << i;
            EXPECT_EQ (c->getIterationCount(), bySample->getIterationCount()) << inputs << " inputs, runs of " << run;
            EXPECT_EQ (c->getUnconvergedSamples(), 0);
        }
    }
}

TEST (LinearOpAmps, ALoneOpAmpFollowsTheLinearModelAsFarAsItsOutputShareLets)
{
    // A 0.09 V note swings the gain stage's output some 2 V about mid supply, two thirds of its half
    // swing: past the usual bound, where its samples solve the output stage, but inside a share of
    // 0.8, where they stay on the linear model. A share set after prepare acts as one set before.
    const auto t = gainStage (false);
    const auto play = [&t] (double shareBefore, double shareAfter)
    {
        NonlinearCircuit c;
        c.setLinearOpAmps (true);
        c.setLinearOutputShare (shareBefore);
        c.prepare (96000.0, t);
        c.setLinearOutputShare (shareAfter);
        std::vector<double> out;
        for (int i = 0; i < 19200; ++i)
        {
            const double x = 0.09 * std::sin (2.0 * std::numbers::pi * 220.0 * i / 96000.0);
            out.push_back (c.processSample ({ &x, 1 }));
        }
        return out;
    };
    const auto usual = play (0.0, 0.0), before = play (0.8, 0.8), after = play (0.0, 0.8);
    const auto swing = std::minmax_element (usual.begin() + 9600, usual.end());
    EXPECT_GT (*swing.second - *swing.first, 3.6);
    EXPECT_LT (*swing.second - *swing.first, 4.4);
    EXPECT_EQ (before, after);
    EXPECT_NE (before, usual);
    EXPECT_LT (largestDifference (before, usual), 1e-3);
}

} // namespace nq::test::circuit
