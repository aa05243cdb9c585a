#pragma once

#include <span>

namespace nq::dsp::delay
{
/** The compander around a bucket-brigade delay. */
struct CompanderModel
{
    double referenceVolts = 1.0; // rectified level either half passes at unity gain
    double attackSeconds = 0.004; // the rectifier charging its capacitor
    double releaseSeconds = 0.04; // the capacitor discharging through its resistor
    double rangeDb = 30.0; // most gain either half gives or takes: quiet input is lifted at most this much
};

/**
    A 2:1 compressor in front of a bucket-brigade delay and the matching 1:2 expander behind it, as
    classic analogue delays have, so the device's hiss and clock leakage fall with the signal in quiet
    passages while the dynamics come back. Each half senses a full-wave rectified level on a capacitor:
    the compressor its own output (the gain cell sits in its feedback loop, so the output level is the
    geometric mean of the input level and the reference), the expander its input (the output level is
    the input level squared over the reference). Run in series they give back the input's level.
    Allocation-free and lock-free; a non-finite sample is taken as silence.
*/
class Compander
{
public:
    /** Sets both rectifiers' times for the rate and resets. */
    void prepare (double sampleRate, const CompanderModel& model) noexcept;

    /** Both capacitors discharged to the floor: the gains of silence. */
    void reset() noexcept;

    /** The compressor half: one sample on its way into the device. */
    double compress (double x) noexcept;

    /** The expander half: one sample on its way out of the device. */
    double expand (double x) noexcept;

    /** compress and expand over a run of samples in place, each taken about `rest` (a sample x
        becomes rest + compress (x - rest)): the same values as sample by sample. */
    void compress (std::span<double> samples, double rest) noexcept;
    void expand (std::span<double> samples, double rest) noexcept;

    /** The compressor's gain for the next sample, and the expander's for the last one. */
    double getCompressorGain() const noexcept;
    double getExpanderGain() const noexcept;

private:
    /** A rectifier's capacitor: charged through the attack, discharged through the release (the
        coefficients and their complements to 1, in float). */
    struct Times
    {
        float attack = 0.0f, release = 0.0f, attackRest = 1.0f, releaseRest = 1.0f;
    };
    /** The capacitor's level after one more rectified value, as a one-pole smoother moves it. */
    [[gnu::always_inline]] static inline float follow (float level, float in, const Times& t) noexcept;

    // Each half's gain at a rectified level, and one sample through each half.
    [[gnu::always_inline]] inline double compressorGain (float level) const noexcept;
    [[gnu::always_inline]] inline double expanderGain (float level) const noexcept;
    [[gnu::always_inline]] inline double compressOne (double x) noexcept;
    [[gnu::always_inline]] inline double expandOne (double x) noexcept;
    // The runs, for any x86-64 and where the processor has AVX2.
    template <bool expanding>
    [[gnu::always_inline]] inline void runBody (std::span<double> samples, double rest) noexcept;
    void compressPlain (std::span<double> samples, double rest) noexcept;
    void expandPlain (std::span<double> samples, double rest) noexcept;
    void compressAvx2 (std::span<double> samples, double rest) noexcept;
    void expandAvx2 (std::span<double> samples, double rest) noexcept;

    double reference = 1.0;
    double mostGain = 1.0, leastGain = 1.0;
    float floorLevel = 1.0f; // the rectified level below which neither gain moves further
    Times times;
    float compressorLevel = 0.0f, expanderLevel = 0.0f;
};
} // namespace nq::dsp::delay
