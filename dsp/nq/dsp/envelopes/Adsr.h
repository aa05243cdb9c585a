#pragma once

#include <span>

namespace nq::dsp::envelopes
{
/** Linear attack-decay-sustain-release envelope. */
class Adsr
{
public:
    enum Stage
    {
        Idle = 0,
        Attack = 1,
        Decay = 2,
        Sustain = 3,
        Release = 4
    };

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;
    void setAttackMs (double ms) noexcept { attackMs = ms; }
    void setDecayMs (double ms) noexcept { decayMs = ms; }
    void setReleaseMs (double ms) noexcept { releaseMs = ms; }
    /** Clamped to 0..1; takes effect at once while sustaining. */
    void setSustainLevel (float level) noexcept;

    /** Starts the attack from the current value. */
    void noteOn() noexcept { stage = Attack; }
    /** Starts the release unless the envelope is idle. */
    void noteOff() noexcept;
    int getStage() const noexcept { return stage; }
    bool isActive() const noexcept { return stage != Idle; }

    /** Per-sample step of a segment lasting ms (one sample at the least). */
    float rateForMs (double ms) const noexcept;
    float nextValue() noexcept;
    /** The next out.size() values, the same as that many nextValue() calls. */
    void process (std::span<float> out) noexcept;

private:
    double sampleRate = 44100.0;
    double attackMs = 5.0;
    double decayMs = 50.0;
    float sustain = 0.8f;
    double releaseMs = 100.0;
    int stage = Idle;
    float value = 0.0f;
};
} // namespace nq::dsp::envelopes
