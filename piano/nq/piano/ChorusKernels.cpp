#include "nq/piano/ChorusKernels.h"

#include <atomic>

namespace nq::piano
{
namespace
{
// Eight floats in a generic vector: the compiler maps it to one AVX register in the AVX2 build and to
// two SSE registers in the baseline build. The helpers are always inlined, so no vector crosses a call.
#pragma GCC diagnostic ignored "-Wpsabi"
using Lanes = float __attribute__ ((vector_size (32)));

[[gnu::always_inline]] inline Lanes load (const float* p) noexcept
{
    Lanes v;
    __builtin_memcpy (&v, p, sizeof (v));
    return v;
}

[[gnu::always_inline]] inline void store (float* p, Lanes v) noexcept { __builtin_memcpy (p, &v, sizeof (v)); }

/** One body for both builds: compiled inside each target function below, so the AVX2 build
    gets fused multiply-adds and 256-bit registers and the baseline build stays on SSE2. */
[[gnu::always_inline]] inline float renderGroupBody (const ModeGroupView& g, std::size_t n, float* accumulator) noexcept
{
    // Coefficients and state stay in registers for the whole chunk.
    const Lanes rr = load (g.rotationRe), ri = load (g.rotationIm);
    const Lanes wr = load (g.weightRe), wi = load (g.weightIm);
    Lanes re = load (g.stateRe), im = load (g.stateIm);

    for (std::size_t s = 0; s < n; ++s)
    {
        const Lanes nextRe = rr * re - ri * im;
        const Lanes nextIm = ri * re + rr * im;
        re = nextRe;
        im = nextIm;
        store (accumulator + s * 8, load (accumulator + s * 8) + wr * im + wi * re);
    }

    store (g.stateRe, re);
    store (g.stateIm, im);
    const Lanes e = (re * re + im * im) * (wr * wr + wi * wi);
    float sum = 0.0f;
    for (int lane = 0; lane < 8; ++lane)
        sum += e[lane];
    return sum;
}

float renderGroupBaseline (const ModeGroupView& g, std::size_t n, float* accumulator) noexcept
{
    return renderGroupBody (g, n, accumulator);
}

[[gnu::target ("avx2,fma")]] float renderGroupAvx2 (const ModeGroupView& g, std::size_t n, float* accumulator) noexcept
{
    return renderGroupBody (g, n, accumulator);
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
    return currentKernelPath() == KernelPath::avx2 ? &renderGroupAvx2 : &renderGroupBaseline;
}
} // namespace nq::piano
