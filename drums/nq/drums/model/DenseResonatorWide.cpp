#include "nq/drums/model/DenseResonator.h"
#include "nq/drums/model/DenseStages.h"
#include "nq/dsp/core/VectorWidth.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// The line loop once more for processors with AVX-512: all sixteen lines in one vector, so each
// filter, the rotation and the mix take one instruction where the eight-wide loop takes two, the
// reads are one gather and the Hadamard mix is four butterfly passes inside the vector. The
// same arithmetic as the eight-wide loop; the line sums are reduced in another order, so the
// two differ by rounding only.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace nq::drums
{
namespace
{
typedef float Sixteen __attribute__ ((vector_size (64)));
typedef int SixteenMask __attribute__ ((vector_size (64)));

#define NQ_WIDE_TARGET __attribute__ ((target ("avx2,fma,avx512f,avx512vl,avx512dq"), always_inline)) inline

NQ_WIDE_TARGET Sixteen splatWide (float v) noexcept { return Sixteen {} + v; }

template <std::size_t lines>
NQ_WIDE_TARGET Sixteen loadWide (const std::array<float, lines>& from) noexcept
{
    static_assert (lines == 16);
    Sixteen v;
    std::memcpy (&v, from.data(), sizeof (Sixteen));
    return v;
}

template <std::size_t lines>
NQ_WIDE_TARGET void storeWide (Sixteen v, std::array<float, lines>& to) noexcept
{
    static_assert (lines == 16);
    std::memcpy (to.data(), &v, sizeof (Sixteen));
}

/** Sums of neighbouring pairs of a, then of b, for each group of four lanes: a0+a1 a2+a3 b0+b1 b2+b3, … */
NQ_WIDE_TARGET Sixteen pairSumsWide (Sixteen a, Sixteen b) noexcept
{
    const SixteenMask even { 0, 2, 16, 18, 4, 6, 20, 22, 8, 10, 24, 26, 12, 14, 28, 30 };
    const SixteenMask odd { 1, 3, 17, 19, 5, 7, 21, 23, 9, 11, 25, 27, 13, 15, 29, 31 };
    return __builtin_shuffle (a, b, even) + __builtin_shuffle (a, b, odd);
}

/** One butterfly pass: a + b at the lower place, a − b at the upper. */
NQ_WIDE_TARGET Sixteen butterfliesWide (Sixteen v, SixteenMask swap, SixteenMask upper) noexcept
{
    const Sixteen swapped = __builtin_shuffle (v, swap);
    return upper ? swapped - v : v + swapped;
}
} // namespace

template <bool clashing>
__attribute__ ((target ("avx2,fma,avx512f,avx512vl,avx512dq"), always_inline)) inline void
DenseResonator::runSixteen (DenseResonator& r, const float* input, float feedback, DenseClash* clash,
                            DenseOutput* output, int n) noexcept
{
    const unsigned mask = r.lineLength - 1;
    Sixteen shelfInput = loadWide (r.shelfInput), shelfOutput = loadWide (r.shelfOutput),
            lowpassState = loadWide (r.lowpassState);
    Sixteen followerState = loadWide (r.followerState), allpassState = loadWide (r.allpassState);
    const Sixteen shelfB0 = loadWide (r.shelfB0), shelfB1 = loadWide (r.shelfB1), wander = loadWide (r.wander),
                  inputGains = loadWide (r.inputGains);
    const Sixteen lowpassKeep = splatWide (1.0f) - loadWide (r.lowpassCoefficients);
    const Sixteen tapGainsA = loadWide (r.tapGainsA), tapGainsB = loadWide (r.tapGainsB);
    const Sixteen shelfPole = splatWide (r.shelfPole), followerCoefficient = splatWide (r.followerCoefficient),
                  nonlinearity = splatWide (r.nonlinearity), saturationInverse = splatWide (r.saturationInverse),
                  one = splatWide (1.0f), two = splatWide (2.0f), limit = splatWide (0.9f), zero = splatWide (0.0f);
    const Sixteen steadyWriteGain = splatWide (feedback * 0.25f);
    DenseClash clashState = clashing ? *clash : DenseClash {};
    const SixteenMask swap1 { 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14 },
        swap2 { 2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13 };
    const SixteenMask swap4 { 4, 5, 6, 7, 0, 1, 2, 3, 12, 13, 14, 15, 8, 9, 10, 11 },
        swap8 { 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7 };
    const SixteenMask upper1 { 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1 },
        upper2 { 0, 0, -1, -1, 0, 0, -1, -1, 0, 0, -1, -1, 0, 0, -1, -1 };
    const SixteenMask upper4 { 0, 0, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0, -1, -1, -1, -1 },
        upper8 { 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1 };
    float smoothedEnergy = r.smoothedEnergy;
    unsigned writePosition = r.writePosition;
    float* const memory = r.memory.data();
    // Where each line is read, as sample times sixteen plus line: one step per sample, wrapped.
    __m512i readAt;
    {
        alignas (64) std::array<int, lines> at {};
        for (unsigned j = 0; j < lines; ++j)
            at[j] = static_cast<int> ((((writePosition + r.lineLength - r.delays[j]) & mask) * lines) + j);
        readAt = _mm512_load_si512 (at.data());
    }
    const __m512i stepRead = _mm512_set1_epi32 (static_cast<int> (lines)),
                  wrapRead = _mm512_set1_epi32 (static_cast<int> (r.lineLength * lines - 1));

    // The three stages a sample apart, as in the eight-wide loop.
    struct Filtered
    {
        Sixteen l, follower;
    };
    struct Rotation
    {
        Sixteen l, c, s;
    };
    const auto filter = [&](Filtered & f) __attribute__ ((target ("avx2,fma,avx512f,avx512vl,avx512dq")))
    {
        alignas (64) int at[16];
        _mm512_store_si512 (at, readAt);
        const auto quad =
            [memory, &at](int q) __attribute__ ((always_inline, target ("avx2,fma,avx512f,avx512vl,avx512dq")))
        {
            return _mm_set_ps (memory[at[4 * q + 3]], memory[at[4 * q + 2]], memory[at[4 * q + 1]], memory[at[4 * q]]);
        };
        const __m256 low = _mm256_insertf128_ps (_mm256_castps128_ps256 (quad (0)), quad (1), 1);
        const __m256 high = _mm256_insertf128_ps (_mm256_castps128_ps256 (quad (2)), quad (3), 1);
        const Sixteen x = reinterpret_cast<Sixteen> (_mm512_insertf32x8 (_mm512_castps256_ps512 (low), high, 1));
        readAt = _mm512_and_si512 (_mm512_add_epi32 (readAt, stepRead), wrapRead);
        const Sixteen y = shelfPole * shelfOutput + shelfB0 * x + shelfB1 * shelfInput;
        shelfInput = x;
        shelfOutput = y;
        lowpassState += lowpassKeep * (y - lowpassState);
        f.l = lowpassState;
        followerState += followerCoefficient * (f.l - followerState);
        f.follower = followerState;
    };
    const auto rotation = [&](const Filtered& f, Rotation& o)
        __attribute__ ((target ("avx2,fma,avx512f,avx512vl,avx512dq")))
    {
        const Sixteen b = nonlinearity * f.follower;
        const Sixteen magnitude = b < zero ? -b : b;
        const Sixteen d = one + magnitude * saturationInverse;
        Sixteen u = b + wander * d;
        const Sixteen bound = limit * d;
        u = u < -bound ? -bound : u;
        u = bound < u ? bound : u;
        const Sixteen dd = d * d, uu = u * u;
        const Sixteen inverse = one / (dd + uu);
        o.l = f.l;
        o.c = (dd - uu) * inverse;
        o.s = two * u * d * inverse;
    };
    const auto mix = [&](const Rotation& q, int i) __attribute__ ((target ("avx2,fma,avx512f,avx512vl,avx512dq")))
    {
        Sixteen out = q.c * q.l + q.s * allpassState;
        allpassState = q.s * q.l - q.c * allpassState;

        const Sixteen ab = pairSumsWide (tapGainsA * out, tapGainsB * out), se = pairSumsWide (out, out * out);
        const Sixteen all = pairSumsWide (ab, se); // A B S E of lanes 0-3, 4-7, 8-11, 12-15
        // The lower half taken as an extract at 0, which the compiler reads as the register
        // itself (its cast to 256 bits trips the compiler's uninitialised-value warning).
        const __m512 allLanes = reinterpret_cast<__m512> (all);
        const __m256 halves =
            _mm256_add_ps (_mm512_extractf32x8_ps (allLanes, 0), _mm512_extractf32x8_ps (allLanes, 1));
        const __m128 quarters = _mm_add_ps (_mm256_castps256_ps128 (halves), _mm256_extractf128_ps (halves, 1));
        alignas (16) float sums[4];
        _mm_store_ps (sums, quarters);
        output[i] = DenseOutput { 0.25f * sums[0], 0.25f * sums[1], 0.25f * sums[2] };
        Sixteen writeGain = steadyWriteGain;
        if constexpr (clashing)
        {
            writeGain = splatWide (feedbackFor (clashState.damping) * 0.25f);
            clashState.follow (output[i].sum);
        }
        smoothedEnergy = 0.999f * smoothedEnergy + 0.001f * sums[3];

        out = butterfliesWide (
            butterfliesWide (butterfliesWide (butterfliesWide (out, swap1, upper1), swap2, upper2), swap4, upper4),
            swap8, upper8);
        const Sixteen written = writeGain * out + splatWide (input[i]) * inputGains;
        std::memcpy (memory + lines * writePosition, &written, sizeof (Sixteen));
        writePosition = (writePosition + 1) & mask;
    };

    runStaggered<Filtered, Rotation> (n, filter, rotation, mix);

    storeWide (shelfInput, r.shelfInput);
    storeWide (shelfOutput, r.shelfOutput);
    storeWide (lowpassState, r.lowpassState);
    storeWide (followerState, r.followerState);
    storeWide (allpassState, r.allpassState);
    r.smoothedEnergy = smoothedEnergy;
    r.writePosition = writePosition;
    if constexpr (clashing)
        *clash = clashState;
}

// Flattened: the stages are inlined once the shared stage loop sits inside this function, whose
// processor they are compiled for (on their own they could not be inlined into that loop).
__attribute__ ((target ("avx2,fma,avx512f,avx512vl,avx512dq"), flatten)) void
DenseResonator::runAvx512 (DenseResonator& r, const float* input, float feedback, DenseClash* clash,
                           DenseOutput* output, int n) noexcept
{
    if (clash != nullptr)
        runSixteen<true> (r, input, feedback, clash, output, n);
    else
        runSixteen<false> (r, input, feedback, clash, output, n);
}

bool DenseResonator::hasWideVectors() noexcept { return dsp::avx512Allowed(); }
} // namespace nq::drums
#else
namespace nq::drums
{
void DenseResonator::runAvx512 (DenseResonator& r, const float* input, float feedback, DenseClash* clash,
                                DenseOutput* output, int n) noexcept
{
    runBaseline (r, input, feedback, clash, output, n);
}

bool DenseResonator::hasWideVectors() noexcept { return false; }
} // namespace nq::drums
#endif
