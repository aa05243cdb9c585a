#pragma once

#include <cstdint>

namespace nq::dsp::generators
{
/** Marsaglia's 32-bit xorshift (shifts 13, 17, 5): a fast, seeded noise source whose sequence is the same on every
    machine. Every non-zero state gives a sequence of period 2^32 - 1 that never reaches zero; a zero state stays zero.
    noexcept, allocation-free and lock-free, so it runs on the audio thread. Map its bits with RandomUnit.h. */
class Xorshift32
{
public:
    constexpr explicit Xorshift32 (std::uint32_t seed) noexcept : state (seed) {}

    /** The state that follows x; for owners that keep the state in a field of their own. */
    static constexpr std::uint32_t advance (std::uint32_t x) noexcept
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }

    /** Moves on one step and returns the new state. */
    constexpr std::uint32_t next() noexcept
    {
        state = advance (state);
        return state;
    }

    constexpr std::uint32_t getState() const noexcept { return state; }

private:
    std::uint32_t state;
};
} // namespace nq::dsp::generators
