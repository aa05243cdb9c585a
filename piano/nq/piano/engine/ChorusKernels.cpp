#include "nq/piano/engine/ChorusKernels.h"
#include "nq/dsp/core/LaneMath.h"

#include "nq/dsp/convolution/PartitionedConvolution.h"

namespace nq::piano
{
namespace
{
#pragma GCC diagnostic ignored "-Wpsabi"
using dsp::lanes::Lanes;
using dsp::lanes::load;
using dsp::lanes::store;

/** Pairwise sum of G vectors. */
template <std::size_t G>
[[gnu::always_inline]] inline Lanes sumOf (const Lanes* v) noexcept
{
    if constexpr (G == 1)
        return v[0];
    else if constexpr (G == 2)
        return v[0] + v[1];
    else if constexpr (G == 3)
        return (v[0] + v[1]) + v[2];
    else
        return (v[0] + v[1]) + (v[2] + v[3]);
}

using Doubles = double __attribute__ ((vector_size (32))); ///< four lanes

/** The rotations raised to the n-th power and the damping term 1 - |r|^2, worked out in double precision
    from the float rotations: the chunk's end state and the real recurrence must follow the pole the rotation
    did, and |r|^2 lies too close to 1 for a float to hold its distance from it. Four modes at a time. */
[[gnu::always_inline]] inline void raisePolesBody (const float* rotationRe, const float* rotationIm, std::size_t count,
                                                   std::size_t n, float* powerRe, float* powerIm,
                                                   float* damping) noexcept
{
    using Quarter = float __attribute__ ((vector_size (16)));
    for (std::size_t m = 0; m < count; m += 4)
    {
        Quarter qr, qi;
        __builtin_memcpy (&qr, rotationRe + m, sizeof (qr));
        __builtin_memcpy (&qi, rotationIm + m, sizeof (qi));
        Doubles baseRe = __builtin_convertvector(qr, Doubles), baseIm = __builtin_convertvector(qi, Doubles);
        const Quarter d = __builtin_convertvector((1.0 - baseRe * baseRe) - baseIm * baseIm, Quarter);
        __builtin_memcpy (damping + m, &d, sizeof (d));
        Doubles re = baseRe, im = baseIm;
        // The highest bit first: square, then multiply by r where the bit below is set.
        std::size_t bit = 1;
        while (bit * 2 <= n)
            bit *= 2;
        for (bit /= 2; bit != 0; bit /= 2)
        {
            const Doubles squareRe = re * re - im * im;
            im = 2.0 * re * im;
            re = squareRe;
            if ((n & bit) != 0)
            {
                const Doubles nextRe = re * baseRe - im * baseIm;
                im = re * baseIm + im * baseRe;
                re = nextRe;
            }
        }
        const Quarter fr = __builtin_convertvector(re, Quarter), fi = __builtin_convertvector(im, Quarter);
        __builtin_memcpy (powerRe + m, &fr, sizeof (fr));
        __builtin_memcpy (powerIm + m, &fi, sizeof (fi));
    }
}

void raisePolesBaseline (const float* rotationRe, const float* rotationIm, std::size_t count, std::size_t n,
                         float* powerRe, float* powerIm, float* damping) noexcept
{
    raisePolesBody (rotationRe, rotationIm, count, n, powerRe, powerIm, damping);
}

[[gnu::target ("avx2,fma")]] void raisePolesAvx2 (const float* rotationRe, const float* rotationIm, std::size_t count,
                                                  std::size_t n, float* powerRe, float* powerIm,
                                                  float* damping) noexcept
{
    raisePolesBody (rotationRe, rotationIm, count, n, powerRe, powerIm, damping);
}

/** One body for both builds: compiled inside each target function below, so the AVX2 build
    gets fused multiply-adds and 256-bit registers and the baseline build stays on SSE2. A free mode's output,
    the imaginary part of its rotating state, follows the real recurrence y[s] = 2 Re(r) y[s-1] - |r|^2 y[s-2]:
    two multiply-adds a sample instead of the rotation's four. The complex state jumps to the chunk's end by
    r^n. Several groups run in one sample loop, so their recurrences overlap instead of each waiting on its
    own previous sample. */
template <std::size_t G, bool First>
[[gnu::always_inline]] inline void renderGroupsBody (const ModeGroupView* g, std::size_t n, float* accumulator,
                                                     float* energies) noexcept
{
    // Coefficients and outputs stay in registers for the whole chunk; -|r|^2 y as (1 - |r|^2) y - y, so
    // the damping term keeps its precision.
    Lanes twiceRe[G], damping[G], previous[G], current[G];
#pragma GCC unroll 4
    for (std::size_t q = 0; q < G; ++q)
    {
        const Lanes rr = load (g[q].rotationRe), ri = load (g[q].rotationIm);
        const Lanes re = load (g[q].stateRe), im = load (g[q].stateIm);
        const Lanes pr = load (g[q].powerRe), pi = load (g[q].powerIm);
        twiceRe[q] = rr + rr;
        damping[q] = load (g[q].damping);
        previous[q] = im;
        current[q] = ri * re + rr * im;
        store (g[q].stateRe, re * pr - im * pi);
        store (g[q].stateIm, re * pi + im * pr);
    }

    // The groups' outputs meet in a tree: one running sum through every group made each sample wait on a
    // chain of multiply-adds.
    const auto emit = [accumulator] (std::size_t s, const Lanes* y)
    {
        if constexpr (First)
            store (accumulator + s * 8, sumOf<G> (y));
        else
            store (accumulator + s * 8, load (accumulator + s * 8) + sumOf<G> (y));
    };
    // Two samples a turn, the two outputs taking each other's place: moved from one register to the other
    // every sample, they cost a third of the loop.
    std::size_t s = 0;
    for (; s + 2 <= n; s += 2)
    {
        emit (s, current);
#pragma GCC unroll 4
        for (std::size_t q = 0; q < G; ++q)
            previous[q] = twiceRe[q] * current[q] + (damping[q] * previous[q] - previous[q]);
        emit (s + 1, previous);
#pragma GCC unroll 4
        for (std::size_t q = 0; q < G; ++q)
            current[q] = twiceRe[q] * previous[q] + (damping[q] * current[q] - current[q]);
    }
    if (s < n)
        emit (s, current);

    for (std::size_t q = 0; q < G; ++q)
    {
        const Lanes re = load (g[q].stateRe), im = load (g[q].stateIm);
        const Lanes e = re * re + im * im;
        float total = 0.0f;
        for (int lane = 0; lane < 8; ++lane)
            total += e[lane];
        energies[q] = total;
    }
}

template <bool First>
[[gnu::always_inline]] inline void renderGroupsCount (const ModeGroupView* g, std::size_t count, std::size_t n,
                                                      float* accumulator, float* energies) noexcept
{
    switch (count)
    {
        case 1: renderGroupsBody<1, First> (g, n, accumulator, energies); break;
        case 2: renderGroupsBody<2, First> (g, n, accumulator, energies); break;
        case 3: renderGroupsBody<3, First> (g, n, accumulator, energies); break;
        case 4: renderGroupsBody<4, First> (g, n, accumulator, energies); break;
        default: break;
    }
}

[[gnu::always_inline]] inline void renderGroupsDispatch (const ModeGroupView* g, std::size_t count, std::size_t n,
                                                         float* accumulator, float* energies, bool first) noexcept
{
    if (first)
        renderGroupsCount<true> (g, count, n, accumulator, energies);
    else
        renderGroupsCount<false> (g, count, n, accumulator, energies);
}

void renderGroupsBaseline (const ModeGroupView* g, std::size_t count, std::size_t n, float* accumulator,
                           float* energies, bool first) noexcept
{
    renderGroupsDispatch (g, count, n, accumulator, energies, first);
}

[[gnu::target ("avx2,fma")]] void renderGroupsAvx2 (const ModeGroupView* g, std::size_t count, std::size_t n,
                                                    float* accumulator, float* energies, bool first) noexcept
{
    renderGroupsDispatch (g, count, n, accumulator, energies, first);
}

using dsp::lanes::laneSum;

void foldLanesBaseline (const float* accumulator, std::size_t n, float* out) noexcept
{
    for (std::size_t s = 0; s < n; ++s)
        out[s] += laneSum (accumulator + s * 8);
}

[[gnu::target ("avx2,fma")]] void foldLanesAvx2 (const float* accumulator, std::size_t n, float* out) noexcept
{
    // Eight samples in one transpose, in the same order as one at a time.
    std::size_t s = 0;
    for (; s + 8 <= n; s += 8)
    {
        // Loaded as one initialiser: filled lane row by lane row in a loop, the rows went through the stack
        // in halves and every fold waited on the store.
        const float* a = accumulator + s * 8;
        const Lanes v[8] { load (a),      load (a + 8),  load (a + 16), load (a + 24),
                           load (a + 32), load (a + 40), load (a + 48), load (a + 56) };
        store (out + s, load (out + s) + dsp::lanes::foldEight (v));
    }
    for (; s < n; ++s)
        out[s] += laneSum (accumulator + s * 8);
}

/** Lane m % 8 of one vector per group of eight, then the lanes in order. */
[[gnu::always_inline]] inline float energyBody (const float* re, const float* im, const float* weight,
                                                const std::uint8_t* silent, std::size_t count) noexcept
{
    Lanes acc {};
    for (std::size_t m = 0; m < count; m += 8)
    {
        // A silent group would add zeros.
        if (silent != nullptr && silent[m / 8] != 0)
            continue;
        const Lanes r = load (re + m), i = load (im + m);
        acc += weight != nullptr ? load (weight + m) * (r * r + i * i) : r * r + i * i;
    }
    float sum = 0.0f;
    for (int lane = 0; lane < 8; ++lane)
        sum += acc[lane];
    return sum;
}

float energyBaseline (const float* re, const float* im, const float* weight, const std::uint8_t* silent,
                      std::size_t count) noexcept
{
    return energyBody (re, im, weight, silent, count);
}

[[gnu::target ("avx2,fma")]] float energyAvx2 (const float* re, const float* im, const float* weight,
                                               const std::uint8_t* silent, std::size_t count) noexcept
{
    return energyBody (re, im, weight, silent, count);
}

/** Eight modes at a time: each lane turns its modes exactly as one mode at a time does; the sums gather in
    lanes instead of one long chain of additions. */
[[gnu::always_inline]] inline float stepStrikeBody (const StrikeView& v, std::size_t count, float* tap) noexcept
{
    Lanes out {}, taps {};
    for (std::size_t m = 0; m < count; m += 8)
    {
        const Lanes rr = load (v.rotationRe + m), ri = load (v.rotationIm + m);
        const Lanes sr = load (v.stateRe + m), si = load (v.stateIm + m);
        const Lanes re = rr * sr - ri * si;
        const Lanes im = ri * sr + rr * si;
        store (v.stateRe + m, re);
        store (v.stateIm + m, im);
        const Lanes tr = load (v.tapRe + m), ti = load (v.tapIm + m);
        out += im;
        taps += tr * im + ti * re;
        if (v.copyRe != nullptr)
        {
            const Lanes cr = load (v.copyRe + m), ci = load (v.copyIm + m);
            const Lanes cre = rr * cr - ri * ci;
            const Lanes cim = ri * cr + rr * ci;
            store (v.copyRe + m, cre);
            store (v.copyIm + m, cim);
            taps -= tr * cim + ti * cre;
        }
    }
    *tap = dsp::lanes::laneSum (taps);
    return dsp::lanes::laneSum (out);
}

float stepStrikeBaseline (const StrikeView& v, std::size_t count, float* tap) noexcept
{
    return stepStrikeBody (v, count, tap);
}

// No multiply-add contraction: the paths round alike.
[[gnu::target ("avx2")]] float stepStrikeAvx2 (const StrikeView& v, std::size_t count, float* tap) noexcept
{
    return stepStrikeBody (v, count, tap);
}

[[gnu::always_inline]] inline void exciteBody (float* stateRe, float* stateIm, const float* inputRe,
                                               const float* inputIm, float force, std::size_t count) noexcept
{
    for (std::size_t m = 0; m < count; m += 8)
    {
        store (stateRe + m, load (stateRe + m) + force * load (inputRe + m));
        store (stateIm + m, load (stateIm + m) + force * load (inputIm + m));
    }
}

void exciteBaseline (float* stateRe, float* stateIm, const float* inputRe, const float* inputIm, float force,
                     std::size_t count) noexcept
{
    exciteBody (stateRe, stateIm, inputRe, inputIm, force, count);
}

// No multiply-add contraction: the paths round alike.
[[gnu::target ("avx2")]] void exciteAvx2 (float* stateRe, float* stateIm, const float* inputRe, const float* inputIm,
                                          float force, std::size_t count) noexcept
{
    exciteBody (stateRe, stateIm, inputRe, inputIm, force, count);
}

// One switch for every 8-wide loop the piano runs, its convolution's included: the library's.
using LibraryPath = dsp::convolution::KernelPath;
KernelPath fromLibrary (LibraryPath path) noexcept
{
    return path == LibraryPath::avx2 ? KernelPath::avx2 : KernelPath::baseline;
}
} // namespace

KernelPath detectedKernelPath() noexcept { return fromLibrary (dsp::convolution::detectedKernelPath()); }

KernelPath useKernelPath (KernelPath path) noexcept
{
    return fromLibrary (
        dsp::convolution::useKernelPath (path == KernelPath::avx2 ? LibraryPath::avx2 : LibraryPath::baseline));
}

KernelPath currentKernelPath() noexcept { return fromLibrary (dsp::convolution::currentKernelPath()); }

GroupRenderer groupRenderer() noexcept
{
    return currentKernelPath() == KernelPath::avx2 ? &renderGroupsAvx2 : &renderGroupsBaseline;
}

ModeEnergy modeEnergy() noexcept { return currentKernelPath() == KernelPath::avx2 ? &energyAvx2 : &energyBaseline; }

PoleRaiser poleRaiser() noexcept
{
    return currentKernelPath() == KernelPath::avx2 ? &raisePolesAvx2 : &raisePolesBaseline;
}

LaneFolder laneFolder() noexcept
{
    return currentKernelPath() == KernelPath::avx2 ? &foldLanesAvx2 : &foldLanesBaseline;
}

StrikeStepper strikeStepper() noexcept
{
    return currentKernelPath() == KernelPath::avx2 ? &stepStrikeAvx2 : &stepStrikeBaseline;
}

ModeExciter modeExciter() noexcept { return currentKernelPath() == KernelPath::avx2 ? &exciteAvx2 : &exciteBaseline; }
} // namespace nq::piano
