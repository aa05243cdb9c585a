// The unison loop's one source, compiled once per instruction set (see UnisonKernelBaseline.cpp and
// UnisonKernelAvx2.cpp). Lanes are fixed at four or eight so the compiler vectorises them.
#include "nq/wave/engine/UnisonKernel.h"
#include "nq/wave/engine/Wavetable.h"

#include <algorithm>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace
{
/** fixedPosition: the position does not move in this chunk, so both rows are found once. */
template <int lanes, bool fixedPosition, bool accumulate>
void renderLanes (const nq::wave::engine::UnisonJob& job) noexcept
{
    using nq::wave::engine::Wavetable;
    std::uint32_t phase[lanes], increment[lanes];
    float gl[lanes], gr[lanes];
    for (int j = 0; j < lanes; ++j)
    {
        // Lanes past the voice count get zero increment and zero gains: three voices in four lanes
        // leave the fourth reading the table but adding nothing to the sums.
        const bool used = j < job.voices;
        // Read for unused lanes too, so the phase array must hold at least as many entries as
        // there are lanes.
        phase[j] = job.phases[j];
        increment[j] = used ? job.increments[j] : 0u;
        gl[j] = used ? job.gainsLeft[j] : 0.0f;
        gr[j] = used ? job.gainsRight[j] : 0.0f;
    }
    const int frames = job.frameCount;
    float position = job.position, gain = job.gain;
    struct Rows
    {
        const float *r0, *r1;
        float ff;
    };
    // Finds the two neighbouring frames around a position and the blend between them. With 4
    // frames, 0.5 gives x = 1.5, so frames 1 and 2 at ff 0.5; 1.0 gives x = 3, held to frames 2
    // and 3 at ff 1. A single frame yields row 0 twice with ff 0. Only the upper index is limited,
    // so the position must not be negative.
    const auto rowsAt = [&] (float at)
    {
        const float x = at * static_cast<float> (frames - 1);
        const int lower = std::min (static_cast<int> (x), std::max (frames - 2, 0));
        const float ff = x - static_cast<float> (lower);
        const int upper = std::min (lower + 1, frames - 1);
        // Each frame stores its levels one after another, so a row's number is frame * levels +
        // level. The casts widen before multiplying, which keeps large tables clear of int
        // overflow.
        return Rows { job.samples + (static_cast<std::size_t> (lower) * Wavetable::levels +
                                     static_cast<std::size_t> (job.level)) *
                                        Wavetable::rowLength,
                      job.samples + (static_cast<std::size_t> (upper) * Wavetable::levels +
                                     static_cast<std::size_t> (job.level)) *
                                        Wavetable::rowLength,
                      ff };
    };
    // A position step of zero leaves the position as it is (x + 0 is x), so the rows are those of the start.
    Rows fixed {};
    if constexpr (fixedPosition)
        fixed = rowsAt (position);
    for (int n = 0; n < job.length; ++n)
    {
        Rows rows = fixed;
        if constexpr (!fixedPosition)
        {
            // The step is added before the lookup, so the first sample already plays one step on
            // and the last one lands on the ramp's end.
            position += job.positionStep;
            rows = rowsAt (position);
        }
        const float* r0 = rows.r0;
        const float* r1 = rows.r1;
        const float ff = rows.ff;
        float sumL = 0.0f, sumR = 0.0f;
        for (int j = 0; j < lanes; ++j)
        {
            // The top 11 bits pick one of 2048 samples and the low 21 are the fraction: phase
            // 0x80300000 gives index 1025 and fraction 0.5. Index 2047 also reads element 2048, so
            // each row needs one extra sample at its end.
            const std::uint32_t i = phase[j] >> 21;
            const float fraction = static_cast<float> (phase[j] & 0x1FFFFFu) * 0x1.0p-21f;
            const float a = r0[i] + fraction * (r0[i + 1] - r0[i]);
            const float b = r1[i] + fraction * (r1[i + 1] - r1[i]);
            const float s = a + ff * (b - a);
            // Unsigned overflow is the cycle's wrap: 2^32 is one full turn of the table, so no
            // range check is needed.
            phase[j] += increment[j];
            sumL += s * gl[j];
            sumR += s * gr[j];
        }
        // Advanced before use, like the position. The ramp applies once to the summed voices, so
        // all lanes share the same gain at each sample.
        gain += job.gainStep;
        if constexpr (accumulate)
        {
            job.outLeft[n] += gain * sumL;
            job.outRight[n] += gain * sumR;
        }
        else
        {
            job.outLeft[n] = gain * sumL;
            job.outRight[n] = gain * sumR;
        }
    }
    // Only real voices are written back. The advanced position and gain stay local, so the caller
    // has to carry those two on to the next chunk itself.
    for (int j = 0; j < lanes && j < job.voices; ++j)
        job.phases[j] = phase[j];
}

#if defined(__AVX2__)
/** One voice on a still position, eight samples at a time: the phases of eight samples at once and the
    table read by gathers, with the operations of the one-lane loop above in the same order (fused where
    that loop's build fuses them). */
template <bool accumulate>
void renderSingleGathered (const nq::wave::engine::UnisonJob& job) noexcept
{
    using nq::wave::engine::Wavetable;
    // The same row choice as rowsAt above, made once because this path is taken only when the
    // position step is zero. A change to the row layout or the limits must be made in both places.
    const int frames = job.frameCount;
    const float x = job.position * static_cast<float> (frames - 1);
    const int lower = std::min (static_cast<int> (x), std::max (frames - 2, 0));
    const float ff = x - static_cast<float> (lower);
    const int upper = std::min (lower + 1, frames - 1);
    const float* r0 =
        job.samples + (static_cast<std::size_t> (lower) * Wavetable::levels + static_cast<std::size_t> (job.level)) *
                          Wavetable::rowLength;
    const float* r1 =
        job.samples + (static_cast<std::size_t> (upper) * Wavetable::levels + static_cast<std::size_t> (job.level)) *
                          Wavetable::rowLength;
    // With no voices the increment and gains are zero, so the chunk still runs: it adds nothing,
    // or writes silence when not accumulating.
    const std::uint32_t increment = job.voices >= 1 ? job.increments[0] : 0u;
    const float gl = job.voices >= 1 ? job.gainsLeft[0] : 0.0f;
    const float gr = job.voices >= 1 ? job.gainsRight[0] : 0.0f;
    std::uint32_t phase = job.phases[0];
    float gain = job.gain;
    int n = 0;
    // Phase offsets of eight consecutive samples, 0 to 7 increments. The multiply keeps the low 32
    // bits, which is the same wrap that repeated unsigned addition gives.
    const __m256i steps = _mm256_mullo_epi32 (_mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7),
                                              _mm256_set1_epi32 (static_cast<int> (increment)));
    // Each sample reads two neighbours of a row: one 64-bit load fetches both (gathers cost far more here).
    // Samples 0, 1, 4, 5 fill one vector and 2, 3, 6, 7 the other, so that the in-lane shuffles below put the
    // pairs' first and second halves back in sample order.
    struct Neighbours
    {
        __m256 first, second;
    };
    const auto pairsAt = [] (const float* row, const std::uint32_t* at)
    {
        const auto two = [row] (std::uint32_t i, std::uint32_t k)
        {
            // Neither load requires alignment, so a pair may start at an odd index.
            return _mm_loadh_pi (_mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (row + i))),
                                 reinterpret_cast<const __m64*> (row + k));
        };
        const __m256 a = _mm256_insertf128_ps (_mm256_castps128_ps256 (two (at[0], at[1])), two (at[4], at[5]), 1);
        const __m256 b = _mm256_insertf128_ps (_mm256_castps128_ps256 (two (at[2], at[3])), two (at[6], at[7]), 1);
        // Here a holds the pairs of samples 0, 1 | 4, 5 and b those of 2, 3 | 6, 7. Taking the
        // even elements of each half gives the first neighbours in order 0 to 7, and the odd
        // elements give the second ones.
        return Neighbours { _mm256_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)),
                            _mm256_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)) };
    };
    // Whole groups of eight only: a length of 20 takes two passes here and leaves four samples to
    // the loop below.
    for (; n + 8 <= job.length; n += 8)
    {
        const __m256i p = _mm256_add_epi32 (_mm256_set1_epi32 (static_cast<int> (phase)), steps);
        alignas (32) std::uint32_t at[8];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (at), _mm256_srli_epi32 (p, 21));
        // The conversion is a signed one, which is harmless because the masked value stays below
        // 2^21; it also fits a float exactly.
        const __m256 fraction = _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_and_si256 (p, _mm256_set1_epi32 (0x1FFFFF))),
                                               _mm256_set1_ps (0x1.0p-21f));
        const auto [a0, a1] = pairsAt (r0, at);
        const auto [b0, b1] = pairsAt (r1, at);
        const __m256 a = _mm256_fmadd_ps (fraction, _mm256_sub_ps (a1, a0), a0);
        const __m256 b = _mm256_fmadd_ps (fraction, _mm256_sub_ps (b1, b0), b0);
        const __m256 sample = _mm256_fmadd_ps (_mm256_set1_ps (ff), _mm256_sub_ps (b, a), a);
        // A level that does not move in this chunk adds zero at each sample: every gain is the start's.
        __m256 g = _mm256_set1_ps (gain);
        if (job.gainStep != 0.0f)
        {
            alignas (32) float gains[8];
            // Stepped by repeated addition rather than as gain + k * step, so that rounding builds
            // up just as in the one-lane loop.
            for (int k = 0; k < 8; ++k)
            {
                gain += job.gainStep;
                gains[k] = gain;
            }
            g = _mm256_load_ps (gains);
        }
        const __m256 sumL = _mm256_mul_ps (sample, _mm256_set1_ps (gl)),
                     sumR = _mm256_mul_ps (sample, _mm256_set1_ps (gr));
        if constexpr (accumulate)
        {
            _mm256_storeu_ps (job.outLeft + n, _mm256_fmadd_ps (g, sumL, _mm256_loadu_ps (job.outLeft + n)));
            _mm256_storeu_ps (job.outRight + n, _mm256_fmadd_ps (g, sumR, _mm256_loadu_ps (job.outRight + n)));
        }
        else
        {
            _mm256_storeu_ps (job.outLeft + n, _mm256_mul_ps (g, sumL));
            _mm256_storeu_ps (job.outRight + n, _mm256_mul_ps (g, sumR));
        }
        // Eight increments at once wrap to the same phase as eight single additions, so the next
        // group or the remaining samples continue without a jump.
        phase += 8u * increment;
    }
    // The last zero to seven samples, carrying on from the phase and gain the vector loop left.
    for (; n < job.length; ++n)
    {
        const std::uint32_t i = phase >> 21;
        const float fraction = static_cast<float> (phase & 0x1FFFFFu) * 0x1.0p-21f;
        const float a = r0[i] + fraction * (r0[i + 1] - r0[i]);
        const float b = r1[i] + fraction * (r1[i + 1] - r1[i]);
        const float sample = a + ff * (b - a);
        phase += increment;
        gain += job.gainStep;
        if constexpr (accumulate)
        {
            job.outLeft[n] += gain * (sample * gl);
            job.outRight[n] += gain * (sample * gr);
        }
        else
        {
            job.outLeft[n] = gain * (sample * gl);
            job.outRight[n] = gain * (sample * gr);
        }
    }
    if (job.voices >= 1)
        job.phases[0] = phase;
}
#endif

