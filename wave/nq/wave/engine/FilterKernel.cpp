/*
 * Sends each chunk of lanes to one of two kernel builds, asking activeKernelPath on every call.
 */
#include "nq/wave/engine/FilterKernel.h"

#include "nq/wave/engine/UnisonKernel.h"

namespace nq::wave::engine
{
void processFilterLanes (FilterLanes& lanes) noexcept
{
    if (activeKernelPath() == KernelPath::avx2)
        processFilterLanesAvx2 (lanes);
    else
        processFilterLanesBaseline (lanes);
}
} // namespace nq::wave::engine
