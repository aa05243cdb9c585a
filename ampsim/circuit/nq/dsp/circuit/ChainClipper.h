#pragma once

#include "nq/dsp/circuit/DiodeChainTable.h"

#include <cstdint>

namespace nq::dsp::circuit
{
/** An asymmetric clipper at a port of a linear circuit: a diode one way (its voltage v) and a chain
    of two diodes the other (DiodeChainTable, at -v), where the surroundings give
    v = open - ownGain i(v) - crossedGain c(-v). The same calls as LoneJunction where a form solves a
    pair inside its stage (see solveStagePair); Newton on v alone from the last sample moved along its
    slope, inside the bracket between 0 and the open voltage where the root lies. Allocates nothing.
    Part of the simulator's inside. */
class ChainClipper
{
public:
    /** The diode's law and the chain's table (held by the circuit's stamps). Forgets the last sample. */
    void setLaw (double saturationCurrent, double thermalVolts, const DiodeChainTable* chainTable) noexcept
    {
        is = saturationCurrent;
        inverseThermal = 1.0 / thermalVolts;
        chain = chainTable;
        const auto& law = chainTable->law();
        chainIs = law.is;
        chainInverseThermal = 1.0 / law.thermal;
        chainSiemens = law.firstSiemens;
        sameLaw = chainIs == is && chainInverseThermal == inverseThermal;
        restart();
    }

    void setGain (double own, double crossed) noexcept
    {
        ownGain = own;
        crossedGain = crossed;
    }

    void restart() noexcept { tangentReady = false; }

    /** Solves for this open voltage until a Newton step is within `tolerance` volts, in at most
        `maxSteps` steps, each counted in `steps`; false (the last answer kept) where it does not
        converge, the open voltage is not finite or the gains lack their signs (own >= 0, crossed <= 0). */
    bool solve (double open, double tolerance, int maxSteps, std::int64_t& steps) noexcept; // ChainClipperSolve.h

    /** The last answer: the port's voltage, the diode's current and the chain's (at -voltage). */
    double voltage() const noexcept { return volts; }
    double forwardCurrent() const noexcept { return currents[0]; }
    double reverseCurrent() const noexcept { return currents[1]; }
    /** Their slopes to their own voltages at the last step's start. */
    void currentSlopes (double& forward, double& reverse) const noexcept
    {
        forward = slopes[0];
        reverse = slopes[1];
    }

private:
    double is = 0.0, inverseThermal = 1.0;
    const DiodeChainTable* chain = nullptr;
    // The chain's first diode and the resistors across it; whether that diode's law is the lone one's
    // (then both exponentials come from one pass).
    double chainIs = 0.0, chainInverseThermal = 1.0, chainSiemens = 0.0;
    bool sameLaw = false;
    double ownGain = 0.0, crossedGain = 0.0;
    double volts = 0.0, currents[2] {}, slopes[2] {};
    double lastOpen = 0.0, lastInverseSlope = 0.0;
    bool tangentReady = false;
};

} // namespace nq::dsp::circuit
