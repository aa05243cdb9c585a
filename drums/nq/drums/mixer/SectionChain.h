#pragma once

#include "nq/dsp/filters/Biquad.h"

#include <array>
#include <cmath>
#include <cstddef>

#include <xmmintrin.h>

namespace nq::drums
{
/** Up to Capacity second-order sections in series, of which a chosen few run. Each sample passes
    through all of them before the next one starts, so the sections' recursions overlap instead
    of each waiting on its own previous sample; the arithmetic per section is that of
    dsp::filters::Biquad, so the result is the same as running them one after another. */
template <std::size_t Capacity>
class SectionChain
{
public:
    using Coefficients = dsp::filters::BiquadCoefficients<float>;

    void setCoefficients (std::size_t index, const Coefficients& c) noexcept { coefficients[index] = c; }
    const Coefficients& getCoefficients (std::size_t index) const noexcept { return coefficients[index]; }
    /** Clears every section's state; the coefficients stay. A state that turned NaN or
        infinite is cleared by itself at the end of the block that made it so. */
    void reset() noexcept
    {
        s1.fill (0.0f);
        s2.fill (0.0f);
    }
    void resetSection (std::size_t index) noexcept { s1[index] = s2[index] = 0.0f; }

    /** Runs the listed sections in list order, in place. */
    void process (const std::size_t* indices, std::size_t count, float* samples, int numSamples) noexcept
    {
        switch (count)
        {
            case 0: return;
            case 1: return run<1> (indices, samples, numSamples);
            case 2: return run<2> (indices, samples, numSamples);
            case 3: return run<3> (indices, samples, numSamples);
            case 4: return run<4> (indices, samples, numSamples);
            case 5: return run<5> (indices, samples, numSamples);
            case 6: return run<6> (indices, samples, numSamples);
            default: return run<Capacity> (indices, samples, numSamples);
        }
    }

