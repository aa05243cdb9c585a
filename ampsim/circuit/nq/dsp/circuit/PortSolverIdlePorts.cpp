// What a held step's idle ports are judged by: the slopes of the currents that read each unknown,
// each with the unknown's smallest junction saturation current.
#include "nq/dsp/circuit/PortSolver.h"

#include <algorithm>
#include <limits>

namespace nq::dsp::circuit
{
void PortSolver::listIdlePorts (const CircuitStamps& stamps)
{
    std::vector<double> idleCurrent (count, std::numeric_limits<double>::infinity());
    for (std::size_t j = 0; j < ports; ++j)
        idleCurrent[unknownOf[j]] = std::min (idleCurrent[unknownOf[j]], stamps.port (j).saturationCurrent);
    idleTerms.clear();
    for (const auto& t : jacobianTerms)
        idleTerms.push_back ({ t.slope, t.unknown, idleCurrent[t.unknown] });
}
} // namespace nq::dsp::circuit
