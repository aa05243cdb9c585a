#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <span>

namespace nq::ampsim
{
/** An inner sample on its way into a pedal's circuits and out of them: one not finite as 0, the rest
    within +-limit. One at a time, and a run two at a time by SSE2 with the same values: its max and
    min compare as std::clamp's max and min do, and a lane that is not finite is masked to 0.
    Allocation-free and lock-free. */
inline double cleanInnerInput (float x, double limit) noexcept
{
    return std::isfinite (x) ? std::clamp (static_cast<double> (x), -limit, limit) : 0.0;
}

inline float keptInnerOutput (double y, double limit) noexcept
{
    return std::isfinite (y) ? static_cast<float> (std::clamp (y, -limit, limit)) : 0.0f;
}

/** Two doubles limited as std::clamp (v, -limit, limit) limits each, and 0 in a lane not finite. */
inline __m128d limited (__m128d v, __m128d lowest, __m128d highest) noexcept
{
    const __m128d size = _mm_andnot_pd (_mm_set1_pd (-0.0), v);
    const __m128d finite = _mm_cmple_pd (size, _mm_set1_pd (std::numeric_limits<double>::max()));
    return _mm_and_pd (finite, _mm_min_pd (highest, _mm_max_pd (lowest, v)));
}

/** cleanInnerInput over a run, `in` into `out` (as many). */
inline void cleanInnerInputs (std::span<const float> in, std::span<double> out, double limit) noexcept
{
    assert (out.size() >= in.size());
    const __m128d lowest = _mm_set1_pd (-limit), highest = _mm_set1_pd (limit);
    std::size_t i = 0;
    for (; i + 2 <= in.size(); i += 2)
    {
        const __m128d x =
            _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (in.data() + i))));
        _mm_storeu_pd (out.data() + i, ampsim::limited (x, lowest, highest));
    }
    if (i < in.size())
        out[i] = cleanInnerInput (in[i], limit);
}

/** keptInnerOutput over a run, `in` into `out` (as many); returns the larger of `peak` and the run's
    largest size. */
inline float keepInnerOutputs (std::span<const double> in, std::span<float> out, double limit, float peak) noexcept
{
    assert (out.size() >= in.size());
    const __m128d lowest = _mm_set1_pd (-limit), highest = _mm_set1_pd (limit);
    __m128 largest = _mm_set1_ps (peak);
    std::size_t i = 0;
    for (; i + 2 <= in.size(); i += 2)
    {
        // The upper two lanes of the conversion are 0: they leave the largest as it is.
        const __m128 y = _mm_cvtpd_ps (ampsim::limited (_mm_loadu_pd (in.data() + i), lowest, highest));
        _mm_storel_pi (reinterpret_cast<__m64*> (out.data() + i), y);
        largest = _mm_max_ps (_mm_andnot_ps (_mm_set1_ps (-0.0f), y), largest);
    }
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, largest);
    peak = std::max ({ lanes[0], lanes[1], lanes[2], lanes[3] });
    if (i < in.size())
    {
        out[i] = keptInnerOutput (in[i], limit);
        peak = std::max (peak, std::abs (out[i]));
    }
    return peak;
}
} // namespace nq::ampsim
