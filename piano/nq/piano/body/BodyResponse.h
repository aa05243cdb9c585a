#pragma once

#include "nq/piano/board/BoardData.h"

#include <vector>

namespace nq::piano
{
/** The two channels of one synthesised response, of equal length. */
struct StereoResponse
{
    std::vector<float> left, right;
};

/** The room around the instrument. */
struct RoomShape
{
    double decaySeconds = 0.5; ///< 60 dB decay
    double predelaySeconds = 0.005; ///< first reflection
    double lengthSeconds = 0.605;
};

/** The body's radiation above the crossover: 120 ms of decaying third-octave noise bands plus the direct
    impulse, high-passed at the crossover and shaped by warmth and the radiation correction (minimum phase).
    Left uses seed, right seed + 1. Deterministic; message thread (allocates). */
StereoResponse synthesisePlate (const BoardData& board, double warmth, double sampleRate, unsigned seed);

/** Twelve early reflections and a three-band diffuse tail, normalised to unit energy. Left uses seed,
    right seed + 7. Deterministic; message thread (allocates). */
StereoResponse synthesiseRoom (const RoomShape& room, double sampleRate, unsigned seed);

/** The room of the room-size setting 0..1 (held at the ends). */
RoomShape roomShapeFor (double size) noexcept;
} // namespace nq::piano
