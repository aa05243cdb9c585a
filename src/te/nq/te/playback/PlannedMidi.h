#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <bitset>
#include <vector>

namespace nq::te
{
/** One MIDI message at a timeline sample. */
struct PlannedMidiEvent
{
    juce::int64 time = 0;
    juce::MidiMessage message;
};

/** A note as the MIDI clips of a track play it, kept so that a jump into the middle of a
    note can start it. */
struct PlannedNote
{
    juce::int64 start = 0, end = 0;
    int channel = 1, noteNumber = 60;
    juce::uint8 velocity = 100;
};

/** The MIDI a track's clips play, in timeline samples, and the notes it has started and
    not yet ended. Everything a block needs is prepared on the message thread; the audio
    thread only reads the lists and flips bits.

    No note is left hanging: at a stop and at a jump (start, seek, loop wrap) every sounding
    note gets its note-off; after a jump the notes that span the new position start again.
    A new plan takes over the sounding notes of the old one and ends those it no longer plays. */
class PlannedMidi
{
public:
    /** Message thread: sorts the events (note-offs ahead of note-ons at the same sample). */
    void add (std::vector<PlannedMidiEvent> events, std::vector<PlannedNote> notes);
    bool isEmpty() const noexcept { return events.empty() && sounding.none() && !reconcilePending; }

    /** Audio thread: writes the block's MIDI into `out`, timed from the block's start. */
    void render (juce::MidiBuffer& out, juce::int64 timelineStart, int numSamples, bool playing,
                 bool contiguous) noexcept;

    /** Audio thread: takes over the notes the previous plan left sounding on this track;
        the next block ends those this plan does not play there. */
    void takeOverSoundingNotes (const PlannedMidi& previous) noexcept;

    int getNumSoundingNotes() const noexcept { return (int)sounding.count(); }

private:
    std::vector<PlannedMidiEvent> events;
    std::vector<PlannedNote> notes;
    std::bitset<16 * 128> sounding;
    bool reconcilePending = false;

    static size_t indexOf (int channel, int note) noexcept { return (size_t)((channel - 1) * 128 + note); }
    void endSoundingNotes (juce::MidiBuffer&, bool keepThoseStillPlayingAt, juce::int64 time) noexcept;
    bool isPlayedAt (int channel, int note, juce::int64 time) const noexcept;
};
} // namespace nq::te
