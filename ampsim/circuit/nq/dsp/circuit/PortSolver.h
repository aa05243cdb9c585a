#pragma once

#include "nq/dsp/circuit/CircuitStamps.h"
#include "nq/dsp/circuit/DenseInverse.h"
#include "nq/dsp/circuit/DenseLu.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace nq::dsp::circuit
{
/** How a Newton solve ended. */
enum class SolveOutcome
{
    converged,
    unconverged,
    failed // non-finite values or a singular system
};

/** Solves a sample's equations through the nonlinear elements' ports: given the linear rest of
    the circuit as the port voltages it sets with no port current (open) and their change per
    ampere of each port (gain), each Newton step is a system of one unknown per distinct
    controlling voltage instead of one per node. Ports that share one (two diodes back to back, an
    op-amp's output stage and its clamp) share an unknown. The result is the same solution of the
    same equations, found at a fraction of the cost.

    `prepare` allocates; the rest does not. Part of the simulator's inside. */
class PortSolver
{
public:
    /** Sizes the solver for these ports. */
    void prepare (const CircuitStamps& stamps);

    /** Takes the linear part's port gain (ports x ports) after it changed (a knob moved). */
    void setGain (std::span<const double> gain) noexcept;

    /** Whether a sample starts from the last one moved along its slopes (see solve); off after
        construction. Keeps across prepare. */
    void setTangentStart (bool on) noexcept
    {
        tangentStart = on;
        heldSample = tangentStart && heldFirstStep ? sizedSample : nullptr;
    }

    /** Scales the steps that end a solve: Newton's own and the confirming ones, and apart from them
        the chord steps' (both 1 after construction); keeps across prepare. Both looser than 1, each
        sample first tries a step through the Jacobian held from an earlier one, and the tangent
        start goes unbent. */
    void setToleranceScale (double scale, double chordScale) noexcept
    {
        toleranceScale = scale;
        chordToleranceScale = chordScale;
        heldFirstStep = scale > 1.0 && chordScale > 1.0;
        heldSample = tangentStart && heldFirstStep ? sizedSample : nullptr;
        slopeHistory = 0; // the bend starts from slopes kept under the new stops
        factored = tangentHeld = false; // the held Jacobian may change its form (see byInverse)
    }

    /** With it on, a step through a held Jacobian short enough on every other unknown also ends the
        solve where it is long on an unknown along which no current moves by more than its junction's
        saturation current (a diode far in reverse; a rail clamp far inside, by none at all): that
        voltage feeds no current the linear part takes, and the next sample's residual corrects it.
        For a circuit where a reversed junction's voltage hangs on a stage of high gain (a
        compressor's detector after its make-up gain). Off after construction; keeps across prepare. */
    void setIdlePortsByCurrent (bool on) noexcept
    {
        idleByCurrent = on;
        pickHeldSample();
    }

    /** Solves one sample for these open port voltages by Newton. With `extrapolate` set it starts
        from the line through the last two accepted samples, or with the tangent start on (and a
        Jacobian of the last sample at hand) from the last one moved along its slopes by the change
        of the open voltages; else from the last one. Each Newton
        step adds one to `iterations`. With `stopOnStall`, a Newton that stalls (not even a bent
        step descends) ends there, unconverged. */
    SolveOutcome solve (const CircuitStamps& stamps, std::span<const double> open, bool extrapolate, int maxIterations,
                        std::int64_t& iterations, bool stopOnStall = false) noexcept;

    /** After a solve that did not converge: walks the open port voltages from those the last
        accepted sample solves to the solve's own, in steps, Newton at each. */
    SolveOutcome walk (const CircuitStamps& stamps, int maxIterations, std::int64_t& iterations) noexcept;

    /** Evaluations of the devices' currents and slopes since prepare, for measuring the cost. */
    std::int64_t getEvaluationCount() const noexcept { return evaluations; }

    /** Factorisations of a Jacobian (or of the damped normal equations) since prepare, for
        measuring the cost. */
    std::int64_t getFactorisationCount() const noexcept { return factorisations; }

    /** The ports' currents at the last solve's voltages. */
    std::span<const double> currents() const noexcept { return current; }

    /** Keeps the last solve's port voltages as the newest accepted sample. */
    void accept() noexcept
    {
        // The iterate and its open voltages are next written afresh when the next solve starts: they
        // change places with what they become instead of being copied.
        beforeLast.swap (last);
        last.swap (voltage);
        lastOpen.swap (open);
        if (heldFirstStep)
        {
            // Only a sample's first held step reads the held Jacobian's age; turning it on drops that Jacobian.
            heldAge = std::min (heldAge + 1, 16);
            return; // the port voltages and slopes are kept for the bend alone (lastVoltages works its own out)
        }
        keepForTheBend();
    }

    /** The port voltages of the newest accepted sample. */
    std::span<const double> lastVoltages() const noexcept;

    /** Starts the history again from the port voltages of this solution (every unknown). */
    void restart (std::span<const double> x) noexcept;

    /** Starts the history again from the port voltages (one per port) of the newest accepted sample
        and of the one before it, where another solve took them. */
    void restartFromPorts (std::span<const double> newest, std::span<const double> before) noexcept;

private:
    /** An unknown: the voltage of its first port; the others read it with a sign. */
    struct Unknown
    {
        std::size_t port;
        CircuitStamps::Index plus, minus;
        // The ports it stands for: each counts in the merit (the squared residual) as its own
        // equation would, so that a step is judged as it was port by port.
        double weight = 0.0;
        double stepUp = 0.0, kneeUp = 0.0, stepDown = 0.0, kneeDown = 0.0; // junction step limits either way
    };

    /** A current that reads an unknown, with the unknown's idle current: along a step of the unknown
        it moves by no more than that, by the slopes of the last evaluation, or the step counts. */
    struct IdleTerm
    {
        std::uint32_t slope, unknown;
        double current;
    };
    /** Lists the idle terms; after the Jacobian's terms. Allocates. */
    void listIdlePorts (const CircuitStamps& stamps);

    double evaluate (const CircuitStamps& stamps, std::span<const double> v, std::span<double> out) noexcept;
    double bentStep (const CircuitStamps& stamps, double merit) noexcept;
    /** Where newton starts: at `voltage`, or (as a sized sample leaves it) where the currents and
        `residual` (of squared size `merit`) are evaluated there, and for stepTaken the first step
        through a fresh Jacobian in `step` was too long to end the solve. */
    enum class NewtonEntry
    {
        start,
        evaluated,
        stepTaken
    };
    template <NewtonEntry entry = NewtonEntry::start>
    SolveOutcome newton (const CircuitStamps& stamps, int maxIterations, std::int64_t& iterations, bool stopOnStall,
                         double merit = 0.0) noexcept;
    /** Moves the port currents from the iterate's voltages along their slopes by `step` (a last,
        short Newton step). */
    void followSlopes() noexcept;
    /** Ends the solve on one step through the held Jacobian when that step is short enough; false
        (nothing moved but the step) when it is not. */
    bool endsOnAHeldStep() noexcept;
    /** endsOnAHeldStep at a sample's start, through a Jacobian held from a sample before: by a looser
        stop, the younger the Jacobian (see the stops' header). */
    bool startsOnAHeldStep() noexcept;
    /** Whether this sample tries endsOnAHeldStep first. */
    bool triesTheHeldStep() noexcept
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

    void buildJacobian() noexcept;
    /** Lists the Jacobian's terms for buildJacobian; after the ports are known. Allocates. */
    void listJacobianTerms();
    /** Factors `matrix` into `lu` (or, where byInverse, inverts it into `inverse`), counted. */
    bool factor (std::span<const double> matrix) noexcept;
    /** Whether the held Jacobian is kept as its inverse: for a system stepping by chords, and for a
        small one under loose stops, whose samples solve through it three or four times for each time
        it is factored, where a solve through triangular factors waits on every entry in turn. */
    bool byInverse() const noexcept { return chord || (heldFirstStep && count > 1); }
    /** Solves in place through the last factored matrix. */
    void solveHeld (std::span<double> b) noexcept
    {
        if (byInverse())
            inverse.solve (b);
        else
            lu.solve (b);
    }
    /** Sets `voltage` to the last accepted solution plus the linear answer to the open voltages'
        change since, through the factored Jacobian. */
    void startAlongTheTangent() noexcept;
    /** Adds to `step` (the tangent's, on the unknowns) the answer to the currents' bend along it: each
        device's slopes changed between the last two accepted samples by their move, so along a step
        of its own the currents bend by half that change scaled to it, times the step. */
    void bendAlongTheTangent() noexcept;
    void finishCurrents (const CircuitStamps& stamps) noexcept;
    /** accept's part for the tangent's bend: the newest sample's port voltages and slopes. */
    void keepForTheBend() noexcept;
    double limitedShare() const noexcept;
    /** Picks sizedSample (and heldSample) for the unknowns and the processor; after chord is set. */
    void pickHeldSample() noexcept;

    friend class PortFormSample; // a whole sample of a form around a system of transistors, in one pass
    friend class OtaFormSample; // likewise around a compressor's OTA, its clamp and its detector
    friend class PhaserFormSample; // likewise around a phaser's four OTAs or JFETs

    struct Sized; // the pieces of a sample either path takes, for any number of unknowns or one fixed when compiling
    struct SizedSample; // a system's usual sample, for its number of unknowns (its own header)
    struct SolverDevices; // how those reach the devices: through the stamps' evaluation and followSlopes
    // A system's usual sample under loose stops in one function (see the held step's file): the
    // tangent start, the evaluation there, the held step, and for a small system, where that did not
    // end it, Newton's first step through a fresh Jacobian.
    enum class HeldSampleEnd
    {
        converged,
        failed,
        longStep // Newton goes on: from its first step (NewtonEntry::stepTaken), or by chords from the evaluation
    };
    using HeldSample = HeldSampleEnd (*) (PortSolver&, const CircuitStamps&, double& merit) noexcept;
    /** solve's end after its held sample ended so (`merit` as that left it): counted, or Newton goes on. */
    SolveOutcome afterHeldSample (const CircuitStamps& stamps, HeldSampleEnd entry, double merit, int maxIterations,
                                  std::int64_t& iterations, bool stopOnStall) noexcept;
    HeldSample sizedSample = nullptr; // picked for the unknowns and the processor
    HeldSample heldSample = nullptr; // it, where the tangent start and the loose stops are on

    std::size_t ports = 0, count = 0; // ports, unknowns
    std::vector<CircuitStamps::Group> groups;
    std::vector<Unknown> unknown;
    std::vector<std::size_t> unknownOf; // per port
    std::vector<double> signOf; // per port: +1 or -1
    std::vector<std::size_t> active; // the ports whose current enters the circuit (a JFET's gate carries none)
    std::vector<std::ptrdiff_t> activeIndex; // per port: its place among them, or -1
    std::vector<double> gain; // active ports x unknowns: each unknown's change per ampere of each such port
    std::vector<double> portVoltage, current, slope; // per port
    std::vector<double> heldCurrent, heldSlope; // the iterate's while a chord step is tried
    std::vector<double> open, voltage, trial, residual, trialResidual, step, jacobian;
    std::vector<double> last, beforeLast;
    mutable std::vector<double> lastPort; // of `last`: kept by accept only for the tangent's bend
    std::vector<double> lastOpen; // the open voltages the newest accepted sample solves
    // The slopes and port voltages of the last two accepted samples, for the tangent's bend.
    std::vector<double> lastSlope, beforeLastSlope, beforeLastPort;
    // What the bend reads of them, in contiguous runs made at prepare: per port whose current
    // enters the circuit and that is its device's only one, the port, its unknown, its own slope
    // and its active place.
    std::vector<std::uint32_t> lonePort, loneUnknown, loneSlope, loneActive;
    std::vector<double> loneSign;
    // Devices of two ports (a transistor's junctions) in one plain pass each.
    struct PairGroup
    {
        std::uint32_t first; // port
        std::uint32_t unknown[2], active[2]; // active: the spare last for a port whose current enters nothing
        double sign[2];
        std::size_t slopeOffset;
    };
    std::vector<PairGroup> pairGroups;
    // Devices of more ports.
    struct SharedGroup
    {
        std::size_t first, size, slopeOffset; // the ports and the slope block
    };
    std::vector<SharedGroup> sharedGroups;
    // What followSlopes reads: each device of one port and of two, by its first port and slope block,
    // and the unknowns its ports read with their signs.
    struct FollowedDevice
    {
        std::uint32_t port, slopeOffset;
        std::uint32_t unknown[2];
        double sign[2];
    };
    std::vector<FollowedDevice> followOne, followTwo;
    std::vector<double> portStep; // per port
    std::vector<std::uint32_t> spareOrActive; // per port: its active place, or the spare last
    std::vector<double> bend; // per active port, and a spare last for the ports whose current enters nothing
    int slopeHistory = 0; // accepted samples since a restart whose slopes are held (up to two)
    std::vector<double> start, target; // open voltages at either end of a source walk
    std::vector<double> walkGood; // the port voltages of the walk's last converged piece
    std::vector<double> normal, damped, gradient, bentTrial, bentResidual; // the Levenberg-Marquardt step
    DenseLu lu; // of the Jacobian at an earlier iterate while `factored`
    // In its place where byInverse: its many solves a factorisation cost less so.
    DenseInverse inverse;
    bool factored = false;
    bool chord = false; // whether steps may reuse an earlier iterate's factored Jacobian
    bool currentsAtVoltage = false; // whether `current` was evaluated at `voltage`
    std::int64_t evaluations = 0, factorisations = 0;
    bool tangentStart = false;
    double toleranceScale = 1.0, chordToleranceScale = 1.0;
    // Whether a small system's sample first tries a step through the Jacobian held from an earlier
    // one (a large one's chord steps always do): with loose stops, where most samples end on it
    // (with the tightest, few would). Its tangent start then goes unbent.
    bool heldFirstStep = false;
    bool tangentHeld = false; // whether `lu` holds a Jacobian from the newest accepted sample's solve
    // Samples in a row whose held first step did not end them (up to the limit), and samples since
    // one last tried it while at the limit.
    static constexpr int heldMissLimit = 4, heldRetryInterval = 8;
    int heldMisses = 0, heldSkips = 0;
    int heldAge = 0; // samples accepted since the last factorisation (up to sixteen)
    bool junctionsOnly = false; // whether every unknown is a junction's (diodes, transistors)
    // Each slope that enters the Jacobian: a current's (that enters the circuit) to one port's voltage,
    // in the order the ports and their devices' currents come.
    struct JacobianTerm
    {
        std::uint32_t slope, unknown, active; // index into `slope`, the port's unknown, the current's active port
        double sign; // the port's reading of its unknown
    };
    std::vector<JacobianTerm> jacobianTerms;
    bool idleByCurrent = false;
    // Each Jacobian term's slope and unknown, with that unknown's smallest saturation current of its
    // ports' junctions (0 where one is no junction): one run, where a loop per unknown over its own
    // terms cost more in its bookkeeping than in the tests.
    std::vector<IdleTerm> idleTerms;
    // The sized kernels for residual and Jacobian, picked at prepare for the unknowns and the processor
    // (none past sixteen unknowns: the general loops), over the gain with each column padded to whole
    // vectors, and each unknown's weight.
    using ResidualKernel = double (*) (const double*, const double*, const double*, const double*, const std::size_t*,
                                       std::size_t, const double*, double*) noexcept;
    using JacobianKernel = void (*) (const JacobianTerm*, std::size_t, const double*, const double*, double*) noexcept;
    ResidualKernel residualKernel = nullptr;
    JacobianKernel jacobianKernel = nullptr;
    std::vector<double> gainLanes, weights;
    std::vector<std::uint32_t> unknownPort; // each unknown's port, in a run of its own
    // The unknowns' junction limits for the sized kernels: their steps up, knees up, steps down and
    // knees down, each a run of laneStride (the padding 0: no limit).
    std::vector<double> junctionLimits;
    std::size_t laneStride = 0; // a padded column's length
};

} // namespace nq::dsp::circuit
