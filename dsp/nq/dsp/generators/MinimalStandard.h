#pragma once

#include <cmath>
#include <cstdint>

namespace nq::dsp::generators
{
/** The Park-Miller minimal standard generator x' = 48271 x (mod 2^31 - 1), the sequence of std::minstd_rand, with the
    uniform real made of two draws (low part first) as std::generate_canonical<double, 53> makes it from that engine:
    responses synthesised from it keep the sound they were tuned with, on every machine. Seeds are taken modulo the
    modulus and a zero seed becomes 1, since zero would stay zero. noexcept and allocation-free. */
class MinimalStandard
{
public:
    static constexpr std::uint32_t modulus = 2147483647u;

    constexpr explicit MinimalStandard (std::uint32_t seed) noexcept : state (seed % modulus == 0 ? 1u : seed % modulus)
    {
    }

    /** Moves on one step and returns the new state, 1 .. modulus - 1. */
    constexpr std::uint32_t next() noexcept
    {
        state = static_cast<std::uint32_t> (static_cast<std::uint64_t> (state) * 48271u % modulus);
        return state;
    }

    /** A real in [0, 1) from two draws. */
    double nextUnit() noexcept
    {
        constexpr double range = static_cast<double> (modulus - 1);
        const double low = static_cast<double> (next()), high = static_cast<double> (next());
        const double u = ((low - 1.0) + (high - 1.0) * range) / (range * range);
        return u >= 1.0 ? std::nextafter (1.0, 0.0) : u;
    }

    /** A real in [-1, 1) from two draws. */
    double nextBipolar() noexcept { return 2.0 * nextUnit() - 1.0; }

    constexpr std::uint32_t getState() const noexcept { return state; }

private:
    std::uint32_t state;
};
} // namespace nq::dsp::generators
