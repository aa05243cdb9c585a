/*
 * Solves a resistor and diode circuit by bisection for each table input in build, so that
 * processSample needs only a linear interpolation. build sets offset and step together with the
 * table, and the lookup relies on all three matching.
 */
#include "nq/dsp/nonlinear/DiodeClipper.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::nonlinear
{
// Inverts the diode equation at 1 mA: one silicon diode gives ln(1 + 0.001 / 2.52e-9) * 1.752 *
// 0.02585, about 0.584 V.
double DiodeClipper::forwardVolts (const DiodeParameters& diode, int count) noexcept
{
    return std::log (1.0 + 0.001 / diode.saturationAmps) * count * diode.emission * diode.thermalVolts;
}

void DiodeClipper::build (const Design& design) noexcept
{
    const double range = std::isfinite (design.rangeVolts) && design.rangeVolts > 0.0 ? design.rangeVolts : 12.0;
    offset = static_cast<float> (range);
    step = static_cast<float> (2.0 * range / (tableSize - 1));

    const auto& d = design.diode;
    const double nVt = d.emission * d.thermalVolts;
    const double forward = design.forwardDiodes;
    const double reverse = design.reverseDiodes;
    // Exponent arguments stop at 40 so a stiff string cannot overflow.
    auto current = [&] (double v)
    {
        double i = 0.0;
        if (design.forwardDiodes >= 1)
            i += d.saturationAmps * (std::exp (std::min (v / forward, 40.0 * nVt) / nVt) - 1.0);
        if (design.reverseDiodes >= 1)
            i -= d.saturationAmps * (std::exp (std::min (-v / reverse, 40.0 * nVt) / nVt) - 1.0);
        return i;
    };

    for (int j = 0; j < tableSize; ++j)
    {
        const double x = j * static_cast<double> (step) - range;
        // The diode current has the sign of u, so the solution lies between -|x| and |x|; u plus
        // the resistor's drop rises with u, so halving closes in on it.
        double low = -std::abs (x);
        double high = std::abs (x);
        for (int k = 0; k < 50; ++k)
        {
            const double u = 0.5 * (low + high);
            if (x < u + design.seriesOhms * current (u))
                high = u;
            else
                low = u;
        }
        table[static_cast<std::size_t> (j)] = static_cast<float> (0.5 * (low + high));
    }
}

float DiodeClipper::processSample (float x) const noexcept
{
    const float p = (x + offset) / step;
    if (!(p >= 0.0f)) // also catches NaN
        return table[0];
    // Stopping short of 2047 keeps i + 1 inside the table.
    constexpr float last = 2046.999f;
    if (p > last)
        return table[2046] + (table[2047] - table[2046]) * 0.9990234375f;
    const auto i = static_cast<std::size_t> (p);
    return table[i] + (table[i + 1] - table[i]) * (p - static_cast<float> (i));
}
} // namespace nq::dsp::nonlinear
