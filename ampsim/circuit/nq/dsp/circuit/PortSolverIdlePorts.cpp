// What a held step's idle ports are judged by: each unknown's smallest junction saturation current
// and the slopes of the currents that read it.
#include "nq/dsp/circuit/PortSolver.h"

#include <algorithm>
#include <limits>

namespace nq::dsp::circuit
{
void PortSolver::listIdlePorts (const CircuitStamps& stamps)
{
    idleCurrent.assign (count, std::numeric_limits<double>::infinity());
    for (std::size_t j = 0; j < ports; ++j)
        idleCurrent[unknownOf[j]] = std::min (idleCurrent[unknownOf[j]], stamps.port (j).saturationCurrent);
    idleTermStart.assign (count + 1, 0);
    idleTermSlope.clear();
    for (std::size_t r = 0; r < count; ++r)
    {
        for (const auto& t : jacobianTerms)
            if (t.unknown == r)
                idleTermSlope.push_back (t.slope);
        idleTermStart[r + 1] = static_cast<std::uint32_t> (idleTermSlope.size());
    }
}
} // namespace nq::dsp::circuit
