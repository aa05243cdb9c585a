#include "nq/dsp/generators/SineOscillator.h"

namespace nq::dsp::generators
{
void SineOscillator::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    oscillator.setFrequency (frequency, sampleRate);
}

void SineOscillator::setFrequency (double hz) noexcept
{
    frequency = hz;
    oscillator.setFrequency (frequency, sampleRate);
}

void SineOscillator::process (std::span<float> out) noexcept
{
    for (auto& s : out)
        s = nextSample();
}
} // namespace nq::dsp::generators
