#pragma once

// The solve of an op-amp's output stage beside a lone pair of diodes on the stage's one voltage, shared
// by NonlinearCircuit::solveStageAndJunction and the form's one-pass sample (StagePairSample), so that
// both give the same answer to the bit. Part of the simulator's inside.

#include "nq/dsp/circuit/ChainClipperSolve.h"
#include "nq/dsp/circuit/OpAmpForm.h"

#include <cmath>
#include <cstdint>

namespace nq::dsp::circuit
{
// Past this many thermal voltages the pair's slopes no longer follow from its currents (its law runs
// straight on there): such a sample goes to the ports' solve.
inline constexpr double stagePairLargestExponent = 70.0;
// The share of the stop a table's error may move the inner node by.
inline constexpr double stagePairTableShare = 0.01;

/** solveStagePair with the junction beside the stage: a lone pair (LoneJunction) or an asymmetric
    clipper (ChainClipper). */
template <typename Junction>
[[gnu::always_inline]] inline bool solveStagePairWith (OpAmpForm& f, Junction& junction, double open,
                                                       double junctionOpen, const StagePairStops& stops,
                                                       std::int64_t& iterations) noexcept
{
    // Ports 0 and 1 read the inner node's voltage x, ports 2 and 3 the pair's y and -y:
    //   x = open0 - g00 i0 (x) - g01 i1 (x) - g02 f (y) - g03 r (-y),
    //   y = open2 - g20 i0 (x) - g21 i1 (x) - g22 f (y) - g23 r (-y).
    // For a given x the second is the lone pair's own equation, which its table solves without
    // Newton; Newton then runs on x alone, its slope taking in the pair's through the chain rule.
    const double* g = f.form.portGain().data();
    const auto devices = f.stamps.deviceList();
    const double inverseThermal = devices[2].inverseThermal;
    junction.setGain (g[10], g[11]);
    // Along the last sample's slopes to both open voltages.
    double x = f.stageVolts + (open - f.stageOpen) / f.stageDerivative +
               f.stagePerJunctionOpen * (junctionOpen - f.junctionOpen);
    std::int64_t junctionSteps = 0; // the pair's own, not Newton steps of the sample
    // The stage's table where its error moves the inner node far less than the stop: a current's
    // error moves it by the gains times it at most.
    const bool tabled = f.stageTable.isReady() && f.stageTable.currentError() * (std::abs (g[0]) + std::abs (g[1])) <=
                                                      stagePairTableShare * stops.absolute;
    ++iterations;
    double current[2], slope[2];
    for (int step = 0; step < stops.maxSteps; ++step)
    {
        if (step > 0)
            ++iterations;
        if (!(tabled && f.stageTable.lookup (x, current, slope)))
            evaluateOutputStage (devices, x, current, slope);
        const double pairOpen = junctionOpen - g[8] * current[0] - g[9] * current[1];
        if (!junction.solve (pairOpen, stops.junction, stops.maxSteps, junctionSteps))
            return false;
        const double y = junction.voltage();
        if (!(std::abs (y) * inverseThermal <= stagePairLargestExponent))
            return false;
        const double forward = junction.forwardCurrent(), reverse = junction.reverseCurrent();
        double forwardSlope = 0.0, reverseSlope = 0.0;
        junction.currentSlopes (forwardSlope, reverseSlope);
        const double pairSlope = 1.0 / (1.0 + g[10] * forwardSlope - g[11] * reverseSlope); // dy / d pairOpen
        const double yPerX = -(g[8] * slope[0] + g[9] * slope[1]) * pairSlope;
        const double derivative =
            1.0 + g[0] * slope[0] + g[1] * slope[1] + (g[2] * forwardSlope - g[3] * reverseSlope) * yPerX;
        const double residual = x - open + g[0] * current[0] + g[1] * current[1] + g[2] * forward + g[3] * reverse;
        const double change = -residual / derivative;
        // Where the loop turns the slope over (mid snap), the full model solves.
        if (!(derivative > 0.0) || !std::isfinite (change))
            return false;
        if (std::abs (change) <= stops.absolute + stops.relative * std::abs (x))
        {
            // The last step is short: every current follows it along its slope.
            const double yChange = yPerX * change;
            x += change;
            f.junctionCurrents = { current[0] + slope[0] * change, current[1] + slope[1] * change,
                                   forward + forwardSlope * yChange, reverse - reverseSlope * yChange };
            f.junctionVoltages = { x, x, y + yChange, -(y + yChange) };
            f.stageVolts = x;
            f.stageOpen = open;
            f.stageDerivative = derivative;
            f.junctionOpen = junctionOpen;
            f.stagePerJunctionOpen = -(g[2] * forwardSlope - g[3] * reverseSlope) * pairSlope / derivative;
            return true;
        }
        x += change;
    }
    return false;
}

/** Solves form `f` (OpAmpForm::stageJunction) for the ports' open voltages `open` (port 0, the inner
    node's) and `junctionOpen` (port 2, the pair's or the clipper's diode's); each Newton step adds one
    to `iterations`. On success leaves the four ports' voltages and currents and the slopes the next
    sample starts along in `f`; false (those kept) where it does not converge or leaves the pair's law. */
[[gnu::always_inline]] inline bool solveStagePair (OpAmpForm& f, double open, double junctionOpen,
                                                   const StagePairStops& stops, std::int64_t& iterations) noexcept
{
    if (f.chainClipper) [[unlikely]]
        return solveStagePairWith (f, f.clipper, open, junctionOpen, stops, iterations);
    return solveStagePairWith (f, f.junction, open, junctionOpen, stops, iterations);
}

} // namespace nq::dsp::circuit
