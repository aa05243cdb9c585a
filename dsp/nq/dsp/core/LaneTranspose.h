#pragma once

// Line-major blocks (each delay line's samples in a row) to sample-major ones (each sample's lines in
// a row) and back, four by four in SSE registers, so a reverb can run its lines side by side in lanes.
#include <array>
#include <cstddef>

#include <xmmintrin.h>

namespace nq::dsp::core
{
/** Transposes the 4x4 block whose rows start at `from` into rows starting at `to`. */
inline void transpose4x4 (const std::array<const float*, 4>& from, const std::array<float*, 4>& to) noexcept
{
    __m128 r0 = _mm_loadu_ps (from[0]), r1 = _mm_loadu_ps (from[1]);
    __m128 r2 = _mm_loadu_ps (from[2]), r3 = _mm_loadu_ps (from[3]);
    _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
    _mm_storeu_ps (to[0], r0);
    _mm_storeu_ps (to[1], r1);
    _mm_storeu_ps (to[2], r2);
    _mm_storeu_ps (to[3], r3);
}

/** samples[i][j] = lines[j][i] for the first n samples; lines is a multiple of four. */
template <std::size_t lineCount, std::size_t capacity>
void linesToSamples (const std::array<std::array<float, capacity>, lineCount>& lines,
                     std::array<std::array<float, lineCount>, capacity>& samples, std::size_t n) noexcept
{
    static_assert (lineCount % 4 == 0);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (std::size_t q = 0; q < lineCount; q += 4)
            transpose4x4 ({ &lines[q][i], &lines[q + 1][i], &lines[q + 2][i], &lines[q + 3][i] },
                          { &samples[i][q], &samples[i + 1][q], &samples[i + 2][q], &samples[i + 3][q] });
    for (; i < n; ++i)
        for (std::size_t j = 0; j < lineCount; ++j)
            samples[i][j] = lines[j][i];
}

/** lines[j][i] = samples[i][j] for the first n samples; lines is a multiple of four. */
template <std::size_t lineCount, std::size_t capacity>
void samplesToLines (const std::array<std::array<float, lineCount>, capacity>& samples,
                     std::array<std::array<float, capacity>, lineCount>& lines, std::size_t n) noexcept
{
    static_assert (lineCount % 4 == 0);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (std::size_t q = 0; q < lineCount; q += 4)
            transpose4x4 ({ &samples[i][q], &samples[i + 1][q], &samples[i + 2][q], &samples[i + 3][q] },
                          { &lines[q][i], &lines[q + 1][i], &lines[q + 2][i], &lines[q + 3][i] });
    for (; i < n; ++i)
        for (std::size_t j = 0; j < lineCount; ++j)
            lines[j][i] = samples[i][j];
}
} // namespace nq::dsp::core
