#pragma once

#include <span>

namespace nq::dsp::nonlinear
{
/** Sample-rate reduction by sample-and-hold and amplitude quantisation,
    with a dry/wet mix. */
class Bitcrusher
{
public:
    void prepare (double sampleRate) noexcept;
    /** Held samples 0; the next sample starts a new hold. */
    void reset() noexcept;

    /** Quantisation step 2 / 2^bits (bits at least 1, fractions allowed); 24 or more: none. */
    void setBits (float bits) noexcept;
    /** Hold rate as a fraction of the sample rate, 0.0005..1. */
    void setRateHz (float hz) noexcept;
    void setMix (float mix) noexcept;

    /** In place over the shorter length. */
    void process (std::span<float> left, std::span<float> right) noexcept;

    float getStep() const noexcept { return step; }
    double getHoldFraction() const noexcept { return fraction; }

private:
    double sampleRate = 48000.0;
    float step = 0.0f;
    double fraction = 1.0;
    double phase = 1.0;
    float mix = 1.0f;
    float heldLeft = 0.0f;
    float heldRight = 0.0f;
};
} // namespace nq::dsp::nonlinear
