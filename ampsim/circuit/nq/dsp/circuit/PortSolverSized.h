#pragma once

#include "nq/dsp/circuit/PortSolver.h"
#include "nq/dsp/circuit/PortKernels.h"
#include "nq/dsp/circuit/PortSolverStops.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace nq::dsp::circuit
{
/** The pieces of a port solver's sample shared by its general path (n of 0: the solver's own count)
    and its sample sized when compiling (the held step's file). Part of the simulator's inside. */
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
        const std::size_t count = countOf<n> (s);
        double lambda = 1.0;
        // Below eight unknowns the loop's branches (no junction stepped past its limit) cost less.
        constexpr std::size_t inLanes = n >= 2 * portkernels::laneWidth ? n / portkernels::laneWidth * portkernels::laneWidth : 0;
        if constexpr (inLanes > 0)
        {
            // A system of known size four unknowns at a time: each lane's share where it steps past
            // its limit, else 1, and the least of all (a least value is the same in any order); the
            // shares only where some lane steps past.
            using portkernels::Lanes;
            const auto load = [] (const double* from) noexcept
            {
                Lanes x;
                std::memcpy (&x, from, sizeof (x));
                return x;
            };
            Lanes least = Lanes {} + 1.0;
            for (std::size_t r = 0; r < inLanes; r += portkernels::laneWidth)
            {
                const Lanes st = load (step + r), reach = load (voltage + r) + st;
                const Lanes up = load (s.stepUpOf.data() + r), down = load (s.stepDownOf.data() + r);
                const auto goesUp = (up > 0.0) & (st > up) & (reach > load (s.kneeUpOf.data() + r));
                const auto goesDown = (down > 0.0) & (-st > down) & (-reach > load (s.kneeDownOf.data() + r));
                const auto either = goesUp | goesDown;
                if ((either[0] | either[1] | either[2] | either[3]) == 0) [[likely]]
                    continue;
                const Lanes upShare = goesUp ? up / st : 1.0;
                const Lanes downShare = goesDown ? down / -st : 1.0;
                least = upShare < least ? upShare : least;
                least = downShare < least ? downShare : least;
            }
            for (std::size_t k = 0; k < portkernels::laneWidth; ++k)
                lambda = std::min (lambda, least[k]);
        }
        for (std::size_t r = inLanes; r < count; ++r)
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
        const std::size_t count = countOf<n> (s);
        for (std::size_t r = 0; r < count; ++r)
            step[r] = -residual[r];
        s.solveHeld (s.step);
        // Of eight unknowns or more, four at a time: whether any steps past its stop.
        constexpr std::size_t inLanes = n >= 2 * portkernels::laneWidth ? n / portkernels::laneWidth * portkernels::laneWidth : 0;
        for (std::size_t r = 0; r < inLanes; r += portkernels::laneWidth)
        {
            portkernels::Lanes st, v;
            std::memcpy (&st, step + r, sizeof (st));
            std::memcpy (&v, voltage + r, sizeof (v));
            const auto past = (st < 0.0 ? -st : st) > stopScale * (portstops::confirmAbsoluteTolerance + portstops::confirmRelativeTolerance * (v < 0.0 ? -v : v));
            if ((past[0] | past[1] | past[2] | past[3]) != 0)
                return false;
        }
        for (std::size_t r = inLanes; r < count; ++r)
            if (std::abs (step[r]) > stopScale * (portstops::confirmAbsoluteTolerance + portstops::confirmRelativeTolerance * std::abs (voltage[r])))
                return false;
        for (std::size_t r = 0; r < count; ++r)
            voltage[r] += step[r];
        s.followSlopes();
        return true;
    }

    /** How much looser than its own the stop a sample's first held step ends on is: the more the
        younger the held Jacobian (see the stops' header). */
    [[gnu::always_inline]] static double startLoosening (const PortSolver& s) noexcept
    {
        return s.heldAge >= 1 ? std::max (portstops::heldStartScale / s.heldAge, 1.0) : 1.0;
    }

    /** The scale of the stop a sample's first held step ends on. */
    [[gnu::always_inline]] static double startStopScale (const PortSolver& s) noexcept
    {
        return s.toleranceScale * startLoosening (s);
    }
};
} // namespace nq::dsp::circuit
