#include "nq/dsp/generators/SineOscillator.h"

#include <cmath>
#include <numbers>

namespace nq::dsp::generators
{
void SineOscillator::prepare(double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    increment = frequency / sampleRate;
}

void SineOscillator::setFrequency(double hz) noexcept
{
    frequency = hz;
    increment = frequency / sampleRate;
}

float SineOscillator::nextSample() noexcept
{
    const auto y = static_cast<float>(std::sin(2.0 * std::numbers::pi * phase));
    phase += increment;
    if (phase >= 1.0)
        phase -= 1.0;
    return y;
}

void SineOscillator::process(std::span<float> out) noexcept
{
    for (auto& s : out)
        s = nextSample();
}
} // namespace nq::dsp::generators
