/*
 * Makes repeatable test signals and measures buffers, so that tests can state expected values
 * without random input. The functions keep no state: generators return a new vector, and
 * measurements read a span without changing it.
 */
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>
#include "nq/dsp/generators/Lcg32.h"

namespace nq::test::signals
{
/** Test signals and measurements for the dynamics, filter and nonlinear tests. */

inline std::vector<float> sine (double hz, double sampleRate, std::size_t length, float amplitude = 1.0f,
                                double phase = 0.0)
{
    std::vector<float> out (length);
    // The phase is worked out from the index in double precision, so no error builds up over long
    // signals.
    for (std::size_t i = 0; i < length; ++i)
        out[i] = amplitude * static_cast<float> (
                                 std::sin (2.0 * std::numbers::pi * hz * static_cast<double> (i) / sampleRate + phase));
    return out;
}

/** Deterministic white noise in -amplitude..amplitude. */
inline std::vector<float> noise (std::size_t length, float amplitude = 1.0f, std::uint32_t seed = 1)
{
    std::vector<float> out (length);
    // Unsigned arithmetic wraps, and the odd multiplier gives different seeds different starting
    // states.
    std::uint32_t state = seed * 747796405u + 2891336453u;
    for (auto& x : out)
    {
        state = nq::dsp::generators::Lcg32::advance (state);
        // The top 24 bits fit a float exactly. A state of 0 gives -amplitude, 0x80000000 gives 0,
        // and +amplitude itself is not reached.
        x = amplitude * (static_cast<float> (state >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}

inline std::vector<float> impulse (std::size_t length, float height = 1.0f)
{
    std::vector<float> out (length, 0.0f);
    if (length > 0)
        out[0] = height;
    return out;
}

// Passes over NaN, because std::max keeps the old value then; use allFinite to catch one. An empty
// span gives 0.
inline float peak (std::span<const float> x)
{
    float p = 0.0f;
    for (float v : x)
        p = std::max (p, std::abs (v));
    return p;
}

inline float rms (std::span<const float> x)
{
    // Summed in double, so small squares are not lost in a long buffer.
    double sum = 0.0;
    for (float v : x)
        sum += static_cast<double> (v) * v;
    return x.empty() ? 0.0f : static_cast<float> (std::sqrt (sum / static_cast<double> (x.size())));
}

// Equal peaks give the earliest index. An empty span gives 0, which is not a valid index there.
inline std::size_t indexOfPeak (std::span<const float> x)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (std::abs (x[i]) > std::abs (x[best]))
            best = i;
    return best;
}

/** Magnitude in dB of the response `h` (an impulse response) at hz, by a direct DFT. */
inline double responseDb (std::span<const float> h, double hz, double sampleRate)
{
    std::complex<double> sum {};
    const double w = 2.0 * std::numbers::pi * hz / sampleRate;
    for (std::size_t n = 0; n < h.size(); ++n)
        sum += static_cast<double> (h[n]) * std::polar (1.0, -w * static_cast<double> (n));
    return 20.0 * std::log10 (std::abs (sum));
}

// A gain of 0 gives minus infinity and a negative gain gives NaN.
inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

inline bool allFinite (std::span<const float> x)
{
    for (float v : x)
        if (!std::isfinite (v))
            return false;
    return true;
}
} // namespace nq::test::signals
