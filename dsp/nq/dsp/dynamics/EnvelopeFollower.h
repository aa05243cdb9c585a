#pragma once

#include <cmath>
#include <span>

namespace nq::dsp::dynamics
{
/** One-pole smoother with separate coefficients for a rising and a falling
    input. It has no notion of sign: owners feed it magnitudes or positive
    amounts of gain reduction. */
class EnvelopeFollower
{
public:
    /** Stores the rate, recomputes both coefficients, resets. */
    void prepare (double sampleRate) noexcept;
    void reset() noexcept { value = 0.0f; }

    /** Time of the rising side; 0 or less makes it instantaneous. No reset. */
    void setAttackMs (double ms) noexcept;
    /** Time of the falling side; 0 or less makes it instantaneous. No reset. */
    void setReleaseMs (double ms) noexcept;

    /** exp(-1 / (ms 0.001 fs)) in double, rounded to float; 0 for ms <= 0. */
    float coefficientForTime (double ms) const noexcept;

    float processSample (float x) noexcept
    {
        const float c = x > value ? attackCoefficient : releaseCoefficient;
        value = (1.0f - c) * x + c * value;
        return value;
    }

    /** processSample over the values in place, without a branch per sample
        (a noisy input switches between rising and falling unpredictably). */
    void process (std::span<float> values) noexcept;

    /** Back to 0 when the value turned NaN or infinite (an infinite or NaN input): a
        one-pole smoother never leaves such a value by itself. process() does it per block. */
    void recoverIfNotFinite() noexcept
    {
        if (!std::isfinite (value))
            value = 0.0f;
    }

    float getCurrentValue() const noexcept { return value; }
    double getSampleRate() const noexcept { return sampleRate; }
    double getAttackMs() const noexcept { return attackMs; }
    double getReleaseMs() const noexcept { return releaseMs; }

private:
    double sampleRate = 44100.0;
    double attackMs = 10.0;
    double releaseMs = 100.0;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    float value = 0.0f;
};
} // namespace nq::dsp::dynamics
