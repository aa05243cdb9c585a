/*
 * Turns a trial drive for one or both sides into the curve's value, the screen-weighted factor and
 * that factor's slope against the drive, all stored in the caller's Evaluation. gridSide and
 * gridSides pick the antialiased or plain template; driveSide and driveSides remove the coupling
 * and offset and call tubeCurve or tubeCurves, which switch at -1.5 V between a plate table and a
 * grid conduction branch. The stage itself is only read here, so trials can be repeated from the
 * same previous drive and antiderivative. The two-lane functions mirror the scalar ones, so a
 * change to one belongs in the other too.
 */
#pragma once

// The coupled power stage's tube curves, inline for the substep and the solve that call them per trial.
#include "nq/dsp/nonlinear/CoupledPowerStage.h"

#include <cmath>
#include <cstdint>

namespace nq::dsp::nonlinear
{
// Returns the slope of factor against e, which equals the slope against g because coupling and
// gridOffset are held fixed during the trial. It fills only this side's slots in into.
template <bool antialiased>
inline double CoupledPowerStage::driveSide (int side, double e, Evaluation& into) const noexcept
{
    const auto s = (std::size_t)side;
    const double g = e - coupling[s] - gridOffset;
    double value, slope, anti, grid;
    tubeCurve<antialiased> (side, g, value, slope, anti, grid);
    double factorSlope = 0.0;
    if constexpr (antialiased)
    {
        const double delta = g - previousGridDrive[s];
        // For a tiny move the quotient would subtract two nearly equal integrals and divide by
        // almost nothing, so the curve's value at g stands in for the mean.
        if (std::abs (delta) > 1e-6)
        {
            // The curve's mean over the substep, from its antiderivative.
            const double inverse = 1.0 / delta;
            // previousAntiderivative must have been taken at previousGridDrive and with the same
            // curve constants, or this quotient is no mean of the curve.
            const double mean = (anti - previousAntiderivative[s]) * inverse;
            into.curve[s] = mean;
            into.factor[s] = mean * screenWeight[s];
            // Derivative of the mean by g. For a straight curve rising from 2 to 4 over a delta of
            // 0.5, the mean is 3 and (4 - 3) / 0.5 = 2, half the curve's own slope of 4.
            factorSlope = (value - mean) * screenWeight[s] * inverse;
        }
        else
        {
            into.curve[s] = value;
            into.factor[s] = value * screenWeight[s];
            // The limit of the derivative above as delta goes to 0; using the full slope would
            // make it jump to double at the threshold.
            factorSlope = 0.5 * slope * screenWeight[s];
        }
    }
    else
    {
        into.curve[s] = value;
        into.factor[s] = value * screenWeight[s];
        factorSlope = slope * screenWeight[s];
    }
    into.gridDrive[s] = g;
    into.gridVolts[s] = grid;
    into.ratio[s] = grid * screenInverse[s];
    into.factorSlope[s] = factorSlope;
    return factorSlope;
}

// Integrates the linearly interpolated plate table from its origin to at: the stored sum up to the
// entry below, plus the exact area of the partial interval. driveSide divides differences of this
// by small deltas, which magnifies any mismatch with the looked-up curve.
inline double CoupledPowerStage::plateIntegral (int side, double at) const noexcept
{
    const auto& table = plateTables[(size_t)side];
    const auto& integral = plateIntegrals[(size_t)side];
    const double c = (at - table.origin) * table.scale;
    // The negated test also sends NaN to 0 before the cast to an index.
    if (!(c > 0.0))
        return 0.0;
    const auto lastIndex = table.values.size() - 1;
    // Past the end the last value is held, so the integral goes on as a straight line.
    if (c >= (double)lastIndex)
        return integral[lastIndex] + table.values[lastIndex] * (at - (table.origin + (double)lastIndex / table.scale));
    const auto whole = (std::int64_t)c;
    const auto i = (std::size_t)whole;
    const double delta = (c - (double)whole) / table.scale;
    const double a = table.entries[i], step = table.stepAt (i);
    // With scale 10, c = 3.4, a = 2 and step = 1, delta is 0.04 and the partial area is 0.08 +
    // 0.008 = 0.088.
    return integral[i] + a * delta + 0.5 * step * table.scale * delta * delta;
}

// Both branches give the slope and the antiderivative against g itself, not against the axis of
// the table they read. Without wantAntiderivative the antiderivative stays 0.
template <bool wantAntiderivative>
inline void CoupledPowerStage::tubeCurve (int side, double g, double& value, double& slope, double& antiderivative,
                                          double& gridVolts) const noexcept
{
    const auto s = (std::size_t)side;
    const double vs = screenToCathode[s], inverse = screenInverse[s];
    antiderivative = 0.0;
    if (g <= -1.5)
    {
        gridVolts = g;
        double tableSlope = 0.0;
        value = plateTables[s].lookup (g * inverse, tableSlope);
        slope = tableSlope * inverse;
        // The table runs over g / vs, so its area needs the factor vs to become an integral over
        // g. screenInverse must therefore stay the reciprocal of screenToCathode.
        if constexpr (wantAntiderivative)
            antiderivative = vs * plateIntegral (side, g * inverse);
        return;
    }
    const auto& table = gridTables[s];
    // The grid table is evenly spaced in t, so its entries lie closest together in g near the
    // start of conduction: g = -0.5 reads at t = 1 and g = 2.5 at t = 2.
    const double t = std::sqrt (g + 1.5), c = t * table.scale;
    const auto lastIndex = table.values.size() - 1;
    double dvg = 0.0, linear = 0.0, square = 0.0;
    if (c >= (double)lastIndex)
    {
        // Beyond the table the grid volts are held and dvg stays 0, while both integrals continue
        // linearly from hLast, the g of the last entry.
        gridVolts = table.values[lastIndex];
        const double tLast = (double)lastIndex / table.scale, hLast = tLast * tLast - 1.5;
        linear = gridIntegral[s][lastIndex] + gridVolts * (g - hLast);
        square = gridSquareIntegral[s][lastIndex] + gridVolts * gridVolts * (g - hLast);
    }
    else
    {
        const auto whole = (std::int64_t)c;
        const auto i = (std::size_t)whole;
        const double u = table.entries[i], step = table.stepAt (i);
        gridVolts = u + (c - (double)whole) * step;
        // dt/dg is 0.5 / t, which grows without bound at t = 0. Close to it the slope is set to 1,
        // matching the branch below, where the grid volts equal g.
        dvg = t <= 0.001 ? 1.0 : step * table.scale * 0.5 / t;
        if constexpr (wantAntiderivative)
        {
            // The partial interval from the entry below, for the grid volts linear in t.
            constexpr double third = 1.0 / 3.0;
            const double w = (double)whole / table.scale, a = t - w, v = step * table.scale;
            const double a2 = a * a, a3 = a2 * a;
            // As dg = 2 t dt, these are twice the integrals of (u + v x)(w + x) and (u + v x)^2 (w
            // + x) for x from 0 to a, multiplied out in powers of a.
            linear = gridIntegral[s][i] + 2.0 * (u * w * a + (u + v * w) * a2 * 0.5 + v * a3 * third);
            square = gridSquareIntegral[s][i] + 2.0 * (w * u * u * a + (u * u + 2.0 * u * v * w) * a2 * 0.5 +
                                                       (w * v * v + 2.0 * u * v) * a3 * third + v * v * a2 * a2 * 0.25);
        }
    }
    const double r = gridVolts * inverse;
    value = taylor0[s] + taylor1[s] * r + taylor2[s] * r * r;
    slope = (taylor1[s] + 2.0 * taylor2[s] * r) * inverse * dvg;
    // conductionIntegral has to continue the plate branch without a jump at -1.5 V, since a
    // substep that crosses the join would turn the jump into a false mean.
    if constexpr (wantAntiderivative)
        antiderivative =
            conductionIntegral[s] + (g + 1.5) * taylor0[s] + taylorLinear[s] * linear + taylorSquare[s] * square;
}
// Reads t0 in lane 0 and t1 in lane 1, but with t0's origin, scale and last index for both.
// Positions below the origin, and NaN, give the first entry with slope 0. An entry must exist
// after lastIndex, as the step there is read even when its weight is 0.
inline CoupledPowerStage::Lanes CoupledPowerStage::lookupLanes (const Table& t0, const Table& t1, Lanes at,
                                                                Lanes& slope) noexcept
{
    const Lanes zero = { 0.0, 0.0 };
    const Lanes c = (at - t0.origin) * t0.scale;
    const Lanes above = c > zero ? c : zero;
    const Lanes clamped = above < t0.lastIndex ? above : Lanes { t0.lastIndex, t0.lastIndex };
    std::size_t i0 = 0, i1 = 0;
    const Lanes whole = wholeLanes (clamped, i0, i1);
    const Lanes a = { t0.entries[i0], t1.entries[i1] };
    const Lanes step = Lanes { t0.entries[i0 + 1], t1.entries[i1 + 1] } - a;
    slope = c > zero ? t0.scale * step : zero;
    return a + (clamped - whole) * step;
}

inline CoupledPowerStage::Lanes CoupledPowerStage::plateIntegralOfSides (Lanes at) const noexcept
{
    // Both sides' plate tables share one grid and size; the entries and integrals are read lane by lane.
    const auto& t0 = plateTables[0];
    const auto& t1 = plateTables[1];
    const Lanes zero = { 0.0, 0.0 };
    const auto lastIndex = t0.values.size() - 1;
    const double last = (double)lastIndex;
    const Lanes c = (at - t0.origin) * t0.scale;
    const auto inside = c > zero, beyond = c >= last;
    // Positions clamped into the table, so that lanes beyond it or below read real entries too.
    const Lanes above = inside ? c : zero;
    const Lanes clamped = above < last ? above : Lanes { last, last };
    std::size_t i0 = 0, i1 = 0;
    const Lanes whole = wholeLanes (clamped, i0, i1);
    // Uses the unclamped c, so delta means nothing in a lane outside the table; the selection at
    // the end discards it.
    const Lanes delta = (c - whole) / t0.scale;
    const Lanes a = { t0.entries[i0], t1.entries[i1] };
    const Lanes step = Lanes { t0.entries[i0 + 1], t1.entries[i1 + 1] } - a;
    const Lanes within =
        Lanes { plateIntegrals[0][i0], plateIntegrals[1][i1] } + a * delta + 0.5 * step * t0.scale * delta * delta;
    const Lanes top =
        Lanes { plateIntegrals[0][lastIndex], plateIntegrals[1][lastIndex] } +
        Lanes { t0.values[lastIndex], t1.values[lastIndex] } * (at - (t0.origin + (double)lastIndex / t0.scale));
    return inside ? (beyond ? top : within) : zero;
}

template <bool wantAntiderivative>
inline void CoupledPowerStage::tubeCurves (Lanes g, Lanes& value, Lanes& slope, Lanes& antiderivative,
                                           Lanes& gridVolts) const noexcept
{
    const Lanes zero = { 0.0, 0.0 };
    const Lanes vs = loadLanes (screenToCathode), inverse = loadLanes (screenInverse);

    // Cut off from grid current: the plate table.
    const Lanes at = g * inverse;
    Lanes tableSlope;
    value = lookupLanes (plateTables[0], plateTables[1], at, tableSlope);
    slope = tableSlope * inverse;
    gridVolts = g;
    antiderivative = zero;
    if constexpr (wantAntiderivative)
        antiderivative = vs * plateIntegralOfSides (at);
    const auto cut = g <= -1.5;
    // Leaving early needs both lanes cut off. If only one conducts, the code below runs on both
    // and cut restores the plate results for the other.
    if (_mm_movemask_pd ((__m128d)cut) == 3)
        return;

    // In grid conduction (and for NaN), on the lanes that are.
    const auto& q0 = gridTables[0];
    const auto& q1 = gridTables[1];
    const double scale = q0.scale;
    // A lane below -1.5 V gets NaN from the root. The clamp turns its position into 0, which keeps
    // the table reads in range, and the final selections drop its results. A NaN drive reads entry
    // 0 as well, but stays NaN in volts.
    const Lanes t = __builtin_ia32_sqrtpd (g + 1.5), tc = t * scale;
    const auto lastIndex = q0.values.size() - 1;
    const double last = (double)lastIndex;
    const auto beyond = tc >= last;
    const Lanes tcAbove = tc > zero ? tc : zero;
    const Lanes tcClamped = tcAbove < last ? tcAbove : Lanes { last, last };
    std::size_t i0 = 0, i1 = 0;
    const Lanes wholeT = wholeLanes (tcClamped, i0, i1);
    const Lanes u = { q0.entries[i0], q1.entries[i1] };
    const Lanes gridStep = Lanes { q0.entries[i0 + 1], q1.entries[i1 + 1] } - u;
    const Lanes topVolts = { q0.values[lastIndex], q1.values[lastIndex] };
    const Lanes volts = beyond ? topVolts : u + (tc - wholeT) * gridStep;
    const Lanes one = { 1.0, 1.0 };
    const Lanes dvg = beyond ? zero : (t <= 0.001 ? one : gridStep * scale * 0.5 / t);
    Lanes linear = zero, square = zero;
    if constexpr (wantAntiderivative)
    {
        const double tLast = (double)lastIndex / scale, hLast = tLast * tLast - 1.5;
        const Lanes linearTop =
            Lanes { gridIntegral[0][lastIndex], gridIntegral[1][lastIndex] } + topVolts * (g - hLast);
        const Lanes squareTop = Lanes { gridSquareIntegral[0][lastIndex], gridSquareIntegral[1][lastIndex] } +
                                topVolts * topVolts * (g - hLast);
        constexpr double third = 1.0 / 3.0;
        const Lanes w = wholeT / scale, e = t - w, v = gridStep * scale;
        const Lanes e2 = e * e, e3 = e2 * e;
        const Lanes linearWithin = Lanes { gridIntegral[0][i0], gridIntegral[1][i1] } +
                                   2.0 * (u * w * e + (u + v * w) * e2 * 0.5 + v * e3 * third);
        const Lanes squareWithin = Lanes { gridSquareIntegral[0][i0], gridSquareIntegral[1][i1] } +
                                   2.0 * (w * u * u * e + (u * u + 2.0 * u * v * w) * e2 * 0.5 +
                                          (w * v * v + 2.0 * u * v) * e3 * third + v * v * e2 * e2 * 0.25);
        linear = beyond ? linearTop : linearWithin;
        square = beyond ? squareTop : squareWithin;
    }
    const Lanes t0 = loadLanes (taylor0), t1 = loadLanes (taylor1), t2 = loadLanes (taylor2);
    const Lanes r = volts * inverse;
    value = cut ? value : t0 + t1 * r + t2 * r * r;
    slope = cut ? slope : (t1 + 2.0 * t2 * r) * inverse * dvg;
    gridVolts = cut ? g : volts;
    if constexpr (wantAntiderivative)
        antiderivative = cut ? antiderivative
                             : loadLanes (conductionIntegral) + (g + 1.5) * t0 + loadLanes (taylorLinear) * linear +
                                   loadLanes (taylorSquare) * square;
}

template <bool antialiased>
inline CoupledPowerStage::Lanes CoupledPowerStage::driveSides (Lanes drives, Evaluation& into) const noexcept
{
    const Lanes g = drives - loadLanes (coupling) - gridOffset;
    Lanes value, slope, anti, grid;
    tubeCurves<antialiased> (g, value, slope, anti, grid);
    const Lanes weight = loadLanes (screenWeight);
    Lanes curve = value, factorSlope;
    if constexpr (antialiased)
    {
        // The curve's mean over the substep, from its antiderivative, where the drive moved.
        const Lanes delta = g - loadLanes (previousGridDrive);
        const auto moved = (delta < 0.0 ? -delta : delta) > 1e-6;
        // Both lanes divide, even where delta is 0; the infinity or NaN that follows is dropped
        // because moved is false there.
        const Lanes inverse = 1.0 / delta;
        const Lanes mean = (anti - loadLanes (previousAntiderivative)) * inverse;
        curve = moved ? mean : value;
        factorSlope = moved ? (value - mean) * weight * inverse : 0.5 * slope * weight;
    }
    else
    {
        factorSlope = slope * weight;
    }
    storeLanes (into.curve, curve);
    storeLanes (into.factor, curve * weight);
    storeLanes (into.gridDrive, g);
    storeLanes (into.gridVolts, grid);
    storeLanes (into.ratio, grid * loadLanes (screenInverse));
    storeLanes (into.factorSlope, factorSlope);
    return factorSlope;
}

// Turns the runtime flag into a template argument, so the curve code itself holds no test of it.
// The returned slope can be ignored because e.factorSlope has it.
inline void CoupledPowerStage::gridSide (int side, double drive, Evaluation& e) const noexcept
{
    if (design.antialiased)
        driveSide<true> (side, drive, e);
    else
        driveSide<false> (side, drive, e);
}

inline void CoupledPowerStage::gridSides (const std::array<double, 2>& drives, Evaluation& e) const noexcept
{
    if (design.antialiased)
        driveSides<true> (loadLanes (drives), e);
    else
        driveSides<false> (loadLanes (drives), e);
}
} // namespace nq::dsp::nonlinear
