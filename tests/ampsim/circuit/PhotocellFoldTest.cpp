// Photocells taken into the linear part at a control rate against the same cells solved as ports.
#include "CircuitTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace nq::test::circuit;

namespace
{
constexpr double rate = 96000.0;

struct Render
{
    std::vector<double> out, ohms, between; // the output, the second cell's ohms, node 4 between the cells
};

/** The ladder with its second cell of a model of its own on the same lamp, slower to let go: its
    light then is not the first cell's. */
Topology ladderOfTwoModels()
{
    auto t = cellLadder();
    for (auto& e : t.elements)
        if (e.kind == photoresistor && e.a == 4)
            e.model = 1;
    t.photocells.push_back (t.photocells[0]);
    t.photocells[1].releaseSeconds = 0.1;
    return t;
}

Render render (int interval, std::size_t samples, const Topology& ladder = cellLadder())
{
    NonlinearCircuit c;
    c.setPhotocellInterval (interval);
    c.prepare (rate, ladder);
    EXPECT_TRUE (c.isValid());
    Render r;
    for (std::size_t i = 0; i < samples; ++i)
    {
        const double t = static_cast<double> (i) / rate;
        const double in[] = { 0.5 * std::sin (2.0 * std::numbers::pi * 440.0 * t),
                              std::fmod (t * 20.0, 1.0) < 0.5 ? 1.0 : 0.0 };
        r.out.push_back (c.processSample (in));
        r.ohms.push_back (c.getPhotocellOhms (1));
        r.between.push_back (c.getNodeVoltage (4));
    }
    EXPECT_EQ (c.getUnconvergedSamples(), 0);
    return r;
}

double differenceDb (const std::vector<double>& a, const std::vector<double>& b)
{
    double signal = 0.0, difference = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        signal += b[i] * b[i];
        difference += (a[i] - b[i]) * (a[i] - b[i]);
    }
    return 10.0 * std::log10 (std::max (difference, 1e-300) / signal);
}
} // namespace

TEST (CircuitPhotocellFold, FoldedEverySampleTheCellsSolveAsTheirPorts)
{
    // The same equations, the cells eliminated from the reduced matrices instead of solved by Newton:
    // two cells of one model on a lamp (whose light the folded sample works out once), and of two.
    for (const bool twoModels : { false, true })
    {
        const auto ladder = twoModels ? ladderOfTwoModels() : cellLadder();
        const auto ports = render (0, 19200, ladder), folded = render (1, 19200, ladder);
        double largest = 0.0, swing = 0.0;
        for (std::size_t i = 0; i < ports.out.size(); ++i)
        {
            largest = std::max (
                { largest, std::abs (folded.out[i] - ports.out[i]), std::abs (folded.between[i] - ports.between[i]) });
            swing = std::max (swing, std::abs (ports.out[i]));
            ASSERT_NEAR (folded.ohms[i], ports.ohms[i], 1e-9 * ports.ohms[i]) << twoModels << " at " << i;
        }
        EXPECT_GT (swing, 0.05) << twoModels; // the cells pass the tone when lit
        EXPECT_LT (largest, 1e-6 * swing) << twoModels;
        // The lamp's square moved the cells between dark and lit.
        const auto [least, most] = std::minmax_element (ports.ohms.begin(), ports.ohms.end());
        EXPECT_LT (*least, 1e4) << twoModels;
        EXPECT_GT (*most, 1e5) << twoModels;
    }
}

TEST (CircuitPhotocellFold, FoldedEverySixteenSamplesTheCellsStayCloseThroughTheirSwings)
{
    const auto ports = render (0, 19200);
    for (const int interval : { 4, 16 })
    {
        const auto folded = render (interval, 19200);
        const double db = differenceDb (folded.out, ports.out);
        EXPECT_LT (db, -45.0) << interval;
        EXPECT_GT (db, -300.0) << interval; // held, the cells do differ
    }
}
