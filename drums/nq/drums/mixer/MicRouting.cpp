/*
 * Works out how loud and how late each drum piece reaches each microphone, from fixed piece
 * positions in metres and the microphone setup. computeRouting places the close microphones, the
 * overhead pair and the room pair in turn, and fillPaths converts each placement into gains and
 * delays. Nothing is kept between calls.
 */
#include "nq/drums/mixer/MicRouting.h"

#include <algorithm>
#include <cmath>

namespace nq::drums
{
namespace
{
// Indexed by the value of Piece, so the rows must follow that enum's order. Moving a row also
// shifts kitCentre, and with it the overheads.
constexpr std::array<Position, pieceCount> positions { {
    { 0.0, 0.45, 0.35 },
    { -0.3, 0.1, 0.65 },
    { -0.12, 0.35, 0.85 },
    { 0.15, 0.35, 0.85 },
    { 0.5, 0.15, 0.55 },
    { 0.65, -0.15, 0.5 },
    { -0.6, 0.15, 0.9 },
    { -0.45, 0.55, 1.35 },
    { 0.35, 0.65, 1.4 },
    { 0.85, 0.4, 1.3 },
    { 0.75, 0.2, 1.1 },
    { 0.3, 0.55, 0.95 },
} };

// The floor on the length avoids a division by zero; a zero vector comes back as zero.
Position unit (double x, double y, double z) noexcept
{
    const double length = std::max (std::sqrt (x * x + y * y + z * z), 1e-9);
    return { x / length, y / length, z / length };
}

Position towards (const Position& from, const Position& to) noexcept
{
    return unit (to.x - from.x, to.y - from.y, to.z - from.z);
}

// Each gain falls with distance, is optionally shaped by direction, and each delay is the travel
// time less delayOffset.
void fillPaths (MicPaths& paths, const Position& mic, const Position& axis, bool directional, double gain,
                double sampleRate, double delayOffset) noexcept
{
    // Caps delays just under 50 ms: 2399 samples at 48000 Hz.
    const int maxDelay = static_cast<int> (0.05 * sampleRate) - 1;
    for (const Piece piece : allPieces)
    {
        const auto j = static_cast<std::size_t> (piece);
        const Position& source = positions[j];
        double r = distance (mic, source);
        double t = r / 343.0;
        // Nearer than 5 cm counts as 5 cm, so the gain cannot exceed 20 times the given one.
        if (r < 0.05)
        {
            r = 0.05;
            t = 0.05 / 343.0;
        }
        double g = gain / r;
        if (directional)
        {
            const Position direction = towards (mic, source);
            const double cosine = axis.x * direction.x + axis.y * direction.y + axis.z * direction.z;
            // Cardioid pickup: 1 for a piece on the axis, 0.5 at its side and 0 directly behind.
            g *= (1.0 + cosine) / 2.0;
        }
        // Sound that would arrive before the offset gets no delay. With no offset, 0.686 m takes 2
        // ms, or 96 samples at 48000 Hz.
        const double delay = std::round (std::max (t - delayOffset, 0.0) * sampleRate);
        paths.gains[j] = static_cast<float> (g);
        paths.delays[j] = std::clamp (static_cast<int> (delay), 0, std::max (maxDelay, 0));
    }
}
} // namespace

double distance (const Position& a, const Position& b) noexcept
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt (dx * dx + dy * dy + dz * dz);
}

Position piecePosition (Piece piece) noexcept { return positions[static_cast<std::size_t> (piece)]; }

Position kitCentre() noexcept
{
    Position sum;
    for (const auto& p : positions)
        sum.x += p.x, sum.y += p.y, sum.z += p.z;
    return { sum.x / pieceCount, sum.y / pieceCount, sum.z / pieceCount };
}

MicPlacement closeMicPlacement (Channel channel, double d) noexcept
{
    const auto piece = pieceForChannel (channel);
    if (!piece)
        return {};
    MicPlacement placement;
    placement.target = piecePosition (*piece);
    placement.mic = placement.target;
    // The two kick positions and the snare bottom are fixed and ignore d. The others sit 0.12 m
    // towards the drummer and 2 cm higher than d above the piece.
    switch (channel)
    {
        case Channel::kickIn: placement.mic.y -= 0.1; break;
        case Channel::kickOut: placement.mic.y += 0.35; break;
        case Channel::snareBottom: placement.mic.z -= 0.25; break;
        default:
            placement.mic.y -= 0.12;
            placement.mic.z += d + 0.02;
            break;
    }
    return placement;
}

