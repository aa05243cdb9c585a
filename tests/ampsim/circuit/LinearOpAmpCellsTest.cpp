// The op-amps solved linear in a circuit whose photocells are folded into the linear part: the cells'
// light carries across each hand-over between the linear and the full model. With several op-amps
// beside cells or OTAs, the one swinging near its rail alone leaves the linear model, and the cells'
// light and the OTAs' bias reach the form that solves it.
#include "CircuitTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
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

/** A 220 Hz note of `amplitude` volts with the lamp (the second input) a 20 Hz square; with
    `biased`, the OTA's bias 100 µA for the first half and 30 µA for the second. */
CellRender renderNote (const Topology& topology, double rate, bool linear, double amplitude, int samples, bool biased)
{
    NonlinearCircuit c;
    c.setPhotocellInterval (16);
    c.setLinearOpAmps (linear);
    c.prepare (rate, topology);
    EXPECT_TRUE (c.isValid());
    CellRender r;
    for (int i = 0; i < samples; ++i)
    {
        const double t = i / rate;
        if (biased)
            c.setExternalBias (0, i < samples / 2 ? 100e-6 : 30e-6);
        const double in[] = { amplitude * std::sin (2.0 * std::numbers::pi * 220.0 * t),
                              std::fmod (t * 20.0, 1.0) < 0.5 ? 1.0 : 0.0 };
        r.out.push_back (c.processSample (in));
        r.ohms.push_back (c.getPhotocellOhms (1));
        r.linearSamples += c.solvedWithLinearOpAmps() ? 1 : 0;
        EXPECT_TRUE (std::isfinite (r.out.back()));
    }
    EXPECT_EQ (c.getUnconvergedSamples(), 0);
    return r;
}

CellRender renderCells (bool linear, double amplitude)
{
    return renderNote (cellLadder(), cellRate, linear, amplitude, 28800, false);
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

namespace
{
constexpr double formsRate = 96000.0;

/** The cell ladder (a follower of a 6 V note driving two cells lit by one lamp) read out through a
    second follower (node 6) that stays far inside its rails. */
Topology cellLadderWithBuffer()
{
    auto t = netlist (7, 6,
                      { part (inputSource, 1, 0), part (inputSource, 2, 0), part (operationalAmplifier, 1, 3, 0.0, 3),
                        part (photoresistor, 3, 4, 0.0, 2), part (resistor, 4, 0, 10e3),
                        part (photoresistor, 4, 5, 0.0, 2), part (resistor, 5, 0, 22e3), part (capacitor, 5, 0, 100e-9),
                        part (operationalAmplifier, 5, 6, 0.0, 6), part (resistor, 6, 0, 100e3) });
    t.opamps = { OpAmpModel { 2.0e5, 3.0e6, 13.0e6, 75.0, 8.0, -8.0 } };
    t.photocells = { PhotocellModel { 1e6, 5e3, 0.0, 1.0, 0.0, 0.003, 0.03 } };
    return t;
}

/** Four op-amps: a follower of a 6 V note (node 2), divided to some 20 mV (node 3) into an
    externally biased OTA whose current goes into 10k (node 4), then three followers in a row
    (nodes 5, 6, 7, the output). */
Topology otaAmongFourOpAmps()
{
    auto t = netlist (8, 7,
                      { part (inputSource, 1, 0), part (operationalAmplifier, 1, 2, 0.0, 2),
                        part (resistor, 2, 3, 100e3), part (resistor, 3, 0, 330.0),
                        part (transconductanceAmplifier, 3, 0, 0.0, 4), part (resistor, 4, 0, 10e3),
                        part (operationalAmplifier, 4, 5, 0.0, 5), part (operationalAmplifier, 5, 6, 0.0, 6),
                        part (operationalAmplifier, 6, 7, 0.0, 7), part (resistor, 7, 0, 100e3) });
    t.opamps = { OpAmpModel { 2.0e5, 3.0e6, 13.0e6, 75.0, 8.0, -8.0 } };
    t.otas = { biasedOta() };
    return t;
}

/** A 6 V note for 0.2 s, the OTA's bias stepping down halfway. */
CellRender renderForms (const Topology& topology, bool linear)
{
    return renderNote (topology, formsRate, linear, 6.0, 19200, true);
}
} // namespace

TEST (MixedOpAmpForms, WithCellsOrOtasTheOpAmpAtItsRailAloneLeavesTheLinearModel)
{
    struct Case
    {
        std::string name;
        Topology topology;
        double tolerance; // volts, against the full model
    };
    const Case cases[] = { { "cells", cellLadderWithBuffer(), 2e-4 }, { "ota", otaAmongFourOpAmps(), 2e-4 } };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        const auto full = renderForms (k.topology, false), mixed = renderForms (k.topology, true);
        EXPECT_EQ (full.linearSamples, 0u);
        // The follower at its rail takes its output stage's form at each peak, the other op-amps
        // linear (on the full model those stretches would be some half of the note).
        EXPECT_GT (mixed.linearSamples, mixed.out.size() * 9 / 10);
        double peak = 0.0, largest = 0.0, cells = 0.0;
        for (std::size_t i = 0; i < full.out.size(); ++i)
        {
            peak = std::max (peak, std::abs (full.out[i]));
            largest = std::max (largest, std::abs (mixed.out[i] - full.out[i]));
            if (full.ohms[i] > 0.0)
                cells = std::max (cells, std::abs (mixed.ohms[i] - full.ohms[i]) / full.ohms[i]);
        }
        EXPECT_GT (peak, 0.1);
        EXPECT_LT (largest, k.tolerance);
        EXPECT_LT (cells, 1e-9);
    }
}

} // namespace nq::test::circuit
