#include "nq/dsp/nonlinear/GridCurrentTable.h"
#include "nq/dsp/nonlinear/PhaseInverter.h"
#include "nq/dsp/nonlinear/TriodeStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace nq::dsp::nonlinear;

namespace
{
constexpr double rate = 192000.0;
const TriodeParameters ax7 { 100.0, 1.4, 1060.0, 600.0, 300.0, 2.3e-12, 2.4e-12, false, 0.0 };

TriodeStageDesign preampStage()
{
    TriodeStageDesign d;
    d.supplyVolts = 250.0;
    d.plateResistorOhms = 100e3;
    d.cathodeResistorOhms = 1500.0;
    d.inputCouplingHz = 20.0;
    d.sourceOhms = 1000.0;
    d.gridStopperOhms = 68e3;
    return d;
}

double sineGainDb (TriodeStage& stage, double hz, double amplitude)
{
    stage.reset();
    const int length = static_cast<int> (rate * 0.2);
    double peak = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const float y =
            stage.processSample (static_cast<float> (amplitude * std::sin (2.0 * std::numbers::pi * hz * i / rate)));
        if (i > length / 2)
            peak = std::max (peak, static_cast<double> (std::abs (y)));
    }
    return 20.0 * std::log10 (peak / amplitude);
}
} // namespace

TEST (TriodeStage, OperatingPointAndSmallSignalGain)
{
    TriodeStage stage;
    stage.prepare (rate, preampStage(), ax7);
    EXPECT_GT (stage.getQuiescentPlateVolts(), 100.0);
    EXPECT_LT (stage.getQuiescentPlateVolts(), 250.0);
    EXPECT_GT (stage.getQuiescentCathodeVolts(), 0.5);
    EXPECT_LT (stage.getQuiescentCathodeVolts(), 3.0);
    EXPECT_EQ (stage.getQuiescentScreenVolts(), 0.0); // a triode has no screen
    EXPECT_EQ (stage.getOutputOhms(), 100e3);
    EXPECT_LT (stage.getCutoffGridVolts(), -stage.getQuiescentCathodeVolts());

    // A small mid-band sine is amplified by about the small-signal gain.
    const double expected = 20.0 * std::log10 (stage.getSmallSignalGain());
    EXPECT_NEAR (sineGainDb (stage, 1000.0, 0.01), expected, 0.5);

    // At rest the output is 0.
    stage.reset();
    float y = 1.0f;
    for (int i = 0; i < 1000; ++i)
        y = stage.processSample (0.0f);
    EXPECT_NEAR (y, 0.0f, 1e-3f);
}

TEST (TriodeStage, CathodeBypassModels)
{
    struct Case
    {
        double bypassHz, bypassFarads;
        bool shelf, dynamic;
    };
    for (const auto& c : { Case { 0.0, 0.0, false, false }, Case { 30.0, 22e-6, true, false },
                           Case { 0.0, 22e-6, false, true }, Case { 30.0, 0.0, true, false } })
    {
        auto design = preampStage();
        design.cathodeBypassed = true;
        design.cathodeBypassHz = c.bypassHz;
        design.cathodeBypassFarads = c.bypassFarads;
        TriodeStage stage;
        stage.prepare (rate, design, ax7);
        EXPECT_EQ (stage.hasShelf(), c.shelf) << c.bypassHz << " Hz, " << c.bypassFarads << " F";
        EXPECT_EQ (stage.hasDynamicCathode(), c.dynamic);

        if (!c.shelf && !c.dynamic)
        {
            // The fixed cathode follows (Ig + Ip) Rk per sample.
            const float y = stage.processSample (0.0f);
            const double plateAmps =
                (design.supplyVolts - (stage.getQuiescentPlateVolts() + y)) / design.plateResistorOhms;
            EXPECT_NEAR (stage.getCathodeVolts(), plateAmps * design.cathodeResistorOhms, 1e-3);
        }
    }

    // A bypassed stage has more gain than an unbypassed one.
    auto bypassed = preampStage();
    bypassed.cathodeBypassed = true;
    TriodeStage a, b;
    a.prepare (rate, bypassed, ax7);
    b.prepare (rate, preampStage(), ax7);
    EXPECT_GT (a.getSmallSignalGain(), b.getSmallSignalGain() * 1.3);
}

