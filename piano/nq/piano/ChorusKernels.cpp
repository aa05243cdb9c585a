#include "nq/piano/ChorusKernels.h"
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

/** One body for both builds: compiled inside each target function below, so the AVX2 build
    gets fused multiply-adds and 256-bit registers and the baseline build stays on SSE2. Several groups run
    in one sample loop, so their recurrences overlap instead of each waiting on its own previous sample. */
template <std::size_t G, bool First>
[[gnu::always_inline]] inline void renderGroupsBody (const ModeGroupView* g, std::size_t n, float* accumulator, float* energies) noexcept
{
    // Coefficients and state stay in registers for the whole chunk.
    Lanes rr[G], ri[G], re[G], im[G];
#pragma GCC unroll 4
    for (std::size_t q = 0; q < G; ++q)
    {
        rr[q] = load (g[q].rotationRe);
        ri[q] = load (g[q].rotationIm);
        re[q] = load (g[q].stateRe);
        im[q] = load (g[q].stateIm);
    }

    for (std::size_t s = 0; s < n; ++s)
    {
        Lanes out[G];
#pragma GCC unroll 4
        for (std::size_t q = 0; q < G; ++q)
        {
            const Lanes nextRe = rr[q] * re[q] - ri[q] * im[q];
            const Lanes nextIm = ri[q] * re[q] + rr[q] * im[q];
            re[q] = nextRe;
            im[q] = nextIm;
            out[q] = nextIm;
        }
        // The groups' outputs meet in a tree: one running sum through every group made each sample wait
        // on a chain of multiply-adds.
        if constexpr (First)
            store (accumulator + s * 8, sumOf<G> (out));
        else
            store (accumulator + s * 8, load (accumulator + s * 8) + sumOf<G> (out));
    }

    for (std::size_t q = 0; q < G; ++q)
    {
        store (g[q].stateRe, re[q]);
        store (g[q].stateIm, im[q]);
        const Lanes e = re[q] * re[q] + im[q] * im[q];
        float total = 0.0f;
        for (int lane = 0; lane < 8; ++lane)
            total += e[lane];
        energies[q] = total;
    }
}

template <bool First>
[[gnu::always_inline]] inline void renderGroupsCount (const ModeGroupView* g, std::size_t count, std::size_t n, float* accumulator, float* energies) noexcept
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

[[gnu::always_inline]] inline void renderGroupsDispatch (const ModeGroupView* g, std::size_t count, std::size_t n, float* accumulator, float* energies, bool first) noexcept
{
    if (first)
        renderGroupsCount<true> (g, count, n, accumulator, energies);
    else
        renderGroupsCount<false> (g, count, n, accumulator, energies);
}

void renderGroupsBaseline (const ModeGroupView* g, std::size_t count, std::size_t n, float* accumulator, float* energies, bool first) noexcept
{
    renderGroupsDispatch (g, count, n, accumulator, energies, first);
}

[[gnu::target ("avx2,fma")]] void renderGroupsAvx2 (const ModeGroupView* g, std::size_t count, std::size_t n, float* accumulator, float* energies, bool first) noexcept
{
    renderGroupsDispatch (g, count, n, accumulator, energies, first);
}

/** The lanes of each sample summed in the order ((l0 + l1) + (l2 + l3)) + ((l4 + l5) + (l6 + l7)). */
[[gnu::always_inline]] inline float laneSum (const float* l) noexcept { return ((l[0] + l[1]) + (l[2] + l[3])) + ((l[4] + l[5]) + (l[6] + l[7])); }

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
        Lanes v[8];
        for (std::size_t q = 0; q < 8; ++q)
            v[q] = load (accumulator + (s + q) * 8);
        store (out + s, load (out + s) + dsp::lanes::foldEight (v));
    }
    for (; s < n; ++s)
        out[s] += laneSum (accumulator + s * 8);
}

// One switch for every 8-wide loop the piano runs, its convolution's included: the library's.
using LibraryPath = dsp::convolution::KernelPath;
KernelPath fromLibrary (LibraryPath path) noexcept { return path == LibraryPath::avx2 ? KernelPath::avx2 : KernelPath::baseline; }
} // namespace

KernelPath detectedKernelPath() noexcept { return fromLibrary (dsp::convolution::detectedKernelPath()); }

KernelPath useKernelPath (KernelPath path) noexcept
{
    return fromLibrary (dsp::convolution::useKernelPath (path == KernelPath::avx2 ? LibraryPath::avx2 : LibraryPath::baseline));
}

KernelPath currentKernelPath() noexcept { return fromLibrary (dsp::convolution::currentKernelPath()); }

GroupRenderer groupRenderer() noexcept
{
    return currentKernelPath() == KernelPath::avx2 ? &renderGroupsAvx2 : &renderGroupsBaseline;
}

LaneFolder laneFolder() noexcept
{
    return currentKernelPath() == KernelPath::avx2 ? &foldLanesAvx2 : &foldLanesBaseline;
}
} // namespace nq::piano
