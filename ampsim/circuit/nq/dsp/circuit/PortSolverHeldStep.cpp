// The sample most samples are under loose stops: the tangent start through the held Jacobian, one
// evaluation, and a step through the same Jacobian short enough to end it. For a small system its
// loops are written for its size and run in one function: their bookkeeping (calls, loop counts,
// the kernels' dispatch) cost more than their arithmetic. The values are the general path's to the bit.
#include "nq/dsp/circuit/PortSolver.h"

#include "nq/dsp/circuit/PortKernels.h"
#include "nq/dsp/circuit/PortSolverStops.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nq::dsp::circuit
{
/** The pieces of a sample shared by the general path (n of 0: the solver's own count) and the one
    sized when compiling. */
struct PortSolver::Sized
{
    template <std::size_t n>
    [[gnu::always_inline]] static std::size_t countOf (const PortSolver& s) noexcept
    {
        return n != 0 ? n : s.count;
    }

    template <std::size_t n>
    [[gnu::always_inline]] static double limitedShare (const PortSolver& s) noexcept
    {
        // A junction is not stepped further into conduction than a few VT at a
        // time: in a saturated transistor Newton proposes volts along an almost
        // flat direction, where the exponential makes any share of it too long.
        // The whole step shrinks, so it still points downhill.
        const double* __restrict step = s.step.data();
        const double* __restrict voltage = s.voltage.data();
        double lambda = 1.0;
        for (std::size_t r = 0; r < countOf<n> (s); ++r)
        {
            const auto& x = s.unknown[r];
            if (x.stepUp > 0.0 && step[r] > x.stepUp && voltage[r] + step[r] > x.kneeUp)
                lambda = std::min (lambda, x.stepUp / step[r]);
            if (x.stepDown > 0.0 && -step[r] > x.stepDown && -(voltage[r] + step[r]) > x.kneeDown)
                lambda = std::min (lambda, x.stepDown / -step[r]);
        }
        return lambda;
    }

    template <std::size_t n>
    [[gnu::always_inline]] static bool endsOnAHeldStep (PortSolver& s, double stopScale) noexcept
    {
        double* __restrict step = s.step.data();
        double* __restrict voltage = s.voltage.data();
        const double* __restrict residual = s.residual.data();
        for (std::size_t r = 0; r < countOf<n> (s); ++r)
            step[r] = -residual[r];
        s.solveHeld (s.step);
        bool small = true;
        for (std::size_t r = 0; r < countOf<n> (s); ++r)
            small = small && !(std::abs (step[r]) > stopScale * (portstops::confirmAbsoluteTolerance + portstops::confirmRelativeTolerance * std::abs (voltage[r])));
        if (!small)
            return false;
        for (std::size_t r = 0; r < countOf<n> (s); ++r)
            voltage[r] += step[r];
        s.followSlopes();
        return true;
    }

    /** The tangent start unbent (as under loose stops), the evaluation there into `merit`, the held
        step where this sample tries it, and where that did not end it Newton's first step through a
        fresh Jacobian, as newtonFrom takes them. */
    template <std::size_t n>
    [[gnu::always_inline]] static HeldSampleEnd sample (PortSolver& s, const CircuitStamps& stamps, double& merit) noexcept
    {
        double* __restrict voltage = s.voltage.data();
        double* __restrict step = s.step.data();
        const double* __restrict last = s.last.data();
        for (std::size_t r = 0; r < n; ++r)
        {
            voltage[r] = last[r];
            step[r] = s.open[r] - s.lastOpen[r];
        }
        s.solveHeld (s.step);
        bool usable = true;
        for (std::size_t r = 0; r < n; ++r)
            usable = usable && std::isfinite (step[r]);
        const double lambda = usable ? limitedShare<n> (s) : 0.0;
        for (std::size_t r = 0; r < n; ++r)
            voltage[r] = usable ? last[r] + lambda * step[r] : 2.0 * last[r] - s.beforeLast[r];

        for (std::size_t j = 0; j < s.ports; ++j)
            s.portVoltage[j] = s.signOf[j] * voltage[s.unknownOf[j]];
        ++s.evaluations;
        stamps.portCurrents (s.portVoltage, s.current, s.slope);
        const double sum = portkernels::residualLanes<n> (voltage, s.open.data(), s.gainLanes.data(), s.current.data(), s.active.data(),
                                                          s.active.size(), s.weights.data(), s.residual.data());
        merit = std::isfinite (sum) ? sum : std::numeric_limits<double>::infinity();
        s.currentsAtVoltage = true;
        if (s.triesTheHeldStep())
        {
            const bool ended = endsOnAHeldStep<n> (s, s.startStopScale());
            s.heldMisses = ended ? 0 : std::min (s.heldMisses + 1, heldMissLimit);
            if (ended)
                return HeldSampleEnd::converged;
        }

        s.factored = false;
        portkernels::jacobianLanes<n> (s.jacobianTerms.data(), s.jacobianTerms.size(), s.slope.data(), s.gainLanes.data(), s.jacobian.data());
        s.tangentHeld = s.factor (s.jacobian);
        if (!s.tangentHeld)
            return HeldSampleEnd::failed;
        s.factored = true;
        const double* __restrict residual = s.residual.data();
        for (std::size_t r = 0; r < n; ++r)
            step[r] = -residual[r];
        s.solveHeld (s.step);
        bool finite = true, small = true;
        for (std::size_t r = 0; r < n; ++r)
        {
            finite = finite && std::isfinite (step[r]);
            small = small && std::abs (step[r]) <= s.toleranceScale * (portstops::newtonAbsoluteTolerance + portstops::newtonRelativeTolerance * std::abs (voltage[r]));
        }
        if (!finite)
            return HeldSampleEnd::failed;
        if (!small)
            return HeldSampleEnd::longStep;
        // Along so short a step the currents follow their slopes to within the step's square over
        // the junction scale: no evaluation needed.
        for (std::size_t r = 0; r < n; ++r)
            voltage[r] += step[r];
        s.followSlopes();
        return HeldSampleEnd::converged;
    }

    template <std::size_t n>
    __attribute__ ((target ("avx2"))) static HeldSampleEnd sampleAvx2 (PortSolver& s, const CircuitStamps& stamps, double& merit) noexcept
    {
        return sample<n> (s, stamps, merit);
    }

    template <std::size_t n>
    static HeldSampleEnd samplePlain (PortSolver& s, const CircuitStamps& stamps, double& merit) noexcept
    {
        return sample<n> (s, stamps, merit);
    }
};

double PortSolver::limitedShare() const noexcept
{
    return Sized::limitedShare<0> (*this);
}

bool PortSolver::endsOnAHeldStep (bool sampleStart) noexcept
{
    return Sized::endsOnAHeldStep<0> (*this, sampleStart ? startStopScale() : toleranceScale);
}

double PortSolver::startStopScale() const noexcept
{
    return heldAge >= 1 ? toleranceScale * std::max (portstops::heldStartScale / heldAge, 1.0) : toleranceScale;
}

bool PortSolver::triesTheHeldStep() noexcept
{
    // While the signal moves the circuit's slopes from sample to sample the held step seldom ends a
    // sample, and trying it costs a solve and its checks each time: after a run of misses it is tried
    // only now and then, to tell when the circuit has come to rest again.
    if (heldMisses < heldMissLimit)
        return true;
    if (++heldSkips < heldRetryInterval)
        return false;
    heldSkips = 0;
    return true;
}

void PortSolver::pickHeldSample() noexcept
{
    heldSample = nullptr;
    if (chord)
        return;
    const auto pick = [this]<std::size_t n>() noexcept
    {
        heldSample = portkernels::widePorts ? Sized::sampleAvx2<n> : Sized::samplePlain<n>;
    };
    portkernels::forSize (count, pick);
}
} // namespace nq::dsp::circuit
