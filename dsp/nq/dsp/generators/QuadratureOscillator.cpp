#include "nq/dsp/generators/QuadratureOscillator.h"

#include <cmath>
#include <numbers>

namespace nq::dsp::generators
{
namespace
{
double wrap (double cycles) noexcept
{
    const double w = cycles - std::floor (cycles);
    return w < 1.0 ? w : 0.0; // a tiny negative input rounds up to exactly 1
}
} // namespace

void QuadratureOscillator::setFrequency (double hz, double sampleRate) noexcept
{
    const double newIncrement = hz / sampleRate;
    if (newIncrement == increment)
        return;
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

void QuadratureOscillator::resync() noexcept
{
    phase = getPhase();
    steps = 0;
    const double angle = 2.0 * std::numbers::pi * phase;
    x = std::cos (angle);
    y = std::sin (angle);
}
} // namespace nq::dsp::generators
