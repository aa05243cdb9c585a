#pragma once

#include "nq/dsp/generators/Lcg32.h"

#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>

namespace nq::bench
{
/** Plucked notes (a decaying tone with its overtones and a little noise), a new one every half
    second: what Brasko's speed figures play. */
inline std::vector<float> guitarLike (double rate, double seconds)
{
    std::vector<float> out ((std::size_t) (rate * seconds));
    std::uint32_t state = 777u;
    const double notes[] = { 82.4, 110.0, 146.8, 196.0, 246.9, 329.6 };
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        state = nq::dsp::generators::Lcg32::advance (state);
        const double t = std::fmod ((double)i / rate, 0.5);
        const double f = notes[(i / (std::size_t) (rate * 0.5)) % 6];
        double s = 0.0;
        for (int h = 1; h <= 6; ++h)
            s += std::sin (2.0 * 3.14159265358979 * f * h * t) / (h * h);
        out[i] = (float)(0.4 * s * std::exp (-4.0 * t) + 0.005 * ((double)(state >> 8) / 8388608.0 - 1.0));
    }
    return out;
}

/** The calling thread's CPU time in seconds: what a figure of one thread counts, whatever else runs. */
inline double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + 1.0e-9 * (double)t.tv_nsec;
}
} // namespace nq::bench
