// The coupled power stage's preparation: tube tables, inverter, grid conduction, idle point, rectifier.
#include "nq/dsp/nonlinear/CoupledPowerStage.h"
#include "nq/dsp/nonlinear/RootSearch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::nonlinear
{
namespace
{
// Turns the amp and design records into the tables and idle voltages the coupled solve runs on.
// prepare() copies and bounds the records, then tabulates the tubes with the screen voltage
// factored out, finds the bias and the settled screen voltage from those tables, and sizes the
// rectifier so that it carries exactly the idle demand. The steps share member state and run in
// one fixed order: the idle point reads the tube and inverter tables, and the rectifier reads the
// idle total.
constexpr double halfPi = std::numbers::pi / 2.0;
constexpr int tubeTableSize = 4096;

double softplus (double z, double kp) noexcept
{
    // Past 30 the exponential term adds less than 1e-13 / kp, so z itself is returned and exp
    // cannot overflow.
    const double e = kp * z;
    return e > 30.0 ? z : std::log1p (std::exp (e)) / kp;
}
} // namespace

bool CoupledPowerStage::prepare (double sampleRate, const PushPullDesign& ampDesign, const CoupledDesign& coupled)
{
    amp = ampDesign;
    design = coupled;
    fs = sampleRate;
    invFs = sampleRate > 0.0 ? 1.0 / sampleRate : 0.0;
    // Written as a negation so that a NaN sample rate is refused as well as zero and negative
    // ones.
    if (!amp.tubeModel || amp.powerStage.topology != 0 || !(sampleRate > 0.0))
    {
        // The old tables no longer match the stored records: stay silent until prepared again.
        prepared = false;
        return false;
    }

    auto& stage = amp.powerStage;
    stage.plateLoadOhms = std::max (stage.plateLoadOhms, 100.0);
    plateLoad = stage.plateLoadOhms;
    cathodeBias = stage.cathodeBias;
    inverterPresent = amp.hasPhaseInverter;
    tubesPerSide = std::max (stage.tubesPerSide, 1);
    mu = stage.tube.mu;
    ex = stage.tube.ex;
    kg1 = design.kg1Override > 0.0 ? design.kg1Override : stage.tube.kg1;
    kg2 = design.kg2Override > 0.0 ? design.kg2Override : stage.tube.kg2;
    kp = stage.tube.kp;
    kvb = stage.tube.kvb;
    supplyVolts = std::max (stage.plateVolts, 50.0);
    // At 400 V this accepts a residual of 8 mV. The looser limit below, 3.2 V, is where
    // solvePrimary stops iterating and finishes with one Newton correction.
    solveTolerance = 2e-5 * supplyVolts;
    lastStepTolerance = 400.0 * solveTolerance;
    // Keeps the screen between 30 V and 1.2 times the plate supply: a 400 V plate caps a 500 V
    // screen at 480 V. The 60 is 1.2 times the 50 V floor of supplyVolts.
    if (stage.screenVolts < 30.0)
        screenNominal = 30.0;
    else
        screenNominal = std::min (stage.screenVolts, stage.plateVolts < 50.0 ? 60.0 : 1.2 * stage.plateVolts);

    buildTubeTables();
    buildInverter();
    buildGridTable();
    solveIdle();
    for (std::size_t s = 0; s < 2; ++s)
    {
        // A side biased to cutoff has a factor near zero. The floor keeps its reciprocal finite,
        // and plateCurrents fades the plate-resistance term below this same value.
        idleFloor[s] = std::max (idleFactor[s], 1e-9);
        idleFactorInverse[s] = 1.0 / idleFloor[s];
    }
    // Reciprocals the substeps multiply by.
    for (std::size_t s = 0; s < 2; ++s)
        sourceSiemens[s] = 1.0 / sourceOhms[s];
    screenFeedSiemens = 1.0 / screenFeedOhms;
    dropSiemens1 = 1.0 / design.supply.dropOhms1;
    dropSiemens2 = 1.0 / design.supply.dropOhms2;
    cathodeSiemens = 1.0 / cathodeOhms;
    screenNominalInverse = 1.0 / screenNominal;
    wideKernels = processorHasWideKernels();
    buildRectifier();
    buildOutputNetwork();
    calibrateLevel();
    prepared = true;
    setPresence (presence);
    setResonance (resonance);
    reset();
    return true;
}

const TubeDeviation& CoupledPowerStage::deviation (int side, int tube) const noexcept
{
    static const TubeDeviation nominal {};
    // Tubes are stored side by side: with two per side, side 1 tube 0 is entry 2. A list that is
    // too short leaves the remaining tubes nominal.
    const auto index = (std::size_t) (side * tubesPerSide + tube);
    const auto& tubes = amp.powerStage.tubes;
    return index < tubes.size() ? tubes[index] : nominal;
}

// The tables run over grid volts divided by screen volts. Current goes as (vsg * f(vg / vsg)) ^
// ex, so vsg ^ ex splits off into screenPower and one curve per side serves any screen voltage.
void CoupledPowerStage::buildTubeTables()
{
    // The lowest abscissa that any tube needs: there kp times the shift is -20 or less, so the
    // softplus has all but vanished. Both sides share this origin and the top end at 0.2.
    double x0 = 0.0;
    for (int side = 0; side < 2; ++side)
        for (int t = 0; t < tubesPerSide; ++t)
        {
            const auto& d = deviation (side, t);
            x0 = std::min (x0, -1.0 / (mu * d.muScale) - 20.0 / kp - std::abs (d.biasOffsetVolts) / screenNominal);
        }
    const double scale = (tubeTableSize - 1) / (0.2 - x0);

    for (int side = 0; side < 2; ++side)
    {
        auto& plate = plateTables[(size_t)side];
        auto& screen = screenTables[(size_t)side];
        plate = { std::vector<float> (tubeTableSize), x0, scale };
        screen = { std::vector<float> (tubeTableSize), x0, scale };
        for (int j = 0; j < tubeTableSize; ++j)
        {
            const double at = x0 + j / scale;
            double p = 0.0, s = 0.0;
            for (int t = 0; t < tubesPerSide; ++t)
            {
                const auto& d = deviation (side, t);
                // The bias offset is scaled by the nominal screen voltage, because the table
                // cannot know the momentary one.
                const double shift = at + d.biasOffsetVolts / screenNominal + 1.0 / (mu * d.muScale);
                p += 2.0 * d.currentScale * std::pow (softplus (shift, kp), ex) / kg1;
                // The screen's own current has a hard cutoff, unlike the plate's softplus tail.
                // The test also keeps pow away from a negative base.
                if (shift > 0.0)
                    s += d.currentScale * std::pow (shift, ex) / kg2;
            }
            plate.values[(size_t)j] = (float)p;
            screen.values[(size_t)j] = (float)s;
        }
        plate.seal();
        screen.seal();
        auto& integral = plateIntegrals[(size_t)side];
        integral.assign (tubeTableSize, 0.0);
        // Running trapezoid integral of the plate curve, kept in double. Neighbouring entries are
        // 1 / scale apart, hence the division by 2 * scale.
        for (std::size_t j = 1; j < (size_t)tubeTableSize; ++j)
            integral[j] = integral[j - 1] + ((double)plate.values[j - 1] + plate.values[j]) / (2.0 * scale);
        // Central differences with a step of 0.01 around zero grid volts. The 0.0002 is 2 * 0.01 *
        // 0.01, so taylor2 is the coefficient of x squared, already half the second derivative.
        const double p0 = plate.lookup (0.0), up = plate.lookup (0.01), down = plate.lookup (-0.01);
        taylor0[(size_t)side] = p0;
        taylor1[(size_t)side] = (up - down) / 0.02;
        taylor2[(size_t)side] = (up - 2.0 * p0 + down) / 0.0002;
    }

    // The knee tables cover 0 to three times the supply, as the plate swings well above it.
    const double kneeScale = (tubeTableSize - 1) / (3.0 * supplyVolts);
    knee = { std::vector<float> (tubeTableSize), 0.0, kneeScale };
    kneeComplement = { std::vector<float> (tubeTableSize), 0.0, kneeScale };
    for (int j = 0; j < tubeTableSize; ++j)
    {
        // The plate takes atan(vp / kvb) of the factor and the screen the rest up to pi / 2, so
        // the two shares always add up to the same total.
        const double a = std::atan ((j / kneeScale) / kvb);
        knee.values[(size_t)j] = (float)a;
        kneeComplement.values[(size_t)j] = (float)(halfPi - a);
    }
    knee.seal();
    kneeComplement.seal();
    // Covers screen ratios from 0.02 to 1.6. The idle solve holds its screens at 0.05 or more,
    // inside this range.
    screenPower = { std::vector<float> (1024), 0.02, 1023.0 / 1.58 };
    for (int j = 0; j < 1024; ++j)
        screenPower.values[(size_t)j] = (float)std::pow ((0.02 + j / screenPower.scale) * screenNominal, ex);
    screenPower.seal();
}

void CoupledPowerStage::idleCurrents (int side, double vsg, double& factor, double& plate,
                                      double& screen) const noexcept
{
    // The plate is taken at the supply voltage, where the plate-resistance term of plateCurrents
    // is zero, so leaving it out here agrees with the solve.
    const double theta = std::atan (supplyVolts / kvb);
    const double at = -biasVolts / vsg;
    const double u = screenPower.lookup (vsg / screenNominal);
    factor = plateTables[(size_t)side].lookup (at) * u;
    plate = factor * theta;
    screen = screenTables[(size_t)side].lookup (at) * u + factor * (halfPi - theta);
}

void CoupledPowerStage::solveIdle()
{
    const auto& stage = amp.powerStage;
    const auto& supply = design.supply;
    if (stage.idleAmps > 0.0)
    {
        // Cathode current of one nominal tube with its grid at -v, less the wanted idle current.
        // Plate and screen shares sum to halfPi, so no plate voltage enters. It falls as v grows,
        // which gives the search a single crossing.
        auto excess = [&] (double v)
        {
            const double e1 = screenNominal * softplus (1.0 / mu - v / screenNominal, kp);
            double ik = (2.0 / kg1) * std::pow (e1, ex) * halfPi;
            const double base = screenNominal / mu - v;
            if (base > 0.0)
                ik += std::pow (base, ex) / kg2;
            return ik - stage.idleAmps;
        };
        biasVolts = std::max (solveBracketed (excess, 1.0, 200.0, 1e-9), 1.0);
    }
    else
    {
        biasVolts = std::max (stage.biasVolts, 1.0);
    }

    idleScreenGrid = { screenNominal, screenNominal };
    screenFeedOhms = std::max (supply.chokeOhms, 1.0);
    auto updateCurrents = [&]
    {
        double total = 0.0;
        for (int s = 0; s < 2; ++s)
        {
            idleCurrents (s, idleScreenGrid[(size_t)s], idleFactor[(size_t)s], idlePlate[(size_t)s],
                          idleScreen[(size_t)s]);
            total += idleScreen[(size_t)s];
        }
        return total;
    };
    // The screen resistors of one side act in parallel: two of 1000 ohms give 500.
    screenSeriesOhms = design.screenResistorOhms / tubesPerSide;
    const double preampAmps = supply.nodeAmps1 + supply.nodeAmps2;
    double screenAmps = updateCurrents();
    // Each side's resistor carries about half the total screen current, hence the half.
    const double screenNode = screenNominal + (screenSeriesOhms / 2.0) * screenAmps;
    // The feed resistance that would leave the nominal voltage on the screens. With a 500 V
    // supply, a 300 V node and 20 mA it is 10000 ohms, so the tap is used; with a 100 ohm feed its
    // ratio is 302 / 500 = 0.604.
    const double required = (supplyVolts - screenNode) / (screenAmps + preampAmps);
    if (required > 5000.0)
    {
        // The screens hang on a lower tap of the supply rather than behind a huge resistor.
        tapRatio = (screenNode + (screenAmps + preampAmps) * screenFeedOhms) / supplyVolts;
    }
    else
    {
        tapRatio = 1.0;
        screenFeedOhms = std::max (screenFeedOhms, required);
    }
    // The feed node depends on the currents and they on the screen voltages, so both are refined
    // in turn.
    for (int pass = 0; pass < 12; ++pass)
    {
        const double node = tapRatio * supplyVolts - (screenAmps + preampAmps) * screenFeedOhms;
        for (std::size_t s = 0; s < 2; ++s)
        {
            auto& vsg = idleScreenGrid[s];
            // One Newton step on resistor drop + vsg = node, taking the screen current to go as
            // vsg ^ ex for the slope.
            vsg -=
                (screenSeriesOhms * idleScreen[s] + vsg - node) / (screenSeriesOhms * ex * idleScreen[s] / vsg + 1.0);
            // The inner max keeps the upper bound from falling below the lower one, which clamp
            // requires.
            vsg = std::clamp (vsg, 0.05 * screenNominal, std::max (node, 0.05 * screenNominal));
        }
        screenAmps = updateCurrents();
    }
    idleScreenSupply = tapRatio * supplyVolts - (screenAmps + preampAmps) * screenFeedOhms;
    // The first dropper carries both preamp currents, the second only the last node's. The 30
    // percent floors keep heavy droppers from driving a node negative. The loads below are
    // conductances that draw the stated amps at these voltages.
    idlePreamp1 = std::max (idleScreenSupply - preampAmps * supply.dropOhms1, 0.3 * idleScreenSupply);
    idlePreamp2 = std::max (idlePreamp1 - supply.nodeAmps2 * supply.dropOhms2, 0.3 * idleScreenSupply);
    preampLoad1 = idlePreamp1 > 0.0 ? supply.nodeAmps1 / idlePreamp1 : 0.0;
    preampLoad2 = idlePreamp2 > 0.0 ? supply.nodeAmps2 / idlePreamp2 : 0.0;

    const double theta = std::atan (supplyVolts / kvb);
    // Divided by theta because plateCurrents multiplies the term by the knee. At the supply
    // voltage it then contributes tubesPerSide / plateResistanceOhms, so two 30000 ohm tubes act
    // as 15000.
    plateSlope = design.plateResistanceOhms > 0.0 ? tubesPerSide / (design.plateResistanceOhms * theta) : 0.0;
    driveStepLimit = biasVolts / 4.0;
    primaryStepLimit = supplyVolts / 4.0;
    highestLevel = std::clamp (design.maxSubstepLevel, 0, levels - 1);
    for (int k = 0; k < levels; ++k)
    {
        // The allowed step doubles with each level: a 40 V bias gives 10, 20, 40 V and so on.
        driveStepLimits[(size_t)k] = driveStepLimit * (double)(1 << k);
        primaryStepLimits[(size_t)k] = primaryStepLimit * (double)(1 << k);
    }
    // The inverter's drives move at most its steepest slope times the input's step. The limit is kept
    // clear of the drives' rounding, so a step the bound passes would pass the drives' own test too.
    double steepest = 1.0, largest = 1.0;
    if (inverterPresent)
    {
        steepest = 0.0;
        for (const auto* table : { &inverterA, &inverterB })
        {
            for (std::size_t i = 0; i < table->entries.size(); ++i)
            {
                // The last entry has no successor, so its step counts as zero.
                const double step = i + 1 < table->entries.size() ? table->stepAt (i) : 0.0;
                steepest = std::max (steepest, std::abs (step) * table->scale);
                largest = std::max (largest, std::abs ((double)table->entries[i]) + std::abs (step));
            }
        }
    }
    inverterSlopeBound = steepest * (1.0 + 1e-9);
    quickDriveLimit = driveStepLimits[0] - 1e-9 * largest;
    idleTotal = idlePlate[0] + idlePlate[1] + idleScreen[0] + idleScreen[1];
    // The resistor that develops the bias at the idle current: 40 V at 160 mA gives 250 ohms. The
    // floor avoids a division by zero when the tubes are cut off.
    cathodeOhms = biasVolts / std::max (idleTotal, 1e-6);
}

// Mean current over one half sine, sampled at 192 midpoints. Points where the winding is below the
// reservoir add nothing but still count in the average.
double CoupledPowerStage::averageRectifierAmps (double reservoirVolts, double peakVolts) const noexcept
{
    const auto& supply = design.supply;
    const double r = supply.windingOhms;
    double perveance = 0.0;
    switch (supply.rectifier)
    {
        case RectifierType::gz34: perveance = 0.0032100303313632307; break;
        case RectifierType::fiveU4: perveance = 0.0007709096878408729; break;
        case RectifierType::fiveY3: perveance = 0.0002689571768199595; break;
        // Zero perveance selects the diode branch below, with its fixed 0.8 V drop and 0.2 ohm.
        case RectifierType::silicon:
        default: break;
    }
    double sum = 0.0;
    for (int j = 0; j < 192; ++j)
    {
        const double v = std::sin ((j + 0.5) * std::numbers::pi / 192.0) * peakVolts - reservoirVolts;
        if (!(v > 0.0))
            continue;
        if (perveance > 0.0)
        {
            // Child's law through the tube, in series with the winding.
            double t = std::min (v, std::pow (v / std::max (perveance * r, 1e-9), 2.0 / 3.0));
            for (int step = 0; step < 12; ++step)
            {
                const double root = std::sqrt (t);
                const double next =
                    std::max (0.0, t - (r * perveance * t * root + t - v) / (1.5 * r * perveance * root + 1.0));
                // At a fixed point every further step gives the same value: stop there.
                if (next == t)
                    break;
                t = next;
            }
            sum += perveance * t * std::sqrt (t);
        }
        else
        {
            sum += std::max (v - 0.8, 0.0) / (r + 0.2);
        }
    }
    return sum / 192.0;
}

void CoupledPowerStage::buildRectifier()
{
    const double demand = idleTotal + design.supply.nodeAmps1 + design.supply.nodeAmps2;
    // Bisects for the winding peak whose average current at the idle supply equals the demand. The
    // current rises with the peak and is zero at lo; a demand beyond reach settles at hi.
    double lo = supplyVolts, hi = 3.0 * supplyVolts + 100.0;
    for (int step = 0; step < 48; ++step)
    {
        const double m = 0.5 * (lo + hi);
        if (averageRectifierAmps (supplyVolts, m) < demand)
            lo = m;
        else
            hi = m;
    }
    secondaryPeak = 0.5 * (lo + hi);
    // Indexed by reservoir volts from zero to the peak, where the current reaches zero. At the
    // idle supply it returns about the idle demand, so the reservoir holds still there.
    rectifierTable = { std::vector<float> (1024), 0.0, 1023.0 / secondaryPeak };
    for (int j = 0; j < 1024; ++j)
        rectifierTable.values[(size_t)j] = (float)averageRectifierAmps (j / rectifierTable.scale, secondaryPeak);
    rectifierTable.seal();
}

double CoupledPowerStage::getIdlePlateAmpsPerTube() const noexcept
{
    // The idle currents are totals per side, so this averages the sides and then shares among the
    // tubes.
    return 0.5 * (idlePlate[0] + idlePlate[1]) / tubesPerSide;
}

double CoupledPowerStage::getIdleScreenAmpsPerTube() const noexcept
{
    return 0.5 * (idleScreen[0] + idleScreen[1]) / tubesPerSide;
}
} // namespace nq::dsp::nonlinear
