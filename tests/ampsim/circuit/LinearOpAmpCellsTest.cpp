// The op-amps solved linear in a circuit whose photocells are folded into the linear part: the cells'
// light carries across each hand-over between the linear and the full model.
#include "CircuitTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace nq::test::circuit
{
namespace
{
constexpr double cellRate = 96000.0;

struct CellRender
{
    std::vector<double> out, ohms;
    std::size_t linearSamples = 0;
};

CellRender renderCells (bool linear, double amplitude)
{
    NonlinearCircuit c;
    c.setPhotocellInterval (16);
    c.setLinearOpAmps (linear);
    c.prepare (cellRate, cellLadder());
    EXPECT_TRUE (c.isValid());
    CellRender r;
    for (int i = 0; i < 28800; ++i)
    {
        const double t = i / cellRate;
        const double in[] = { amplitude * std::sin (2.0 * std::numbers::pi * 220.0 * t), std::fmod (t * 20.0, 1.0) < 0.5 ? 1.0 : 0.0 };
        r.out.push_back (c.processSample (in));
        r.ohms.push_back (c.getPhotocellOhms (1));
        r.linearSamples += c.solvedWithLinearOpAmps() ? 1 : 0;
        EXPECT_TRUE (std::isfinite (r.out.back()));
    }
    EXPECT_EQ (c.getUnconvergedSamples(), 0);
    return r;
}

double largestCellDifference (const std::vector<double>& a, const std::vector<double>& b, bool relative)
{
    double d = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        d = std::max (d, std::abs (a[i] - b[i]) / (relative ? b[i] : 1.0));
    return d;
}
} // namespace

TEST (LinearOpAmpCells, WithFoldedCellsTheLinearModelGivesTheFullModelsSound)
{
    // A 0.5 V note keeps the follower far inside its rails: every sample after the first is linear.
    const auto full = renderCells (false, 0.5), linear = renderCells (true, 0.5);
    EXPECT_EQ (full.linearSamples, 0u);
    EXPECT_EQ (linear.linearSamples, linear.out.size() - 1);
    const auto [least, most] = std::minmax_element (full.ohms.begin(), full.ohms.end());
    EXPECT_LT (*least, 1e4); // the lamp's square moves the cells between lit and dark
    EXPECT_GT (*most, 1e5);
    EXPECT_LT (largestCellDifference (linear.ohms, full.ohms, true), 1e-9);
    EXPECT_LT (largestCellDifference (linear.out, full.out, false), 1e-6);
}

TEST (LinearOpAmpCells, HandedBetweenTheModelsTheCellsKeepTheirLight)
{
    // A 6 V note bends the follower's output stage towards its 8 V rails at each peak: those
    // stretches run on the full model, the rest linear, the cells lit and darkened across both.
    const auto full = renderCells (false, 6.0), linear = renderCells (true, 6.0);
    EXPECT_GT (linear.linearSamples, linear.out.size() / 10);
    EXPECT_LT (linear.linearSamples, linear.out.size() * 9 / 10);
    EXPECT_LT (largestCellDifference (linear.ohms, full.ohms, true), 1e-9);
    EXPECT_LT (largestCellDifference (linear.out, full.out, false), 2e-4);
}

} // namespace nq::test::circuit
