#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace nq::drums
{
/** One damped sinusoid of a measured signal. */
struct MeasuredMode
{
    float frequency = 0.0f; ///< Hz
    float t60 = 0.0f; ///< seconds to fall by 60 dB
    float amplitude = 0.0f;
};

/** What one microphone recorded of one stroke, as modes and band envelopes. */
struct MeasuredSignal
{
    float peak = 0.0f;
    std::vector<MeasuredMode> modes;
    std::vector<float> bandCentres; ///< Hz
    std::vector<float> times; ///< seconds
    /** Row k: band k's level in dB at each time; empty, or exactly one row per centre and one value per time. */
    std::vector<std::vector<float>> bands;
};

/** One recorded stroke; its close signal always has a mode or a band row. */
struct MeasuredHit
{
    float velocity = 0.0f; ///< measured strength 0..1
    MeasuredSignal close, second, far;
};

struct MeasuredZone
{
    std::int32_t note = 0;
    std::vector<MeasuredHit> hits; ///< never empty, ascending velocity
};

/** The analysed recordings of one kit piece; immutable once read and shared. */
struct MeasuredPiece
{
    juce::String source;
    std::vector<MeasuredZone> zones; ///< never empty
    float tune = 0.0f; ///< semitones the recordings are transposed by

    /** The first zone of that note, or null. Allocates nothing. */
    const MeasuredZone* zoneFor (int note) const noexcept
    {
        for (const auto& zone : zones)
            if (zone.note == note)
                return &zone;
        return nullptr;
    }
};

/** Reads a "measured_<piece>.json" text; nothing when it is not JSON, not an object, nested too
    deeply or holds no playable zone. Malformed values fall back to 0 or empty; numbers that are
    not finite count as malformed. */
std::optional<MeasuredPiece> parseMeasuredPiece (const juce::String& text);
/** parseMeasuredPiece, also refusing a file with a number or a count out of its sane range (see
    ContentRanges.h); refusal then says which, and is left empty otherwise. */
std::optional<MeasuredPiece> parseMeasuredPiece (const juce::String& text, juce::String& refusal);
} // namespace nq::drums
