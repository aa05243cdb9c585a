/*
 * Shifts the notes of a block and remembers, for each channel and input key, which note went out,
 * so that a later change of the shift cannot separate a note-off from its note. reset passes the
 * remembered notes to the pending list, and the next process call ends them before it handles new
 * events.
 */
#include "nq/plugins/midi/Transposer.h"

namespace nq::plugins::midi
{

void Transposer::prepare (int reservedBytes) { block.reserve (reservedBytes); }

void Transposer::reset() noexcept
{
    for (int channel = 1; channel <= numChannels; ++channel)
        for (int note = 0; note < numNotes; ++note)
            if (auto& entry = noteMap[(size_t)keyIndex (channel, note)]; entry != 0)
            {
                pendingOffs.add (channel, entry - 1);
                entry = 0;
            }
}

void Transposer::process (juce::MidiBuffer& midi, int semitones, int velocityShift)
{
    auto& out = block.out();
    pendingOffs.flushInto (out);

    for (const auto meta : midi)
    {
        const auto message = meta.getMessage();
        const auto p = meta.samplePosition;

        if (isNoteOn (message))
        {
            const auto c = message.getChannel();
            const auto t = message.getNoteNumber() + semitones;
            // Left before the map is touched, so an earlier note of this key stays recorded and
            // can still be ended.
            if (t < 0 || t > 127)
                continue;

            auto& entry = noteMap[(size_t)keyIndex (c, message.getNoteNumber())];
            // A second press of a held key with another shift: end the first outgoing note, or it would hang.
            if (entry != 0 && entry - 1 != t)
                writeNoteOff (out, c, entry - 1, p);

            // Stored one higher so that note 0 differs from an empty entry. The velocity stays at
            // 1 or more, since 0 would read as a note-off.
            entry = t + 1;
            writeNoteOn (out, c, t, juce::jlimit (1, 127, (int)message.getVelocity() + velocityShift), p);
        }
        else if (isNoteOff (message))
        {
            const auto c = message.getChannel();
            auto& entry = noteMap[(size_t)keyIndex (c, message.getNoteNumber())];
            // The key started nothing, for instance because its note fell out of range, so its
            // note-off is dropped too.
            if (entry == 0)
                continue;

            writeNoteOff (out, c, entry - 1, p);
            entry = 0;
        }
        else
        {
            out.addEvent (meta.data, meta.numBytes, p);
        }
    }

    block.swapInto (midi);
}

} // namespace nq::plugins::midi
