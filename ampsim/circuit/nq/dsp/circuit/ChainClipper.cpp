/*
 * Finds the voltage at a port loaded by a diode one way and a diode chain the other, with Newton
 * steps held inside a shrinking bracket. A solved sample leaves its voltage and inverse slope
 * behind, and the next solve starts from them. A failed solve returns false with the last answer
 * untouched, though its steps are still counted.
 */
#include "nq/dsp/circuit/ChainClipper.h"

#include "nq/dsp/circuit/JunctionEquations.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::circuit
{
bool ChainClipper::solve (double open, double tolerance, int maxSteps, std::int64_t& steps) noexcept
{
    if (!(std::isfinite (open) && ownGain >= 0.0 && crossedGain <= 0.0) || chain == nullptr)
        return false;
    double low = std::min (0.0, open), high = std::max (0.0, open);
    double v = tangentReady ? volts + (open - lastOpen) * lastInverseSlope : 0.5 * open;
    v = v > low && v < high ? v : 0.5 * (low + high);
    for (int k = 0; k < maxSteps; ++k)
    {
        ++steps;
        double diodeSlope = 0.0, chainSlope = 0.0;
        const double diode = junctionlaw::junction (is, inverseThermal, v, diodeSlope);
        const double chained = chain->current (-v, chainSlope);
        const double residual = v - open + ownGain * diode + crossedGain * chained;
        // With current slopes of 0 or more, the signs of the gains keep this at 1 or above. The
        // residual then rises with v, and its sign tells which end of the bracket to move.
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
