// An LFO's cycle over a knob chunk: the phase moved on sample by sample as next moves it, the table read
// four samples at a time where the processor has AVX2.
#include "nq/ampsim/pedals/ControlCycleTable.h"

#include <immintrin.h>

namespace nq::ampsim
{
namespace
{
// Asked once when the library loads, so that no audio thread waits on a first call's guard.
const bool cycleRunsAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();

/** valueAt at four phases, lane by lane the same operations (the rows' differences in float, as the
    scalar reading takes them, then in double; no fused multiply-add): the same values. */
__attribute__ ((target ("avx2"))) void valuesAt (const double* at, const float* rowA, const float* rowB, double blend,
                                                 int points, double* out) noexcept
{
    const __m256d x = _mm256_mul_pd (_mm256_loadu_pd (at), _mm256_set1_pd (static_cast<double> (points)));
    const __m128i i = _mm256_cvttpd_epi32 (x);
    const __m256d f = _mm256_sub_pd (x, _mm256_cvtepi32_pd (i));
    const __m128i j = _mm_add_epi32 (i, _mm_set1_epi32 (1));
    const __m128 a0 = _mm_i32gather_ps (rowA, i, 4), a1 = _mm_i32gather_ps (rowA, j, 4);
    const __m128 b0 = _mm_i32gather_ps (rowB, i, 4), b1 = _mm_i32gather_ps (rowB, j, 4);
    const __m256d a = _mm256_add_pd (_mm256_cvtps_pd (a0), _mm256_mul_pd (f, _mm256_cvtps_pd (_mm_sub_ps (a1, a0))));
    const __m256d b = _mm256_add_pd (_mm256_cvtps_pd (b0), _mm256_mul_pd (f, _mm256_cvtps_pd (_mm_sub_ps (b1, b0))));
    _mm256_storeu_pd (out, _mm256_add_pd (a, _mm256_mul_pd (_mm256_set1_pd (blend), _mm256_sub_pd (b, a))));
}
} // namespace

void ControlCycleTable::next (std::span<double> out) noexcept
{
    // The phase and the rows in locals: each store of an output would otherwise read them again.
    double at = phase;
    const double step = increment, mix = blend;
    const float* const a = rowA;
    const float* const b = rowB;
    const auto advance = [&at, step]() noexcept
    {
        at += step;
        if (at >= 1.0)
            at -= 1.0;
        return at;
    };
    std::size_t k = 0;
    if (cycleRunsAvx2)
        for (; k + 4 <= out.size(); k += 4)
        {
            const double phases[4] = { advance(), advance(), advance(), advance() };
            valuesAt (phases, a, b, mix, points, out.data() + k);
        }
    for (; k < out.size(); ++k)
        out[k] = valueAt (advance(), a, b, mix);
    phase = at;
}
} // namespace nq::ampsim
