/*
 * Turns the bytes of a MIDI file into framework tracks in stages that each stop the read on
 * failure: a size check, unwrapping, an event count that builds nothing, the chunk reader, and
 * last a pass over each track that closes keys struck again. The overloads taking a file load its
 * bytes and join the same path, and readMidiFile keeps only the tracks. Tracks come back unpaired,
 * so a caller that needs noteOffObject runs pairNotes on them afterwards.
 */
#include "nq/midifile/BoundedMidiFile.h"

#include "nq/core/GuardedRead.h"
#include "nq/midifile/FrameTiming.h"
#include "nq/midifile/MidiFileChunks.h"
#include "nq/midifile/TrackEvents.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>

namespace nq::midifile
{
namespace
{
// Needs four readable bytes at d. Each is widened before its shift, as a byte of 0x80 or more
// shifted by 24 would not fit an int. 00 00 01 02 gives 258.
std::uint32_t bigEndian (const std::uint8_t* d) noexcept
{
    return (std::uint32_t { d[0] } << 24) | (std::uint32_t { d[1] } << 16) | (std::uint32_t { d[2] } << 8) | d[3];
}

core::Error unreadable()
{
    return { core::ErrorCode::fileAccess, juce::translate ("Cannot read this MIDI file").toStdString() };
}
} // namespace

std::size_t countEvents (std::span<const std::uint8_t> bytes, std::size_t limit) noexcept
{
    const auto* data = bytes.data();
    const auto size = bytes.size();
    std::size_t count = 0, at = 0;
    while (at + 8 <= size && count <= limit)
    {
        const std::uint32_t length = bigEndian (data + at + 4);
        const bool track = std::memcmp (data + at, "MTrk", 4) == 0;
        at += 8;
        // Compared with what is left, so a huge length cannot wrap the sum: with 8 bytes left, a
        // claim of 100 ends at size.
        const std::size_t end = length > size - at ? size : at + length;
        if (track)
            walkTrackEvents (data, at, end, [&count, limit] (const TrackEvent&) { return ++count <= limit; });
        // Moves on by the chunk's length, not by where the walk stopped, so a damaged track does
        // not hide the next header.
        at = end;
    }
    // The limit must be below the largest size_t, or limit + 1 wraps to 0.
    return std::min (count, limit + 1);
}

juce::MidiMessageSequence withNoteOffsBeforeRestrikes (const juce::MidiMessageSequence& track)
{
    juce::MidiMessageSequence result;
    std::array<std::bitset<128>, 16> sounding {};
    // The events arrive in time order, so every addition lands at the end of the result.
    for (const auto* holder : track)
    {
        const auto& message = holder->message;
        if (message.isNoteOnOrOff())
        {
            // A data byte past 127 is no key: such a note is left out, as no instrument has it.
            if (message.getNoteNumber() > 127)
                continue;
            auto& keys = sounding[static_cast<std::size_t> (message.getChannel() - 1) & 15];
            const auto key = static_cast<std::size_t> (message.getNoteNumber()) & 127;
            // On at 0, on at 480, off at 960 becomes on 0, off 480, on 480, off 960. The new
            // note-off has time 0, to which addEvent adds the given time; equal times keep the
            // order of adding.
            if (message.isNoteOn() && keys[key])
                result.addEvent (juce::MidiMessage::noteOff (message.getChannel(), message.getNoteNumber()),
                                 message.getTimeStamp());
            // A note-on of velocity 0 counts as a note-off here.
            keys[key] = message.isNoteOn();
        }
        result.addEvent (message);
    }
    return result;
}

void pairNotes (juce::MidiMessageSequence& track) noexcept
{
    std::array<std::array<juce::MidiMessageSequence::MidiEventHolder*, 128>, 16> sounding {};
    for (auto* holder : track)
    {
        const auto& message = holder->message;
        if (!message.isNoteOnOrOff())
            continue;
        auto& open = sounding[static_cast<std::size_t> (message.getChannel() - 1) & 15]
                             [static_cast<std::size_t> (message.getNoteNumber()) & 127];
        if (message.isNoteOn())
        {
            // Clears any earlier pairing. A restrike without a note-off between takes over the
            // slot and leaves the first note null, so restrikes should already be closed.
            holder->noteOffObject = nullptr;
            open = holder;
            continue;
        }
        if (open != nullptr)
            open->noteOffObject = holder;
        // A second note-off for the same key then finds nothing open and cannot replace the first.
        open = nullptr;
    }
}

std::vector<const juce::MidiMessage*> eventsOfKind (const juce::MidiFile& midi,
                                                    bool (juce::MidiMessage::*kind)() const noexcept)
{
    // The pointers lead into midi's own events and hold only while its tracks stay unchanged.
    std::vector<const juce::MidiMessage*> found;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* holder : *midi.getTrack (t))
            if ((holder->message.*kind)())
                found.push_back (&holder->message);
    std::stable_sort (found.begin(), found.end(),
                      [] (const juce::MidiMessage* a, const juce::MidiMessage* b)
                      { return a->getTimeStamp() < b->getTimeStamp(); });
    return found;
}

core::Result<MidiFileContent> readMidiContent (std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > static_cast<std::size_t> (maxFileBytes))
        return std::unexpected (unreadable());
    // A view into bytes, not a copy.
    const auto inner = standardMidiBytes (bytes);
    if (!inner)
        return std::unexpected (unreadable());
    // Millions of tiny events are refused before a single one is built.
    if (countEvents (*inner, maxEvents) > maxEvents)
        return core::fail (core::ErrorCode::invalidRequest,
                           juce::translate ("This MIDI file holds too many events").toStdString());
    auto chunks = readMidiFileChunks (*inner);
    if (!chunks)
        return std::unexpected (unreadable());

    MidiFileContent content;
    content.format = chunks->format;
    content.cutShort = chunks->cutShort;
    // 0xE728 is negative: its high byte gives rate 25, its low byte 40 ticks per frame.
    if (const short format = chunks->timeFormat; isFrameTiming (format))
        content.midi.setSmpteTimeFormat (frameRateCode (format), format & 0xff);
    else
        content.midi.setTicksPerQuarterNote (format);
    for (const auto& track : chunks->tracks)
        content.midi.addTrack (withNoteOffsBeforeRestrikes (track));
    return content;
}

core::Result<MidiFileContent> readMidiContent (const juce::File& file)
{
    const auto bytes = core::readRegularFile (file.getFullPathName().toStdString(), maxFileBytes, "MIDI file");
    if (!bytes)
        return std::unexpected (unreadable());
    return readMidiContent (std::span (reinterpret_cast<const std::uint8_t*> (bytes->data()), bytes->size()));
}

// Drops format and cutShort; a caller that must tell independent patterns apart needs
// readMidiContent.
core::Result<juce::MidiFile> readMidiFile (std::span<const std::uint8_t> bytes)
{
    auto content = readMidiContent (bytes);
    if (!content)
        return std::unexpected (content.error());
    return std::move (content->midi);
}

core::Result<juce::MidiFile> readMidiFile (const juce::File& file)
{
    auto content = readMidiContent (file);
    if (!content)
        return std::unexpected (content.error());
    return std::move (content->midi);
}
} // namespace nq::midifile
