#include "nq/dsp/delay/BucketBrigadeResidue.h"

#include "nq/dsp/core/PolynomialMath.h"
#include "nq/dsp/generators/RandomUnit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <emmintrin.h>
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
    turn either side of 0 (within 1e-9), cheaper per sample than libm's sine. For one turn or two side
    by side (poly::Doubles), each lane as one alone. */
template <typename Turn>
Turn sineOfTurn (Turn turn) noexcept
{
    // sin (2 pi turn) = -sin (pi y) with y = 2 turn - 1, and sin (pi y) = sin (pi (1 - y)).
    const Turn whole = 2.0 * turn - 1.0;
    const Turn y = whole > 0.5 ? 1.0 - whole : (whole < -0.5 ? -1.0 - whole : whole);
    const Turn t = std::numbers::pi * y;
    const Turn t2 = t * t;
    // Each factor's reciprocal is a constant: six multiplications in the chain, not six divisions.
    const Turn series = 1.0 - t2 * (1.0 / 6.0) * (1.0 - t2 * (1.0 / 20.0) * (1.0 - t2 * (1.0 / 42.0) * (1.0 - t2 * (1.0 / 72.0) * (1.0 - t2 * (1.0 / 110.0) * (1.0 - t2 * (1.0 / 156.0))))));
    return -t * series;
}

constexpr std::size_t runLength = 16; // samples whose sines a run works out together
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

void BucketBrigadeResidue::next (std::span<const double> clockHz, std::span<double> out) noexcept
{
    const std::size_t n = std::min (clockHz.size(), out.size());
    if (isSilent())
    {
        std::fill_n (out.begin(), n, 0.0);
        return;
    }
    // The hiss and the leakage's phase run on sample by sample, as next does; the fades and sines
    // then go two at a time. A sample whose clock leaks nothing takes the fade of half a tick a
    // sample (0, exactly) and a turn of 0: it adds its sine at level 0, and the hiss stays as it is.
    using Lanes = poly::Doubles;
    const Lanes one = { 1.0, 1.0 };
    for (std::size_t from = 0; from < n; from += runLength)
    {
        const std::size_t m = std::min (runLength, n - from);
        std::array<double, runLength> turn {}, ticksAt;
        for (std::size_t i = 0; i < m; ++i)
        {
            out[from + i] = noise * generators::toBipolar24 (random.next());
            const double ticks = clockHz[from + i] * period;
            ticksAt[i] = 0.5;
            if (leakage > 0.0 && std::isfinite (ticks) && ticks > 0.0 && ticks < 0.5)
            {
                phase += ticks;
                if (phase >= 1.0)
                    phase -= 1.0;
                turn[i] = phase;
                ticksAt[i] = ticks;
            }
        }
        if (leakage == 0.0)
            continue;
        std::size_t i = 0;
        for (; i + 2 <= m; i += 2)
        {
            // SSE2's min (a < b ? a : b) makes the comparison std::min (1, fade) makes.
            const Lanes fade = (Lanes)_mm_min_pd ((__m128d)((0.5 - Lanes { ticksAt[i], ticksAt[i + 1] }) / 0.1), (__m128d)one);
            const Lanes level = leakage * fade;
            const Lanes sine = sineOfTurn (Lanes { turn[i], turn[i + 1] });
            out[from + i] += level[0] * sine[0];
            out[from + i + 1] += level[1] * sine[1];
        }
        if (i < m)
            out[from + i] += leakage * std::min (1.0, (0.5 - ticksAt[i]) / 0.1) * sineOfTurn (turn[i]);
    }
}
} // namespace nq::dsp::delay