TEST (TriodeStage, APlateCapacitorRoundsOffTheHighsAlone)
{
    // 100k and 1 nF: a corner near 1.6 kHz, with a moving cathode and without, so each of the stage's
    // sample functions with a plate capacitor is heard.
    for (const bool movingCathode : { false, true })
    {
        auto open = preampStage();
        open.cathodeBypassed = movingCathode;
        open.cathodeBypassFarads = movingCathode ? 22e-6 : 0.0;
        auto rounded = open;
        rounded.plateBypassFarads = 1e-9;
        TriodeStage plain, capped;
        plain.prepare (rate, open, ax7);
        capped.prepare (rate, rounded, ax7);
        ASSERT_EQ (capped.hasDynamicCathode(), movingCathode);
        EXPECT_NEAR (sineGainDb (capped, 150.0, 0.05), sineGainDb (plain, 150.0, 0.05), 0.5) << movingCathode;
        EXPECT_LT (sineGainDb (capped, 12000.0, 0.05), sineGainDb (plain, 12000.0, 0.05) - 12.0) << movingCathode;
    }
}

TEST (TriodeStage, ConstantInputFallsBackToTheMidpointValue)
{
    auto design = preampStage();
    design.inputCouplingHz = 0.0;
    TriodeStage stage;
    stage.prepare (rate, design, ax7);
    float y = 0.0f;
    for (int i = 0; i < 20000; ++i)
        y = stage.processSample (-0.5f);
    EXPECT_NEAR (y, stage.shapedValue (stage.getLastGridVolts()), 1e-3);
    EXPECT_GT (y, 5.0f); // a lower grid raises the plate
}

TEST (TriodeStage, WithoutCouplingCapacitorTheOutputStaysFinite)
{
    auto design = preampStage();
    design.inputCouplingHz = 0.0;
    TriodeStage stage;
    stage.prepare (rate, design, ax7);
    EXPECT_EQ (stage.getSourceBranchOhms(), 1000.0);
    for (int i = 0; i < 4000; ++i)
        ASSERT_TRUE (std::isfinite (stage.processSample (static_cast<float> (10.0 * std::sin (i * 0.01)))));

    // With coupling the branch includes the capacitor's companion resistance.
    stage.prepare (rate, preampStage(), ax7);
    EXPECT_GT (stage.getSourceBranchOhms(), 1000.0);
}

TEST (TriodeStage, GridCurrentLoadsTheSourceAndBlocksAfterABurst)
{
    auto design = preampStage();
    design.sourceOhms = 100e3;
    TriodeStage stage;
    stage.prepare (rate, design, ax7);

    float highestGrid = -100.0f;
    for (int i = 0; i < static_cast<int> (rate * 0.05); ++i)
    {
        stage.processSample (static_cast<float> (20.0 * std::sin (2.0 * std::numbers::pi * 200.0 * i / rate)));
        highestGrid = std::max (highestGrid, stage.getLastGridVolts());
    }
    // The grid barely rises above the cathode although the source swings 20 V.
    EXPECT_LT (highestGrid, stage.getQuiescentCathodeVolts() + 2.0);

    // After the burst the charged coupling capacitor holds the grid below 0 V for a while.
    for (int i = 0; i < static_cast<int> (rate * 0.002); ++i)
        stage.processSample (0.0f);
    EXPECT_LT (stage.getLastGridVolts(), -0.5f);
}

TEST (TriodeStage, InputsBeyondTheTablesReadTheEnds)
{
    TriodeStage stage;
    stage.prepare (rate, preampStage(), ax7);
    EXPECT_EQ (stage.plateVoltsFor (-1000.0f), stage.plateVoltsFor (-500.0f));
    EXPECT_EQ (stage.plateVoltsFor (1000.0f), stage.plateVoltsFor (500.0f));
    // Beyond the shaped table the antiderivative continues linearly with the end value.
    const double slope = stage.shapedAntiderivative (101.0) - stage.shapedAntiderivative (100.0);
    EXPECT_NEAR (slope, stage.shapedValue (100.0), 1e-6);
}

