#pragma once

#include "nq/dsp/filters/Biquad.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <span>

namespace nq::dsp::dynamics
{
/** One-knob "dizo" enhancer for a stereo pair: three bands split at 140 Hz and 2.2 kHz, quiet
    passages of each band lifted by up to 18 dB against its recent peak, the
    bass narrowed towards mono and the sum softly saturated, all scaled by one
    amount smoothed over 20 ms. At amount 0 it is idle and leaves the audio
    untouched. Filters run in double. */
class DizoStage
{
public:
    static constexpr std::size_t sectionCount = 12;

    /** Coefficients and time constants for the rate; the smoothed amount
        jumps to the amount (no ramp after prepare); reset. */
    void prepare (double sampleRate) noexcept;
    /** Filter and level states cleared, band gains 1, idle, boost 0; the smoothed amount stays. */
    void reset() noexcept;
    /** 0..1. */
    void setAmount (float amount) noexcept;

    /** In place over the shorter length. */
    void process (std::span<float> left, std::span<float> right) noexcept;

    /** The largest band gain of the last block in dB (0 when idle); any thread may read it. */
    float getBoostDb() const noexcept { return boostDb.load (std::memory_order_relaxed); }

private:
    double sampleRate = 48000.0;
    // LP140 x2, HP140 x2, LP2200 x2 and HP2200 x2 on the low part, LP2200 x2 and HP2200 x2 on the high part;
    // both channels run each section side by side, so the states are kept as left/right pairs.
    std::array<filters::BiquadCoefficients<double>, sectionCount> design {};
    std::array<std::array<double, 2>, sectionCount> state1 {};
    std::array<std::array<double, 2>, sectionCount> state2 {};
    std::array<double, 3> fastPeak {};
    std::array<double, 3> slowPeak {};
    std::array<double, 3> bandGain { 1.0, 1.0, 1.0 };
    std::array<double, 3> fastDecay {};
    double slowDecay = 0.0;
    double gainRise = 0.0;
    double gainFall = 0.0;
    double outputPeak = 0.0;
    float amount = 0.0f;
    double smoothedAmount = 0.0;
    double amountStep = 0.0;
    bool idle = true;
    std::atomic<float> boostDb { 0.0f };
};
} // namespace nq::dsp::dynamics
