/*
 * Remembers rate and frequency separately so that either can change alone, and leaves the phase
 * and rendering to the quadrature oscillator.
 */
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

void SineOscillator::process (std::span<float> out) noexcept { oscillator.fillSine (out); }
} // namespace nq::dsp::generators
