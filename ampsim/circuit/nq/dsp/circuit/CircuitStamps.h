#pragma once

#include "nq/dsp/circuit/DeviceEquations.h"
#include "nq/dsp/circuit/DiodeChainTable.h"
#include "nq/dsp/circuit/JunctionLanes.h"
#include "nq/dsp/circuit/Topology.h"

#include <array>
#include <cmath>

#include <cstdint>
#include <span>
#include <vector>

namespace nq::dsp::circuit
{
/** The equations of one netlist at one sample rate, in modified nodal form:
    unknowns are the voltages of nodes 1 .. nodeCount - 1, then one inner node
    per op-amp, then one current per voltage source, input, follower and
    inductor. The linear part is a matrix (one for the transient, one for the
    DC operating point) that only a knob move changes, the nonlinear devices
    add their currents and slopes per Newton step through their ports, and the
    capacitors, inductors and photocells carry their history between samples.

    `build` allocates; everything else runs without allocating. Part of the
    simulator's inside: NonlinearCircuit is the interface to use. */
class CircuitStamps
{
public:
    /** Builds the equations of a netlist that passed checkTopology. With `foldCells` (and some
        other nonlinear device present) the photocells are no ports: their dark conductance is
        stamped into the linear matrices and what they conduct beyond it is a term the reduced
        linear part takes in (see foldedCell), their resistance worked out only when
        updateFoldedCells is called; the full solve adds that term as a device's current. With
        `linearOpAmps` every op-amp is linear: its input stage a plain transconductance and its
        output stage a straight line through mid rail, stamped into the matrices (no ports), as
        the full model is while far from its current limit and its rails; an op-amp whose bit (in
        op-amp order) is set in `fullOpAmps` keeps its full model all the same, and one whose bit is
        set in `railOpAmps` (and not the other) only its output stage's and rail clamp's (its input
        stage linear, as far from its current limit; a comparator's across its whole swing). */
    void build (const Topology& topology, double sampleRate, bool foldCells = false, bool linearOpAmps = false,
                std::uint32_t fullOpAmps = 0, std::uint32_t railOpAmps = 0);

    /** Whether the next build takes a chain of two diodes through a node of their own as one device
        (see findDiodeChain); on after construction. */
    void setDiodeChains (bool on) noexcept { chainsWanted = on; }

    std::size_t size() const noexcept { return unknowns; }
    /** The voltage unknowns: the circuit's nodes and the op-amps' inner nodes. */
    std::size_t nodeUnknowns() const noexcept { return nodeCount - 1 + innerNodes; }
    std::size_t circuitNodes() const noexcept { return nodeCount - 1; }
    bool isLinear() const noexcept { return ports.empty(); }
    std::size_t inputCount() const noexcept { return inputs.size(); }
    std::size_t externalBiasCount() const noexcept { return externallyBiased.size(); }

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

    /** A nonlinear device's port seen from the linear rest of the circuit:
        its controlling voltage is x[plus] - x[minus] and its current enters the
        residual with the given weights at up to three rows (-1: none). */
    struct Port
    {
        Index plus, minus;
        std::array<Index, 3> rows;
        std::array<double, 3> weights;
        double junctionStep = 0.0; // the longest step into conduction of a junction; 0 for other ports
        double junctionKnee = 0.0; // volts where its exponential takes off
        double saturationCurrent = 0.0; // a junction's; 0 for other ports
    };

    /** The ports of every device, in element order. */
    std::size_t portCount() const noexcept { return ports.size(); }
    Port port (std::size_t index) const noexcept { return ports[index]; }

    /** The ports of the device owning port `index`: the first, how many, and
        where its block of slopes starts. A port's current depends only on the
        voltages of its own device's ports. */
    struct Group
    {
        std::size_t first, size, slopeOffset;
    };
    Group group (std::size_t index) const noexcept { return groups[index]; }
    std::size_t slopeCount() const noexcept { return slopeEntries; }
    /** The devices, in the order of their ports. */
    std::span<const Device> deviceList() const noexcept { return devices; }

