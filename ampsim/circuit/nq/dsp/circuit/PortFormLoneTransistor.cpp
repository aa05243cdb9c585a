// The one-pass sample of a circuit of one transistor alone (a treble booster): its two unknowns stay
// in registers from the form's rows through the tangent start, the evaluation, the residual and the
// held step to the currents into the rows. Each sample's result waits on the one before, so the time
// is the chain's length: the general kernel's trips through the solver's vectors (a value stored and
// read straight back, two stores read as one vector, which the processor cannot forward) lengthened
// it. The solver's vectors are still written, off the chain, so that what a sample leaves is the
// general kernel's; every operation is its own, in its order, to the bit.
#include "nq/dsp/circuit/PortFormSample.h"

#include "nq/dsp/circuit/PortFormSampleParts.h"

#include <cmath>
#include <limits>

namespace nq::dsp::circuit
{
template <std::size_t padded>
__attribute__ ((target ("avx2"))) PortFormSample::End
PortFormSample::loneTransistorAvx2 (ReducedForm& f, PortSolver& s, const CircuitStamps& stamps,
                                    std::span<const double> inputs, std::int64_t& iterations, double& merit,
                                    double& output) noexcept
{
    using Sized = PortSolver::Sized;
    // As PortSolver::solve picks its held sample (the last sample converged: the caller's to know);
    // it is taken only with the held first step, so the held Jacobian is kept as its inverse.
    if (!(s.heldSample != nullptr && s.tangentHeld && s.factored && s.slopeHistory < 2)) [[unlikely]]
        return End::notTaken;

    Rows<padded> rows;
    rows.begin (f, stamps, inputs);
    const double open[2] = { rows[0], rows[1] };
    s.open[0] = open[0];
    s.open[1] = open[1];

    // The tangent start, unbent.
    const double* last = s.last.data();
    double tangent[2] = { open[0] - s.lastOpen[0], open[1] - s.lastOpen[1] };
    s.inverse.solveSized<2> (tangent);
    const bool usable = std::isfinite (tangent[0]) && std::isfinite (tangent[1]);
    const double lambda = usable ? Sized::limitedShare<2> (s, tangent, last) : 0.0;
    // A whole share leaves the step as it is (times 1 is exact): the product is not waited for.
    double v[2];
    if (lambda == 1.0) [[likely]]
        for (std::size_t r = 0; r < 2; ++r)
            v[r] = last[r] + tangent[r];
    else
        for (std::size_t r = 0; r < 2; ++r)
            v[r] = usable ? last[r] + lambda * tangent[r] : 2.0 * last[r] - s.beforeLast[r];

    // The evaluation there, as the devices' pass works a lone transistor out. The slopes go straight
    // to the solver's: a copy through a local block was read wider than it was written, and waited
    // for the stores.
    const Device& device = stamps.deviceList()[0];
    double current[2];
    double* slope = s.slope.data() + device.slopeOffset;
    {
        double forward = 0.0, reverse = 0.0, forwardSlope = 0.0, reverseSlope = 0.0;
        junctionlaw::junctions (device.p[0], device.inverseThermal, v, forward, reverse, forwardSlope, reverseSlope);
        junctionlaw::bjtRows (device, forward, reverse, forwardSlope, reverseSlope, current, slope);
    }
    ++s.evaluations;

    // The residual and its merit, as residualLanes sums them.
    const double* gain = s.gainLanes.data();
    double residual[2];
    for (std::size_t r = 0; r < 2; ++r)
        residual[r] = ((v[r] - open[r]) + gain[r] * current[0]) + gain[portkernels::laneWidth + r] * current[1];
    const double* weight = s.weights.data();
    const double sum = (0.0 + weight[0] * residual[0] * residual[0]) + weight[1] * residual[1] * residual[1];
    merit = std::isfinite (sum) ? sum : std::numeric_limits<double>::infinity();
    s.currentsAtVoltage = true;
    s.residual[0] = residual[0];
    s.residual[1] = residual[1];
    s.portVoltage[0] = v[0];
    s.portVoltage[1] = v[1];

    // The held step, where it is tried and short enough to end the sample.
    double step[2] = { tangent[0], tangent[1] };
    bool ended = false;
    if (s.triesTheHeldStep())
    {
        const double stopScale = Sized::startStopScale (s);
        step[0] = -residual[0];
        step[1] = -residual[1];
        s.inverse.solveSized<2> (step);
        const auto tooLong = [&] (std::size_t r)
        {
            return std::abs (step[r]) > stopScale * (dsp::circuit::confirmAbsoluteTolerance +
                                                     dsp::circuit::confirmRelativeTolerance * std::abs (v[r]));
        };
        ended = !tooLong (0) && !tooLong (1);
        s.heldMisses = ended ? 0 : std::min (s.heldMisses + 1, PortSolver::heldMissLimit);
    }
    s.step[0] = step[0];
    s.step[1] = step[1];
    if (ended) [[likely]]
    {
        // Along so short a step the currents follow their slopes (Transistors::follow's sums).
        for (std::size_t r = 0; r < 2; ++r)
            v[r] += step[r];
        current[0] += (0.0 + slope[0] * step[0]) + slope[1] * step[1];
        current[1] += (0.0 + slope[2] * step[0]) + slope[3] * step[1];
        s.voltage[0] = v[0];
        s.voltage[1] = v[1];
        s.current[0] = current[0];
        s.current[1] = current[1];
    }
    else
    {
        s.voltage[0] = v[0];
        s.voltage[1] = v[1];
        s.current[0] = current[0];
        s.current[1] = current[1];
        const auto end = PortSolver::SizedSample::freshStep<2, Transistors<2>> (s);
        if (end == PortSolver::HeldSampleEnd::longStep)
            return End::longStep;
        if (end == PortSolver::HeldSampleEnd::failed)
        {
            ++iterations;
            return End::refused;
        }
        current[0] = s.current[0];
        current[1] = s.current[1];
    }
    ++iterations;

    if (!rows.template complete<2> (f, current))
        return End::refused;
    output = rows.template advance<2> (f, s);
    return End::done;
}

#define NQ_LONE_TRANSISTOR(padded)                                                                        \
    template PortFormSample::End PortFormSample::loneTransistorAvx2<padded> (                             \
        ReducedForm&, PortSolver&, const CircuitStamps&, std::span<const double>, std::int64_t&, double&, \
        double&) noexcept;
NQ_LONE_TRANSISTOR (2)
NQ_LONE_TRANSISTOR (4)
NQ_LONE_TRANSISTOR (6)
NQ_LONE_TRANSISTOR (8)
NQ_LONE_TRANSISTOR (10)
NQ_LONE_TRANSISTOR (12)
NQ_LONE_TRANSISTOR (14)
NQ_LONE_TRANSISTOR (16)
#undef NQ_LONE_TRANSISTOR
} // namespace nq::dsp::circuit
