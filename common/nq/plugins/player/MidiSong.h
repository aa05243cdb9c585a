#pragma once

#include "nq/core/Error.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace nq::plugins::player
{
/** A standard MIDI file as the song player plays it: note and controller messages stamped in
    seconds, in play order, and a beat grid for the metronome. Built once on the message thread,
    then shared read-only with the audio thread. */
struct MidiSong
{
    struct Event
    {
        double seconds = 0.0;
        juce::MidiMessage message; ///< its own time stamp keeps the file's tick and is not used
    };

    struct Beat
    {
        double seconds = 0.0;
        bool barStart = false;
    };

    static constexpr std::size_t maxBeats = 200000;

    juce::File file;
    juce::String title; ///< the file name without its extension
    std::vector<Event> events;
    std::vector<Beat> beats;
    double lengthSeconds = 0.0; ///< time of the latest retained message
    double bpm = 120.0; ///< tempo in force at the start
};

using SongPointer = std::shared_ptr<const MidiSong>;

/** Reads a regular MIDI file of at most 64 MiB. Message thread. */
core::Result<SongPointer> loadMidiSong (const juce::File& file);

/** Builds the song of a read MIDI file; fails when it holds no note-on with a velocity above 0. The
    tracks of a format-2 file are independent patterns, each timed by its own tempo events; the first
    pattern's tempo gives the song's tempo and beat grid. */
core::Result<SongPointer> makeMidiSong (const juce::MidiFile& midi, const juce::File& file, int format = 1);
} // namespace nq::plugins::player
