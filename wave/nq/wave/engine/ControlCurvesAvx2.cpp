// Built with AVX2 and FMA enabled for this file only; called only after a CPU check.
#define NQ_CURVE_LANES 8
#include "nq/wave/engine/ControlCurvesBody.h"

namespace nq::wave::engine::curves
{
void biasCurvesAvx2 (const BiasJob& job) noexcept { runBiasCurves (job); }

void powerLevelsAvx2 (const PowerJob& job) noexcept { runPowerLevels (job); }
} // namespace nq::wave::engine::curves
