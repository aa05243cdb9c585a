#pragma once

#include <span>

namespace nq::dsp::generators
{
enum class Waveform
{
    Sine = 0,
    Saw = 1,
    Square = 2,
    Triangle = 3
};

/** Band-limited oscillator: saw and square with
    polyBLEP corrections, triangle by leaky integration of the square. Any
    waveform value outside the four gives silence. */
class Oscillator
{
public:
    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;
    void setWaveform (Waveform w) noexcept { waveform = w; }
    /** Uses the sample rate of the last prepare (44100 Hz before one). */
    void setFrequency (double hz) noexcept { increment = hz / sampleRate; }

    /** The polyBLEP residue at phase t for the current increment. */
    float polyBlep (double t) const noexcept;
    float nextSample() noexcept;
    /** The next out.size() samples, the same values as that many nextSample() calls. */
    void process (std::span<float> out) noexcept;

private:
    template <Waveform W>
    float step() noexcept;

    double sampleRate = 44100.0;
    double phase = 0.0;
    double increment = 0.0;
    float triangle = 0.0f;
    Waveform waveform = Waveform::Saw;
};
} // namespace nq::dsp::generators
