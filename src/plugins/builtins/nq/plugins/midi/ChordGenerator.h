#pragma once

#include "nq/plugins/midi/NoteEvents.h"

#include <vector>

namespace nq::plugins::midi
{

/** Turns every played note into a chord of the chosen kind; a note-off ends exactly the notes
    its note-on started. Audio thread; allocates nothing after prepare.
*/
class ChordGenerator
{
public:
    enum Kind
    {
        major,
        minor,
        sus4,
        maj7,
        min7,
        dom7,
        power,
        octave
    };

    /** Semitones above the played note, in output order; any other kind plays the note alone. */
    static std::vector<int> intervals (Kind kind);

    /** The eight kind names in Kind order, translated. */
    static juce::StringArray kindNames();

    /** Reserves the block buffer; call before playing. */
    void prepare (int reservedBytes = 4096);

    /** Forgets every key; chord notes still sounding get their note-off at the start of the next block. */
    void reset() noexcept;

    void process (juce::MidiBuffer& midi, Kind kind);

private:
    /** The notes sent for one key, in the order sent; no chord has more than four. */
    struct Sent
    {
        std::array<int, 4> notes {};
        int size = 0;
    };

    std::array<Sent, numChannels * numNotes> chordNotes {};
    PendingNoteOffs pendingOffs;
    RewrittenBlock block;
};

} // namespace nq::plugins::midi
