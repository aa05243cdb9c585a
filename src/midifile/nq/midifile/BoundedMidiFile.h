#pragma once

#include "nq/core/Error.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace nq::midifile
{
/** Larger than any song; a file past it is not read at all. */
constexpr std::int64_t maxFileBytes = 64 * 1024 * 1024;
/** More events than any song holds; the reader's memory and time stay bounded below it. */
constexpr std::size_t maxEvents = 500000;

/** Counts the events of a file's track chunks without building them, giving up past limit (the
    result is then limit + 1). A damaged track counts up to where it breaks. */
std::size_t countEvents (std::span<const std::uint8_t> bytes, std::size_t limit) noexcept;

/** The sequence with a note-off added before every note-on that strikes a key still sounding (at
    that note-on's time), as the framework's matching does, but in one pass instead of a search per
    note. The notes are not paired: a copy of a sequence whose notes are paired searches per note. */
juce::MidiMessageSequence withNoteOffsBeforeRestrikes (const juce::MidiMessageSequence& track);

/** Sets every note-on's noteOffObject to the next note-off of its channel and key (null for a note
    never let go), in one pass. */
void pairNotes (juce::MidiMessageSequence& track) noexcept;

/** Every event of one kind from all tracks (tempo or time-signature meta events, say), ordered by
    tick; equal ticks keep track order. Sorted once: the framework's merge of tracks inserts per event. */
std::vector<const juce::MidiMessage*> eventsOfKind (const juce::MidiFile& midi,
                                                    bool (juce::MidiMessage::*kind)() const noexcept);

/** What reading a MIDI file gave: its tracks and what the reader had to make of it. */
struct MidiFileContent
{
    juce::MidiFile midi; ///< every track passed through withNoteOffsBeforeRestrikes
    int format = 1; ///< 2: the tracks are independent patterns, each timed by its own tempo events
    bool cutShort = false; ///< the last track ran past the end of the file and holds what was there
};

/** A standard MIDI file (or the one inside an RMID file) from its bytes, read by readMidiFileChunks.
    Fails with invalidRequest "This MIDI file holds too many events" past maxEvents (counted before a
    single event is built), and with fileAccess "Cannot read this MIDI file" when its header is damaged
    or a track is missing. A track claiming more bytes than there are is read to where they end. */
core::Result<MidiFileContent> readMidiContent (std::span<const std::uint8_t> bytes);

/** Reads a regular file of at most maxFileBytes (a pipe or a device is refused without blocking)
    with readMidiContent; the same errors, and fileAccess "Cannot read this MIDI file" when it cannot be read. */
core::Result<MidiFileContent> readMidiContent (const juce::File& file);

/** The tracks of readMidiContent alone. */
core::Result<juce::MidiFile> readMidiFile (std::span<const std::uint8_t> bytes);

/** The tracks of readMidiContent alone, from a file. */
core::Result<juce::MidiFile> readMidiFile (const juce::File& file);
} // namespace nq::midifile