TEST (LongTailedPair, BalancedPairAndInverterTable)
{
    LongTailedPairDesign pair;
    pair.supplyVolts = 330.0;
    pair.plateResistorOhms = 82e3;
    pair.otherPlateResistorOhms = 0.0;
    pair.cathodeResistorOhms = 470.0;
    pair.tailResistorOhms = 22e3;
    const auto point = TriodeStage::longTailedPair (pair, ax7);
    EXPECT_GT (point.plateAmps, 0.0);
    EXPECT_NEAR (point.plateVolts, 330.0 - point.plateAmps * 82e3, 1e-9);
    EXPECT_GT (point.plateOhms, 0.0);
    EXPECT_GT (point.drivenGain, 10.0);
    // A long tail nearly balances the two sides.
    EXPECT_NEAR (point.otherGain / point.drivenGain, 1.0, 0.1);

    PhaseInverter inverter;
    inverter.build (pair, ax7, 1.0);
    float slope = 0.0f;
    EXPECT_NEAR (inverter.lookup (0.0f, slope), 0.0f, 0.01f); // 0 V lies between two table points
    EXPECT_GT (slope, 10.0f);
    EXPECT_NEAR (inverter.getSmallSignalGain(), (point.drivenGain + point.otherGain) / 2.0,
                 0.25 * inverter.getSmallSignalGain());
    EXPECT_GT (inverter.getMaxSwingVolts(), 50.0);
    inverter.lookup (1e6f, slope);
    EXPECT_EQ (slope, 0.0f);
    inverter.lookup (-1e6f, slope);
    EXPECT_EQ (slope, 0.0f);
}

TEST (TriodeStage, PentodeWiredTubeDropsItsScreenVoltage)
{
    TriodeParameters pentode { 40.0, 1.35, 8000.0, 50.0, 20.0, 3.8e-12, 0.05e-12, true, 20000.0 };
    auto design = preampStage();
    design.cathodeResistorOhms = 2200.0;
    design.cathodeBypassed = true;
    design.screenResistorOhms = 1e6;
    TriodeStage stage;
    stage.prepare (rate, design, pentode);
    EXPECT_GT (stage.getQuiescentScreenVolts(), 10.0);
    EXPECT_LT (stage.getQuiescentScreenVolts(), design.supplyVolts - 10.0);
    EXPECT_GT (stage.getQuiescentPlateVolts(), 1.0);
    EXPECT_LT (stage.getQuiescentPlateVolts(), design.supplyVolts);
    EXPECT_GT (stage.getSmallSignalGain(), 10.0);

    // Without a screen resistor the screen sits at the supply.
    design.screenResistorOhms = 0.0;
    TriodeStage direct;
    direct.prepare (rate, design, pentode);
    EXPECT_EQ (direct.getQuiescentScreenVolts(), design.supplyVolts);

    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE (std::isfinite (stage.processSample (static_cast<float> (30.0 * std::sin (i * 0.02)))));
}

// The tabulated grid current the stage solves with follows the curve, its slope included, between the
// entries, at the knee and past the table's end.
TEST (TriodeStage, TabulatedGridCurrentFollowsTheCurve)
{
    const auto& table = GridCurrentTable::get();
    for (double v = -1.5; v < 3.0; v += 0.000731)
    {
        double exactSlope = 0.0, slope = 0.0;
        const double exact = TriodeStage::gridCurrent (v, exactSlope);
        const double tabled = table.current (v, slope);
        ASSERT_NEAR (tabled, exact, 1e-7 * exact + 1e-15) << v;
        ASSERT_NEAR (slope, exactSlope, 1e-5 * exactSlope + 1e-12) << v;
    }
}

