#pragma once

#include <cstdint>

namespace nq::dsp::generators
{
/** The 32-bit linear congruential generator x' = 1664525 x + 1013904223 (mod 2^32): full period 2^32 from any seed,
    zero included, and the same sequence on every machine. Its low bits repeat with short periods, so map its top bits
    (toUnit24, toBipolar24 in RandomUnit.h). noexcept, allocation-free and lock-free, so it runs on the audio thread. */
class Lcg32
{
public:
    constexpr explicit Lcg32 (std::uint32_t seed) noexcept : state (seed) {}

    /** The state that follows x; for owners that keep the state in a field of their own. */
    static constexpr std::uint32_t advance (std::uint32_t x) noexcept { return x * 1664525u + 1013904223u; }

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
