#pragma once

#include "nq/sfz/Region.h"
#include "nq/sfz/SincTable.h"

#include <array>
#include <cstdint>

namespace nq::sfz
{
class CurveSet;
class StreamPool;

/** What every voice of a player reads while it renders: controllers, wheel,
    curves and the render settings. Owned and written by the player on the
    audio thread (settings on the message thread between renders). */
struct PlayState
{
    std::array<float, numControllers> controllers {};
    int pitchBend = 0; // -8192..8191
    const CurveSet* curves = nullptr;
    double sampleRate = 48000.0;
    bool freewheeling = false;
    StreamPool* pool = nullptr;
    std::int64_t underruns = 0;
    bool workersWanted = false; // a ring runs low: wake the workers once after rendering
};

/** Scratch memory of one render, shared by the voices in turn. */
struct RenderScratch
{
    static constexpr int chunkFrames = 256;
    static constexpr double maxRatio = SincTable::maxSpeed;
    static constexpr int maxReach = SincTable::maxReach;
    // The frames a chunk reads at the highest speed, with the kernel's reach on both sides.
    static constexpr int gatherFrames = static_cast<int> (chunkFrames * maxRatio) + 2 * maxReach + 8;

    std::array<std::array<float, gatherFrames>, 2> gathered {};
    std::array<std::array<float, chunkFrames>, 2> voiceOut {};
    std::array<float, chunkFrames> levels {};
    std::array<std::int32_t, chunkFrames> index {}; // gathered frame under each output frame
    std::array<float, chunkFrames> fraction {};
};
} // namespace nq::sfz
