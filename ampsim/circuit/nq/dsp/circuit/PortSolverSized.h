#pragma once

#include "nq/dsp/circuit/PortGather.h"
#include "nq/dsp/circuit/PortKernels.h"
#include "nq/dsp/circuit/PortSolver.h"
#include "nq/dsp/circuit/PortSolverStops.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace nq::dsp::circuit
{
/** How a sample reaches the devices: the port voltages from the unknowns, the stamps' evaluation of
    every device, and followSlopes. A one-pass sample that knows its devices when compiling gives
    its own, with the same values. */
struct PortSolver::SolverDevices
{
    [[gnu::always_inline]] static void evaluate (PortSolver& s, const CircuitStamps& stamps) noexcept
    {
        // A few ports cost less in the loop here than in a call to the gathers.
        if (s.ports >= portkernels::gatherFrom)
            portkernels::readSigned (s.voltage.data(), s.unknownOf.data(), s.signOf.data(), s.portVoltage.data(),
                                     s.ports);
        else
            for (std::size_t j = 0; j < s.ports; ++j)
                s.portVoltage[j] = s.signOf[j] * s.voltage[s.unknownOf[j]];
        ++s.evaluations;
        stamps.portCurrents (s.portVoltage, s.current, s.slope);
    }

    [[gnu::always_inline]] static void follow (PortSolver& s) noexcept { s.followSlopes(); }
};

/** The pieces of a port solver's sample shared by its general path (n of 0: the solver's own count)
    and its sample sized when compiling (the held step's file). Part of the simulator's inside. */
struct PortSolver::Sized
{
    template <std::size_t n>
    [[gnu::always_inline]] static std::size_t countOf (const PortSolver& s) noexcept
    {
        return n != 0 ? n : s.count;
    }

    /** solveHeld, through the held inverse's product written for n unknowns where n is known. */
    template <std::size_t n>
    [[gnu::always_inline]] static void solveHeld (PortSolver& s, std::span<double> b) noexcept
    {
        if constexpr (n >= 2 && n <= 16)
            if (s.byInverse())
            {
                s.inverse.solveSized<n> (b);
                return;
            }
        s.solveHeld (b);
    }

    template <std::size_t n>
    [[gnu::always_inline]] static double limitedShare (const PortSolver& s) noexcept
    {
        return limitedShare<n> (s, s.step.data(), s.voltage.data());
    }

    /** limitedShare of a `step` from `voltage` held elsewhere (a sample that keeps them in registers). */
    template <std::size_t n>
    [[gnu::always_inline]] static double limitedShare (const PortSolver& s, const double* __restrict step,
                                                       const double* __restrict voltage) noexcept
    {
        // A junction is not stepped further into conduction than a few VT at a
        // time: in a saturated transistor Newton proposes volts along an almost
        // flat direction, where the exponential makes any share of it too long.
        // The whole step shrinks, so it still points downhill.
        // For many unknowns the lanes cost less than the loop; for a few, the loop mostly stops at a
        // junction's first test and costs less.
        if constexpr (n >= 8)
            return portkernels::junctionShare<n> (step, voltage, s.junctionLimits.data());
        const std::size_t count = countOf<n> (s);
        double lambda = 1.0;
        for (std::size_t r = 0; r < count; ++r)
        {
            const auto& x = s.unknown[r];
            if (x.stepUp > 0.0 && step[r] > x.stepUp && voltage[r] + step[r] > x.kneeUp)
                lambda = std::min (lambda, x.stepUp / step[r]);
            if (x.stepDown > 0.0 && -step[r] > x.stepDown && -(voltage[r] + step[r]) > x.kneeDown)
                lambda = std::min (lambda, x.stepDown / -step[r]);
        }
        return lambda;
    }

    /** With `idle`, a long step on an unknown along which no current moves does not count (see
        setIdlePortsByCurrent). */
    template <std::size_t n, bool idle, typename Devices = SolverDevices>
    [[gnu::always_inline]] static bool endsOnAHeldStep (PortSolver& s, double stopScale) noexcept
    {
        double* __restrict step = s.step.data();
        double* __restrict voltage = s.voltage.data();
        const double* __restrict residual = s.residual.data();
        const std::size_t count = countOf<n> (s);
        for (std::size_t r = 0; r < count; ++r)
            step[r] = -residual[r];
        solveHeld<n> (s, s.step);
        const auto tooLong = [&] (std::size_t r)
        {
            return std::abs (step[r]) > stopScale * (dsp::circuit::confirmAbsoluteTolerance +
                                                     dsp::circuit::confirmRelativeTolerance * std::abs (voltage[r]));
        };
        if constexpr (idle)
        {
            // Every unknown judged before one branch on them all: which ends a sample here changes
            // from sample to sample, and a branch on each would be mispredicted as often. An unknown's
            // step counts where it is too long and one current that reads it moves by more than the
            // idle current along it; an unknown no current reads never counts.
            bool ends = true;
            for (const auto& t : s.idleTerms)
                ends = ends & (!tooLong (t.unknown) | (std::abs (s.slope[t.slope] * step[t.unknown]) <= t.current));
            if (!ends)
                return false;
        }
        else
        {
            // Of eight unknowns or more, four at a time: whether any steps past its stop (a step not a
            // number is not past it, as in the loop).
            constexpr std::size_t inLanes =
                n >= 2 * portkernels::laneWidth ? n / portkernels::laneWidth * portkernels::laneWidth : 0;
            for (std::size_t r = 0; r < inLanes; r += portkernels::laneWidth)
            {
                portkernels::Lanes st, v;
                std::memcpy (&st, step + r, sizeof (st));
                std::memcpy (&v, voltage + r, sizeof (v));
                const auto past =
                    (st < 0.0 ? -st : st) > stopScale * (dsp::circuit::confirmAbsoluteTolerance +
                                                         dsp::circuit::confirmRelativeTolerance * (v < 0.0 ? -v : v));
                if ((past[0] | past[1] | past[2] | past[3]) != 0)
                    return false;
            }
            // The rest judged all before one branch on them, as the idle stops are: which one is too
            // long changes from sample to sample.
            bool past = false;
            for (std::size_t r = inLanes; r < count; ++r)
                past = past | tooLong (r);
            if (past)
                return false;
        }
        for (std::size_t r = 0; r < count; ++r)
            voltage[r] += step[r];
        Devices::follow (s);
        return true;
    }

    /** How much looser than its own the stop a sample's first held step ends on is: the more the
        younger the held Jacobian (see the stops' header). */
    [[gnu::always_inline]] static double startLoosening (const PortSolver& s) noexcept
    {
        return s.heldAge >= 1 ? std::max (dsp::circuit::heldStartScale / s.heldAge, 1.0) : 1.0;
    }

    /** The scale of the stop a sample's first held step ends on. */
    [[gnu::always_inline]] static double startStopScale (const PortSolver& s) noexcept
    {
        return s.toleranceScale * startLoosening (s);
    }
};
} // namespace nq::dsp::circuit