    /** Four chains over four signals at once, one per vector lane, each exactly as process() would
        run it; every chain runs count sections of its own list. */
    static void processFour (const std::array<SectionChain*, 4>& chains, const std::array<const std::size_t*, 4>& indices, std::size_t count,
                             const std::array<float*, 4>& samples, int numSamples) noexcept
    {
        switch (count)
        {
            case 0: return;
            case 1: return runFour<1> (chains, indices, samples, numSamples);
            case 2: return runFour<2> (chains, indices, samples, numSamples);
            case 3: return runFour<3> (chains, indices, samples, numSamples);
            case 4: return runFour<4> (chains, indices, samples, numSamples);
            case 5: return runFour<5> (chains, indices, samples, numSamples);
            case 6: return runFour<6> (chains, indices, samples, numSamples);
            default: return runFour<Capacity> (chains, indices, samples, numSamples);
        }
    }

private:
    template <std::size_t N>
    static void runFour (const std::array<SectionChain*, 4>& chains, const std::array<const std::size_t*, 4>& indices, const std::array<float*, 4>& samples,
                         int numSamples) noexcept
    {
        if constexpr (N <= Capacity)
        {
            struct Lanes
            {
                __m128 b0, b1, b2, a1, a2, z1, z2;
            };
            std::array<Lanes, N> s;
            auto gather = [&] (std::size_t i, auto field)
            { return _mm_setr_ps (field (*chains[0], indices[0][i]), field (*chains[1], indices[1][i]), field (*chains[2], indices[2][i]), field (*chains[3], indices[3][i])); };
            for (std::size_t i = 0; i < N; ++i)
            {
                s[i].b0 = gather (i, [] (const SectionChain& c, std::size_t j)
                                  { return c.coefficients[j].b0; });
                s[i].b1 = gather (i, [] (const SectionChain& c, std::size_t j)
                                  { return c.coefficients[j].b1; });
                s[i].b2 = gather (i, [] (const SectionChain& c, std::size_t j)
                                  { return c.coefficients[j].b2; });
                s[i].a1 = gather (i, [] (const SectionChain& c, std::size_t j)
                                  { return c.coefficients[j].a1; });
                s[i].a2 = gather (i, [] (const SectionChain& c, std::size_t j)
                                  { return c.coefficients[j].a2; });
                s[i].z1 = gather (i, [] (const SectionChain& c, std::size_t j)
                                  { return c.s1[j]; });
                s[i].z2 = gather (i, [] (const SectionChain& c, std::size_t j)
                                  { return c.s2[j]; });
            }
            float* const a = samples[0];
            float* const b = samples[1];
            float* const c = samples[2];
            float* const d = samples[3];
            for (int k = 0; k < numSamples; ++k)
            {
                __m128 x = _mm_setr_ps (a[k], b[k], c[k], d[k]);
                for (std::size_t i = 0; i < N; ++i)
                {
                    const __m128 y = _mm_add_ps (_mm_mul_ps (s[i].b0, x), s[i].z1);
                    s[i].z1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (s[i].b1, x), _mm_mul_ps (s[i].a1, y)), s[i].z2);
                    s[i].z2 = _mm_sub_ps (_mm_mul_ps (s[i].b2, x), _mm_mul_ps (s[i].a2, y));
                    x = y;
                }
                alignas (16) float out[4];
                _mm_store_ps (out, x);
                a[k] = out[0];
                b[k] = out[1];
                c[k] = out[2];
                d[k] = out[3];
            }
            for (std::size_t i = 0; i < N; ++i)
            {
                alignas (16) float z1[4], z2[4];
                _mm_store_ps (z1, s[i].z1);
                _mm_store_ps (z2, s[i].z2);
                for (std::size_t lane = 0; lane < 4; ++lane)
                    chains[lane]->store (indices[lane][i], z1[lane], z2[lane]);
            }
        }
    }

    template <std::size_t N>
    void run (const std::size_t* indices, float* samples, int numSamples) noexcept
    {
        if constexpr (N <= Capacity)
        {
            // Local copies: the samples could alias the members, which would force reloads per sample.
            std::array<Coefficients, N> c;
            std::array<float, N> z1, z2;
            for (std::size_t i = 0; i < N; ++i)
            {
                c[i] = coefficients[indices[i]];
                z1[i] = s1[indices[i]];
                z2[i] = s2[indices[i]];
            }
            for (int k = 0; k < numSamples; ++k)
            {
                float x = samples[k];
                for (std::size_t i = 0; i < N; ++i)
                {
                    const float y = c[i].b0 * x + z1[i];
                    z1[i] = c[i].b1 * x - c[i].a1 * y + z2[i];
                    z2[i] = c[i].b2 * x - c[i].a2 * y;
                    x = y;
                }
                samples[k] = x;
            }
            for (std::size_t i = 0; i < N; ++i)
                store (indices[i], z1[i], z2[i]);
        }
    }

    /** A recursion never leaves a NaN or infinite state by itself: such a section starts again from rest. */
    void store (std::size_t index, float z1, float z2) noexcept
    {
        const bool finite = std::isfinite (z1) && std::isfinite (z2);
        s1[index] = finite ? z1 : 0.0f;
        s2[index] = finite ? z2 : 0.0f;
    }

    std::array<Coefficients, Capacity> coefficients {};
    std::array<float, Capacity> s1 {}, s2 {};
};

/** One signal to run through one chain: count sections of the list at indices. */
template <std::size_t Capacity>
struct ChainJob
{
    SectionChain<Capacity>* chain = nullptr;
    const std::size_t* indices = nullptr;
    std::size_t count = 0;
    float* samples = nullptr;
};

/** Runs every job, four of equal length at a time side by side, the rest one by one. */
template <std::size_t Capacity>
void runChains (const ChainJob<Capacity>* jobs, std::size_t jobCount, int numSamples) noexcept
{
    for (std::size_t count = 1; count <= Capacity; ++count)
    {
        std::array<const ChainJob<Capacity>*, 4> group {};
        std::size_t filled = 0;
        for (std::size_t j = 0; j < jobCount; ++j)
        {
            if (jobs[j].count != count)
                continue;
            group[filled++] = &jobs[j];
            if (filled == 4)
            {
                SectionChain<Capacity>::processFour ({ group[0]->chain, group[1]->chain, group[2]->chain, group[3]->chain },
                                                     { group[0]->indices, group[1]->indices, group[2]->indices, group[3]->indices }, count,
                                                     { group[0]->samples, group[1]->samples, group[2]->samples, group[3]->samples }, numSamples);
                filled = 0;
            }
        }
        for (std::size_t g = 0; g < filled; ++g)
            group[g]->chain->process (group[g]->indices, count, group[g]->samples, numSamples);
    }
}
} // namespace nq::drums
