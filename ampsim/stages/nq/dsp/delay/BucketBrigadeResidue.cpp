#include "nq/dsp/delay/BucketBrigadeResidue.h"

#include "nq/dsp/generators/RandomUnit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::delay
{
namespace
{
double level (double volts) noexcept
{
    return std::isfinite (volts) ? std::clamp (volts, 0.0, 10.0) : 0.0;
}

/** sin (2 pi turn) for a turn from 0 to 1: the odd Taylor series to the 13th power over a quarter
    turn either side of 0 (within 1e-9), cheaper per sample than libm's sine. */
double sineOfTurn (double turn) noexcept
{
    // sin (2 pi turn) = -sin (pi y) with y = 2 turn - 1, and sin (pi y) = sin (pi (1 - y)).
    double y = 2.0 * turn - 1.0;
    if (y > 0.5)
        y = 1.0 - y;
    else if (y < -0.5)
        y = -1.0 - y;
    const double t = std::numbers::pi * y;
    const double t2 = t * t;
    // Each factor's reciprocal is a constant: six multiplications in the chain, not six divisions.
    const double series = 1.0 - t2 * (1.0 / 6.0) * (1.0 - t2 * (1.0 / 20.0) * (1.0 - t2 * (1.0 / 42.0) * (1.0 - t2 * (1.0 / 72.0) * (1.0 - t2 * (1.0 / 110.0) * (1.0 - t2 * (1.0 / 156.0))))));
    return -t * series;
}
} // namespace

void BucketBrigadeResidue::prepare (double sampleRate, double noiseRmsVolts, double leakageVolts) noexcept
{
    period = sampleRate > 0.0 && std::isfinite (sampleRate) ? 1.0 / sampleRate : 0.0;
    noise = std::sqrt (3.0) * level (noiseRmsVolts);
    leakage = level (leakageVolts);
    reset();
}

void BucketBrigadeResidue::reset() noexcept
{
    phase = 0.0;
    random = generators::Xorshift32 (seed);
}

double BucketBrigadeResidue::next (double clockHz) noexcept
{
    if (isSilent())
        return 0.0;
    double out = noise * generators::toBipolar24 (random.next());
    const double ticks = clockHz * period; // clock cycles per sample
    if (leakage > 0.0 && std::isfinite (ticks) && ticks > 0.0 && ticks < 0.5)
    {
        phase += ticks; // under half a turn a sample
        if (phase >= 1.0)
            phase -= 1.0;
        // Full below 0.4 cycles per sample, none from 0.5 (the sample rate's half) on.
        const double fade = std::min (1.0, (0.5 - ticks) / 0.1);
        out += leakage * fade * sineOfTurn (phase);
    }
    return out;
}
} // namespace nq::dsp::delay
