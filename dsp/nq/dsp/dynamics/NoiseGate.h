#pragma once

#include "nq/dsp/dynamics/EnvelopeFollower.h"

#include <cstddef>
#include <span>

namespace nq::dsp::dynamics
{
/** One channel gated by a key: open and close thresholds (hysteresis), a
    hold time and a smoothed 0/1 gain. */
class NoiseGate
{
public:
    /** Key detector 0.5 ms / 20 ms and gain smoother 1 ms / 60 ms (owners set
        their own attack and release again afterwards), hold length, reset. */
    void prepare (double sampleRate) noexcept;
    /** Followers 0, hold counter 0, gate closed. */
    void reset() noexcept;

    void setThresholdDb (float dB) noexcept;
    /** At least 0; re-derives the close threshold. */
    void setHysteresisDb (float dB) noexcept;
    void setAttackMs (double ms) noexcept { smoother.setAttackMs (ms); }
    void setReleaseMs (double ms) noexcept { smoother.setReleaseMs (ms); }
    /** Hold length = integer part of ms 0.001 fs samples; ms must not be negative. */
    void setHoldMs (double ms) noexcept;

    /** Gates audio in place; key at least as long (it may be the audio itself). */
    void process (std::span<float> audio, std::span<const float> key) noexcept;

    bool isOpen() const noexcept { return open; }
    float getCurrentGain() const noexcept { return smoother.getCurrentValue(); }

private:
    void updateThresholds() noexcept;

    double sampleRate = 44100.0;
    float openThreshold = 0.01f;
    float closeThreshold = 0.005f;
    float thresholdDb = -40.0f;
    float hysteresisDb = 6.0f;
    double holdMs = 50.0;
    std::size_t holdLength = 0;
    std::size_t holdCounter = 0;
    bool open = false;
    EnvelopeFollower detector;
    EnvelopeFollower smoother;
};
} // namespace nq::dsp::dynamics
