#pragma once

#include "nq/dsp/generators/Lcg32.h"

#include <cstdint>
#include <span>

namespace nq::dsp::generators
{
/** Source of the test generator: sine, white and pink noise (level = RMS) and
    a repeating logarithmic sweep from 20 Hz to 20 kHz. Both outputs get the
    same signal. */
class SignalGenerator
{
public:
    enum class Type
    {
        Sine = 0,
        White = 1,
        Pink = 2,
        Sweep = 3
    };

    void prepare (double newSampleRate) noexcept;
    /** Restarts phase, sweep and pink filter; the noise sequence runs on. */
    void reset() noexcept;
    void setType (Type t) noexcept { type = t; }
    /** Limited to 1 Hz .. 0.49 × sample rate. */
    void setFrequencyHz (float hz) noexcept;
    void setLevelDb (float db) noexcept;
    /** Duration of one sweep, at least 0.5 s. */
    void setSweepSeconds (float seconds) noexcept;

    /** Uniform white noise in −1..1. */
    float nextWhite() noexcept;
    void process (std::span<float> left, std::span<float> right) noexcept;

    double getFrequencyHz() const noexcept { return frequency; }
    double getSweepSeconds() const noexcept { return sweepDuration; }

private:
    float nextSample() noexcept;

    double sampleRate = 48000.0;
    Type type = Type::Sine;
    double phase = 0.0;
    double frequency = 1000.0;
    double sweepPosition = 0.0;
    double sweepDuration = 10.0;
    float level = 0.1f;
    Lcg32 noise { 0x12345678u };
    float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
};
} // namespace nq::dsp::generators
