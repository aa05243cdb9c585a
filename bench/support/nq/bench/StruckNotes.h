#pragma once

#include <cstddef>

namespace nq::bench
{
/** What the instrument figures play, ours and the peers' alike: a chord of notes struck together at
    the start of a block, let go and struck again every half second (rounded down to whole blocks). */
struct StruckNotes
{
    static constexpr int velocity = 100;

    /** The note-th key of the chord: spread over four octaves from C2, as a full chord across the keyboard. */
    static constexpr int key (int note) noexcept { return 36 + (note * 3) % 48; }

    /** Samples from one strike to the next. */
    static constexpr std::size_t interval (double rate, int block) noexcept
    {
        return (std::size_t) (rate / 2.0) / (std::size_t)block * (std::size_t)block;
    }

    /** Whether the block starting at this sample strikes the chord again. */
    static constexpr bool strikesAt (std::size_t position, double rate, int block) noexcept
    {
        return position % interval (rate, block) == 0;
    }
};
} // namespace nq::bench
