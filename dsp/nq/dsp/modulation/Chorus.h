#pragma once

#include "nq/dsp/delay/FractionalDelayLine.h"
#include "nq/dsp/generators/QuadratureOscillator.h"

#include <cstdint>
#include <span>

namespace nq::dsp::modulation
{
/** Multi-voice modulated delay, mixed in place: several voices without
    feedback make a chorus, one voice with feedback a flanger. */
class Chorus
{
public:
    struct Settings
    {
        float delayMs = 12.0f; // centre delay, 0.1..40
        float depth = 0.5f; // swing as a fraction of the delay, 0..1
        float rateHz = 0.8f;
        float feedback = 0.0f; // −0.95..0.95
        float stereoPhase = 0.25f; // cycles added to the right channel's LFO
        float mix = 0.5f; // 0..1
        int voices = 3; // 1..3, a third of a cycle apart
    };

    /** Sizes both lines for 80 ms (plus a block of pushes ahead). Allocates. */
    void prepare (double sampleRate);
    /** Clears phase, lines and feedback; the glided delay keeps its value. */
    void reset() noexcept;
    void setSettings (const Settings& s) noexcept;
    const Settings& getSettings() const noexcept { return settings; }
    void process (std::span<float> left, std::span<float> right) noexcept;

private:
    /** Samples whose delays and interpolation weights are worked out in one pass. */
    static constexpr std::size_t blockSamples = 64;

    struct Taps
    {
        alignas (16) std::int32_t whole[blockSamples];
        alignas (16) float w0[blockSamples], w1[blockSamples], w2[blockSamples], w3[blockSamples];
    };

    void computeTaps (std::size_t channel, std::size_t voice, std::size_t count, Taps& taps) const noexcept;
    void processBlock (float* left, float* right, std::size_t count) noexcept;

    double sampleRate = 48000.0;
    Settings settings;
    double lfoRate = 48000.0;
    // One oscillator turns; each voice and channel reads it at a fixed offset
    // (a third of a cycle per voice, the stereo phase on the right).
    generators::QuadratureOscillator lfo;
    double offsetCos[2][3] {};
    double offsetSin[2][3] {};
    delay::FractionalDelayLine lines[2];
    float longestDelay = 1.0f; // reads clamp here, not at the lines' larger capacity
    // Per-sample control values of the current block (members: the stack stays small).
    alignas (16) float centre[blockSamples] {};
    alignas (16) float swing[blockSamples] {};
    alignas (16) double lfoSine[blockSamples] {};
    alignas (16) double lfoCosine[blockSamples] {};
    Taps taps[3] {};
    float lastWet[2] = { 0.0f, 0.0f };
    float smoothedDelay = 0.0f;
    float delaySmoothing = 0.0f;
};
} // namespace nq::dsp::modulation