    /** The ports' currents and the devices' slope blocks at the ports'
        controlling voltages. */
    void portCurrents (std::span<const double> voltages, std::span<double> currents,
                       std::span<double> slopes) const noexcept;

    /** Moves every pot and variable resistor of that control to a knob
        position (0 to 1) through its taper. True when a resistance changed;
        the matrices are then updated in place. */
    bool setControl (std::int32_t control, double position) noexcept;

    /** Whether any device clips at these port voltages: a diode above 1 mA, a
        transistor saturated or cut off, an op-amp's output at a rail. */
    bool anyClipping (std::span<const double> voltages) const noexcept;

    /** The resistance of the photocell element with that index among the
        photocells (0, 1 ...), for tests and meters; 0 when there is none. */
    double photocellOhms (std::size_t index) const noexcept;

    /** Moves the capacitor and inductor history on to the solution of a sample. */
    void advance (std::span<const double> x) noexcept;

    /** The sources of a sample, as the reduced solve sees them: the inputs (in element order),
        the supplies together, then each capacitor's and inductor's history. */
    std::size_t sourceCount() const noexcept { return inputs.size() + 1 + capacitors.size() + inductors.size(); }
    std::size_t capacitorCount() const noexcept { return capacitors.size(); }
    std::size_t inductorCount() const noexcept { return inductors.size(); }
    /** A capacitor's companion conductance (2 C over the sample period). */
    double capacitorConductance (std::size_t index) const noexcept { return capacitors[index].conductance; }

    /** Counts the writes of the capacitor and inductor history from outside a reduced form (build,
        advance, the operating point, takeHistory): a form that moves the history on by itself
        takes it again from here when this changed. */
    std::uint64_t historyVersion() const noexcept { return historyWrites; }

    /** The history as sources: each capacitor's G v + i, then each inductor's -R i - v. */
    void fillHistory (std::span<double> states) const noexcept;
    /** Each inductor's history source alone. */
    void fillInductorHistory (std::span<double> states) const noexcept;

    /** Sets each capacitor's voltage and current from its history source before (`last`) and after
        (`next`) a sample: s' = 2 G v' - s, so v' = (s' + s) / 2G and i' = (s' - s) / 2. A reduced form
        that moved the history on by itself hands it back so; the version stays. */
    void setCapacitorHistory (std::span<const double> next, std::span<const double> last) noexcept;

    /** The transient right-hand side of one source at value 1 (the supplies at their volts). */
    void fillSourceColumn (std::size_t source, std::span<double> rhs) const noexcept;

    /** A voltage the state needs of each sample: x[plus] - x[minus] (-1: ground). */
    struct Probe
    {
        Index plus, minus;
    };

    /** The voltages a sample's history needs: every capacitor's voltage, every inductor's current
        and voltage, every photocell lamp's node (of a folded cell, only where its light is not an
        earlier cell's). */
    std::size_t probeCount() const noexcept { return capacitors.size() + 2 * inductors.size() + lampCells.size(); }
    Probe probe (std::size_t index) const noexcept;

    /** The photocells taken into the linear part (none unless built with `foldCells`). */
    std::size_t foldedCellCount() const noexcept { return cellsFolded ? cells.size() : 0; }
    /** A folded cell's terminals (its current leaves `plus`, enters `minus`). */
    Probe foldedCell (std::size_t index) const noexcept { return { cells[index].a, cells[index].b }; }
    /** What a folded cell conducts beyond its dark conductance, in siemens, as last updated. */
    double foldedCellExcess (std::size_t index) const noexcept
    {
        return cells[index].siemens - cells[index].darkSiemens;
    }
    /** Works out the folded cells' conductances for the `samples` ahead, as the last call was that
        many before: at the light their change since then reaches in the middle of those the
        ports' solve would take (one exp a cell). Every sample (1) gives the ports' own. */
    void updateFoldedCells (int samples) noexcept { updateFoldedCells (samples, samples); }
    /** The same, the last call `elapsed` samples before and the conductances for the `ahead` next. */
    void updateFoldedCells (int elapsed, int ahead) noexcept;
    /** The largest change of a folded cell's log conductance since its conductance was last worked
        out (`sinceHeld` false), or away from the one worked out. */
    double foldedCellsDrift (bool sinceHeld) const noexcept;

