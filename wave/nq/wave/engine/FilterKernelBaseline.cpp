// Built for plain x86-64.
#include "nq/wave/engine/FilterKernelBody.h"

namespace nq::wave::engine::kernels
{
void processFilterLanesBaseline (FilterLanes& lanes) noexcept
{
    runLanes (lanes);
}
} // namespace nq::wave::engine::kernels
