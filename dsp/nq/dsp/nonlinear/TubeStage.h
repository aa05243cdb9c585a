#pragma once

#include "nq/dsp/filters/OnePole.h"

#include <span>

namespace nq::dsp::nonlinear
{
/** Single-ended triode built on a precomputed plate-current curve, with a
    grid-current bias shift and a 10 Hz DC blocker. */
class TubeStage
{
public:
    /** DC blocker and bias-shift speeds for the rate, operating point, reset. */
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    /** Input gain 10^(dB/20). */
    void setDriveDb (float dB) noexcept;
    /** -1..1; moves the operating point by a quarter of it. */
    void setBias (float bias) noexcept;

    /** Plate current at grid value v from the shared 2048-point table
        (built once, on first use, thread-safely). */
    static float plateCurrent (float v) noexcept;

    /** The static curve without bias shift and DC blocker. */
    float shape (float x) const noexcept;

    float processSample (float x) noexcept;
    void process (std::span<float> samples) noexcept;

private:
    void updateOperatingPoint() noexcept;

    filters::OnePole dcBlocker;
    float drive = 1.0f;
    float bias = 0.0f;
    float operatingPoint = -0.45f;
    float idleCurrent = 0.0f;
    float normalisation = 1.0f;
    float biasShift = 0.0f;
    float shiftAttack = 1.0f;
    float shiftRelease = 1.0f;
};
} // namespace nq::dsp::nonlinear
