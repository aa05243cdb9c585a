#pragma once

#include <span>

namespace nq::dsp::modulation
{
/** Amplitude modulation between 1 and 1 − depth, sine, triangle or square,
    with 2 ms gain smoothing; a right-channel phase offset gives auto-pan. */
class Tremolo
{
public:
    struct Settings
    {
        union
        {
            int shape = 0; // 0 sine, 1 triangle, 2 square; others act as the sine
            int waveform; // the same field under its second name
        };
        float rateHz = 5.0f;
        float depth = 0.6f; // 0..1
        float stereoPhase = 0.0f; // cycles
    };

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void setSettings (const Settings& s) noexcept;
    const Settings& getSettings() const noexcept { return settings; }
    void process (std::span<float> left, std::span<float> right) noexcept;

private:
    float targetGain (double phase) const noexcept;

    Settings settings;
    double sampleRate = 48000.0;
    double lfoPhase = 0.0;
    double lfoIncrement = 5.0 / 48000.0;
    float gainSmoothing = 1.0f;
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
};
} // namespace nq::dsp::modulation
