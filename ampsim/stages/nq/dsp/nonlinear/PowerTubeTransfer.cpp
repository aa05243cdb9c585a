/*
 * Computes tube currents from closed formulas, finds where they meet the transformer's load line,
 * and tabulates the result. build settles the bias, the standing current, the idle current and the
 * reference in that order, since each solve depends on values stored before it. Both tables share
 * one grid of drive and shift, so cellFor serves both lookups, which interpolate between four
 * entries without solving.
 */
#include "nq/dsp/nonlinear/PowerTubeTransfer.h"

#include "nq/dsp/nonlinear/RootSearch.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::nonlinear
{
namespace
{
// cellFor's limits of 1022.999 and 6.999 are these sizes less two, plus a fraction, and must
// change with them.
constexpr int drivePoints = 1024;
constexpr int shiftSlices = 8;
const TubeDeviation idealTube;
} // namespace

// With mu 8.7, kp 48, kg1 1460, kvb 12 and ex 1.35, a grid at -45 V, screen at 440 V and plate at
// 450 V give e = 0.61 before the logarithm and 1.04 after, e1 = 9.56 V and about 45 mA.
double PowerTubeTransfer::plateCurrent (double vg, double vp, double vs, const PentodeParameters& p,
                                        const TubeDeviation& d) noexcept
{
    if (!(vp > 0.0) || !(vs > 0.0))
        return 0.0;
    double e = p.kp * (1.0 / (p.mu * d.muScale) + (vg + d.biasOffsetVolts) / vs);
    // Above 30 the logarithm differs from e by less than 1e-12, and skipping it keeps exp from
    // overflowing.
    if (!(e > 30.0))
        e = std::log1p (std::exp (e));
    const double e1 = vs / p.kp * e;
    if (!(e1 > 0.0))
        return 0.0;
    return d.currentScale * 2.0 * std::pow (e1, p.ex) / p.kg1 * std::atan (vp / p.kvb);
}

double PowerTubeTransfer::screenCurrent (double vg, double vs, const PentodeParameters& p,
                                         const TubeDeviation& d) noexcept
{
    const double b = vs / (p.mu * d.muScale) + vg + d.biasOffsetVolts;
    // Below cutoff the base would be negative, and pow with a fractional exponent would return
    // NaN.
    if (!(b > 0.0))
        return 0.0;
    return d.currentScale * std::pow (b, p.ex) / p.kg2;
}

// Side B is numbered from tubesPerSide on, so a list of two entries with two tubes per side
// describes side A and leaves side B ideal.
const TubeDeviation& PowerTubeTransfer::deviation (int tube) const noexcept
{
    return tube >= 0 && static_cast<std::size_t> (tube) < design.tubes.size()
               ? design.tubes[static_cast<std::size_t> (tube)]
               : idealTube;
}

// Negative voltages pass unchanged and positive ones bend towards the limit: 3 V at a limit of 3 V
// becomes 2.28 V.
double PowerTubeTransfer::limited (double v) const noexcept
{
    if (v > 0.0 && design.gridLimitVolts > 0.0)
        return design.gridLimitVolts * std::tanh (v / design.gridLimitVolts);
    return v;
}

void PowerTubeTransfer::build (const PowerStageDesign& newDesign)
{
    design = newDesign;
    design.plateLoadOhms = std::max (design.plateLoadOhms, 100.0);

    double bias = design.biasVolts;
    if (design.idleAmps > 0.0)
    {
        double lo = 1.0, hi = 200.0;
        // Current falls as the bias grows, so too much current moves the lower end up. Forty
        // halvings narrow 199 V to under 1 nV, and an unreachable target ends at 1 or 200 V. The
        // ideal tube is used here, so deviating tubes share this bias and idle at their own
        // currents.
        for (int i = 0; i < 40; ++i)
        {
            bias = 0.5 * (lo + hi);
            const double current = plateCurrent (-bias, design.plateVolts, design.screenVolts, design.tube, idealTube) +
                                   screenCurrent (-bias, design.screenVolts, design.tube, idealTube);
            (current > design.idleAmps ? lo : hi) = bias;
        }
    }
    // The floor of 1 V keeps the table steps above zero.
    design.biasVolts = std::max (bias, 1.0);
    bias = design.biasVolts;

    // A bias of 45 V spans -180 to 180 V in steps of about 0.35 V, and shifts up to 27 V in slices
    // about 3.9 V apart.
    driveRange = static_cast<float> (4.0 * bias);
    driveStep = 2.0f * driveRange / (drivePoints - 1);
    maxShift = static_cast<float> (0.6 * bias);
    shiftStep = maxShift / (shiftSlices - 1);

    const int perSide = std::max (design.tubesPerSide, 1);
    // solveOutputCurrent subtracts this for a single-ended stage, so it has to be set before the
    // first call below.
    standing = 0.0;
    if (design.topology == 1)
        for (int t = 0; t < perSide; ++t)
            standing += plateCurrent (-bias, design.plateVolts, design.screenVolts, design.tube, deviation (t));

    solveOutputCurrent (0.0, 0.0, idleTotal);
    idlePerTube = idleTotal / (design.topology == 1 ? perSide : 2 * perSide);
    double unused = 0.0;
    // A drive equal to the bias brings side A's grid to 0 V. The floor protects the divisions
    // below when the tubes hardly conduct.
    reference = std::max (std::abs (solveOutputCurrent (bias, 0.0, unused)), 1e-6);

    outputTable.assign (drivePoints * shiftSlices, 0.0f);
    cathodeTable.assign (drivePoints * shiftSlices, 0.0f);
    for (int j = 0; j < shiftSlices; ++j)
    {
        for (int i = 0; i < drivePoints; ++i)
        {
            const double drive = static_cast<double> (static_cast<float> (i) * driveStep - driveRange);
            const double shift = static_cast<double> (static_cast<float> (j) * shiftStep);
            double cathode = 0.0;
            const double out = solveOutputCurrent (drive, shift, cathode);
            const auto at = static_cast<std::size_t> (j * drivePoints + i);
            outputTable[at] = static_cast<float> (out / reference);
            cathodeTable[at] = static_cast<float> ((cathode - idleTotal) / reference);
        }
    }
}

double PowerTubeTransfer::solveOutputCurrent (double drive, double shift, double& cathodeAmps) const noexcept
{
    const int n = std::max (design.tubesPerSide, 1);
    const double vp = design.plateVolts;
    const double vs = design.screenVolts;
    const double rl = design.plateLoadOhms;
    const double bias = design.biasVolts;
    const auto& tube = design.tube;

    if (design.topology == 1)
    {
        const double grid = limited (drive - bias - shift);
        auto plateSum = [&] (double plate)
        {
            double sum = 0.0;
            for (int t = 0; t < n; ++t)
                sum += plateCurrent (grid, plate, vs, tube, deviation (t));
            return sum;
        };
        // The load line pivots on the standing current, so the plate sits at vp when idle and
        // rises above it when the current drops.
        auto f = [&] (double current) { return plateSum (vp - rl * (current - standing)) - current; };
        // Twice the current at vp leaves room for a plate above vp, where the arctangent can less
        // than double once vp is at least kvb.
        const double top = 2.0 * plateSum (vp) + vp / rl;
        const double current = solveBracketed (f, 0.0, top, 1e-12);
        double screens = 0.0;
        for (int t = 0; t < n; ++t)
            screens += screenCurrent (grid, vs, tube, deviation (t));
        cathodeAmps = current + screens;
        return current - standing;
    }

    const double gridA = limited (drive - bias - shift);
    const double gridB = limited (-drive - bias - shift);
    auto sides = [&] (double x, double& a, double& b)
    {
        a = 0.0;
        b = 0.0;
        for (int t = 0; t < n; ++t)
        {
            // Each side works into a quarter of the plate-to-plate load, so a difference of 0.1 A
            // at 4000 ohm lowers plate A by 100 V and raises plate B by as much.
            a += plateCurrent (gridA, vp - rl * x / 4.0, vs, tube, deviation (t));
            b += plateCurrent (gridB, vp + rl * x / 4.0, vs, tube, deviation (n + t));
        }
    };
    auto f = [&] (double x)
    {
        double a = 0.0, b = 0.0;
        sides (x, a, b);
        return a - b - x;
    };
    // At either end one plate has reached 0 V and its side carries nothing, so f has opposite
    // signs there: 450 V and 4000 ohm give 0.45 A.
    const double span = 4.0 * vp / rl;
    const double x = solveBracketed (f, -span, span, 1e-12);
    double a = 0.0, b = 0.0;
    // The search returns x alone, so both sides are evaluated once more for the cathode sum.
    sides (x, a, b);
    double screens = 0.0;
    for (int t = 0; t < n; ++t)
        screens += screenCurrent (gridA, vs, tube, deviation (t)) + screenCurrent (gridB, vs, tube, deviation (n + t));
    cathodeAmps = a + b + screens;
    return x;
}

PowerTubeTransfer::Cell PowerTubeTransfer::cellFor (float drive, float shift) const noexcept
{
    Cell cell;
    const float u = (drive + driveRange) / driveStep;
    // The cell stops short of the last point because the lookups also read index + 1 and slice +
    // 1. Values below the range, and NaN, keep the zeros of the fresh cell. Zero drive falls
    // midway between points 511 and 512.
    if (u > 1022.999f)
    {
        cell.index = 1022;
        cell.indexFraction = 1022.999f - 1022.0f;
    }
    else if (u >= 0.0f)
    {
        cell.index = static_cast<std::size_t> (u);
        cell.indexFraction = u - static_cast<float> (cell.index);
    }
    const float s = shiftStep > 0.0f ? shift / shiftStep : 0.0f;
    if (s > 6.999f)
    {
        cell.slice = 6;
        cell.sliceFraction = 6.999f - 6.0f;
    }
    else if (s >= 0.0f)
    {
        cell.slice = static_cast<std::size_t> (s);
        cell.sliceFraction = s - static_cast<float> (cell.slice);
    }
    return cell;
}

float PowerTubeTransfer::lookup (float drive, float shift, float& slope) const noexcept
{
    slope = 0.0f;
    if (outputTable.empty())
        return 0.0f;
    const auto c = cellFor (drive, shift);
    auto at = [&] (std::size_t slice, std::size_t index) { return outputTable[slice * drivePoints + index]; };
    // Blends the two shift slices at one drive point first, so the difference between neighbouring
    // points is the slope at this very shift.
    auto sliced = [&] (std::size_t index)
    { return at (c.slice, index) + (at (c.slice + 1, index) - at (c.slice, index)) * c.sliceFraction; };
    const float lower = sliced (c.index);
    const float upper = sliced (c.index + 1);
    slope = (upper - lower) / driveStep;
    return lower + (upper - lower) * c.indexFraction;
}

// Multiplying the result by the reference current turns it back into amperes, and it is near zero
// at zero drive and shift.
float PowerTubeTransfer::cathodeCurrentChange (float drive, float shift) const noexcept
{
    if (cathodeTable.empty())
        return 0.0f;
    const auto c = cellFor (drive, shift);
    auto at = [&] (std::size_t slice, std::size_t index) { return cathodeTable[slice * drivePoints + index]; };
    auto sliced = [&] (std::size_t index)
    { return at (c.slice, index) + (at (c.slice + 1, index) - at (c.slice, index)) * c.sliceFraction; };
    const float lower = sliced (c.index);
    return lower + (sliced (c.index + 1) - lower) * c.indexFraction;
}
} // namespace nq::dsp::nonlinear
