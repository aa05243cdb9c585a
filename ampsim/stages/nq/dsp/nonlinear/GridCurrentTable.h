#pragma once

#include <array>
#include <cstddef>

namespace nq::dsp::nonlinear
{
/**
    TriodeStage::gridCurrent over the grid-to-cathode volts where a stage solves for it (-1.5 V up), as
    values and slopes at equal steps read back with cubic Hermite interpolation: within a few parts in
    a billion of the curve, without its exponential and logarithm. Above the table the curve is its
    closed form again. One table serves every stage; built on first use (no allocation).
*/
class GridCurrentTable
{
public:
    static constexpr double lowest = -1.5, highest = 1.9;
    static constexpr std::size_t entries = 2048;

    /** The shared table; the first call builds it, so prepare calls it before audio runs. */
    static const GridCurrentTable& get() noexcept;

    /** The grid current in amps at v (>= lowest) and its slope in amps per volt. */
    double current (double v, double& slope) const noexcept
    {
        const double c = (v - lowest) * scale;
        if (!(c < (double)(entries - 1)))
            return closedForm (v, slope);
        const auto i = (std::size_t) (c > 0.0 ? c : 0.0);
        const double t = c - (double)i;
        const double f0 = values[i], f1 = values[i + 1];
        const double d0 = slopes[i] * step, d1 = slopes[i + 1] * step; // per entry
        const double t2 = t * t, t3 = t2 * t;
        slope =
            ((6.0 * t2 - 6.0 * t) * (f0 - f1) + (3.0 * t2 - 4.0 * t + 1.0) * d0 + (3.0 * t2 - 2.0 * t) * d1) * scale;
        return (2.0 * t3 - 3.0 * t2 + 1.0) * f0 + (t3 - 2.0 * t2 + t) * d0 + (-2.0 * t3 + 3.0 * t2) * f1 +
               (t3 - t2) * d1;
    }

private:
    GridCurrentTable() noexcept;
    /** Above the table: the curve itself, which is 6e-4 (v + 0.5)^1.5 there. */
    static double closedForm (double v, double& slope) noexcept;

    static constexpr double step = (highest - lowest) / (double)(entries - 1);
    static constexpr double scale = 1.0 / step;
    std::array<double, entries> values {}, slopes {};
};
} // namespace nq::dsp::nonlinear
