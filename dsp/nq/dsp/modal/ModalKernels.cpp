#include "nq/dsp/modal/ModalKernels.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#define NQ_MODAL_HAS_AVX2_PATH 1
#else
#define NQ_MODAL_HAS_AVX2_PATH 0
#endif

namespace nq::dsp::modal::detail
{
namespace
{
constexpr std::size_t chunkSize = 64;
constexpr std::size_t lanes = 8;
constexpr std::size_t groupsPerBlock = 4;

// Per-sample sums kept per lane (mode index mod 8), reduced once per sample
// after all modes of the chunk have run, so the mode loop has no horizontal sums.
struct Accumulators
{
    alignas (32) float main[chunkSize][lanes];
    alignas (32) float tap[chunkSize][lanes];
};

float sumLanes (const float (&values)[lanes]) noexcept
{
    float sum = 0.0f;
    for (const float v : values)
        sum += v;
    return sum;
}

template <std::size_t Groups, bool withTap>
void rotateBaseline (const FreeVibration& v, std::size_t firstGroup, Accumulators& acc, std::size_t n) noexcept
{
    constexpr std::size_t count = Groups * lanes;
    const std::size_t base = firstGroup * lanes;
    float c[count], s[count], r[count], i[count], g[count], t[count];
    for (std::size_t m = 0; m < count; ++m)
    {
        c[m] = v.rotationRe[base + m];
        s[m] = v.rotationIm[base + m];
        r[m] = v.re[base + m];
        i[m] = v.im[base + m];
        g[m] = v.gain[base + m];
        t[m] = v.tapGain[base + m];
    }
    for (std::size_t k = 0; k < n; ++k)
    {
        for (std::size_t m = 0; m < count; ++m)
        {
            const float nr = c[m] * r[m] - s[m] * i[m];
            const float ni = s[m] * r[m] + c[m] * i[m];
            r[m] = nr;
            i[m] = ni;
            acc.main[k][m % lanes] += g[m] * ni;
            if constexpr (withTap)
                acc.tap[k][m % lanes] += t[m] * ni;
        }
    }
    for (std::size_t m = 0; m < count; ++m)
    {
        v.re[base + m] = r[m];
        v.im[base + m] = i[m];
    }
}

// Without wide registers the compiler keeps one group of eight in vector
// registers but not four, so a block of 32 runs group by group (the sums per
// lane and sample come out in the same order).
template <bool withTap>
void rotateBaselineBlock (const FreeVibration& v, std::size_t firstGroup, Accumulators& acc, std::size_t n) noexcept
{
    for (std::size_t q = 0; q < groupsPerBlock; ++q)
        rotateBaseline<1, withTap> (v, firstGroup + q, acc, n);
}

/** The tap sums of the states as they stand, per lane, as the baseline loop adds them. */
void tapOfStatesBaseline (const FreeVibration& v, float (&sums)[lanes]) noexcept
{
    for (std::size_t m = 0; m < v.groups * lanes; ++m)
        sums[m % lanes] += v.tapGain[m] * v.im[m];
}

#if NQ_MODAL_HAS_AVX2_PATH
template <std::size_t Groups, bool withTap>
__attribute__ ((target ("avx2,fma"))) void rotateAvx2 (const FreeVibration& v, std::size_t firstGroup,
                                                       Accumulators& acc, std::size_t n) noexcept
{
    const std::size_t base = firstGroup * lanes;
    __m256 c[Groups], s[Groups], r[Groups], i[Groups], g[Groups], t[Groups];
    for (std::size_t q = 0; q < Groups; ++q)
    {
        const std::size_t at = base + q * lanes;
        c[q] = _mm256_loadu_ps (v.rotationRe + at);
        s[q] = _mm256_loadu_ps (v.rotationIm + at);
        r[q] = _mm256_loadu_ps (v.re + at);
        i[q] = _mm256_loadu_ps (v.im + at);
        g[q] = _mm256_loadu_ps (v.gain + at);
        t[q] = _mm256_loadu_ps (v.tapGain + at);
    }
    for (std::size_t k = 0; k < n; ++k)
    {
        __m256 sumMain = _mm256_load_ps (acc.main[k]);
        __m256 sumTap = withTap ? _mm256_load_ps (acc.tap[k]) : _mm256_setzero_ps();
#pragma GCC unroll 4
        for (std::size_t q = 0; q < Groups; ++q)
        {
            const __m256 nr = _mm256_fmsub_ps (c[q], r[q], _mm256_mul_ps (s[q], i[q]));
            const __m256 ni = _mm256_fmadd_ps (s[q], r[q], _mm256_mul_ps (c[q], i[q]));
            r[q] = nr;
            i[q] = ni;
            sumMain = _mm256_fmadd_ps (g[q], ni, sumMain);
            if constexpr (withTap)
                sumTap = _mm256_fmadd_ps (t[q], ni, sumTap);
        }
        _mm256_store_ps (acc.main[k], sumMain);
        if constexpr (withTap)
            _mm256_store_ps (acc.tap[k], sumTap);
    }
    for (std::size_t q = 0; q < Groups; ++q)
    {
        _mm256_storeu_ps (v.re + base + q * lanes, r[q]);
        _mm256_storeu_ps (v.im + base + q * lanes, i[q]);
    }
}

__attribute__ ((target ("avx2,fma"))) void tapOfStatesAvx2 (const FreeVibration& v, float (&sums)[lanes]) noexcept
{
    __m256 sum = _mm256_loadu_ps (sums);
    for (std::size_t g = 0; g < v.groups; ++g)
        sum = _mm256_fmadd_ps (_mm256_loadu_ps (v.tapGain + g * lanes), _mm256_loadu_ps (v.im + g * lanes), sum);
    _mm256_storeu_ps (sums, sum);
}
#endif

using Rotate = void (*) (const FreeVibration&, std::size_t, Accumulators&, std::size_t) noexcept;
using TapOfStates = void (*) (const FreeVibration&, float (&)[lanes]) noexcept;

using LaneSums = void (*) (const float (*rows)[lanes], float* out, std::size_t n) noexcept;

/** out[k] += the sum of row k's lanes, in lane order. */
void addLaneSumsBaseline (const float (*rows)[lanes], float* out, std::size_t n) noexcept
{
    for (std::size_t k = 0; k < n; ++k)
        out[k] += sumLanes (rows[k]);
}

#if NQ_MODAL_HAS_AVX2_PATH
/** The same sums eight rows at a time: the rows turned into columns, then one vector add per
    lane in lane order, so every row's sum rounds as sumLanes does. */
__attribute__ ((target ("avx2,fma"))) void addLaneSumsAvx2 (const float (*rows)[lanes], float* out,
                                                            std::size_t n) noexcept
{
    std::size_t k = 0;
    for (; k + lanes <= n; k += lanes)
    {
        __m256 r[lanes], t[lanes], u[lanes];
        for (std::size_t j = 0; j < lanes; ++j)
            r[j] = _mm256_load_ps (rows[k + j]);
        for (std::size_t j = 0; j < lanes; j += 2)
        {
            t[j] = _mm256_unpacklo_ps (r[j], r[j + 1]);
            t[j + 1] = _mm256_unpackhi_ps (r[j], r[j + 1]);
        }
        for (std::size_t j = 0; j < lanes; j += 4)
        {
            u[j] = _mm256_shuffle_ps (t[j], t[j + 2], 0x44);
            u[j + 1] = _mm256_shuffle_ps (t[j], t[j + 2], 0xee);
            u[j + 2] = _mm256_shuffle_ps (t[j + 1], t[j + 3], 0x44);
            u[j + 3] = _mm256_shuffle_ps (t[j + 1], t[j + 3], 0xee);
        }
        __m256 sum = _mm256_add_ps (_mm256_setzero_ps(), _mm256_permute2f128_ps (u[0], u[4], 0x20));
        sum = _mm256_add_ps (sum, _mm256_permute2f128_ps (u[1], u[5], 0x20));
        sum = _mm256_add_ps (sum, _mm256_permute2f128_ps (u[2], u[6], 0x20));
        sum = _mm256_add_ps (sum, _mm256_permute2f128_ps (u[3], u[7], 0x20));
        sum = _mm256_add_ps (sum, _mm256_permute2f128_ps (u[0], u[4], 0x31));
        sum = _mm256_add_ps (sum, _mm256_permute2f128_ps (u[1], u[5], 0x31));
        sum = _mm256_add_ps (sum, _mm256_permute2f128_ps (u[2], u[6], 0x31));
        sum = _mm256_add_ps (sum, _mm256_permute2f128_ps (u[3], u[7], 0x31));
        _mm256_storeu_ps (out + k, _mm256_add_ps (_mm256_loadu_ps (out + k), sum));
    }
    for (; k < n; ++k)
        out[k] += sumLanes (rows[k]);
}
#endif

// two and three, when given, run the groups after the last whole block in one sample loop, so their
// rotations overlap instead of each group waiting on its own previous sample; the sums add in group
// order as group by group.
template <Rotate rotateBlock, Rotate rotateGroup, Rotate rotateBlockWithoutTap, Rotate rotateGroupWithoutTap,
          TapOfStates tapOfStates, LaneSums addLaneSums, Rotate two = nullptr, Rotate three = nullptr,
          Rotate twoWithoutTap = nullptr, Rotate threeWithoutTap = nullptr>
float renderFree (const FreeVibration& v, float* out, float* tapOut, std::size_t numSamples) noexcept
{
    Accumulators acc;
    const bool withTap = tapOut != nullptr;
    for (std::size_t start = 0; start < numSamples; start += chunkSize)
    {
        const std::size_t n = numSamples - start < chunkSize ? numSamples - start : chunkSize;
        std::fill (&acc.main[0][0], &acc.main[0][0] + n * lanes, 0.0f);
        if (withTap)
            std::fill (&acc.tap[0][0], &acc.tap[0][0] + n * lanes, 0.0f);

        std::size_t group = 0;
        for (; group + groupsPerBlock <= v.groups; group += groupsPerBlock)
            (withTap ? rotateBlock : rotateBlockWithoutTap) (v, group, acc, n);
        const std::size_t left = v.groups - group;
        if (three != nullptr && left == 3)
            (withTap ? three : threeWithoutTap) (v, group, acc, n);
        else if (two != nullptr && left == 2)
            (withTap ? two : twoWithoutTap) (v, group, acc, n);
        else
            for (; group < v.groups; ++group)
                (withTap ? rotateGroup : rotateGroupWithoutTap) (v, group, acc, n);

        addLaneSums (acc.main, out + start, n);
        if (withTap)
            addLaneSums (acc.tap, tapOut + start, n);
    }
    if (numSamples == 0)
        return 0.0f;
    if (withTap)
    {
        // The last row's tap, added again on its own: the same sums as the block added.
        float last = 0.0f;
        for (std::size_t l = 0; l < lanes; ++l)
            last += acc.tap[(numSamples - 1) % chunkSize][l];
        return last;
    }
    // Without a tap output only the last sample's tap is asked for: it is the states' own.
    float sums[lanes] {};
    tapOfStates (v, sums);
    return sumLanes (sums);
}

bool processorRunsAvx2Fma() noexcept
{
#if NQ_MODAL_HAS_AVX2_PATH
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}

// Decided once: the library itself is built for baseline x86-64, so the
// vector loop runs only where the processor says it can.
bool avx2FmaAvailable() noexcept
{
    static const bool available = processorRunsAvx2Fma();
    return available;
}
} // namespace

bool isAvailable (KernelPath path) noexcept { return path == KernelPath::baseline || avx2FmaAvailable(); }

KernelPath bestAvailablePath() noexcept { return avx2FmaAvailable() ? KernelPath::avx2Fma : KernelPath::baseline; }

FreeRenderer freeRendererFor (KernelPath path) noexcept
{
#if NQ_MODAL_HAS_AVX2_PATH
    if (path == KernelPath::avx2Fma && avx2FmaAvailable())
        return &renderFree<&rotateAvx2<groupsPerBlock, true>, &rotateAvx2<1, true>, &rotateAvx2<groupsPerBlock, false>,
                           &rotateAvx2<1, false>, &tapOfStatesAvx2, &addLaneSumsAvx2, &rotateAvx2<2, true>,
                           &rotateAvx2<3, true>, &rotateAvx2<2, false>, &rotateAvx2<3, false>>;
#endif
    (void)path;
    return &renderFree<&rotateBaselineBlock<true>, &rotateBaseline<1, true>, &rotateBaselineBlock<false>,
                       &rotateBaseline<1, false>, &tapOfStatesBaseline, &addLaneSumsBaseline>;
}
} // namespace nq::dsp::modal::detail