// Kirchhoff at the grid on every sample that conducts: the source current through the divider and the
// stopper equals the Miller capacitance's charging current plus the grid current, for smooth drive and
// for jumps into and out of conduction.
TEST (TriodeStage, EveryConductingSampleBalancesTheGridNode)
{
    struct Drive
    {
        const char* name;
        double (*volts) (int i);
    };
    const Drive drives[] = {
        { "sine", [] (int i) { return 20.0 * std::sin (2.0 * std::numbers::pi * 200.0 * i / rate); } },
        { "square", [] (int i) { return (i / 400) % 2 == 0 ? 30.0 : -30.0; } },
        { "staircase", [] (int i) { return -10.0 + 4.0 * ((i / 150) % 12); } },
    };
    auto design = preampStage();
    design.inputCouplingHz = 0.0; // the grid then sees the input through the divider alone
    design.sourceOhms = 10e3;
    for (const auto& drive : drives)
    {
        TriodeStage stage;
        stage.prepare (rate, design, ax7);
        const double branch = design.sourceOhms, leak = design.gridLeakOhms;
        const double divider = leak / (branch + leak);
        const double g = 1.0 / (branch * leak / (branch + leak) + design.gridStopperOhms);
        const double c = (ax7.cgk + (1.0 + stage.getSmallSignalGain()) * ax7.cgp) * rate;
        double previousGrid = 0.0;
        int conducting = 0;
        for (int i = 0; i < static_cast<int> (rate * 0.05); ++i)
        {
            const double input = static_cast<float> (drive.volts (i));
            const double cathode = stage.getCathodeVolts();
            stage.processSample (static_cast<float> (input));
            const double grid = stage.getLastGridVolts();
            if (grid - cathode > -1.0)
            {
                double slope = 0.0;
                const double current = TriodeStage::gridCurrent (grid - cathode, slope);
                const double residual = (divider * input - grid) * g + c * (previousGrid - grid) - current;
                ASSERT_LT (std::abs (residual) / (g + c + slope), 1e-4) << drive.name << " sample " << i;
                ++conducting;
            }
            previousGrid = grid;
        }
        EXPECT_GT (conducting, 100) << drive.name;
    }
}

namespace
{

TriodeStageDesign conductingSolveStage()
{
    TriodeStageDesign d;
    d.supplyVolts = 250.0;
    d.plateResistorOhms = 100e3;
    d.cathodeResistorOhms = 1500.0;
    d.cathodeBypassed = true;
    d.cathodeBypassHz = 30.0;
    d.inputCouplingHz = 20.0;
    d.sourceOhms = 1000.0;
    d.gridStopperOhms = 68e3;
    return d;
}

/** A tone loud enough that the grid conducts on every peak, far past the table on the loudest. */
std::vector<float> solveTone (double volts)
{
    std::vector<float> out (static_cast<std::size_t> (rate * 0.03));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] =
            static_cast<float> (volts * std::sin (2.0 * std::numbers::pi * 220.0 * static_cast<double> (i) / rate));
    return out;
}

struct SolveRun
{
    std::vector<float> output, grid;
};

SolveRun runSolve (TriodeStage& stage, const std::vector<float>& input)
{
    SolveRun r;
    for (const float x : input)
    {
        r.output.push_back (stage.processSample (x));
        r.grid.push_back (stage.getLastGridVolts());
    }
    return r;
}
} // namespace

// A new source network is tabulated a part at a time (the stage iterates meanwhile); the table built in
// parts is the one built at once.
TEST (TriodeGridSolve, ATableBuiltInPartsAfterASourceChangeMatchesOneBuiltAtOnce)
{
    for (const double volts : { 2.0, 20.0, 80.0 })
    {
        const auto design = conductingSolveStage();
        TriodeStage changed;
        changed.prepare (rate, design, ax7);
        ASSERT_TRUE (changed.solvesGridFromTable());
        changed.setSourceOhms (47e3);
        EXPECT_FALSE (changed.solvesGridFromTable());
        int calls = 0;
        while (!changed.solvesGridFromTable() && calls < 1000)
        {
            changed.updateGridSolve (300);
            ++calls;
        }
        EXPECT_EQ (calls, static_cast<int> ((TriodeStage::gridSolveEntries + 299) / 300));

        TriodeStage atOnce;
        atOnce.prepare (rate, design, ax7);
        atOnce.setSourceOhms (47e3);
        atOnce.updateGridSolve (TriodeStage::gridSolveEntries);
        ASSERT_TRUE (atOnce.solvesGridFromTable());
        atOnce.reset();
        changed.reset();
        const auto input = solveTone (volts);
        const auto a = runSolve (changed, input);
        const auto b = runSolve (atOnce, input);
        EXPECT_EQ (a.output, b.output) << volts << " V";
        EXPECT_EQ (a.grid, b.grid) << volts << " V";
    }
}
