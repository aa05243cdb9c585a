#pragma once

#include "nq/dsp/generators/QuadratureOscillator.h"

#include <span>

namespace nq::dsp::generators
{
/** A plain sine of amplitude 1 (the audio-device test tone). */
class SineOscillator
{
public:
    SineOscillator() noexcept { oscillator.setFrequency (frequency, sampleRate); }
    void prepare (double newSampleRate) noexcept;
    /** Changes the frequency without touching the phase. */
    void setFrequency (double hz) noexcept;
    double getFrequency() const noexcept { return frequency; }
    void reset() noexcept { oscillator.setPhase (0.0); }

    float nextSample() noexcept
    {
        const auto y = static_cast<float> (oscillator.sine());
        oscillator.advance();
        return y;
    }
    /** Fills the span with successive samples. */
    void process (std::span<float> out) noexcept;

private:
    double sampleRate = 44100.0;
    double frequency = 440.0;
    QuadratureOscillator oscillator;
};
} // namespace nq::dsp::generators
