#pragma once

#include "nq/dsp/core/LaneMath.h"
#include "nq/dsp/filters/Biquad.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace nq::drums
{
template <std::size_t Capacity>
struct ChainJob;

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
        if (count == 1 && passesUnchanged (indices[0]))
            return addZero (samples, numSamples);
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

private:
    /** Whether the section is neutral (b0 1, the rest 0) and at rest: its recursion then returns
        x + 0 for every finite x and its state stays at +0, so adding zero is the whole of its work. */
    bool passesUnchanged (std::size_t index) const noexcept
    {
        static constexpr Coefficients neutral {};
        return std::memcmp (&coefficients[index], &neutral, sizeof (Coefficients)) == 0 &&
               std::bit_cast<std::uint32_t> (s1[index]) == 0 && std::bit_cast<std::uint32_t> (s2[index]) == 0;
    }

    /** x + 0 in place: a negative zero comes out positive, as from the recursion; a non-finite
        sample stays where it is instead of spreading through the state to the rest of the block. */
    static void addZero (float* samples, int numSamples) noexcept
    {
        dsp::lanes::quarters::inQuarters (
            numSamples, [samples](int k, auto one) __attribute__ ((always_inline)) {
                using V = decltype (one);
                dsp::lanes::quarters::storeAs (samples + k, dsp::lanes::quarters::loadAs<V> (samples + k) + 0.0f);
            });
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

    template <typename Vector, std::size_t Lanes, std::size_t N, std::size_t C>
    friend void runSideBySide (const ChainJob<C>* const* group, std::size_t used, int numSamples) noexcept;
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

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float FourLanes __attribute__ ((vector_size (16)));
typedef float EightLanes __attribute__ ((vector_size (32)));

/** Up to Lanes jobs side by side, one per vector lane, each exactly as process() would run it: a
    job with fewer sections than N passes the rest as identity sections (x · 1 + 0), which leave
    every finite sample as it is. Lanes beyond used run silence and write nothing. Element-wise
    products and sums round as the scalar ones do, and nothing here fuses them. */
template <typename Vector, std::size_t Lanes, std::size_t N, std::size_t C>
__attribute__ ((always_inline)) inline void runSideBySide (const ChainJob<C>* const* group, std::size_t used,
                                                           int numSamples) noexcept
{
    struct Section
    {
        Vector b0, b1, b2, a1, a2, z1, z2;
    };
    std::array<Section, N> s {};
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t lane = 0; lane < Lanes; ++lane)
        {
            const bool real = lane < used && i < group[lane]->count;
            const auto& chain = *group[lane < used ? lane : 0]->chain;
            const std::size_t j = real ? group[lane]->indices[i] : 0;
            s[i].b0[lane] = real ? chain.coefficients[j].b0 : 1.0f;
            s[i].b1[lane] = real ? chain.coefficients[j].b1 : 0.0f;
            s[i].b2[lane] = real ? chain.coefficients[j].b2 : 0.0f;
            s[i].a1[lane] = real ? chain.coefficients[j].a1 : 0.0f;
            s[i].a2[lane] = real ? chain.coefficients[j].a2 : 0.0f;
            s[i].z1[lane] = real ? chain.s1[j] : 0.0f;
            s[i].z2[lane] = real ? chain.s2[j] : 0.0f;
        }
    // Lanes beyond used read the first job's samples, so every read is one of a full set.
    std::array<float*, Lanes> samples {};
    for (std::size_t lane = 0; lane < Lanes; ++lane)
        samples[lane] = group[lane < used ? lane : 0]->samples;
    for (int k = 0; k < numSamples; ++k)
    {
        Vector x {};
#pragma GCC unroll 8
        for (std::size_t lane = 0; lane < Lanes; ++lane)
            x[lane] = samples[lane][k];
            // Unrolled, so the states stay in registers and the coefficients are read from memory.
#pragma GCC unroll 8
        for (std::size_t i = 0; i < N; ++i)
        {
            const Vector y = s[i].b0 * x + s[i].z1;
            s[i].z1 = s[i].b1 * x - s[i].a1 * y + s[i].z2;
            s[i].z2 = s[i].b2 * x - s[i].a2 * y;
            x = y;
        }
        for (std::size_t lane = 0; lane < used; ++lane)
            samples[lane][k] = x[lane];
    }
    for (std::size_t lane = 0; lane < used; ++lane)
        for (std::size_t i = 0; i < std::min (group[lane]->count, N); ++i)
            group[lane]->chain->store (group[lane]->indices[i], s[i].z1[lane], s[i].z2[lane]);
}

template <std::size_t N, std::size_t C>
void runFourSideBySide (const ChainJob<C>* const* group, std::size_t used, int numSamples) noexcept
{
    runSideBySide<FourLanes, 4, N> (group, used, numSamples);
}

#if defined(__x86_64__) || defined(__i386__)
// AVX without FMA, so the eight-wide products and sums stay unfused as in the scalar loop.
template <std::size_t N, std::size_t C>
__attribute__ ((target ("avx"))) void runEightSideBySide (const ChainJob<C>* const* group, std::size_t used,
                                                          int numSamples) noexcept
{
    runSideBySide<EightLanes, 8, N> (group, used, numSamples);
}

inline bool sideBySideRunsEight() noexcept
{
    static const bool avx = __builtin_cpu_supports ("avx");
    return avx;
}
#else
template <std::size_t N, std::size_t C>
void runEightSideBySide (const ChainJob<C>* const* group, std::size_t used, int numSamples) noexcept
{
    runFourSideBySide<N> (group, std::min<std::size_t> (used, 4), numSamples);
    if (used > 4)
        runFourSideBySide<N> (group + 4, used - 4, numSamples);
}

inline bool sideBySideRunsEight() noexcept { return false; }
#endif

template <std::size_t N, std::size_t C>
void runGroup (const ChainJob<C>* const* group, std::size_t used, int numSamples, bool eight) noexcept
{
    if (eight)
        runEightSideBySide<N> (group, used, numSamples);
    else
        runFourSideBySide<N> (group, used, numSamples);
}
#pragma GCC diagnostic pop

/** How many jobs run side by side: the widest this processor runs, or four (tests pin it). */
enum class SideBySide
{
    widest,
    four
};

/** Runs every job, eight (or, without AVX, four) at a time side by side in order of their
    section counts; a lone job runs by itself. */
template <std::size_t Capacity>
void runChains (const ChainJob<Capacity>* jobs, std::size_t jobCount, int numSamples,
                SideBySide width = SideBySide::widest) noexcept
{
    constexpr std::size_t most = 32;
    std::array<const ChainJob<Capacity>*, most> sorted {};
    std::size_t n = 0;
    for (std::size_t j = 0; j < jobCount; ++j)
    {
        if (jobs[j].count == 0)
            continue;
        if (n == most)
        {
            jobs[j].chain->process (jobs[j].indices, jobs[j].count, jobs[j].samples, numSamples);
            continue;
        }
        // Insertion by section count keeps jobs of one length together and the padding small.
        std::size_t at = n++;
        for (; at > 0 && sorted[at - 1]->count > jobs[j].count; --at)
            sorted[at] = sorted[at - 1];
        sorted[at] = &jobs[j];
    }
    const bool eight = width == SideBySide::widest && sideBySideRunsEight();
    const std::size_t lanes = eight ? 8 : 4;
    for (std::size_t first = 0; first < n; first += lanes)
    {
        const std::size_t used = std::min (lanes, n - first);
        const ChainJob<Capacity>* const* group = sorted.data() + first;
        if (used == 1)
        {
            group[0]->chain->process (group[0]->indices, group[0]->count, group[0]->samples, numSamples);
            continue;
        }
        switch (std::min (group[used - 1]->count, Capacity))
        {
            case 1: runGroup<1> (group, used, numSamples, eight); break;
            case 2: runGroup<2> (group, used, numSamples, eight); break;
            case 3: runGroup<3> (group, used, numSamples, eight); break;
            case 4: runGroup<4> (group, used, numSamples, eight); break;
            case 5: runGroup<5> (group, used, numSamples, eight); break;
            case 6: runGroup<6> (group, used, numSamples, eight); break;
            default: runGroup<Capacity> (group, used, numSamples, eight); break;
        }
    }
}
} // namespace nq::drums