    /** Moves the inductors and the photocells' light on, given the probes' values past the
        capacitors' (in probe order) at the sample's solution; a reduced form moves the capacitors on
        by itself. */
    void advanceInductorsAndLamps (std::span<const double> values) noexcept;

    /** advanceInductorsAndLamps of folded cells and no inductor: the lamps' voltages at the sample's
        solution, in probe order. Inline, for a sample that takes its rows in one pass. */
    [[gnu::always_inline]] void advanceFoldedLights (const double* lampVolts) noexcept
    {
        // Only their light moves on (as updateCells moves it), their conductance when the linear part
        // next takes it in.
        const auto moveLight = [] (Cell& cell, double volts)
        {
            const auto& m = cell.model;
            // std::clamp's comparisons written out: with <algorithm> in this header, included nearly
            // everywhere, the port solver's kernels compiled to more instructions.
            const double share = (volts - m.onVolts) / (m.fullVolts - m.onVolts);
            const double drive = share < 0.0 ? 0.0 : 1.0 < share ? 1.0 : share;
            const double lamp = cell.lampLight + (drive - cell.lampLight) * cell.lampShare;
            cell.lampLight = lamp;
            cell.cellLight += (lamp - cell.cellLight) * (lamp > cell.cellLight ? cell.attackShare : cell.releaseShare);
        };
        if (sharedLights.empty())
        {
            for (auto& cell : cells)
                moveLight (cell, *lampVolts++);
            return;
        }
        for (const std::size_t k : lampCells)
            moveLight (cells[k], *lampVolts++);
        // A cell on the same lamp with the same model as an earlier one: the same light, worked out there.
        for (const auto& c : sharedLights)
        {
            cells[c.to].lampLight = cells[c.from].lampLight;
            cells[c.to].cellLight = cells[c.from].cellLight;
        }
    }

    /** Starts the history from a DC solution (capacitor currents 0, inductor
        voltages 0) and remembers it for restoreOperatingPoint. */
    void startFromOperatingPoint (std::span<const double> x) noexcept;
    void restoreOperatingPoint() noexcept;

    /** An op-amp as the switch between its linear and its full model sees it: its inputs, its
        inner node and that node's capacitor, the input stage's transconductance and current limit,
        the output stage's half swing, and whether it is built linear (all of it, or its input stage). */
    struct OpAmpStage
    {
        Index plus, minus, inner;
        std::size_t capacitor;
        double transconductance, limit, halfSwing;
        bool linear, inputLinear;
    };
    std::size_t opAmpCount() const noexcept { return opAmps.size(); }
    const OpAmpStage& opAmp (std::size_t index) const noexcept { return opAmps[index]; }

    /** Takes the capacitor and inductor history of the same netlist built another way (op-amps
        linear or full). Each op-amp built the other way there has its inner node carried so that
        its output stage gives the same voltage: through tanh into the linear model, through its
        inverse out of it. */
    void takeHistory (const CircuitStamps& other) noexcept;

    /** Takes the photocells' light and conductances of the same netlist built the other way (a part
        of takeHistory). */
    void takeCells (const CircuitStamps& other) noexcept;

    /** Whether the only nonlinear device is one diode or one pair of like diodes back to back (its
        ports 0 and, for the pair, 1 reading minus port 0's voltage); then gives their law. */
    bool loneJunction (double& is, double& thermalVolts, bool& pair) const noexcept;

    /** Whether the op-amps are built linear. */
    bool hasLinearOpAmps() const noexcept { return opAmpsLinear; }

    /** Sets the bias current of the externally biased OTA with that index. */
    void setExternalBias (std::size_t index, double amps) noexcept
    {
        // Inline: a phaser's control chunk sets its OTAs' bias every sample.
        if (index < externallyBiased.size())
            devices[externallyBiased[index]].p[0] = amps;
    }

