#pragma once

#include "nq/drums/engine/KitSettings.h"
#include "nq/drums/kit/KitPieces.h"
#include "nq/drums/room/RoomShape.h"

#include <array>
#include <cstdint>

namespace nq::drums
{
/** What one microphone hears of each piece: a gain (0: no path) and a delay in samples. */
struct MicPaths
{
    std::array<float, pieceCount> gains {};
    std::array<std::int32_t, pieceCount> delays {};
};

struct MicPlacement
{
    Position mic;
    Position target;
};

/** The eighteen microphones' paths and the stereo pairs' positions. */
struct MicRouting
{
    std::array<MicPaths, closeChannelCount> closeMics {};
    std::array<MicPaths, 2> overheads {};
    std::array<MicPaths, 2> roomMics {};
    std::array<Position, 2> overheadPositions {};
    std::array<Position, 2> roomPositions {};
};

double distance (const Position& a, const Position& b) noexcept;
/** Where a piece stands in kit coordinates: x to the drummer's right, y away, z up. */
Position piecePosition (Piece piece) noexcept;
Position kitCentre() noexcept;
MicPlacement closeMicPlacement (Channel channel, double distance) noexcept;

/** The paths of every microphone for the setup. Pure. */
MicRouting computeRouting (const MicSetup& setup, double sampleRate) noexcept;
} // namespace nq::drums
