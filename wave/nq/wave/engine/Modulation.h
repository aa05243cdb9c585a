#pragma once

#include <cstdint>

namespace nq::wave::engine
{
/** Where a modulation slot takes its value from; the choice index of "modN.source". */
enum class ModSource : std::int32_t
{
    None = 0,
    Envelope2,
    Lfo1,
    Lfo2,
    Velocity,
    ModWheel,
    Key,
    Random,
    Envelope1,
    Macro1,
    Macro2,
    Macro3,
    Macro4,
    numModSources
};

/** What a modulation slot moves; the choice index of "modN.target". Oscillator k's six targets are 1 + 6k .. 6 + 6k. */
enum class ModTarget : std::int32_t
{
    None = 0,
    Osc1Position,
    Osc1Pitch,
    Osc1Level,
    Osc1Pan,
    Osc1Detune,
    Osc1Stereo,
    Osc2Position,
    Osc2Pitch,
    Osc2Level,
    Osc2Pan,
    Osc2Detune,
    Osc2Stereo,
    Osc3Position,
    Osc3Pitch,
    Osc3Level,
    Osc3Pan,
    Osc3Detune,
    Osc3Stereo,
    SubLevel,
    NoiseLevel,
    Cutoff,
    Resonance,
    Drive,
    EnvelopeAmount,
    Pitch,
    Master,
    Lfo1Rate,
    Lfo2Rate,
    numModTargets
};

/** The value a target takes for its unmodulated base value and summed modulation, limited to the base parameter's
    range. */
float modulated (ModTarget target, float base, float modulation) noexcept;

/** The target's index as a plain int (arrays are indexed by it). */
constexpr int index (ModTarget t) noexcept { return static_cast<int> (t); }
constexpr int index (ModSource s) noexcept { return static_cast<int> (s); }
} // namespace nq::wave::engine
