#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace nq::midifile
{
/** What the chunks of a standard MIDI file hold, read as the standard gives them. */
struct MidiFileChunks
{
    int format = 1; ///< 0: one track; 1: tracks played together; 2: independent patterns, each with its own tempo
    short timeFormat = 480; ///< the division as the header gives it (negative: frames)
    std::vector<juce::MidiMessageSequence> tracks; ///< in file order, events in tick order
    bool cutShort = false; ///< the last track claims more bytes than the file holds and was read to where they end
};

/** The standard MIDI file inside bytes: the bytes themselves, or the "data" chunk of a RIFF "RMID" file
    (bounded by the bytes there are). Nothing when an RMID file holds no data chunk. */
std::optional<std::span<const std::uint8_t>> standardMidiBytes (std::span<const std::uint8_t> bytes) noexcept;

/** Reads the header and the track chunks of a standard MIDI file (not an RMID wrapper). Chunks of other
    kinds are passed over. A track's events come in tick order and, at one tick, in file order, except
    that a note-off letting go of a key struck at an earlier tick comes first: a key struck and let go at
    one tick (a drum hit) is a note of its own. A sysex sent in packets (F0, then F7 continuations up to
    the closing F7) is one sysex at its first packet's tick; an F7 escape outside a sysex is skipped by its
    length and kept only when it holds a whole sysex. A damaged event ends its track where it starts.
    Nothing for a header missing or cut short, a format past 2, a format 0 of other than one track, or a
    track missing from a file that is not cut short. Allocates. */
std::optional<MidiFileChunks> readMidiFileChunks (std::span<const std::uint8_t> bytes);
} // namespace nq::midifile
