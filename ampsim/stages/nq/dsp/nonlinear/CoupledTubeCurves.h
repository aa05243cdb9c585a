#pragma once

// The coupled power stage's tube curves, inline for the substep and the solve that call them per trial.
#include "nq/dsp/nonlinear/CoupledPowerStage.h"

#include <cmath>

namespace nq::dsp::nonlinear
{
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
        if (std::abs (delta) > 1e-6)
        {
            // The curve's mean over the substep, from its antiderivative.
            const double inverse = 1.0 / delta;
            const double mean = (anti - previousAntiderivative[s]) * inverse;
            into.curve[s] = mean;
            into.factor[s] = mean * screenWeight[s];
            factorSlope = (value - mean) * screenWeight[s] * inverse;
        }
        else
        {
            into.curve[s] = value;
            into.factor[s] = value * screenWeight[s];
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

inline double CoupledPowerStage::plateIntegral (int side, double at) const noexcept
{
    const auto& table = plateTables[(size_t)side];
    const auto& integral = plateIntegrals[(size_t)side];
    const double c = (at - table.origin) * table.scale;
    if (!(c > 0.0))
        return 0.0;
    const auto lastIndex = table.values.size() - 1;
    if (c >= (double)lastIndex)
        return integral[lastIndex] + table.values[lastIndex] * (at - (table.origin + (double)lastIndex / table.scale));
    const auto whole = (std::int64_t)c;
    const auto i = (std::size_t)whole;
    const double delta = (c - (double)whole) / table.scale;
    const double a = table.entries[i], step = table.stepAt (i);
    return integral[i] + a * delta + 0.5 * step * table.scale * delta * delta;
}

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
        if constexpr (wantAntiderivative)
            antiderivative = vs * plateIntegral (side, g * inverse);
        return;
    }
    const auto& table = gridTables[s];
    const double t = std::sqrt (g + 1.5), c = t * table.scale;
    const auto lastIndex = table.values.size() - 1;
    double dvg = 0.0, linear = 0.0, square = 0.0;
    if (c >= (double)lastIndex)
    {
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
        dvg = t <= 0.001 ? 1.0 : step * table.scale * 0.5 / t;
        if constexpr (wantAntiderivative)
        {
            // The partial interval from the entry below, for the grid volts linear in t.
            constexpr double third = 1.0 / 3.0;
            const double w = (double)whole / table.scale, a = t - w, v = step * table.scale;
            const double a2 = a * a, a3 = a2 * a;
            linear = gridIntegral[s][i] + 2.0 * (u * w * a + (u + v * w) * a2 * 0.5 + v * a3 * third);
            square = gridSquareIntegral[s][i] + 2.0 * (w * u * u * a + (u * u + 2.0 * u * v * w) * a2 * 0.5 +
                                                       (w * v * v + 2.0 * u * v) * a3 * third + v * v * a2 * a2 * 0.25);
        }
    }
    const double r = gridVolts * inverse;
    value = taylor0[s] + taylor1[s] * r + taylor2[s] * r * r;
    slope = (taylor1[s] + 2.0 * taylor2[s] * r) * inverse * dvg;
    if constexpr (wantAntiderivative)
        antiderivative =
            conductionIntegral[s] + (g + 1.5) * taylor0[s] + taylorLinear[s] * linear + taylorSquare[s] * square;
}
} // namespace nq::dsp::nonlinear
