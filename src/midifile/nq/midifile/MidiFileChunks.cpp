#include "nq/midifile/MidiFileChunks.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>

namespace nq::midifile
{
namespace
{
std::uint32_t bigEndian32 (const std::uint8_t* d) noexcept
{
    return (std::uint32_t { d[0] } << 24) | (std::uint32_t { d[1] } << 16) | (std::uint32_t { d[2] } << 8) | d[3];
}

std::uint32_t littleEndian32 (const std::uint8_t* d) noexcept
{
    return (std::uint32_t { d[3] } << 24) | (std::uint32_t { d[2] } << 16) | (std::uint32_t { d[1] } << 8) | d[0];
}

bool isId (const std::uint8_t* d, const char* id) noexcept { return std::memcmp (d, id, 4) == 0; }

/** The reading position inside one track chunk. */
struct Cursor
{
    const std::uint8_t* at;
    const std::uint8_t* end;

    std::size_t left() const noexcept { return static_cast<std::size_t> (end - at); }

    /** A variable-length number of at most four bytes, as the standard allows; nothing past the end. */
    std::optional<std::uint32_t> readLength() noexcept
    {
        std::uint32_t value = 0;
        for (int k = 0; k < 4 && at < end; ++k)
        {
            const std::uint8_t b = *at++;
            value = (value << 7) | (b & 0x7fu);
            if (b < 0x80)
                return value;
        }
        return std::nullopt;
    }
};

/** A sysex that arrives in packets, gathered until its closing F7. */
struct OpenSysex
{
    std::vector<std::uint8_t> bytes; // from the F0 on
    double tick = 0.0;
    bool open = false;
};

/** The events of one chunk in file order. */
std::vector<juce::MidiMessage> readEvents (Cursor in)
{
    std::vector<juce::MidiMessage> events;
    double tick = 0.0;
    std::uint8_t running = 0;
    OpenSysex sysex;
    const auto closeSysex = [&]
    {
        if (sysex.bytes.back() != 0xf7)
            sysex.bytes.push_back (0xf7);
        events.emplace_back (sysex.bytes.data(), static_cast<int> (sysex.bytes.size()), sysex.tick);
        sysex.open = false;
    };

    while (in.left() > 0)
    {
        const auto delta = in.readLength();
        if (!delta || in.left() == 0)
            break;
        tick += *delta;
        std::uint8_t status = *in.at;
        if (status >= 0x80)
            ++in.at;
        else if (running == 0)
            break; // a data byte where a status must be
        else
            status = running;

        if (status == 0xff)
        {
            const auto* start = in.at - 1;
            if (in.left() == 0)
                break;
            ++in.at;
            const auto length = in.readLength();
            if (!length || *length > in.left())
                break;
            in.at += *length;
            events.emplace_back (start, static_cast<int> (in.at - start), tick);
        }
        else if (status == 0xf0 || status == 0xf7)
        {
            // Both carry their length: their data bytes are never read as events.
            const auto length = in.readLength();
            if (!length || *length > in.left())
                break;
            const std::span<const std::uint8_t> data (in.at, *length);
            in.at += *length;
            const bool escapeOpensSysex = status == 0xf7 && !sysex.open && !data.empty() && data.front() == 0xf0;
            if (status == 0xf0 || escapeOpensSysex)
            {
                if (sysex.open)
                    closeSysex(); // a new sysex ends one left open
                sysex = { { 0xf0 }, tick, true };
                sysex.bytes.insert (sysex.bytes.end(), data.begin() + (escapeOpensSysex ? 1 : 0), data.end());
            }
            else if (sysex.open)
                sysex.bytes.insert (sysex.bytes.end(), data.begin(), data.end());
            else
                continue; // an escape of bytes for a device (real-time, song position): no event of the song
            if (sysex.bytes.size() > 1 && sysex.bytes.back() == 0xf7)
                closeSysex();
        }
        else
        {
            const int size = juce::MidiMessage::getMessageLengthFromFirstByte (status);
            if (static_cast<std::size_t> (size - 1) > in.left())
                break;
            const std::uint8_t d1 = size > 1 ? in.at[0] : 0, d2 = size > 2 ? in.at[1] : 0;
            in.at += size - 1;
            if (size == 3)
                events.emplace_back (status, d1, d2, tick);
            else if (size == 2)
                events.emplace_back (status, d1, tick);
            else
                events.emplace_back (status, tick);
            if (status < 0xf0)
                running = status;
        }
    }
    if (sysex.open)
        closeSysex(); // a track that ends inside a sysex still sends what it holds
    // A track cut off keeps the time it reached: a note still sounding then ends there.
    if (tick > (events.empty() ? 0.0 : events.back().getTimeStamp()))
        events.emplace_back (juce::MidiMessage::endOfTrack()).setTimeStamp (tick);
    return events;
}

/** Puts, at each tick, the note-offs that let go of keys struck at earlier ticks before everything
    else of that tick; the rest keeps its file order. */
juce::MidiMessageSequence inPlayingOrder (std::vector<juce::MidiMessage> events)
{
    juce::MidiMessageSequence track;
    std::array<std::bitset<128>, 16> sounding {};
    std::vector<char> endsEarlier;
    std::vector<juce::MidiMessage> group;
    const auto keyOf = [] (const juce::MidiMessage& m)
    {
        return std::pair { static_cast<std::size_t> (m.getChannel() - 1) & 15,
                           static_cast<std::size_t> (m.getNoteNumber()) & 127 };
    };

    for (std::size_t from = 0; from < events.size();)
    {
        std::size_t to = from;
        while (to < events.size() && events[to].getTimeStamp() == events[from].getTimeStamp())
            ++to;

        // Only a key's first note-off at this tick can let go of a stroke from before.
        endsEarlier.assign (to - from, 0);
        std::array<std::bitset<128>, 16> claimed {};
        for (std::size_t i = from; i < to; ++i)
            if (events[i].isNoteOff())
                if (const auto [channel, key] = keyOf (events[i]); sounding[channel][key] && !claimed[channel][key])
                {
                    claimed[channel][key] = true;
                    endsEarlier[i - from] = 1;
                }
        group.clear();
        for (int pass = 1; pass >= 0; --pass)
            for (std::size_t i = from; i < to; ++i)
                if (endsEarlier[i - from] == pass)
                    group.push_back (std::move (events[i]));

        for (auto& message : group)
        {
            if (message.isNoteOnOrOff())
            {
                const auto [channel, key] = keyOf (message);
                sounding[channel][key] = message.isNoteOn();
            }
            track.addEvent (std::move (message));
        }
        from = to;
    }
    return track;
}
} // namespace

std::optional<std::span<const std::uint8_t>> standardMidiBytes (std::span<const std::uint8_t> bytes) noexcept
{
    if (bytes.size() < 12 || !isId (bytes.data(), "RIFF") || !isId (bytes.data() + 8, "RMID"))
        return bytes;
    // RIFF chunks: an id, a little-endian length, the data padded to an even length.
    for (std::size_t at = 12; at + 8 <= bytes.size();)
    {
        const std::uint32_t length = littleEndian32 (bytes.data() + at + 4);
        const std::size_t start = at + 8;
        const std::size_t available = std::min<std::size_t> (length, bytes.size() - start);
        if (isId (bytes.data() + at, "data"))
            return bytes.subspan (start, available);
        if (available < length)
            break;
        at = start + length + (length & 1u);
    }
    return std::nullopt;
}

std::optional<MidiFileChunks> readMidiFileChunks (std::span<const std::uint8_t> bytes)
{
    const auto* data = bytes.data();
    const std::size_t size = bytes.size();
    if (size < 14 || !isId (data, "MThd"))
        return std::nullopt;
    const std::uint32_t headerLength = bigEndian32 (data + 4);
    if (headerLength < 6 || headerLength > size - 8)
        return std::nullopt;

    MidiFileChunks chunks;
    chunks.format = (data[8] << 8) | data[9];
    const int declaredTracks = (data[10] << 8) | data[11];
    chunks.timeFormat = static_cast<short> ((data[12] << 8) | data[13]);
    if (chunks.format > 2 || (chunks.format == 0 && declaredTracks != 1))
        return std::nullopt;

    std::size_t at = 8 + headerLength;
    while (static_cast<int> (chunks.tracks.size()) < declaredTracks && at + 8 <= size)
    {
        const std::uint32_t length = bigEndian32 (data + at + 4);
        const bool isTrack = isId (data + at, "MTrk");
        at += 8;
        chunks.cutShort = length > size - at;
        const std::size_t end = chunks.cutShort ? size : at + length;
        if (isTrack)
            chunks.tracks.push_back (inPlayingOrder (readEvents ({ data + at, data + end })));
        at = end;
        if (chunks.cutShort)
            break;
    }
    // A file cut off before its first event holds nothing to read.
    if (chunks.cutShort)
        return std::any_of (chunks.tracks.begin(), chunks.tracks.end(),
                            [] (const auto& track) { return track.getNumEvents() > 0; })
                   ? std::optional (std::move (chunks))
                   : std::nullopt;
    if (static_cast<int> (chunks.tracks.size()) < declaredTracks)
        return std::nullopt;
    return chunks;
}
} // namespace nq::midifile
