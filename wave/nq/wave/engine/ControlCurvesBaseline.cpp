// Built for plain x86-64, four lanes to a vector.
#define NQ_CURVE_LANES 4
#include "nq/wave/engine/ControlCurvesBody.h"

namespace nq::wave::engine::curves
{
void biasCurvesBaseline (const BiasJob& job) noexcept { runBiasCurves (job); }

void powerLevelsBaseline (const PowerJob& job) noexcept { runPowerLevels (job); }
} // namespace nq::wave::engine::curves