MicRouting computeRouting (const MicSetup& setup, double sampleRate) noexcept
{
    MicRouting routing;
    for (int c = 0; c < closeChannelCount; ++c)
    {
        const auto channel = static_cast<Channel> (c);
        const double d = std::max (setup.closeDistances[static_cast<std::size_t> (c)], 0.02);
        const MicPlacement placement = closeMicPlacement (channel, d);
        MicPaths& paths = routing.closeMics[static_cast<std::size_t> (c)];
        // Scaling by d makes the gain relative to a source at the close distance: d of 0.05, a
        // bleed of 1 and a piece 0.5 m away give 0.1 before the cardioid factor. Delays likewise
        // count from the travel time over d.
        fillPaths (paths, placement.mic, towards (placement.mic, placement.target), true, d * setup.bleed, sampleRate,
                   d / 343.0);
        const float scale = channel == Channel::kickIn ? 0.15f : (channel == Channel::snareBottom ? 0.5f : 1.0f);
        // Read without a check, so every close channel must map to a piece.
        const auto own = static_cast<std::size_t> (*pieceForChannel (channel));
        // The microphone's own piece is silenced here, which leaves these paths with the bleed of
        // the other pieces alone.
        for (std::size_t j = 0; j < pieceCount; ++j)
            paths.gains[j] = j == own ? 0.0f : paths.gains[j] * scale;
    }

    const Position centre = kitCentre();
    const Position overhead { centre.x, centre.y - 0.1, setup.overheadHeight + 1.3 };
    const Position axis = towards (overhead, centre);
    // Tilts the downward axis to either side by about the given angle, so 45 degrees opens the
    // pair to roughly 90. halfGap is half the distance between the two microphones.
    auto directionalPair = [&] (double halfGap, double angleDegrees)
    {
        const double s = std::sin (angleDegrees * 3.14159265358979323846 / 180.0);
        const double k = std::cos (angleDegrees * 3.14159265358979323846 / 180.0);
        const Position left { centre.x - halfGap, overhead.y, overhead.z };
        const Position right { centre.x + halfGap, overhead.y, overhead.z };
        fillPaths (routing.overheads[0], left, unit (axis.x - s, axis.y, axis.z * k), true, 1.0, sampleRate, 0.0);
        fillPaths (routing.overheads[1], right, unit (axis.x + s, axis.y, axis.z * k), true, 1.0, sampleRate, 0.0);
        routing.overheadPositions = { left, right };
    };
    // 0 is a spaced pair that hears equally in all directions, 1 a pair at one point, 2 a pair 17
    // cm apart. Any other value leaves the overhead gains at zero.
    switch (setup.pattern)
    {
        case 0:
        {
            const Position left { centre.x - setup.overheadSpacing / 2.0, overhead.y, overhead.z };
            const Position right { centre.x + setup.overheadSpacing / 2.0, overhead.y, overhead.z };
            fillPaths (routing.overheads[0], left, {}, false, 1.0, sampleRate, 0.0);
            fillPaths (routing.overheads[1], right, {}, false, 1.0, sampleRate, 0.0);
            routing.overheadPositions = { left, right };
            break;
        }
        case 1: directionalPair (0.0, 45.0); break;
        case 2: directionalPair (0.085, 55.0); break;
        default: break;
    }

    // The pair widens as it moves back: a room distance of 2 gives a width of 1.5 m, so the
    // microphones stand at x of -0.75 and 0.75.
    const double w = 1.0 + 0.25 * setup.roomDistance;
    const double y = positions[0].y + setup.roomDistance;
    routing.roomPositions = { Position { -w / 2.0, y, 1.6 }, Position { w / 2.0, y, 1.6 } };
    // No offset is taken off, so the room microphones keep their full travel time up to the cap.
    for (std::size_t side = 0; side < 2; ++side)
        fillPaths (routing.roomMics[side], routing.roomPositions[side], {}, false, 1.0, sampleRate, 0.0);
    return routing;
}
} // namespace nq::drums
