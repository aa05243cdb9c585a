#pragma once

#include "nq/dsp/filters/StateVariableFilter.h"

#include <cstdint>
#include <span>

namespace nq::dsp::filters
{
/** A state-variable filter per channel whose cutoff is swept by a sine LFO
    (phase-offset on the right) and by the input envelope, mixed with the dry
    signal. Cutoffs are recomputed every 16 samples. */
class AutoFilter
{
public:
    struct Settings
    {
        StateVariableFilter::Mode mode = StateVariableFilter::Mode::lowPass;
        float cutoffHz = 1000.0f;
        float resonance = 0.4f; ///< 0..0.98
        float rateHz = 1.0f;
        float lfoDepthOct = 0.0f; ///< octaves of LFO sweep
        float envelopeOct = 0.0f; ///< octaves at full envelope
        float stereoPhase = 0.0f; ///< cycles added to the right channel's LFO
        float mix = 1.0f; ///< 0..1
    };

    /** Prepares both filters, sets 5 ms / 150 ms envelope speeds, re-applies the settings, resets. */
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    /** Takes effect at the next 16-sample update. */
    void setSettings (const Settings& newSettings) noexcept;
    const Settings& getSettings() const noexcept { return settings; }
    /** In place over the shorter length. */
    void process (std::span<float> left, std::span<float> right) noexcept;

private:
    void updateCutoffs() noexcept;

    double sampleRate = 48000.0;
    Settings settings;
    double phase = 0.0;
    double increment = 0.0;
    StateVariableFilter filterLeft;
    StateVariableFilter filterRight;
    float envelope = 0.0f;
    float attack = 0.0f;
    float release = 0.0f;
    std::int32_t counter = 0;
};
} // namespace nq::dsp::filters
