#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** What the MIDI note processors share: reading note events, writing note messages,
    and remembering the outgoing notes that a reset left sounding. */
namespace nq::plugins::midi
{

constexpr int numChannels = 16;
constexpr int numNotes = 128;

/** The index of a channel (1..16) and note (0..127) in the per-key tables. */
constexpr int keyIndex (int channel, int note) noexcept { return (channel - 1) * numNotes + note; }

/** A note-on with a velocity above 0. */
inline bool isNoteOn (const juce::MidiMessage& m) noexcept { return m.isNoteOn (false); }

/** A note-off message or a note-on of velocity 0. */
inline bool isNoteOff (const juce::MidiMessage& m) noexcept { return m.isNoteOff (true); }

inline void writeNoteOn (juce::MidiBuffer& out, int channel, int note, int velocity, int position)
{
    const juce::uint8 bytes[] { (juce::uint8) (0x90 | (channel - 1)), (juce::uint8)note, (juce::uint8)velocity };
    out.addEvent (bytes, 3, position);
}

/** Every note-off these processors write has velocity 0, whatever caused it. */
inline void writeNoteOff (juce::MidiBuffer& out, int channel, int note, int position)
{
    const juce::uint8 bytes[] { (juce::uint8) (0x80 | (channel - 1)), (juce::uint8)note, 0 };
    out.addEvent (bytes, 3, position);
}

/** The outgoing notes a reset left on. A reset writes nothing (it runs outside any block),
    so these are ended at the start of the next block instead of hanging for ever. */
class PendingNoteOffs
{
public:
    void add (int channel, int note) noexcept
    {
        if (channel >= 1 && channel <= numChannels && note >= 0 && note < numNotes)
        {
            on[(size_t)keyIndex (channel, note)] = true;
            pending = true;
        }
    }

    /** Writes a note-off at sample 0 for each remembered note and forgets them. */
    void flushInto (juce::MidiBuffer& out) noexcept
    {
        if (!pending)
            return;

        for (int channel = 1; channel <= numChannels; ++channel)
            for (int note = 0; note < numNotes; ++note)
                if (auto& flag = on[(size_t)keyIndex (channel, note)]; flag)
                {
                    writeNoteOff (out, channel, note, 0);
                    flag = false;
                }

        pending = false;
    }

    bool isEmpty() const noexcept { return !pending; }

private:
    std::array<bool, numChannels * numNotes> on {};
    bool pending = false;
};

/** A fresh buffer that a block is rewritten into and then swapped with the caller's. */
class RewrittenBlock
{
public:
    /** Room for the events of a busy block, so playing does not grow the buffer. */
    void reserve (int bytes) { fresh.ensureSize ((size_t)bytes); }

    juce::MidiBuffer& out() noexcept { return fresh; }

    /** Hands the rewritten events to the caller and keeps the caller's storage for the next block. */
    void swapInto (juce::MidiBuffer& midi) noexcept
    {
        midi.swapWith (fresh);
        fresh.clear();
    }

private:
    juce::MidiBuffer fresh;
};

} // namespace nq::plugins::midi
