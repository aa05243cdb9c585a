#pragma once

#include "nq/plugins/midi/NoteEvents.h"

namespace nq::plugins::midi
{

/** Shifts every note by a number of semitones and every note-on velocity by an offset.
    A note-off ends the note its note-on started, whatever the shift is by then.
    Audio thread; allocates nothing after prepare.
*/
class Transposer
{
public:
    /** Reserves the block buffer; call before playing. */
    void prepare (int reservedBytes = 4096);

    /** Forgets every key; notes still sounding get their note-off at the start of the next block. */
    void reset() noexcept;

    void process (juce::MidiBuffer& midi, int semitones, int velocityShift);

private:
    std::array<int, numChannels * numNotes> noteMap {}; // outgoing note + 1; 0 = nothing sounds
    PendingNoteOffs pendingOffs;
    RewrittenBlock block;
};

} // namespace nq::plugins::midi
