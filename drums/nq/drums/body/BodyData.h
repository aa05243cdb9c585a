#pragma once

#include "nq/drums/content/MeasuredPiece.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace nq::drums
{
/** One measured resonance of a body. */
struct BodyMode
{
    float frequency = 0.0f; ///< Hz
    float decayPerSecond = 1.0f; ///< amplitude decay of the late part
    float earlyDecay = 0.0f; ///< amplitude decay of the early part; 0 or less: none measured
};

/** One microphone's share of one recorded hit: per body mode an amplitude, an early part, a bloom,
    a rise time and a start phase, plus the noise left over once the modes are taken out. */
struct BodyExcitation
{
    std::vector<float> amplitude, earlyAmplitude, bloom, rise, phase;
    float peak = 1.0f;
    MeasuredSignal residual; ///< band envelopes only, no modes
};

struct BodyHit
{
    float power = 1.0f; ///< energy of the recorded hit; its root is the hit's amplitude
    float peak = 1.0f;
    float relativeLevel = 1.0f; ///< early close peak against the zone's median hit
    std::optional<BodyExcitation> close, second, far; ///< close or far is always present
    MeasuredHit residualHit; ///< the three residuals, for a measured voice
};

struct BodyZone
{
    std::vector<std::int32_t> notes;
    juce::String instrument;
    bool cymbal = false;
    std::vector<BodyHit> hits; ///< never empty, ascending power
    std::vector<float> decayPerSecond; ///< empty, or one late decay per body mode

    /** The hit whose amplitude relative to loudest lies nearest the target; on a tie the quieter. Allocates nothing. */
    const BodyHit* hitFor (float target, float loudest) const noexcept;
};

/** A parsed body file: never changed once read, shared by every instrument playing the piece. */
struct BodyData
{
    juce::String piece;
    juce::String source;
    double sampleRate = 44100.0;
    float beta = 0.01f, wander = 0.004f, gamma = 1.0f, glideMaxHz = 1.0e9f;
    float onsetSeconds = 0.001f;
    std::vector<BodyMode> modes; ///< never empty
    std::vector<BodyZone> zones; ///< never empty

    /** The first zone listing the note, or null. Allocates nothing. */
    const BodyZone* zoneFor (int note) const noexcept;
    /** zoneFor (note), else the first zone. */
    const BodyZone& zoneOrMain (int note) const noexcept;
    /** The largest root of a hit's power over every zone; 1 when none is above 0. */
    float loudestAmplitude() const noexcept;
};

/** Reads a "body_<piece>.json" text; nothing when it is no JSON object, nests too deeply, has no
    modes or keeps no zone with a hit. Values of the wrong type fall back to their defaults. */
std::optional<BodyData> parseBody (const juce::String& text);
/** parseBody, also refusing a file with a number or a count out of its sane range (see
    ContentRanges.h); refusal then says which, and is left empty otherwise. */
std::optional<BodyData> parseBody (const juce::String& text, juce::String& refusal);
} // namespace nq::drums
