// Built with AVX2 and FMA enabled for this file only; called only after a CPU check.
#include "nq/wave/engine/FilterKernelBody.h"

namespace nq::wave::engine
{
void processFilterLanesAvx2 (FilterLanes& lanes) noexcept { runLanes (lanes); }
} // namespace nq::wave::engine
