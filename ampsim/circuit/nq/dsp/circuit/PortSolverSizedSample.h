#pragma once

// The sample most samples are under loose stops: the tangent start through the held Jacobian, one
// evaluation, and a step through the same Jacobian short enough to end it. For a system of up to
// sixteen unknowns its loops are written for its size and run in one function: their bookkeeping
// (calls, loop counts, the kernels' dispatch) cost more than their arithmetic. The values are the
// general path's to the bit. Part of the simulator's inside.

#include "nq/dsp/circuit/PortKernels.h"
#include "nq/dsp/circuit/PortSolver.h"
#include "nq/dsp/circuit/PortSolverSized.h"
#include "nq/dsp/circuit/PortSolverStops.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nq::dsp::circuit
{
/** A system's usual sample under loose stops, sized when compiling; `Devices` reaches the devices
    (see SolverDevices). */
struct PortSolver::SizedSample
{
    /** The tangent start unbent (as under loose stops) and the evaluation there into `merit`. */
    template <std::size_t n, typename Devices = SolverDevices>
    [[gnu::always_inline]] static void tangentAndEvaluation (PortSolver& s, const CircuitStamps& stamps,
                                                             double& merit) noexcept
    {
        double* __restrict voltage = s.voltage.data();
        double* __restrict step = s.step.data();
        const double* __restrict last = s.last.data();
        for (std::size_t r = 0; r < n; ++r)
        {
            voltage[r] = last[r];
            step[r] = s.open[r] - s.lastOpen[r];
        }
        Sized::solveHeld<n> (s, s.step);
        bool usable = true;
        for (std::size_t r = 0; r < n; ++r)
            usable = usable && std::isfinite (step[r]);
        const double lambda = usable ? Sized::limitedShare<n> (s) : 0.0;
        for (std::size_t r = 0; r < n; ++r)
            voltage[r] = usable ? last[r] + lambda * step[r] : 2.0 * last[r] - s.beforeLast[r];

        Devices::evaluate (s, stamps);
        const double sum =
            portkernels::residualLanes<n> (voltage, s.open.data(), s.gainLanes.data(), s.current.data(),
                                           s.active.data(), s.active.size(), s.weights.data(), s.residual.data());
        merit = std::isfinite (sum) ? sum : std::numeric_limits<double>::infinity();
        s.currentsAtVoltage = true;
    }

    /** The tangent start and the evaluation, the held step where this sample tries it, and where
        that did not end it Newton's first step through a fresh Jacobian, as newton takes them. */
    template <std::size_t n, bool idle, typename Devices = SolverDevices>
    [[gnu::always_inline]] static HeldSampleEnd sample (PortSolver& s, const CircuitStamps& stamps,
                                                        double& merit) noexcept
    {
        tangentAndEvaluation<n, Devices> (s, stamps, merit);
        if (s.triesTheHeldStep())
        {
            const bool ended = Sized::endsOnAHeldStep<n, idle, Devices> (s, Sized::startStopScale (s));
            s.heldMisses = ended ? 0 : std::min (s.heldMisses + 1, heldMissLimit);
            if (ended)
                return HeldSampleEnd::converged;
        }
        return freshStep<n, Devices> (s);
    }

    /** Where the held step did not end a sample (or was not tried): Newton's first step through a fresh
        Jacobian, as newton takes it, from the evaluation at `voltage` (its slopes and `residual`). */
    template <std::size_t n, typename Devices = SolverDevices>
    [[gnu::always_inline]] static HeldSampleEnd freshStep (PortSolver& s) noexcept
    {
        double* __restrict voltage = s.voltage.data();
        double* __restrict step = s.step.data();
        s.factored = false;
        portkernels::jacobianLanes<n> (s.jacobianTerms.data(), s.jacobianTerms.size(), s.slope.data(),
                                       s.gainLanes.data(), s.jacobian.data());
        s.tangentHeld = s.factor (s.jacobian);
        if (!s.tangentHeld)
            return HeldSampleEnd::failed;
        s.factored = true;
        const double* __restrict residual = s.residual.data();
        for (std::size_t r = 0; r < n; ++r)
            step[r] = -residual[r];
        Sized::solveHeld<n> (s, s.step);
        bool finite = true, small = true;
        for (std::size_t r = 0; r < n; ++r)
        {
            finite = finite && std::isfinite (step[r]);
            small = small && std::abs (step[r]) <=
                                 s.toleranceScale * (dsp::circuit::newtonAbsoluteTolerance +
                                                     dsp::circuit::newtonRelativeTolerance * std::abs (voltage[r]));
        }
        if (!finite)
            return HeldSampleEnd::failed;
        if (!small)
            return HeldSampleEnd::longStep;
        // Along so short a step the currents follow their slopes to within the step's square over
        // the junction scale: no evaluation needed.
        for (std::size_t r = 0; r < n; ++r)
            voltage[r] += step[r];
        Devices::follow (s);
        return HeldSampleEnd::converged;
    }

    /** A system stepping by chords, under loose stops: the tangent start, the evaluation there into
        `merit`, and the step through the held inverse where it is short enough to end the sample (by
        the looser stop of a sample's first step); else Newton goes on from the evaluation
        (NewtonEntry::evaluated). */
    template <std::size_t n>
    [[gnu::always_inline]] static HeldSampleEnd chordSample (PortSolver& s, const CircuitStamps& stamps,
                                                             double& merit) noexcept
    {
        tangentAndEvaluation<n> (s, stamps, merit);
        double* __restrict voltage = s.voltage.data();
        double* __restrict step = s.step.data();
        const double* __restrict residual = s.residual.data();
        for (std::size_t r = 0; r < n; ++r)
            step[r] = -residual[r];
        Sized::solveHeld<n> (s, s.step);
        // As the general loop checks it: every unknown; finite is within the largest double.
        // Through a Jacobian held from a sample before, loosened as a small system's first held step is.
        const double chordStop = s.chordToleranceScale * dsp::circuit::chordTolerance * Sized::startLoosening (s);
        const auto against = portkernels::stepAgainstStop<n> (
            step, voltage, chordStop, dsp::circuit::chordAbsoluteTolerance, dsp::circuit::chordRelativeTolerance);
        if (!(against.finite && against.within))
            return HeldSampleEnd::longStep;
        for (std::size_t r = 0; r < n; ++r)
            voltage[r] += step[r];
        s.followSlopes();
        return HeldSampleEnd::converged;
    }

    template <std::size_t n>
    __attribute__ ((target ("avx2"))) static HeldSampleEnd chordSampleAvx2 (PortSolver& s, const CircuitStamps& stamps,
                                                                            double& merit) noexcept
    {
        return chordSample<n> (s, stamps, merit);
    }

    template <std::size_t n>
    static HeldSampleEnd chordSamplePlain (PortSolver& s, const CircuitStamps& stamps, double& merit) noexcept
    {
        return chordSample<n> (s, stamps, merit);
    }

    template <std::size_t n, bool idle>
    __attribute__ ((target ("avx2"))) static HeldSampleEnd sampleAvx2 (PortSolver& s, const CircuitStamps& stamps,
                                                                       double& merit) noexcept
    {
        return sample<n, idle> (s, stamps, merit);
    }

    template <std::size_t n, bool idle>
    static HeldSampleEnd samplePlain (PortSolver& s, const CircuitStamps& stamps, double& merit) noexcept
    {
        return sample<n, idle> (s, stamps, merit);
    }
};
} // namespace nq::dsp::circuit
