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
        phase += ticks;
        phase -= std::floor (phase);
        // Full below 0.4 cycles per sample, none from 0.5 (the sample rate's half) on.
        const double fade = std::min (1.0, (0.5 - ticks) / 0.1);
        out += leakage * fade * std::sin (2.0 * std::numbers::pi * phase);
    }
    return out;
}
} // namespace nq::dsp::delay
