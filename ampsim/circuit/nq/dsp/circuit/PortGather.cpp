/*
 * Two reads of scattered doubles, each written as a plain loop and as an AVX2 loop giving the same
 * values. The processor is asked during static initialisation, and the exported pointers then keep
 * the form it can run. Calls go through those pointers, so they must come after this
 * initialisation.
 */
#include "nq/dsp/circuit/PortGather.h"

#include <immintrin.h>

namespace nq::dsp::circuit::portkernels
{
namespace
{
void readSignedPlain (const double* voltage, const std::size_t* unknown, const double* sign, double* out,
                      std::size_t count) noexcept
{
    for (std::size_t j = 0; j < count; ++j)
        out[j] = sign[j] * voltage[unknown[j]];
}

// The attribute lets this function alone use AVX2 in a baseline build, so it may run only where
// runsAvx2() holds.
__attribute__ ((target ("avx2"))) void readSignedAvx2 (const double* voltage, const std::size_t* unknown,
                                                       const double* sign, double* out, std::size_t count) noexcept
{
    // The gather takes each index as a 64-bit lane straight from the array.
    static_assert (sizeof (std::size_t) == sizeof (long long));
    std::size_t j = 0;
    // With count 10, vectors cover 0 to 7 and the loop below takes 8 and 9.
    for (; j + 4 <= count; j += 4)
    {
        const __m256i at = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (unknown + j));
        _mm256_storeu_pd (out + j, _mm256_mul_pd (_mm256_loadu_pd (sign + j), _mm256_i64gather_pd (voltage, at, 8)));
    }
    for (; j < count; ++j)
        out[j] = sign[j] * voltage[unknown[j]];
}

void pickPlain (const double* from, const std::uint32_t* index, double* out, std::size_t count) noexcept
{
    for (std::size_t r = 0; r < count; ++r)
        out[r] = from[index[r]];
}

__attribute__ ((target ("avx2"))) void pickAvx2 (const double* from, const std::uint32_t* index, double* out,
                                                 std::size_t count) noexcept
{
    std::size_t r = 0;
    // The indices are ports' (far below 2^31): read as signed, the same. Every lane is gathered (the
    // masked form: the plain one leaves its unused source undefined).
    const __m256d every = _mm256_castsi256_pd (_mm256_set1_epi64x (-1));
    for (; r + 4 <= count; r += 4)
    {
        // Four 32-bit indices fill 128 bits; a wider load could read past the array's end.
        const __m128i at = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (index + r));
        _mm256_storeu_pd (out + r, _mm256_mask_i32gather_pd (_mm256_setzero_pd(), from, at, every, 8));
    }
    for (; r < count; ++r)
        out[r] = from[index[r]];
}

bool runsAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}
} // namespace

const SignedRead readSigned = runsAvx2() ? &readSignedAvx2 : &readSignedPlain;
const Pick pick = runsAvx2() ? &pickAvx2 : &pickPlain;
} // namespace nq::dsp::circuit::portkernels
