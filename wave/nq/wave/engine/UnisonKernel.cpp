/*
 * Sends each unison chunk to the AVX2 or the baseline build of one shared loop, following a
 * process-wide path that starts from a CPU check on first use and that forceKernelPath can
 * replace.
 */
#include "nq/wave/engine/UnisonKernel.h"

#include <atomic>

namespace nq::wave::engine
{
namespace
{
bool cpuHasAvx2() noexcept
{
    __builtin_cpu_init();
    // Both are required, because the AVX2 build also uses fused multiply-adds, a separate CPU
    // feature.
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}

std::atomic<KernelPath>& chosenPath() noexcept
{
    static std::atomic<KernelPath> path { cpuHasAvx2() ? KernelPath::avx2 : KernelPath::baseline };
    return path;
}
} // namespace

void renderUnison (const UnisonJob& job) noexcept
{
    if (chosenPath().load (std::memory_order_relaxed) == KernelPath::avx2)
        renderUnisonAvx2 (job);
    else
        renderUnisonBaseline (job);
}

KernelPath activeKernelPath() noexcept { return chosenPath().load(); }

bool kernelPathAvailable (KernelPath path) noexcept { return path == KernelPath::baseline || cpuHasAvx2(); }

bool forceKernelPath (KernelPath path) noexcept
{
    if (!kernelPathAvailable (path))
        return false;
    chosenPath().store (path);
    return true;
}
} // namespace nq::wave::engine
