// The sample most samples are under loose stops: the tangent start through the held Jacobian, one
// evaluation, and a step through the same Jacobian short enough to end it. For a system of up to
// sixteen unknowns its loops are written for its size and run in one function: their bookkeeping
// (calls, loop counts, the kernels' dispatch) cost more than their arithmetic. The values are the
// general path's to the bit.
#include "nq/dsp/circuit/PortSolver.h"

#include "nq/dsp/circuit/PortSolverSizedSample.h"

namespace nq::dsp::circuit
{
void PortSolver::pickHeldSample() noexcept
{
    sizedSample = nullptr;
    const auto pick = [this]<std::size_t n>() noexcept
    {
        // Apart for the idle ports, so that the usual sample keeps its loops as they were.
        if (idleByCurrent)
            sizedSample = portkernels::widePorts ? SizedSample::sampleAvx2<n, true> : SizedSample::samplePlain<n, true>;
        else
            sizedSample =
                portkernels::widePorts ? SizedSample::sampleAvx2<n, false> : SizedSample::samplePlain<n, false>;
    };
    const auto pickChord = [this]<std::size_t n>() noexcept
    { sizedSample = portkernels::widePorts ? SizedSample::chordSampleAvx2<n> : SizedSample::chordSamplePlain<n>; };
    if (!chord)
        portkernels::forSize (count, pick);
    else
        portkernels::forSize (count, pickChord);
    heldSample = tangentStart && heldFirstStep ? sizedSample : nullptr;
}
} // namespace nq::dsp::circuit
