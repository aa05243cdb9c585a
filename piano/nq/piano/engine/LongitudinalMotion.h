#pragma once

#include "nq/piano/board/ScaleDesign.h"

#include <cstddef>
#include <span>

namespace nq::piano
{
/**
    A key's longitudinal string motion: the squared transverse motion, smoothed and without its slow part,
    rings two resonances at the string's longitudinal frequency and its octave and adds to the key's sound.
    Up to eight keys run side by side, one to a lane, on the kernel path. Audio thread, allocates nothing.
*/
class LongitudinalMotion
{
public:
    static constexpr std::size_t maxTogether = 8;

    /** The note's gain and resonances at the given coupling and sample period; the resonances start from rest,
        the smoothing keeps its state. */
    void configure (const NoteParameters& note, double coupling, double samplePeriod) noexcept;
    /** Every state to rest. */
    void clear() noexcept;

    /** Whether the motion adds anything to a block of the key's strings: a quiet block with the resonances at
        rest only keeps its last sample for the smoothing and needs no render. */
    bool needsBlock (std::span<const float> strings) noexcept;
    /** Adds the motion of a block to the key's strings, in place. */
    void add (std::span<float> strings) noexcept;
    /** The same for count <= maxTogether keys at once, each with its own n-sample block. */
    static void addTogether (LongitudinalMotion* const* motions, float* const* strings, std::size_t count,
                             std::size_t n) noexcept;

private:
    struct Resonance
    {
        float poleRe = 0.0f, poleIm = 0.0f, gain = 0.0f, stateRe = 0.0f, stateIm = 0.0f;
    };

    float gain = 0.0f;
    float smoothingCoefficient = 0.0f, smoothed = 0.0f;
    float squareCoefficient = 0.0f, squareAverage = 0.0f;
    Resonance first, second;
};
} // namespace nq::piano
