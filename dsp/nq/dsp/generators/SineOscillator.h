#pragma once

#include <span>

namespace nq::dsp::generators
{
/** A plain sine of amplitude 1 (the audio-device test tone). */
class SineOscillator
{
public:
    void prepare(double newSampleRate) noexcept;
    /** Changes the frequency without touching the phase. */
    void setFrequency(double hz) noexcept;
    double getFrequency() const noexcept { return frequency; }
    void reset() noexcept { phase = 0.0; }

    float nextSample() noexcept;
    /** Fills the span with successive samples. */
    void process(std::span<float> out) noexcept;

private:
    double sampleRate = 44100.0;
    double frequency = 440.0;
    double phase = 0.0; // cycles, 0..1
    double increment = 440.0 / 44100.0;
};
} // namespace nq::dsp::generators
