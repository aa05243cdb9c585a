#include "nq/drums/mixer/Saturation.h"

#include <cmath>

#include <emmintrin.h>

namespace nq::drums
{
namespace
{
/** tanh of two doubles: (1 − e^−2a) / (1 + e^−2a) with a = |u|, below 2^−13 the series u − u³/3. */
__m128d tanhTwo (__m128d u) noexcept
{
    const __m128d signBit = _mm_set1_pd (-0.0);
    const __m128d one = _mm_set1_pd (1.0);
    // Beyond 20 the result is 1 in double already; the minimum keeps a NaN a NaN.
    const __m128d a = _mm_min_pd (_mm_set1_pd (20.0), _mm_andnot_pd (signBit, u));

    // e^z for z = −2a in [−40, 0]: z = n ln 2 + r with |r| ≤ ln 2 / 2, e^r by its series to r¹¹.
    const __m128d z = _mm_mul_pd (_mm_set1_pd (-2.0), a);
    const __m128d shifter = _mm_set1_pd (0x1.8p52);
    const __m128d shifted = _mm_add_pd (_mm_mul_pd (z, _mm_set1_pd (1.4426950408889634)), shifter);
    const __m128d n = _mm_sub_pd (shifted, shifter);
    __m128d r = _mm_sub_pd (z, _mm_mul_pd (n, _mm_set1_pd (6.93147180369123816490e-01)));
    r = _mm_sub_pd (r, _mm_mul_pd (n, _mm_set1_pd (1.90821492927058770002e-10)));
    constexpr double inverseFactorials[] {
        1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0,
        1.0 / 120.0,      1.0 / 24.0,      1.0 / 6.0,      0.5,           1.0,          1.0
    };
    __m128d p = _mm_set1_pd (inverseFactorials[0]);
    for (int i = 1; i < 12; ++i)
        p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (inverseFactorials[i]));
    // 2^n from n's bits: n lies in [−58, 0], so n + 1023 is a positive exponent.
    const __m128i exponent = _mm_add_epi32 (_mm_cvtpd_epi32 (n), _mm_set1_epi32 (1023));
    const __m128d scale = _mm_castsi128_pd (_mm_slli_epi64 (_mm_unpacklo_epi32 (exponent, _mm_setzero_si128()), 52));
    const __m128d e = _mm_mul_pd (p, scale);
    const __m128d ratio = _mm_div_pd (_mm_sub_pd (one, e), _mm_add_pd (one, e));

    const __m128d a2 = _mm_mul_pd (a, a);
    const __m128d series = _mm_sub_pd (a, _mm_mul_pd (_mm_mul_pd (a, a2), _mm_set1_pd (1.0 / 3.0)));
    const __m128d small = _mm_cmplt_pd (a, _mm_set1_pd (0x1p-13));
    const __m128d magnitude = _mm_or_pd (_mm_and_pd (small, series), _mm_andnot_pd (small, ratio));
    return _mm_or_pd (magnitude, _mm_and_pd (signBit, u));
}
} // namespace

void saturate (float* samples, int numSamples, float drive, float output) noexcept
{
    int k = 0;
    for (; k + 1 < numSamples; k += 2)
    {
        const __m128d u =
            _mm_setr_pd (static_cast<double> (drive * samples[k]), static_cast<double> (drive * samples[k + 1]));
        alignas (16) double t[2];
        _mm_store_pd (t, tanhTwo (u));
        samples[k] = static_cast<float> (t[0]) * output;
        samples[k + 1] = static_cast<float> (t[1]) * output;
    }
    if (k < numSamples)
    {
        alignas (16) double t[2];
        _mm_store_pd (t, tanhTwo (_mm_set1_pd (static_cast<double> (drive * samples[k]))));
        samples[k] = static_cast<float> (t[0]) * output;
    }
}
} // namespace nq::drums
