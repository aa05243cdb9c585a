/*
 * Produces a sine by rotating the point (x, y) and restarting it from an exact phase at fixed
 * intervals. The true position is phase plus steps times increment, and each restart folds the
 * steps into phase. fillSine keeps the same restart points as advance, so the two can be mixed
 * freely.
 */
#include "nq/dsp/generators/QuadratureOscillator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::generators
{
namespace
{
// Also handles negative phases: -0.25 becomes 0.75.
double wrap (double cycles) noexcept
{
    const double w = cycles - std::floor (cycles);
    return w < 1.0 ? w : 0.0; // a tiny negative input rounds up to exactly 1
}
} // namespace

void QuadratureOscillator::setFrequency (double hz, double sampleRate) noexcept
{
    const double newIncrement = hz / sampleRate;
    // An unchanged step leaves the restart count alone, so repeated calls do not shift the restart
    // points.
    if (newIncrement == increment)
        return;
    // The phase must be taken before increment changes, as getPhase applies it to the steps
    // already made.
    phase = getPhase();
    steps = 0;
    increment = newIncrement;
    const double w = 2.0 * std::numbers::pi * increment;
    stepCos = std::cos (w);
    stepSin = std::sin (w);
    resync();
}

void QuadratureOscillator::setPhase (double cycles) noexcept
{
    phase = wrap (cycles);
    steps = 0;
    resync();
}

double QuadratureOscillator::getPhase() const noexcept
{
    return wrap (phase + static_cast<double> (steps) * increment);
}

void QuadratureOscillator::fillSine (std::span<float> out) noexcept
{
    // Two chains a sample apart, each turned by two steps: one chain has to
    // wait for its previous step, two keep the multipliers busy.
    const double cos2 = stepCos * stepCos - stepSin * stepSin;
    const double sin2 = 2.0 * stepSin * stepCos;
    std::size_t i = 0;
    while (i < out.size())
    {
        // A run stops at the next restart: with steps = 250 and 20 samples wanted, the runs are 6
        // and 14.
        const std::size_t run = std::min<std::size_t> (out.size() - i, resyncInterval - steps);
        double x0 = x, y0 = y;
        double x1 = x0 * stepCos - y0 * stepSin, y1 = x0 * stepSin + y0 * stepCos;
        std::size_t k = 0;
        for (; k + 2 <= run; k += 2)
        {
            out[i + k] = static_cast<float> (y0);
            out[i + k + 1] = static_cast<float> (y1);
            const double nx0 = x0 * cos2 - y0 * sin2;
            y0 = x0 * sin2 + y0 * cos2;
            x0 = nx0;
            const double nx1 = x1 * cos2 - y1 * sin2;
            y1 = x1 * sin2 + y1 * cos2;
            x1 = nx1;
        }
        // An odd run uses one more sample of the first chain; the second is already one sample
        // ahead and becomes the state.
        if (k < run)
        {
            out[i + k] = static_cast<float> (y0);
            x0 = x1;
            y0 = y1;
        }
        steps += static_cast<std::uint32_t> (run);
        i += run;
        x = x0;
        y = y0;
        if (steps == resyncInterval)
            resync();
    }
}

void QuadratureOscillator::resync() noexcept
{
    phase = getPhase();
    steps = 0;
    const double angle = 2.0 * std::numbers::pi * phase;
    x = std::cos (angle);
    y = std::sin (angle);
}
} // namespace nq::dsp::generators
