// Built with AVX2 and FMA enabled for this file only; called only after a CPU check.
#include "nq/wave/engine/UnisonKernelBody.h"

namespace nq::wave::engine
{
void renderUnisonAvx2 (const UnisonJob& job) noexcept { renderAny (job); }
} // namespace nq::wave::engine
