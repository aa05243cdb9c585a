#pragma once

#include <span>

namespace nq::dsp::dynamics
{
/** Level-independent emphasis or softening of the attacks and sustains of a
    stereo pair, from the ratios of fast and slow envelopes. */
class TransientShaper
{
public:
    void prepare (double sampleRate) noexcept;
    /** Envelopes and the shaping gain to 0. */
    void reset() noexcept;

    /** -1..1: positive lifts onsets, negative softens them. */
    void setAttack (float amount) noexcept;
    /** -1..1: positive lifts the decay, negative shortens it. */
    void setSustain (float amount) noexcept;
    /** 10^(0.05 dB); -100 dB or less gives 0. */
    void setOutputDb (float dB) noexcept;

    /** In place over the shorter length. */
    void process (std::span<float> left, std::span<float> right) noexcept;

    /** Shaping gain in dB, without the output gain. */
    float getCurrentGainDb() const noexcept { return currentGainDb; }

private:
    struct Envelope
    {
        float value = 0.0f;
        float rise = 1.0f;
        float fall = 1.0f;

        float process (float x) noexcept
        {
            value += (x - value) * (x > value ? rise : fall);
            return value;
        }
    };

    Envelope fast;
    Envelope slow;
    Envelope longSustain;
    Envelope shortSustain;
    float attackAmount = 0.0f;
    float sustainAmount = 0.0f;
    float outputGain = 1.0f;
    float currentGainDb = 0.0f;
    float gainRise = 1.0f;
};
} // namespace nq::dsp::dynamics
