#pragma once

#include "nq/circuit/Topology.h"

#include <cstdint>
#include <span>
#include <vector>

namespace nq::dsp::circuit
{
/** The equations of one netlist at one sample rate, in modified nodal form:
    unknowns are the voltages of nodes 1 .. nodeCount - 1 followed by one
    current per voltage source, input, follower and inductor. The linear part
    is a fixed matrix (one for the transient, one for the DC operating point),
    the diodes and OTAs add their currents and slopes per Newton step, and the
    capacitors and inductors carry their trapezoidal history between samples.

    `build` allocates; everything else runs without allocating. Part of the
    simulator's inside: NonlinearCircuit is the interface to use. */
class CircuitStamps
{
public:
    /** Builds the equations of a netlist that passed checkTopology. */
    void build (const Topology& topology, double sampleRate);

    std::size_t size() const noexcept { return unknowns; }
    std::size_t nodeUnknowns() const noexcept { return nodeCount - 1; }
    bool isLinear() const noexcept { return diodes.empty() && otas.empty(); }
    std::size_t inputCount() const noexcept { return inputs.size(); }
    std::size_t externalBiasCount() const noexcept { return otas.size(); }

    /** Row-major linear matrices: capacitors as their companion conductance
        and inductors as their companion resistance in the transient, capacitors
        open and inductors shorted at DC. */
    std::span<const double> transientMatrix() const noexcept { return transient; }
    std::span<const double> dcMatrix() const noexcept { return dc; }

    /** Right-hand side: the sources (inputs at the given voltages, missing
        ones at 0, supplies scaled by supplyScale) and, in the transient, the
        companion history. */
    void fillRightHandSide (std::span<double> rhs, std::span<const double> inputValues, bool atDc,
                            double supplyScale) const noexcept;

    /** Adds the currents of the nonlinear elements at x into the residual
        (currents leaving a node count positive) and keeps their slopes for
        addJacobian. */
    void addNonlinearCurrents (std::span<const double> x, std::span<double> residual) noexcept;

    /** Adds the slopes kept by the last addNonlinearCurrents. */
    void addJacobian (std::span<double> matrix) const noexcept;

    /** An unknown's index, or -1 for ground. */
    using Index = std::int32_t;

    /** A nonlinear element seen from the linear rest of the circuit: its
        current depends on the voltage x[plus] - x[minus] and enters the
        residual with the given signs at one or two rows (-1: none). */
    struct Port
    {
        Index plus, minus;
        Index firstRow;
        double firstSign;
        Index secondRow;
        double secondSign;
    };

    /** Diodes first, then the OTAs, each in element order. */
    std::size_t portCount() const noexcept { return diodes.size() + otas.size(); }
    Port port (std::size_t index) const noexcept;

    /** The ports' currents and slopes at their controlling voltages. */
    void portCurrents (std::span<const double> voltages, std::span<double> currents,
                       std::span<double> slopes) const noexcept;

    /** Moves the capacitor and inductor history on to the solution of a sample. */
    void advance (std::span<const double> x) noexcept;

    /** Starts the history from a DC solution (capacitor currents 0, inductor
        voltages 0) and remembers it for restoreOperatingPoint. */
    void startFromOperatingPoint (std::span<const double> x) noexcept;
    void restoreOperatingPoint() noexcept;

    /** Sets the bias current of the externally biased OTA with that index. */
    void setExternalBias (std::size_t index, double amps) noexcept;

private:
    struct Capacitor
    {
        Index p, n;
        double conductance, voltage, current;
    };
    struct Inductor
    {
        Index p, n, branch;
        double resistance, voltage, current;
    };
    struct Supply
    {
        Index branch;
        double volts;
    };
    struct Diode
    {
        Index p, n;
        double is, thermalVolts, slope;
    };
    struct Ota
    {
        Index plus, minus, out;
        double biasAmps, slope;
    };

    Index unknownOf (std::int32_t node) const noexcept { return node - 1; }
    void stampConductance (std::vector<double>& m, Index p, Index n, double g) const noexcept;
    void stampBranch (Index p, Index n, Index branch) noexcept;

    std::size_t nodeCount = 0, unknowns = 0;
    std::vector<double> transient, dc;
    std::vector<Capacitor> capacitors, capacitorsAtRest;
    std::vector<Inductor> inductors, inductorsAtRest;
    std::vector<Index> inputs;
    std::vector<Supply> supplies;
    std::vector<Diode> diodes;
    std::vector<Ota> otas;
};

} // namespace nq::dsp::circuit
