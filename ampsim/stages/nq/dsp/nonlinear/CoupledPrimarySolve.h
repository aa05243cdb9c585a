#pragma once

// The coupled power stage's solve of the primary voltage: the first guess, the safeguarded Newton
// iteration and the trial evaluation. Included by the substeps, which run the solve inline.
#include "nq/dsp/nonlinear/CoupledPowerStage.h"
#include "nq/dsp/core/Avx2Clones.h"
#include "nq/dsp/nonlinear/CoupledTubeCurves.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::nonlinear
{
inline double CoupledPowerStage::linearGuess() const noexcept
{
    const auto& lin = linearisation;
    const auto& active = sets[(size_t)activeIndex];
    // The change of the inverter's input at the old primary voltage: the drive's own, and the feedback's
    // through the free response and the feedback filters.
    double change = drive - lin.drive;
    if (feedbackCoefficient != 0.0)
    {
        const double output = (yFree - lin.yFree) - active.transfer * (vFree - lin.vFree);
        change -= feedbackCoefficient * (outputToFeedback * output + feedbackPast - lin.feedbackPast);
    }
    // Both sides at once, each lane in the scalar order of operations.
    using Lanes = double __attribute__ ((vector_size (16)));
    const auto load = [] (const std::array<double, 2>& from) noexcept
    {
        Lanes lanes;
        __builtin_memcpy (&lanes, from.data(), sizeof (Lanes));
        return lanes;
    };
    const Lanes grid =
        load (last.inverterSlope) * change - (load (coupling) - load (lin.coupling)) - (gridOffset - lin.gridOffset);
    // The drive factor is the curve times the screen's weight: it moves with the weight by the curve.
    const Lanes weight = load (screenWeight) - load (lin.screenWeight);
    const Lanes byFactor = load (last.ampsByFactor);
    const Lanes ampsByGrid = byFactor * load (last.factorSlope);
    const Lanes amps = ampsByGrid * grid + byFactor * load (last.curve) * weight +
                       load (last.ampsByPlate) * (centreTap - lin.centreTap);
    const double residual =
        -(vFree - lin.vFree) - active.bd0 * ((amps[0] - amps[1]) / 2.0 - (saturationAmps - lin.saturationAmps));
    if (lin.set == activeIndex)
        return lin.v - residual * lin.inverseSlope;
    // Another substep length: the tubes' share of the slope scales with the network's step response.
    const double slope = std::max (1.0 + (1.0 / lin.inverseSlope - 1.0) * active.bd0 / sets[(size_t)lin.set].bd0, 1.0);
    return lin.v - residual / slope;
}

inline double CoupledPowerStage::solvePrimary (int& count) noexcept
{
    const double tol = solveTolerance, lastStep = lastStepTolerance;
    const bool fresh = activeIndex != previousSet || sameSetCount <= 1;
    if (activeIndex != previousSet)
    {
        previousSet = activeIndex;
        sameSetCount = 0;
    }
    // The last solution moved by the inputs' known changes starts the solve; until there is one (after
    // a reset) the primary's own extrapolation does. The linear guess alone takes fewer trials than a
    // choice each substep between it and extrapolations of the primary or of the tubes' share.
    double v = linearisation.valid ? linearGuess() : (fresh ? 2.0 * vh1 - vh2 : 3.0 * vh1 - 3.0 * vh2 + vh3);

    // The trials go straight into the record the substep keeps: no copies per trial. Without feedback
    // the grid side is the same for every trial, so it goes in once, after the linear guess has read
    // the last substep's.
    Evaluation& e = last;
    if (feedbackCoefficient == 0.0)
    {
        e.factor = stored.factor;
        e.curve = stored.curve;
        e.gridDrive = stored.gridDrive;
        e.gridVolts = stored.gridVolts;
        e.ratio = stored.ratio;
        e.factorSlope = stored.factorSlope;
        e.inverterSlope = stored.inverterSlope;
    }
    if (design.antialiased)
        trialAt<true> (v, e);
    else
        trialAt<false> (v, e);
    count = 1;
    // Most substeps end with their first trial: the bracket and the best trial are set up only for the
    // iteration.
    bool converged = std::abs (e.residual) <= tol || std::abs (e.residual) < lastStep * std::max (e.slope, 1.0);
    double lo = -1e30, hi = 1e30, fLo = 0.0, fHi = 0.0, previousAbs = 1e300;
    int side = 0;
    double bestV = v, bestAbs = std::abs (e.residual);
    while (!converged)
    {
        if (count > 1 && std::abs (e.residual) < lastStep * std::max (e.slope, 1.0))
        {
            converged = true;
            break;
        }
        if (count >= 14)
            break;
        if (e.residual > 0.0)
        {
            if (side == 1)
                fLo *= 0.5;
            hi = v;
            fHi = e.residual;
            side = 1;
        }
        else
        {
            if (side == -1)
                fHi *= 0.5;
            lo = v;
            fLo = e.residual;
            side = -1;
        }
        const double newton = v - e.residual / std::max (e.slope, 0.05);
        double next = newton;
        if (lo > -1e29 && hi < 1e29)
        {
            if (!(newton > lo && newton < hi) || std::abs (e.residual) > 0.5 * previousAbs)
            {
                next = (lo * fHi - hi * fLo) / (fHi - fLo);
                if (!(next > lo && next < hi))
                    next = 0.5 * (lo + hi);
            }
        }
        else if ((hi < 1e29 && newton >= hi) || (lo > -1e29 && newton <= lo))
        {
            next = v - e.residual;
        }
        previousAbs = std::abs (e.residual);
        v = next;
        evaluate (v, e);
        ++count;
        if (std::abs (e.residual) < bestAbs)
        {
            bestAbs = std::abs (e.residual);
            bestV = v;
        }
        converged = std::abs (e.residual) <= tol;
    }
    if (!converged)
    {
        ++unconverged;
        if (bestV != v)
        {
            v = bestV;
            evaluate (v, e);
            ++count;
        }
    }

    // The last step's inverse slope also moves the next substep's linear guess.
    solvedInverseSlope = 1.0 / std::max (e.slope, 1.0);
    const double corrected = v - e.residual * solvedInverseSlope;
    bool accepted = false;
    double y = e.output;
    if (std::abs (corrected - v) < lastStep)
    {
        v = corrected;
        const auto& set = sets[(size_t)activeIndex];
        y = yFree + set.transfer * (v - vFree);
        accepted = true;
    }
    if (!std::isfinite (y) || (!accepted && !std::isfinite (v)))
    {
        ++unconverged;
        v = std::isfinite (vh1) ? vh1 : 0.0;
        evaluate (v, e);
        ++count;
        y = e.output;
        solvedInverseSlope = 1.0 / std::max (e.slope, 1.0);
    }
    last.output = y;
    return v;
}

template <bool antialiased>
NQ_AVX2_CLONES void CoupledPowerStage::evaluateAt (double v, Evaluation& e) noexcept
{
    trialAt<antialiased> (v, e);
}

template <bool antialiased>
inline void CoupledPowerStage::trialAt (double v, Evaluation& e) noexcept
{
    const auto& active = sets[(size_t)activeIndex];
    const double transfer = active.transfer;
    e.output = yFree + transfer * (v - vFree);
    Lanes slopeOfFactor = { 0.0, 0.0 };
    if (feedbackCoefficient != 0.0)
    {
        const double in = drive - feedbackCoefficient * (outputToFeedback * e.output + feedbackPast);
        double drives[2], lambda[2];
        inverterDrives (in, drives, lambda);
        const Lanes slopes = { lambda[0], lambda[1] };
        slopeOfFactor = driveSides<antialiased> (Lanes { drives[0], drives[1] }, e) * slopes * feedbackChain;
        storeLanes (e.inverterSlope, slopes);
    }
    e.plateVolts[0] = centreTap - v / 2.0;
    e.plateVolts[1] = centreTap + v / 2.0;
    plateCurrents (e);
    const auto& byFactor = e.ampsByFactor;
    const auto& byPlate = e.ampsByPlate;
    const double bd0 = active.bd0;
    e.residual = v - vFree - bd0 * ((e.plateAmps[0] - e.plateAmps[1]) / 2.0 - saturationAmps);
    e.slope = 1.0 - (bd0 / 2.0) * ((byFactor[0] * slopeOfFactor[0] - 0.5 * byPlate[0]) -
                                   (byFactor[1] * slopeOfFactor[1] + 0.5 * byPlate[1]));
}

inline void CoupledPowerStage::plateCurrents (Evaluation& e) const noexcept
{
    using Lanes = double __attribute__ ((vector_size (16)));
    const auto load = [] (const std::array<double, 2>& from) noexcept
    {
        Lanes lanes;
        __builtin_memcpy (&lanes, from.data(), sizeof (Lanes));
        return lanes;
    };
    const auto store = [] (std::array<double, 2>& into, Lanes lanes) noexcept
    { __builtin_memcpy (into.data(), &lanes, sizeof (Lanes)); };
    const Lanes zero = { 0.0, 0.0 }, one = { 1.0, 1.0 };
    const Lanes vp = load (e.plateVolts), factor = load (e.factor);

    // The knee at each side's plate volts, clamped as Table::lookup clamps; the entries are read lane
    // by lane.
    const Lanes c = (vp - knee.origin) * knee.scale;
    const Lanes above = c > zero ? c : zero;
    const Lanes lastIndex = { knee.lastIndex, knee.lastIndex };
    const Lanes clamped = above < lastIndex ? above : lastIndex;
    std::size_t whole0 = 0, whole1 = 0;
    const Lanes whole = wholeLanes (clamped, whole0, whole1);
    const float* entries = knee.entries.data();
    const Lanes a = { (double)entries[whole0], (double)entries[whole1] };
    const Lanes next = { (double)entries[whole0 + 1], (double)entries[whole1 + 1] };
    const Lanes step = next - a;
    const Lanes kneeSlope = c > zero ? knee.scale * step : zero;
    const Lanes k = a + (clamped - whole) * step;

    // Below idle the plate-resistance term fades with the drive; above it the weight is 1, by which the
    // products below are exact, so one form serves both.
    const Lanes d = vp - supplyVolts;
    const auto below = factor < load (idleFloor);
    const Lanes inverse = load (idleFactorInverse);
    const Lanes weight = below ? factor * inverse : one;
    const Lanes j = factor + weight * plateSlope * d;
    const Lanes fading = (d * plateSlope * inverse + 1.0) * k;
    const Lanes byFactor = below ? fading : k;
    const Lanes byPlate = j * kneeSlope + k * plateSlope * weight;
    const auto conducts = j > zero;
    store (e.knee, k);
    store (e.plateAmps, conducts ? k * j : zero);
    store (e.ampsByFactor, conducts ? byFactor : zero);
    store (e.ampsByPlate, conducts ? byPlate : zero);
}

inline void CoupledPowerStage::evaluate (double v, Evaluation& e) noexcept
{
    if (design.antialiased)
        evaluateAt<true> (v, e);
    else
        evaluateAt<false> (v, e);
}
} // namespace nq::dsp::nonlinear
