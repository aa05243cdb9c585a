/*
 * Solves v - open + ownGain i(v) + crossedGain c(-v) = 0 by bracketed Newton steps, taking the
 * chain from its table where that covers the voltage. The table gives the voltage of the chain's
 * first diode, from which the chain's current and slope follow; elsewhere the chain works out its
 * own current. The answer and its inverse slope are kept as the start of the next call.
 */
#pragma once

// ChainClipper's solve, inline where a form's sample takes it (see solveStagePair). Part of the
// simulator's inside.

#include "nq/dsp/circuit/ChainClipper.h"
#include "nq/dsp/circuit/JunctionEquations.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::circuit
{
[[gnu::always_inline]] inline bool ChainClipper::solve (double open, double tolerance, int maxSteps,
                                                        std::int64_t& steps) noexcept
{
    if (!(std::isfinite (open) && ownGain >= 0.0 && crossedGain <= 0.0) || chain == nullptr)
        return false;
    double low = std::min (0.0, open), high = std::max (0.0, open);
    // The voltage moves by 1 / slope per volt of open: from 0.50 V at a slope of 10, a rise of 0.1
    // V in open gives a start of 0.51 V.
    double v = tangentReady ? volts + (open - lastOpen) * lastInverseSlope : 0.5 * open;
    // A start outside the bracket, or one that is not a number, fails the comparison and gives way
    // to the midpoint.
    v = v > low && v < high ? v : 0.5 * (low + high);
    for (int k = 0; k < maxSteps; ++k)
    {
        ++steps;
        double diode = 0.0, diodeSlope = 0.0, chained = 0.0, chainSlope = 0.0;
        double w = 0.0, slopeOfW = 0.0;
        if (chain->innerFromTable (-v, w, slopeOfW)) [[likely]]
        {
            // The chain's first diode at its tabled voltage, its resistors beside it.
            double inner = 0.0, innerSlope = 0.0;
            if (sameLaw)
            {
                const double at[2] = { v, w };
                junctionlaw::junctions (is, inverseThermal, at, diode, inner, diodeSlope, innerSlope);
            }
            else
            {
                diode = junctionlaw::junction (is, inverseThermal, v, diodeSlope);
                inner = junctionlaw::junction (chainIs, chainInverseThermal, w, innerSlope);
            }
            chained = inner + chainSiemens * w;
            // Chain rule from w back to the whole chain's voltage: an innerSlope of 0.02,
            // chainSiemens of 0.01 and slopeOfW of 0.5 give 0.015.
            chainSlope = (innerSlope + chainSiemens) * slopeOfW;
        }
        else
        {
            diode = junctionlaw::junction (is, inverseThermal, v, diodeSlope);
            chained = chain->current (-v, chainSlope);
        }
        const double residual = v - open + ownGain * diode + crossedGain * chained;
        const double slope = 1.0 + ownGain * diodeSlope - crossedGain * chainSlope;
        (residual > 0.0 ? high : low) = v;
        const double step = -residual / slope;
        if (!std::isfinite (step))
            return false;
        if (std::abs (step) <= tolerance)
        {
            // The last step is short: the currents follow it along their slopes.
            volts = v + step;
            currents[0] = diode + diodeSlope * step;
            // The chain sees -v, so its current moves against the step.
            currents[1] = chained - chainSlope * step;
            slopes[0] = diodeSlope;
            slopes[1] = chainSlope;
            lastOpen = open;
            lastInverseSlope = 1.0 / slope;
            tangentReady = true;
            return true;
        }
        const double next = v + step;
        v = next > low && next < high ? next : 0.5 * (low + high);
    }
    return false;
}

} // namespace nq::dsp::circuit
