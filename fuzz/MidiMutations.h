#pragma once

#include "nq/dsp/generators/MinimalStandard.h"
#include "nq/midifile/TrackEvents.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace nq::fuzz
{
namespace midi
{
inline std::uint32_t bigEndian (const std::uint8_t* d) noexcept
{
    return (std::uint32_t { d[0] } << 24) | (std::uint32_t { d[1] } << 16) | (std::uint32_t { d[2] } << 8) | d[3];
}

inline void writeBigEndian (std::uint8_t* d, std::uint32_t value, int bytes) noexcept
{
    for (int i = 0; i < bytes; ++i)
        d[i] = static_cast<std::uint8_t> (value >> (8 * (bytes - 1 - i)));
}

/** The positions of a track's one-byte fields a change keeps the framing of, in the events as the reader
    walks them: each event's delta time, its data bytes and, for a meta or system-exclusive event, its type
    and length (only the one-byte forms: a longer one would change the number of bytes). */
inline std::vector<std::size_t> eventFields (const std::uint8_t* data, std::size_t begin, std::size_t end)
{
    std::vector<std::size_t> fields;
    midifile::walkTrackEvents (data, begin, end,
                               [&fields, end] (const midifile::TrackEvent& event)
                               {
                                   if (event.deltaBytes == 1)
                                       fields.push_back (event.delta);
                                   if (event.status == 0xff && event.type < end)
                                       fields.push_back (event.type);
                                   if (event.lengthBytes == 1)
                                       fields.push_back (event.length);
                                   if (event.status != 0xff && event.status != 0xf0 && event.status != 0xf7)
                                       for (auto p = event.data; p < event.end && p < end; ++p)
                                           fields.push_back (p);
                                   return fields.size() < 4096;
                               });
    return fields;
}
} // namespace midi

/** Changes one field of a standard MIDI file and keeps its chunk framing: the header's division, its
    format or track count, a chunk's length, or one field of one event (a delta time, a note, a
    velocity, a controller's value, a meta event's type or a meta or system-exclusive length). A
    count or a length becomes one more or one less most of the time, else any value of its width; an
    event's field more often any value than a step. libFuzzer's
    own changes pick a byte anywhere and its value among 256, so a division or a length a step away
    from a seed's is rare for them. Returns the new size, or 0 when the input does not start with a
    header chunk. */
inline std::size_t changeOneMidiField (std::uint8_t* data, std::size_t size, dsp::generators::MinimalStandard& random)
{
    if (size < 14 || std::memcmp (data, "MThd", 4) != 0)
        return 0;
    std::vector<std::size_t> chunks;
    for (std::size_t at = 0; at + 8 <= size && chunks.size() < 256;)
    {
        chunks.push_back (at);
        const auto length = midi::bigEndian (data + at + 4);
        if (length > size - at - 8)
            break;
        at += 8 + length;
    }
    // A count or a length is most often wrong by one; a data byte (a note, a velocity) may be anything.
    const auto step = [&random] (std::uint32_t value, std::uint32_t widest, std::uint32_t anyOfEight)
    {
        const auto choice = random.next() % 8;
        return choice < anyOfEight ? random.next() & widest : (choice % 2 == 0 ? value + 1 : value - 1) & widest;
    };
    switch (random.next() % 8)
    {
        case 0: // the division (ticks a quarter note, or frames and ticks a frame), the format or the number of tracks
        {
            auto* field = data + (random.next() % 3 == 0 ? 8 + 2 * (random.next() % 2) : 12);
            const std::uint32_t value = (std::uint32_t { field[0] } << 8) | field[1];
            midi::writeBigEndian (field, step (value, 0xffff, 2), 2);
            return size;
        }
        case 1: // a chunk's length
        {
            auto* field = data + chunks[random.next() % chunks.size()] + 4;
            midi::writeBigEndian (field, step (midi::bigEndian (field), 0xffffffffu, 2), 4);
            return size;
        }
        default: // one field of one event: three changes in four, as events are most of a file
        {
            // Chosen evenly among the fields of every track, so a short tempo track gets its share only.
            std::vector<std::size_t> fields;
            for (const auto at : chunks)
                if (std::memcmp (data + at, "MTrk", 4) == 0)
                {
                    const auto length = midi::bigEndian (data + at + 4);
                    const auto end = length > size - at - 8 ? size : at + 8 + length;
                    const auto more = midi::eventFields (data, at + 8, end);
                    fields.insert (fields.end(), more.begin(), more.end());
                }
            if (fields.empty())
                return 0;
            auto& field = data[fields[random.next() % fields.size()]];
            field = static_cast<std::uint8_t> (step (field, 0x7f, 5));
            return size;
        }
    }
}
} // namespace nq::fuzz
