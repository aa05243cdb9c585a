#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace nq::services
{
/** A note length: a division of the whole note, plain, dotted or triplet. */
struct NoteValue
{
    std::int32_t division = 4; // 1 whole, 2 half, 4 quarter ... 128
    std::int32_t kind = 0; // 0 plain, 1 dotted, 2 triplet; anything else plain

    /** Length in quarter-note beats. */
    double beats() const;
    /** "1/8", or the translated "{note} dotted" / "{note} triplet". */
    juce::String name() const;
    /** "1/8", "1/8." or "1/8T". */
    juce::String shortName() const;
    /** Divisions 1 to 128, each plain, dotted and triplet: 24 values. */
    static juce::Array<NoteValue> all();

    bool operator== (const NoteValue&) const = default;
};
} // namespace nq::services
