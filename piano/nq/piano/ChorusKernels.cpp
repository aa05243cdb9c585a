#include "nq/piano/ChorusKernels.h"
#include "nq/piano/LaneMath.h"

#include <atomic>

namespace nq::piano
{
namespace
{
#pragma GCC diagnostic ignored "-Wpsabi"
using lanes::Lanes;
using lanes::load;
using lanes::store;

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
template <std::size_t G>
[[gnu::always_inline]] inline void renderGroupsBody (const ModeGroupView* g, std::size_t n, float* accumulator, float* energies) noexcept
{
    // Coefficients and state stay in registers for the whole chunk.
    Lanes rr[G], ri[G], wr[G], wi[G], re[G], im[G];
#pragma GCC unroll 4
    for (std::size_t q = 0; q < G; ++q)
    {
        rr[q] = load (g[q].rotationRe);
        ri[q] = load (g[q].rotationIm);
        wr[q] = load (g[q].weightRe);
        wi[q] = load (g[q].weightIm);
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
            out[q] = wr[q] * im[q] + wi[q] * re[q];
        }
        // The groups' outputs meet in a tree: one running sum through every group made each sample wait
        // on a chain of multiply-adds.
        store (accumulator + s * 8, load (accumulator + s * 8) + sumOf<G> (out));
    }

    for (std::size_t q = 0; q < G; ++q)
    {
        store (g[q].stateRe, re[q]);
        store (g[q].stateIm, im[q]);
        const Lanes e = (re[q] * re[q] + im[q] * im[q]) * (wr[q] * wr[q] + wi[q] * wi[q]);
        float total = 0.0f;
        for (int lane = 0; lane < 8; ++lane)
            total += e[lane];
        energies[q] = total;
    }
}

[[gnu::always_inline]] inline void renderGroupsDispatch (const ModeGroupView* g, std::size_t count, std::size_t n, float* accumulator, float* energies) noexcept
{
    switch (count)
    {
        case 1: renderGroupsBody<1> (g, n, accumulator, energies); break;
        case 2: renderGroupsBody<2> (g, n, accumulator, energies); break;
        case 3: renderGroupsBody<3> (g, n, accumulator, energies); break;
        case 4: renderGroupsBody<4> (g, n, accumulator, energies); break;
        default: break;
    }
}

void renderGroupsBaseline (const ModeGroupView* g, std::size_t count, std::size_t n, float* accumulator, float* energies) noexcept
{
    renderGroupsDispatch (g, count, n, accumulator, energies);
}

[[gnu::target ("avx2,fma")]] void renderGroupsAvx2 (const ModeGroupView* g, std::size_t count, std::size_t n, float* accumulator, float* energies) noexcept
{
    renderGroupsDispatch (g, count, n, accumulator, energies);
}

bool processorHasAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}

// Written at load and by tests between renders; relaxed is enough for a function choice.
std::atomic<KernelPath> activePath { processorHasAvx2() ? KernelPath::avx2 : KernelPath::baseline };
} // namespace

KernelPath detectedKernelPath() noexcept
{
    return processorHasAvx2() ? KernelPath::avx2 : KernelPath::baseline;
}

KernelPath useKernelPath (KernelPath path) noexcept
{
    if (path == KernelPath::avx2 && !processorHasAvx2())
        path = KernelPath::baseline;
    activePath.store (path, std::memory_order_relaxed);
    return path;
}

KernelPath currentKernelPath() noexcept { return activePath.load (std::memory_order_relaxed); }

GroupRenderer groupRenderer() noexcept
{
    return currentKernelPath() == KernelPath::avx2 ? &renderGroupsAvx2 : &renderGroupsBaseline;
}
} // namespace nq::piano
