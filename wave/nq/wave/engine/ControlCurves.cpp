/*
 * Fills the envelope power tables and passes each curve job to the AVX2 or the baseline kernel, as
 * activeKernelPath() says.
 */
#include "nq/wave/engine/ControlCurves.h"

#include "nq/wave/engine/UnisonKernel.h"

namespace nq::wave::engine::curves
{
void EnvelopePowers::set (float decayFactor, float releaseFactor) noexcept
{
    double d = 1.0, r = 1.0;
    for (std::size_t j = 0; j < maxChunk; ++j)
    {
        // Multiplying before storing makes entry 0 the first power, not 1: a factor of 0.5 gives
        // 0.5, 0.25, 0.125.
        d *= static_cast<double> (decayFactor);
        r *= static_cast<double> (releaseFactor);
        decay[j] = d;
        release[j] = r;
    }
}

void biasCurves (const BiasJob& job) noexcept
{
    if (activeKernelPath() == KernelPath::avx2)
        biasCurvesAvx2 (job);
    else
        biasCurvesBaseline (job);
}

void powerLevels (const PowerJob& job) noexcept
{
    if (activeKernelPath() == KernelPath::avx2)
        powerLevelsAvx2 (job);
    else
        powerLevelsBaseline (job);
}
} // namespace nq::wave::engine::curves