    /** The bias current of the externally biased OTA with that index (0 past them). */
    double externalBias (std::size_t index) const noexcept
    {
        return index < externallyBiased.size() ? devices[externallyBiased[index]].p[0] : 0.0;
    }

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
    struct Controlled
    {
        std::int32_t control, kind, taper;
        Index a, b, c;
        double ohms, fraction;
    };
    struct Cell
    {
        std::size_t device; // its device while the cells are ports
        Index a, b, lamp;
        PhotocellModel model;
        double lampLight, cellLight;
        double lampShare, attackShare, releaseShare; // of the way to the target per sample
        double logRatio; // log (lit ohms / dark ohms)
        double siemens, darkSiemens;
        double foldedLight = 0.0; // the cell's light when a folded cell's conductance was last worked out
        double heldLight = 0.0; // the light that conductance was worked out for
        // How many cells back the first one on the same lamp with the same model is (0: this one):
        // its light is this one's, sample by sample, so a folded sample works it out once.
        std::size_t lightBack = 0;
        std::size_t modelIndex = 0;
        double ohms() const noexcept { return model.darkOhms * std::exp (logRatio * cellLight); }
    };

    Index unknownOf (std::int32_t node) const noexcept { return node - 1; }
    void stampConductance (std::span<double> m, Index p, Index n, double g) const noexcept;
    void stampBranch (Index p, Index n, Index branch) noexcept;
    void stampControlled (const Controlled& e, double sign) noexcept;
    void addDevice (DeviceType type, std::initializer_list<Port> devicePorts, std::initializer_list<double> values);
    bool pairDiode (Index a, Index b, double is, double vt);
    /** Whether the diode element is one of a chain through a node of its own (see findDiodeChain):
        the chain is one device, added at its first diode in element order. */
    bool chainDiode (const Topology& topology, const Element& e);
    void buildDevices (const Topology& topology, double sampleRate, Index& nextInner);
    template <typename LampVolts>
    void updateCells (LampVolts&& lampVolts, bool settle) noexcept;

    std::size_t nodeCount = 0, innerNodes = 0, unknowns = 0;
    double samplePeriod = 0.0;
    std::vector<double> transient, dc;
    std::vector<Capacitor> capacitors, capacitorsAtRest;
    std::vector<Inductor> inductors, inductorsAtRest;
    std::vector<Index> inputs;
    std::vector<Supply> supplies;
    std::vector<Controlled> controlled;
    std::vector<Device> devices;
    std::vector<std::shared_ptr<const DiodeChainTable>> chainTables; // the chains' laws, for their devices
    bool chainsWanted = true;
    std::vector<Port> ports;
    std::vector<Group> groups;
    std::vector<std::size_t> externallyBiased; // device indices of the externally biased OTAs
    std::vector<Cell> cells, cellsAtRest;
    std::size_t slopeEntries = 0;
    bool pairedDevices = false; // whether some OTAs or JFETs go side by side (see Device::sideBySide)
    JunctionLanes junctionLanes; // the devices' pass where they are transistors and diode pairs alone
    bool cellsFolded = false;
    bool opAmpsLinear = false;
    std::uint32_t fullOpAmpMask = 0,
                  railOpAmpMask = 0; // the op-amps kept full, or their output stages, when the rest are linear
    std::vector<OpAmpStage> opAmps;
    // Currents that enter a node with the supplies (a linear op-amp's output stage at mid rail).
    struct FixedCurrent
    {
        Index node;
        double amps;
    };
    std::vector<FixedCurrent> fixedCurrents;
    std::vector<double> portVoltages, currents, slopes; // the full solve's view of the ports
    std::uint64_t historyWrites = 0;
    std::vector<std::size_t> lampCells; // the cells whose lamps are probed, in probe order
    struct SharedLight
    {
        std::size_t from, to;
    };
    std::vector<SharedLight> sharedLights; // folded cells whose light is an earlier cell's
};

} // namespace nq::dsp::circuit
