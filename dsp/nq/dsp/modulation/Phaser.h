#pragma once

#include <array>
#include <span>

namespace nq::dsp::modulation
{
/** A cascade of 2..12 first-order all-passes swept by a sine around a centre
    frequency (±2 × depth octaves), with feedback, mixed in place. */
class Phaser
{
public:
    static constexpr int maxStages = 12;

    struct Settings
    {
        int stages = 6; // 2..12
        float centreHz = 800.0f;
        float depth = 0.7f; // 0..1
        float rateHz = 0.4f;
        float feedback = 0.3f; // 0..0.95
        float stereoPhase = 0.25f; // cycles
        float mix = 0.5f; // 0..1
    };

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void setSettings (const Settings& s) noexcept;
    const Settings& getSettings() const noexcept { return settings; }
    void process (std::span<float> left, std::span<float> right) noexcept;

    /** The all-pass coefficient of a channel now in use (for tests and views). */
    float getCoefficient (int channel) const noexcept { return channels[channel].coefficient; }

private:
    struct Channel
    {
        std::array<float, maxStages> inputMemory {};
        std::array<float, maxStages> outputMemory {};
        float coefficient = 0.0f;
        float lastOutput = 0.0f;
    };

    float coefficientFor (double phase) const noexcept;
    float processChannel (Channel& c, float input) noexcept;

    double sampleRate = 48000.0;
    Settings settings;
    double lfoRate = 48000.0;
    double lfoPhase = 0.0;
    double lfoIncrement = 0.4 / 48000.0;
    std::array<Channel, 2> channels {};
    int countdown = 0;
};
} // namespace nq::dsp::modulation
