/*
 * Replaces each note-on with the notes of a chord and records them under the channel and key that
 * was played. The note-off is resolved from that record and not from the current kind, so changing
 * the kind while a key is held leaves no note on. process writes into the block buffer and swaps
 * it with the caller's at the end; reset moves the recorded notes to the pending list, which the
 * next process call writes first.
 */
#include "nq/plugins/midi/ChordGenerator.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <span>

namespace nq::plugins::midi
{

namespace
{
// The tables are static, so the returned span stays valid after the call. A chord of more than
// four notes would overrun Sent::notes.
std::span<const int> intervalsOf (ChordGenerator::Kind kind) noexcept
{
    static constexpr int majorChord[] { 0, 4, 7 }, minorChord[] { 0, 3, 7 }, sus4Chord[] { 0, 5, 7 },
        maj7Chord[] { 0, 4, 7, 11 }, min7Chord[] { 0, 3, 7, 10 }, dom7Chord[] { 0, 4, 7, 10 },
        powerChord[] { 0, 7, 12 }, octaveChord[] { 0, 12 }, single[] { 0 };

    switch (kind)
    {
        case ChordGenerator::major: return majorChord;
        case ChordGenerator::minor: return minorChord;
        case ChordGenerator::sus4: return sus4Chord;
        case ChordGenerator::maj7: return maj7Chord;
        case ChordGenerator::min7: return min7Chord;
        case ChordGenerator::dom7: return dom7Chord;
        case ChordGenerator::power: return powerChord;
        case ChordGenerator::octave: return octaveChord;
        default: return single;
    }
}
} // namespace

std::vector<int> ChordGenerator::intervals (Kind kind)
{
    const auto steps = intervalsOf (kind);
    return { steps.begin(), steps.end() };
}

juce::StringArray ChordGenerator::kindNames()
{
    // ChordProcessor casts the index of a name to Kind, so a new kind needs the same place here
    // and in the enum.
    return {
        juce::translate ("Major"), juce::translate ("Minor"), juce::translate ("Sus4"),  juce::translate ("Maj7"),
        juce::translate ("Min7"),  juce::translate ("Dom7"),  juce::translate ("Power"), juce::translate ("Octave")
    };
}

void ChordGenerator::prepare (int reservedBytes) { block.reserve (reservedBytes); }

void ChordGenerator::reset() noexcept
{
    for (int channel = 1; channel <= numChannels; ++channel)
        for (int note = 0; note < numNotes; ++note)
        {
            auto& sent = chordNotes[(size_t)keyIndex (channel, note)];
            for (int i = 0; i < sent.size; ++i)
                pendingOffs.add (channel, sent.notes[(size_t)i]);
            sent.size = 0;
        }
}

void ChordGenerator::process (juce::MidiBuffer& midi, Kind kind)
{
    auto& out = block.out();
    pendingOffs.flushInto (out);
    const auto steps = intervalsOf (kind);

    for (const auto meta : midi)
    {
        const auto message = meta.getMessage();
        const auto p = meta.samplePosition;

        if (isNoteOn (message))
        {
            const auto c = message.getChannel();
            const auto n = message.getNoteNumber();
            auto& sent = chordNotes[(size_t)keyIndex (c, n)];

            // A second press of a held key: end what the first press sent and this one does not send again.
            for (int i = 0; i < sent.size; ++i)
            {
                const auto old = sent.notes[(size_t)i];
                // Going from major to minor on a held 60 ends only 64, because 60 and 67 are sent
                // again.
                if (std::none_of (steps.begin(), steps.end(), [&] (int step) { return n + step == old; }))
                    writeNoteOff (out, c, old, p);
            }
            // The new chord is stored from index 0; without this a second press would write past
            // the array.
            sent.size = 0;

            for (const auto step : steps)
            {
                const auto t = n + step;
                // Notes above the MIDI range are neither sent nor recorded: a major chord on 125
                // sends 125 alone.
                if (t > 127)
                    continue;
                sent.notes[(size_t)sent.size++] = t;
                writeNoteOn (out, c, t, message.getVelocity(), p);
            }
        }
        else if (isNoteOff (message))
        {
            const auto c = message.getChannel();
            auto& sent = chordNotes[(size_t)keyIndex (c, message.getNoteNumber())];
            for (int i = 0; i < sent.size; ++i)
                writeNoteOff (out, c, sent.notes[(size_t)i], p);
            // Once emptied, a repeated note-off for the key writes nothing.
            sent.size = 0;
        }
        else
        {
            out.addEvent (meta.data, meta.numBytes, p);
        }
    }

    block.swapInto (midi);
}

} // namespace nq::plugins::midi
