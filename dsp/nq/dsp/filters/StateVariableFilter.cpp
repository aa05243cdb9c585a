/*
 * Turns a cutoff and a resonance into coefficients, then runs samples through two integrator
 * states. The coefficients depend on the rate, so prepare comes first and leaves a playable
 * setting. The single path goes through processSample; the four-filter path loads coefficients and
 * states into vector lanes, runs the same recursion and writes the states back, so the two paths
 * can alternate between blocks.
 */
#include "nq/dsp/filters/StateVariableFilter.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::filters
{
void StateVariableFilter::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
    setCutoff (1000.0, 0.0f);
}

void StateVariableFilter::reset() noexcept
{
    i1 = 0.0f;
    i2 = 0.0f;
}

void StateVariableFilter::setCutoff (double hz, float resonance) noexcept
{
    // Stopping at 0.45 of the rate keeps the tangent below its pole at half the rate; at 48000 Hz
    // the ceiling is 21600 Hz. A NaN hz becomes 20, because std::max keeps its first argument when
    // the comparison fails.
    const double fc = std::min (0.45 * sampleRate, std::max (20.0, hz));
    g = static_cast<float> (std::tan (std::numbers::pi * fc / sampleRate));
    if (resonance < 0.0f)
        k = 2.0f;
    else if (resonance > 0.98f)
        k = 2.0f - 2.0f * 0.98f;
    else
        k = 2.0f - 2.0f * resonance;
    // These solve the feedback loop within the current sample: g = 1 and k = 2 give a1 = 1 / 4 and
    // a2 = 0.25.
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
}

void StateVariableFilter::process (std::span<float> samples) noexcept
{
    for (auto& x : samples)
        x = processSample (x);
}

void StateVariableFilter::processLowPassFour (const std::array<StateVariableFilter*, 4>& f,
                                              const std::array<float*, 4>& x, std::size_t n) noexcept
{
    const auto gather = [&f] (float StateVariableFilter::*member)
    { return _mm_set_ps (f[3]->*member, f[2]->*member, f[1]->*member, f[0]->*member); };
    // k is not gathered, since the low-pass output needs the damping only through a1.
    const __m128 a1 = gather (&StateVariableFilter::a1), a2 = gather (&StateVariableFilter::a2);
    const __m128 gain = gather (&StateVariableFilter::g);
    const __m128 two = _mm_set1_ps (2.0f);
    __m128 s1 = gather (&StateVariableFilter::i1), s2 = gather (&StateVariableFilter::i2);

    // the same operations as processSample, lane by lane
    const auto step = [&] (__m128 in)
    {
        const __m128 t = _mm_sub_ps (in, s2);
        const __m128 bp = _mm_add_ps (_mm_mul_ps (a1, s1), _mm_mul_ps (a2, t));
        const __m128 lp = _mm_add_ps (s2, _mm_mul_ps (gain, bp));
        s1 = _mm_sub_ps (_mm_mul_ps (two, bp), s1);
        s2 = _mm_sub_ps (_mm_mul_ps (two, lp), s2);
        return lp;
    };

    std::size_t j = 0;
    for (; j + 4 <= n; j += 4)
    {
        // four samples of each filter, turned so that each vector holds one sample of all four
        __m128 r0 = _mm_loadu_ps (x[0] + j), r1 = _mm_loadu_ps (x[1] + j);
        __m128 r2 = _mm_loadu_ps (x[2] + j), r3 = _mm_loadu_ps (x[3] + j);
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        r0 = step (r0);
        r1 = step (r1);
        r2 = step (r2);
        r3 = step (r3);
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        _mm_storeu_ps (x[0] + j, r0);
        _mm_storeu_ps (x[1] + j, r1);
        _mm_storeu_ps (x[2] + j, r2);
        _mm_storeu_ps (x[3] + j, r3);
    }
    // Up to three samples remain: with n = 10 the vector loop covers 0 to 7 and this one 8 and 9.
    for (; j < n; ++j)
    {
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, step (_mm_set_ps (x[3][j], x[2][j], x[1][j], x[0][j])));
        for (std::size_t k = 0; k < 4; ++k)
            x[k][j] = lanes[k];
    }

    // The states lived only in registers during the run, so the next call depends on this
    // write-back.
    alignas (16) float states[2][4];
    _mm_store_ps (states[0], s1);
    _mm_store_ps (states[1], s2);
    for (std::size_t k = 0; k < 4; ++k)
    {
        f[k]->i1 = states[0][k];
        f[k]->i2 = states[1][k];
    }
}
} // namespace nq::dsp::filters