// Turns the job's run-time choices into template arguments, so that the sample loops carry no
// branch for them. The unnamed namespace gives each including source its own copy; with external
// linkage the linker could merge the two builds, and AVX2 code could then run on a processor
// without it.
void renderAny (const nq::wave::engine::UnisonJob& job) noexcept
{
    const auto run = [&]<bool fixedPosition, bool accumulate>()
    {
#if defined(__AVX2__)
        if (fixedPosition && job.voices <= 1)
        {
            renderSingleGathered<accumulate> (job);
            return;
        }
#endif
        // Takes the smallest lane count that fits: three voices run in four lanes, five in eight.
        // Voices beyond eight would not be rendered.
        if (job.voices <= 1)
            renderLanes<1, fixedPosition, accumulate> (job);
        else if (job.voices <= 4)
            renderLanes<4, fixedPosition, accumulate> (job);
        else
            renderLanes<8, fixedPosition, accumulate> (job);
    };
    // An exact comparison is right here: any other step, however small, moves the position and
    // needs its rows looked up per sample.
    if (job.positionStep == 0.0f)
    {
        if (job.accumulate)
            run.template operator()<true, true>();
        else
            run.template operator()<true, false>();
    }
    else if (job.accumulate)
        run.template operator()<false, true>();
    else
        run.template operator()<false, false>();
}
} // namespace
