/*
 * Holds two constant tables, one row per kit piece and one per mixer channel, and answers lookups
 * by using the enum value directly as the row index. Piece rows carry the first mixer channel they
 * feed, and pieceForChannel goes the other way by arithmetic on the enum values, not by searching.
 * Enum order, table order and that arithmetic must therefore change together.
 */
#include "nq/drums/kit/KitPieces.h"

#include <cassert>

namespace nq::drums
{
namespace
{
// Rows stand in Piece order, since nothing here checks that a row matches its enum value.
constexpr std::array<PieceInfo, pieceCount> pieces { {
    { "kick", "Kick", Family::kick, Channel::kickIn },
    { "snare", "Snare", Family::snare, Channel::snareTop },
    { "tom1", "Tom 1 (high)", Family::tom, Channel::tom1 },
    { "tom2", "Tom 2 (mid)", Family::tom, Channel::tom2 },
    { "tom3", "Tom 3 (low 1)", Family::tom, Channel::tom3 },
    { "tom4", "Tom 4 (low 2)", Family::tom, Channel::tom4 },
    { "hihat", "Hi-Hat", Family::hihat, Channel::hihat },
    { "crash1", "Crash 1", Family::cymbal, Channel::crash1 },
    { "crash2", "Crash 2", Family::cymbal, Channel::crash2 },
    { "fx", "FX Cymbal", Family::cymbal, Channel::fx },
    { "ride", "Ride", Family::cymbal, Channel::ride },
    { "perc", "Cowbell/Perc", Family::perc, Channel::perc },
} };

constexpr std::array<ChannelInfo, channelCount> channels { {
    { "kickIn", "Kick In" },
    { "kickOut", "Kick Out" },
    { "snareTop", "Snare Top" },
    { "snareBottom", "Snare Bot" },
    { "tom1", "Tom 1" },
    { "tom2", "Tom 2" },
    { "tom3", "Tom 3" },
    { "tom4", "Tom 4" },
    { "hihat", "Hi-Hat" },
    { "crash1", "Crash 1" },
    { "crash2", "Crash 2" },
    { "fx", "FX" },
    { "ride", "Ride" },
    { "perc", "Perc" },
    { "overheads", "Overheads" },
    { "room", "Room" },
} };

const ChannelInfo& channelInfo (Channel channel) noexcept
{
    // A negative value turns into a huge unsigned index, so the single upper-bound assert catches
    // both ends. With NDEBUG defined the assert is gone and the caller alone keeps the range.
    const auto index = static_cast<std::size_t> (channel);
    assert (index < channels.size());
    return channels[index];
}
} // namespace

const PieceInfo& pieceInfo (Piece piece) noexcept
{
    const auto index = static_cast<std::size_t> (piece);
    assert (index < pieces.size());
    return pieces[index];
}

const char* channelId (Channel channel) noexcept { return channelInfo (channel).id; }

const char* channelName (Channel channel) noexcept { return channelInfo (channel).name; }

std::optional<Piece> pieceForChannel (Channel channel) noexcept
{
    switch (channel)
    {
        case Channel::kickIn:
        case Channel::kickOut: return Piece::kick;
        case Channel::snareTop:
        case Channel::snareBottom: return Piece::snare;
        default: break;
    }
    // Channels 4 to 13 follow the pieces from tom1 to perc in the same order.
    const auto index = static_cast<std::int32_t> (channel);
    // Example: ride is channel 12, so 12 - 4 + 2 gives 10, which is Piece::ride. Overheads (14)
    // and room (15) fall outside the range.
    if (index >= static_cast<std::int32_t> (Channel::tom1) && index <= static_cast<std::int32_t> (Channel::perc))
        return static_cast<Piece> (index - static_cast<std::int32_t> (Channel::tom1) +
                                   static_cast<std::int32_t> (Piece::tom1));
    return std::nullopt;
}
} // namespace nq::drums
