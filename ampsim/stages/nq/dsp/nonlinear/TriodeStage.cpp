#include "nq/dsp/nonlinear/TriodeStage.h"
#include "nq/dsp/core/Avx2Clones.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::nonlinear
{
namespace
{
constexpr int plateTableSize = 1024;
} // namespace

void TriodeStage::prepare (double newSampleRate, const TriodeStageDesign& design, const TriodeParameters& tube)
{
    sampleRate = newSampleRate;
    quiescentScreenVolts = solveScreenVolts (design, tube);

    shelfPresent = false;
    if (design.cathodeBypassed && design.cathodeBypassHz > 0.0)
    {
        const double unbypassed = smallSignalGain (design, tube, false, quiescentScreenVolts);
        const double bypassed = smallSignalGain (design, tube, true, quiescentScreenVolts);
        const double ratio = std::max (unbypassed / std::max (bypassed, 1e-9), 0.05);
        const double gainDb = 20.0 * std::log10 (ratio);
        const double f0 = std::min (0.4 * sampleRate, design.cathodeBypassHz);
        const double w = 2.0 * std::numbers::pi * f0 / sampleRate;
        const double a = std::pow (10.0, gainDb / 40.0);
        const double alpha = std::sin (w) / 1.414;
        const double cw = std::cos (w);
        const double sa = 2.0 * std::sqrt (a) * alpha;
        const double b0 = a * ((a + 1) - (a - 1) * cw + sa);
        const double b1 = 2 * a * ((a - 1) - (a + 1) * cw);
        const double b2 = a * ((a + 1) - (a - 1) * cw - sa);
        const double a0 = (a + 1) + (a - 1) * cw + sa;
        const double a1 = -2 * ((a - 1) + (a + 1) * cw);
        const double a2 = (a + 1) + (a - 1) * cw - sa;
        shelfB0 = static_cast<float> (b0 / a0);
        shelfB1 = static_cast<float> (b1 / a0);
        shelfB2 = static_cast<float> (b2 / a0);
        shelfA1 = static_cast<float> (a1 / a0);
        shelfA2 = static_cast<float> (a2 / a0);
        shelfPresent = true;
    }

    buildTable (design, tube);

    gain = smallSignalGain (design, tube, design.cathodeBypassed, quiescentScreenVolts);
    inputFarads = tube.cgk + (1.0 + gain) * tube.cgp;

    if (design.followerHeadroomVolts > 0.0)
    {
        followerLimit = static_cast<float> (
            std::max (design.supplyVolts - design.followerHeadroomVolts - quiescentPlateVolts, 1.0));
        followerKnee = std::max (followerLimit / 4.0f, 1.0f);
    }
    else
    {
        followerLimit = 0.0f;
        followerKnee = 1.0f;
    }

    plateBypassPresent = design.plateBypassFarads > 0.0;
    if (plateBypassPresent)
    {
        plateBypass.sampleRate = sampleRate;
        plateBypass.mode = filters::OnePole::lowPass;
        plateBypass.setCutoff (1.0 / (2.0 * std::numbers::pi * design.plateResistorOhms * design.plateBypassFarads));
        plateBypass.reset();
    }

    outputOhms = design.plateResistorOhms;

    dynamicCathode = design.cathodeBypassed && !(design.cathodeBypassHz > 0.0) && design.cathodeBypassFarads > 0.0;
    cathodeStep = dynamicCathode ? 1.0 / (design.cathodeBypassFarads * sampleRate) : 0.0;

    cathodeOhms = design.cathodeResistorOhms;
    cathodeSiemens = 1.0 / cathodeOhms;
    plateOhms = design.plateResistorOhms;
    plateSiemens = 1.0 / plateOhms;
    supplyVolts = design.supplyVolts;
    // Plate current (supply - rest - swing) / plate resistor, scaled into what the cathode gains of it.
    const double plateScale = dynamicCathode ? cathodeStep * plateSiemens : cathodeOhms * plateSiemens;
    cathodeDecay = dynamicCathode ? 1.0 - cathodeStep * cathodeSiemens : 0.0;
    cathodeFromGrid = dynamicCathode ? cathodeStep : cathodeOhms;
    cathodeFromPlate = plateScale;
    cathodeFromRest = (supplyVolts - restingPlateVolts) * plateScale;
    sourceOhms = std::max (design.sourceOhms, 1.0);
    gridLeakOhms = std::max (design.gridLeakOhms, 1000.0);
    gridStopperOhms = design.gridStopperOhms;

    couplingPresent = design.inputCouplingHz > 0.0;
    couplingFarads =
        couplingPresent ? 1.0 / (2.0 * std::numbers::pi * design.inputCouplingHz * (gridLeakOhms + sourceOhms)) : 0.0;

    inputConductance = 2.0 * inputFarads * sampleRate;

    gridSolve.assign (solveTableSize, {});
    solveReady = false;
    solveSiemens = 0.0;
    setSourceOhms (sourceOhms);
    updateGridSolve (solveTableSize);
    buildShapedTable();
    kernel = kernelFor (couplingPresent, dynamicCathode, shelfPresent, plateBypassPresent);
    reset();
}

void TriodeStage::buildTable (const TriodeStageDesign& design, const TriodeParameters& tube)
{
    const double vs0 = quiescentScreenVolts;
    const double vk0 = solveCathodeVolts (0.0, design, tube, vs0);
    quiescentCathodeVolts = vk0;
    quiescentPlateVolts = solvePlateVolts (0.0, vk0, design, tube, vs0);

    gridMinimum = static_cast<float> (-(vk0 + 20.0));
    gridMaximum = static_cast<float> (vk0 + 5.0);
    gridStep = static_cast<float> (((vk0 + 20.0) + (vk0 + 5.0)) / (plateTableSize - 1));

    plateTable.assign (plateTableSize, 0.0f);
    for (int j = 0; j < plateTableSize; ++j)
    {
        const double vg = static_cast<double> (gridMinimum + static_cast<float> (j) * gridStep);
        const double vk = design.cathodeBypassed ? vk0 : solveCathodeVolts (vg, design, tube, vs0);
        plateTable[static_cast<std::size_t> (j)] = static_cast<float> (solvePlateVolts (vg, vk, design, tube, vs0));
    }

    restingPlateVolts = plateVoltsFor (0.0f);

    cutoffGridVolts = gridMinimum;
    for (int j = 0; j < plateTableSize; ++j)
    {
        if (plateTable[static_cast<std::size_t> (j)] < 0.99 * design.supplyVolts)
        {
            cutoffGridVolts = static_cast<double> (gridMinimum + static_cast<float> (j) * gridStep);
            break;
        }
    }
}

void TriodeStage::buildShapedTable()
{
    shapedOrigin = gridMinimum;
    shapedStep = (static_cast<double> (gridMaximum) - gridMinimum) / (shapedTableSize - 1);
    shapedScale = 1.0 / shapedStep;
    shapedOffset = shapedOrigin * shapedScale + 0.5;
    restOffset = quiescentCathodeVolts * shapedScale - shapedOffset;
    std::vector<float> shapedTable (shapedTableSize, 0.0f);

    const float limit = followerLimit;
    const float knee = followerKnee;
    for (int j = 0; j < shapedTableSize; ++j)
    {
        float y = plateVoltsFor (static_cast<float> (shapedOrigin + j * shapedStep)) - restingPlateVolts;
        if (limit > 0.0f && y > limit - knee)
            y = (limit - knee) + knee * std::tanh ((y - (limit - knee)) / knee);
        shapedTable[static_cast<std::size_t> (j)] = y;
    }
    // The curve is linear between its points, so its antiderivative is quadratic in each step; the
    // running sum is of the stored (rounded) terms, so each step starts where the last one ends.
    shaped.assign (shapedTableSize, {});
    double sum = 0.0;
    for (std::size_t j = 0; j + 1 < shaped.size(); ++j)
    {
        const double y0 = shapedTable[j], y1 = shapedTable[j + 1];
        auto& e = shaped[j];
        e.antiderivative = sum;
        e.linear = static_cast<float> (y0 * shapedStep);
        e.quadratic = static_cast<float> (0.5 * (y1 - y0) * shapedStep);
        sum += static_cast<double> (e.linear) + static_cast<double> (e.quadratic);
    }
    shaped.back().antiderivative = sum;
    const auto& first = shaped.front();
    const auto& last = shaped[shaped.size() - 2];
    // In float, as shapedValue returns them, so beyond the ends the antiderivative rises by what it reads.
    shapedFront = static_cast<float> (static_cast<double> (first.linear) * shapedScale);
    shapedBack = static_cast<float> ((static_cast<double> (last.linear) + 2.0 * static_cast<double> (last.quadratic)) *
                                     shapedScale);
}

float TriodeStage::plateVoltsFor (float vg) const noexcept
{
    if (plateTable.empty())
        return 0.0f;
    const float u = (vg - gridMinimum) / gridStep;
    if (!(u >= 0.0f))
        return plateTable.front();
    if (u > plateTableSize - 1)
        return plateTable.back();
    const auto i = static_cast<std::size_t> (u);
    const auto upper = std::min<std::size_t> (i + 1, plateTableSize - 1);
    const float fraction = u - static_cast<float> (i);
    return plateTable[i] + (plateTable[upper] - plateTable[i]) * fraction;
}

void TriodeStage::setSourceOhms (double ohms) noexcept
{
    const double r = std::max (ohms, 1.0);
    sourceOhms = r;
    if (couplingPresent)
    {
        couplingConductance = 2.0 * sampleRate * couplingFarads;
        sourceBranchOhms = r + 1.0 / couplingConductance;
    }
    else
    {
        couplingConductance = 0.0;
        sourceBranchOhms = r;
    }
    dividerGain = gridLeakOhms / (sourceBranchOhms + gridLeakOhms);
    theveninOhms = sourceBranchOhms * gridLeakOhms / (sourceBranchOhms + gridLeakOhms);
    // The per-sample solve multiplies by these instead of dividing: divisions would chain its latency.
    inputOhms = theveninOhms + gridStopperOhms;
    inputSiemens = 1.0 / inputOhms;
    inputCapacitance = inputFarads * sampleRate;
    openScale = 1.0 / (inputSiemens + inputCapacitance);
    sourceBranchSiemens = 1.0 / sourceBranchOhms;
    couplingOhms = couplingPresent ? 1.0 / couplingConductance : 0.0;
    openFromInput = dividerGain * inputSiemens * openScale;
    openFromHistory = openFromInput * couplingOhms;
    openFromPrevious = inputCapacitance * openScale;
    // The history gains 2 x (x - vth + Rth g (vth - u)) / branch, x = input - history x couplingOhms.
    const double fromX = 1.0 - dividerGain + theveninOhms * inputSiemens * dividerGain;
    historyFromInput = 2.0 * sourceBranchSiemens * fromX;
    historyKept = 1.0 - historyFromInput * couplingOhms;
    historyFromGrid = 2.0 * sourceBranchSiemens * theveninOhms * inputSiemens;
    const double siemens = inputSiemens + inputCapacitance;
    if (siemens != solveSiemens)
    {
        solveSiemens = siemens;
        solveReady = false;
        solveBuilt = 0;
        solveGrid = solveLowest;
    }
}

void TriodeStage::updateGridSolve (std::size_t maximumEntries) noexcept
{
    if (solveReady || gridSolve.size() != solveTableSize)
        return;
    const double k = solveSiemens;
    const std::size_t end = std::min (solveTableSize, solveBuilt + maximumEntries);
    double z = solveGrid;
    for (std::size_t j = solveBuilt; j < end; ++j)
    {
        // z + ig (z) / k = drive, from the last entry's grid; drive rises, so z only rises.
        const double drive = solveLowest + static_cast<double> (j) * solveStep;
        double slope = 0.0;
        for (int iteration = 0; iteration < 60; ++iteration)
        {
            slope = 0.0;
            const double ig = z > solveLowest ? gridTable->current (z, slope) : 0.0;
            const double step = (z + ig / k - drive) / (1.0 + slope / k);
            z -= std::clamp (step, -5.0, 5.0);
            if (std::abs (step) < 1e-12)
                break;
        }
        if (!(z > solveLowest))
            slope = 0.0;
        const float grid = static_cast<float> (z), gridSlope = static_cast<float> (k / (k + slope) * solveStep);
        // Entry j - 1 spans this drive and the last one.
        if (j > 0)
        {
            const double z0 = solveLastGrid, m0 = solveLastSlope, z1 = grid, m1 = gridSlope;
            gridSolve[j - 1] = { solveLastGrid, solveLastSlope, static_cast<float> (3.0 * (z1 - z0) - 2.0 * m0 - m1),
                                 static_cast<float> (2.0 * (z0 - z1) + m0 + m1) };
        }
        gridSolve[j] = { grid, gridSlope, 0.0f, 0.0f };
        solveLastGrid = grid;
        solveLastSlope = gridSlope;
    }
    solveGrid = z;
    solveBuilt = end;
    solveReady = solveBuilt == solveTableSize;
}

void TriodeStage::reset() noexcept
{
    cathodeVolts = quiescentCathodeVolts;
    shelfS1 = shelfS2 = 0.0f;
    couplingHistory = 0.0;
    previousGridVolts = 0.0;
    gridDrop = 0.0;
    conductionDrive = conductionGrid = 0.0;
    conductionSlope = 1.0;
    plateBypass.reset();
    previousShapedInput = 0.0;
    previousAntiderivative = shaped.empty() ? 0.0 : shapedAntiderivative (0.0);
    lastGridVolts = 0.0f;
}

// Out of the per-sample function: only a drive beyond the table, or a table still being built, needs
// it, and its loop would otherwise hold registers the common path then saves and restores.
TriodeStage::IteratedGrid TriodeStage::solveGridByIteration (float input, double open, double drive) noexcept
{
    double x = input;
    // Without a coupling capacitor there is no history current (and Gc is 0).
    if (couplingPresent)
        x -= couplingHistory * couplingOhms;

    const double vth = dividerGain * x;
    const double g = inputSiemens;
    const double c = inputCapacitance;
    const double vprev = previousGridVolts;
    // The grid above the cathode solves z + ig (z) / (g + c) = drive, a smooth curve in the drive.
    // While the grid conducts, following that curve's tangent at the last sample's solution starts
    // the iteration close enough that one or two steps finish it.
    double u = gridDrop > 0.0
                   ? std::min (cathodeVolts + conductionGrid + (drive - conductionDrive) * conductionSlope, open)
                   : std::min (cathodeVolts + 1.0, open);
    double slope = 0.0, ig = 0.0;
    for (int iteration = 0; iteration < 12; ++iteration)
    {
        slope = 0.0;
        ig = u - cathodeVolts > -1.5 ? gridTable->current (u - cathodeVolts, slope) : 0.0;
        const double step = ((vth - u) * g + c * (vprev - u) - ig) / (-g - c - slope);
        if (step < -5.0)
            u += 5.0;
        else if (step > 5.0)
            u -= 5.0;
        else
        {
            u -= step;
            // Newton converges quadratically here: after a step this small the next would move the
            // grid by well under a nanovolt.
            if (std::abs (step) < 1e-5)
                break;
        }
    }
    conductionDrive = drive;
    conductionGrid = u - cathodeVolts;
    conductionSlope = (g + c) / (g + c + slope);
    return { u, ig };
}

template <bool coupling, bool movingCathode, bool shelf, bool bypassedPlate>
[[gnu::always_inline]] inline float TriodeStage::processAs (float input) noexcept
{
    // The stages of an amp run one after the other within a sample, each also waiting on its own last
    // sample, so what follows is arranged for short chains of dependent operations rather than few.
    const double open = static_cast<double> (input) * openFromInput +
                        (previousGridVolts * openFromPrevious - couplingHistory * openFromHistory);

    double u = open;
    double ig = 0.0;
    bool tabulated = false;
    double z = 0.0;
    const double drive = open - cathodeVolts;
    if (drive > solveLowest)
    {
        const double lowered = (drive - solveLowest) * (1.0 / solveStep) - 0.5;
        if (solveReady && lowered < static_cast<double> (solveTableSize) - 1.5)
        {
            double t = 0.0;
            const auto& e = gridSolve[dsp::nonlinear::splitPosition (lowered, t)];
            z = (e.constant + t * e.linear) + (t * t) * (e.quadratic + t * e.cubic);
            tabulated = true;
            u = cathodeVolts + z;
            // The current is what the solved grid leaves of the drive across the input network.
            ig = std::max ((drive - z) * solveSiemens, 0.0);
            conductionDrive = drive;
            conductionGrid = z;
            conductionSlope = e.linear * (1.0 / solveStep);
        }
        else
        {
            const auto solved = solveGridByIteration (input, open, drive);
            u = solved.grid;
            ig = solved.current;
        }
    }
    previousGridVolts = u;
    gridDrop = ig > 0.0 ? open - u : 0.0;

    // The history of the coupling capacitor (2 x its current) from the input and the solved grid; as
    // one sum it waits on the grid for one product.
    if constexpr (coupling)
        couplingHistory =
            couplingHistory * historyKept + static_cast<double> (input) * historyFromInput - u * historyFromGrid;

    // What the shaped curve reads, and its position in the table (see splitPosition), worked out
    // without waiting on the one from the other where the cathode moves.
    double w = u;
    double lowered = 0.0;
    if constexpr (movingCathode)
    {
        w = u + (quiescentCathodeVolts - cathodeVolts);
        lowered =
            tabulated ? z * shapedScale + restOffset : (u * shapedScale + restOffset) - cathodeVolts * shapedScale;
    }
    else
    {
        lowered = w * shapedScale - shapedOffset;
    }

    if constexpr (shelf)
    {
        const float wf = static_cast<float> (w);
        const float sy = shelfB0 * wf + shelfS1;
        shelfS1 = shelfB1 * wf - shelfA1 * sy + shelfS2;
        shelfS2 = shelfB2 * wf - shelfA2 * sy;
        w = sy;
        lowered = w * shapedScale - shapedOffset;
    }
    lastGridVolts = static_cast<float> (u);

    // The reciprocal of the step starts while the table is read, so the division leaves the path from
    // the grid to the cathode, which the next sample waits on.
    const double stepSize = w - previousShapedInput;
    const double inverseStep = 1.0 / stepSize;
    const double plateFromDifference = inverseStep * cathodeFromPlate;
    const double antiderivative = builtAntiderivativeAt (w, lowered);
    double y = 0.0, plateTerm = 0.0;
    if (std::abs (stepSize) > 1e-5)
    {
        const double difference = antiderivative - previousAntiderivative;
        y = difference * inverseStep;
        plateTerm = difference * plateFromDifference;
    }
    else
    {
        y = shapedValue ((previousShapedInput + w) / 2.0);
        plateTerm = y * cathodeFromPlate;
    }
    previousShapedInput = w;
    previousAntiderivative = antiderivative;

    // The cathode current is the grid's plus the plate's, which is (supply - plate) / plate resistor and
    // not below zero.
    const double cathodeKept = cathodeVolts * cathodeDecay + ig * cathodeFromGrid;
    cathodeVolts = cathodeKept + std::max (cathodeFromRest - plateTerm, 0.0);

    float out = static_cast<float> (y);
    if constexpr (bypassedPlate)
        out = plateBypass.processSample (out);
    return out;
}

template <bool coupling, bool movingCathode, bool shelf, bool bypassedPlate>
NQ_AVX2_CLONES float TriodeStage::kernelAs (TriodeStage& stage, float input) noexcept
{
    return stage.processAs<coupling, movingCathode, shelf, bypassedPlate> (input);
}

template <int... variant>
std::array<TriodeStage::Kernel, sizeof...(variant)>
TriodeStage::kernelsFor (std::integer_sequence<int, variant...>) noexcept
{
    return { &kernelAs<(variant & 1) != 0, (variant & 2) != 0, (variant & 4) != 0, (variant & 8) != 0>... };
}

TriodeStage::Kernel TriodeStage::kernelFor (bool coupling, bool movingCathode, bool shelf, bool bypassedPlate) noexcept
{
    // One form per mix of the circuit's parts, so a sample tests none of them.
    static const auto kernels = kernelsFor (std::make_integer_sequence<int, 16> {});
    return kernels[(coupling ? 1u : 0u) | (movingCathode ? 2u : 0u) | (shelf ? 4u : 0u) | (bypassedPlate ? 8u : 0u)];
}

void TriodeStage::process (std::span<float> samples) noexcept
{
    for (auto& sample : samples)
        sample = processSample (sample);
}

double TriodeStage::getMillerHz() const noexcept
{
    const double r = theveninOhms + gridStopperOhms;
    return r > 0.0 && inputFarads > 0.0 ? 1.0 / (2.0 * std::numbers::pi * r * inputFarads) : 0.0;
}
} // namespace nq::dsp::nonlinear
