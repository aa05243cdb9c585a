#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace nq::drums
{
/** The twelve pieces of the kit; values index the piece table. */
enum class Piece : std::int32_t
{
    kick,
    snare,
    tom1,
    tom2,
    tom3,
    tom4,
    hihat,
    crash1,
    crash2,
    fx,
    ride,
    perc
};

/** Decides which instrument model and which catalog a piece gets. */
enum class Family : std::int32_t
{
    kick,
    snare,
    tom,
    hihat,
    cymbal,
    perc
};

/** The sixteen mixer channels: 0-13 mono close microphones, 14 and 15 the stereo overheads and room. */
enum class Channel : std::int32_t
{
    kickIn,
    kickOut,
    snareTop,
    snareBottom,
    tom1,
    tom2,
    tom3,
    tom4,
    hihat,
    crash1,
    crash2,
    fx,
    ride,
    perc,
    overheads,
    room
};

inline constexpr int pieceCount = 12;
inline constexpr int channelCount = 16;

struct PieceInfo
{
    const char* id; ///< lower-case id used in parameter ids and content file names
    const char* name; ///< English display text
    Family family;
    Channel channel; ///< first mixer channel; only kick and snare own a second one
};

struct ChannelInfo
{
    const char* id;
    const char* name;
};

inline constexpr std::array<Piece, pieceCount> allPieces { Piece::kick,   Piece::snare, Piece::tom1,  Piece::tom2,
                                                           Piece::tom3,   Piece::tom4,  Piece::hihat, Piece::crash1,
                                                           Piece::crash2, Piece::fx,    Piece::ride,  Piece::perc };

/** The piece's row; piece must be one of the twelve. Any thread. */
const PieceInfo& pieceInfo (Piece piece) noexcept;

/** Channel texts; channel must be one of the sixteen. Any thread. */
const char* channelId (Channel channel) noexcept;
const char* channelName (Channel channel) noexcept;

/** The piece a close channel belongs to; nothing for overheads, room and out-of-range values. */
std::optional<Piece> pieceForChannel (Channel channel) noexcept;
} // namespace nq::drums
