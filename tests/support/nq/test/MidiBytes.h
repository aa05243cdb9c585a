#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

/** Standard MIDI files built byte by byte, for the tables of hostile files that every MIDI reader
    of the program is tested with. */
namespace nq::test::midibytes
{
using Bytes = std::vector<std::uint8_t>;

inline void append (Bytes& to, const Bytes& more) { to.insert (to.end(), more.begin(), more.end()); }

inline Bytes bigEndian32 (std::uint32_t v)
{
    return { std::uint8_t (v >> 24), std::uint8_t (v >> 16), std::uint8_t (v >> 8), std::uint8_t (v) };
}

/** "MThd" of the given format and tracks; the division is 480 ticks per quarter unless given
    (a first byte above 0x7F is SMPTE: 0xE7 0x28 is 25 frames of 40 ticks). */
inline Bytes header (int tracks, int format = 1, std::uint8_t division0 = 0x01, std::uint8_t division1 = 0xE0)
{
    return { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, std::uint8_t (format), 0, std::uint8_t (tracks), division0, division1 };
}

/** A track chunk whose length field says what it holds, unless a length is given. */
inline Bytes track (const Bytes& events, std::optional<std::uint32_t> claimedLength = std::nullopt)
{
    Bytes b { 'M', 'T', 'r', 'k' };
    append (b, bigEndian32 (claimedLength.value_or (static_cast<std::uint32_t> (events.size()))));
    append (b, events);
    return b;
}

inline const Bytes endOfTrack { 0x00, 0xFF, 0x2F, 0x00 };

/** A note-on on channel 10 and its note-off a quarter later, each with its delta time. */
inline Bytes note (std::uint8_t key) { return { 0x00, 0x99, key, 0x64, 0x83, 0x60, 0x89, key, 0x40 }; }

/** count note-ons of one key, one tick apart, under running status and without any note-off. */
inline Bytes repeatedNoteOns (std::size_t count)
{
    Bytes b { 0x00, 0x99, 36, 100 };
    b.reserve (4 + 3 * count);
    for (std::size_t k = 1; k < count; ++k)
        append (b, { 0x01, 36, 100 });
    return b;
}

/** count tempo changes, one tick apart, alternating between two tempi near 120 BPM. */
inline Bytes tempoChanges (std::size_t count)
{
    Bytes b;
    b.reserve (7 * count);
    for (std::size_t k = 0; k < count; ++k)
        append (b, { 0x01, 0xFF, 0x51, 0x03, 0x07, 0xA1, std::uint8_t (0x20 + (k & 1)) });
    return b;
}

inline Bytes withEnd (Bytes events)
{
    append (events, endOfTrack);
    return events;
}

inline Bytes file (std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const auto& part : parts)
        append (b, part);
    return b;
}
} // namespace nq::test::midibytes
