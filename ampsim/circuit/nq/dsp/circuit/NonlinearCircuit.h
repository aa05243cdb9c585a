#pragma once

#include "nq/dsp/circuit/CircuitStamps.h"
#include "nq/dsp/circuit/DenseLu.h"
#include "nq/dsp/circuit/LoneJunction.h"
#include "nq/dsp/circuit/LoneJunctionForm.h"
#include "nq/dsp/circuit/OpAmpForm.h"
#include "nq/dsp/circuit/OtaFormSample.h"
#include "nq/dsp/circuit/PortFormSample.h"
#include "nq/dsp/circuit/PortSolver.h"
#include "nq/dsp/circuit/ReducedForm.h"
#include "nq/dsp/circuit/SampleForm.h"
#include "nq/dsp/circuit/StagedJunctions.h"
#include "nq/dsp/circuit/Topology.h"
#include "nq/dsp/circuit/TopologyCheck.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace nq::dsp::circuit
{
/** Simulates a small analogue circuit given as a netlist, one sample at a
    time: nodal equations with capacitors and inductors as trapezoidal
    companions, solved per sample by a damped Newton iteration.

    Ondrel compiles its filter banks against it (on the message thread) and
    the circuit pedals play it (on the audio thread). `prepare` allocates;
    processSample, setControl and setExternalBias allocate nothing and take no lock. One
    thread at a time. */
class NonlinearCircuit
{
public:
    using Topology = circuit::Topology;

    /** Newton steps per sample before its sources are walked there in steps
        (each with as many Newton steps) and, failing that, it counts as unconverged. */
    static constexpr int maxIterations = 100;

    /** The search for the DC operating point is bounded: at most this many Newton steps, and at
        most this much work in them (a step costs about the unknowns' count cubed). A netlist
        whose search runs out unsettled is refused (TopologyFault::noOperatingPoint). */
    static constexpr std::int64_t operatingPointSteps = 2000;
    static constexpr double operatingPointWork = 4.0e8;

    /** Checks the netlist (see TopologyCheck.h for the limits), builds the
        equations at that rate and starts from the DC operating point:
        capacitors open, inductors shorted, inputs at 0 V, OTA bias currents 0.
        Afterwards isValid tells whether the netlist was accepted. Allocates. */
    void prepare (double sampleRate, Topology topology);

    bool isValid() const noexcept { return fault == TopologyFault::none; }

    /** Why the last prepare refused the netlist (none when it is valid). */
    TopologyFault getFault() const noexcept { return fault; }

    /** Sets the bias current of an externally biased OTA; those OTAs are
        numbered 0, 1, 2 ... in element order. A current that is negative or
        not finite is stored as 0; an index outside them is ignored. */
    void setExternalBias (int index, double amps) noexcept;

    /** Moves every pot and variable resistor of that control to a knob
        position from 0 to 1 (clamped, not a number 0) through its taper; the
        circuit carries on from its present state. Allocates nothing. */
    void setControl (int control, double position) noexcept;

    /** Whether a device clipped in the last sample (see CircuitStamps::anyClipping). */
    bool isClipping() const noexcept
    {
        if (isValid() && lastLinear)
            return linearModelClipping();
        if (isValid() && stagedReady && staged.mark == iterations)
            return stagedClipping();
        return isValid() && !stamps.isLinear() && stamps.anyClipping (ports.lastVoltages());
    }

    /** The resistance of a photocell now (photocells numbered 0, 1 ... in
        element order); 0 when there is none. */
    double getPhotocellOhms (int index) const noexcept;

    /** Advances one sample with the input sources at these voltages (one per
        input element, in element order; missing ones are 0) and returns the
        output node's voltage. A sample whose solve does not converge is
        counted. When the voltages become non-finite or the equations cannot be
        solved, the circuit returns to its operating point, the sample is
        counted and returns 0. Returns 0 when the netlist is not valid. */
    double processSample (std::span<const double> inputs) noexcept;
    // processSample is the general solve: every form's solve is reached from inside it, and process
    // takes the same sample through the form's one pass where it has one (tests compare the two).

    /** Whether a linear form takes its one-pass sample where it has one: a compressor's (see
        OtaFormSample), or one of op-amps around a lone junction (see LoneJunctionForm) and its
        form of an op-amp against its rail beside that pair (see StagePairSample). On after
        construction, the same values either way (tests turn it off to compare). Keeps across prepare. */
    void setFormSamples (bool on) noexcept
    {
        formSamplesWanted = on;
        pickFormKernels();
    }

    /** Whether a form of an op-amp's output stage beside a lone pair of diodes (a distortion's op-amp
        against its rail) solves the pair inside the stage's one voltage (see solveStageAndJunction)
        rather than through the ports: the same answer within the solve's tolerance. On after
        construction (tests turn it off to compare); keeps across prepare. */
    void setStagePairSolve (bool on) noexcept { stagePairWanted = on; }

    /** Whether a form of an op-amp's output stage beside a lone pair has its one-pass sample to take
        (see StagePairSample), from prepare on; a drive's linear form beside it may take its own first. */
    bool takesStagePairSamples() const noexcept;

    /** Whether a circuit whose ports solve in stages (a chain of transistor stages alone, under loose
        stops: see StagedJunctions) takes that solve, a sample it does not end going to the general
        solve from the same history: within the loose stops, not to the bit. Off after construction;
        keeps across prepare. */
    void setStagedSolve (bool on) noexcept
    {
        stagedWanted = on;
        pickSampleForm();
    }

    /** How the circuit takes its samples, as chosen when it was compiled and by the settings since. */
    SampleForm getSampleForm() const noexcept { return sampleForm; }

    /** Calls loop (sample) once and returns what it returns, `sample (inputs)` being one sample of the
        circuit's form, inline: a caller's loop over a block of samples asks for the form once, not at
        each sample. The form must not change while `loop` runs (no setting that picks it). */
    template <typename Loop>
    [[gnu::always_inline]] decltype (auto) withSample (Loop&& loop) noexcept
    {
        using In = std::span<const double>;
        switch (sampleForm)
        {
            case SampleForm::alone:
                return loop ([this](In in) __attribute__ ((always_inline)) { return aloneSample (in); });
            case SampleForm::watched:
                return loop ([this](In in) __attribute__ ((always_inline)) { return watchedSample (in); });
            case SampleForm::loneJunction:
                return loop ([this](In in) __attribute__ ((always_inline)) { return loneJunctionSample (in); });
            case SampleForm::stagePair:
                return loop ([this](In in) __attribute__ ((always_inline)) { return stagePairSample (in); });
            case SampleForm::otaForm:
                return loop ([this](In in) __attribute__ ((always_inline)) { return otaFormSample (in); });
            case SampleForm::portForm:
                return loop ([this](In in) __attribute__ ((always_inline)) { return portFormSample (in); });
            case SampleForm::staged:
                return loop ([this](In in) __attribute__ ((always_inline)) { return stagedSample (in); });
            case SampleForm::general: break;
        }
        return loop ([this](In in) __attribute__ ((always_inline)) { return processSample (in); });
    }

    /** Advances one sample as processSample does, through the circuit's form (see getSampleForm). */
    [[gnu::always_inline]] double process (std::span<const double> inputs) noexcept
    {
        return withSample ([inputs](auto sample) __attribute__ ((always_inline)) { return sample (inputs); });
    }

    /** process over consecutive samples: input k of sample i at inputs[k][i] (four inputs at most; the
        circuit's inputs past them read 0), its output into outputs[i]. A form of one op-amp alone
        takes runs of samples in one pass of its kernel: the same values. */
    void process (std::span<const double* const> inputs, std::span<double> outputs) noexcept;

    /** Samples since prepare whose solve did not converge. */
    std::int32_t getUnconvergedSamples() const noexcept { return unconvergedSamples; }

    /** Newton steps since prepare (one per sample for a linear circuit), for
        measuring the solver's cost; after a prepare refused in its search for the operating
        point, that search's. */
    std::int64_t getIterationCount() const noexcept { return iterations; }

    /** Evaluations of the devices since prepare (through their ports or on every unknown), for
        measuring the solver's cost; 0 for a linear circuit. */
    std::int64_t getEvaluationCount() const noexcept
    {
        return fullEvaluations + (stamps.isLinear() ? 0 : ports.getEvaluationCount()) +
               (linearReady ? linearPorts.getEvaluationCount() : 0) + formCounts (true) + staged.evaluations;
    }

    /** Factorisations of a Newton step's Jacobian since prepare (not those of the linear part a knob
        move makes), for measuring the solver's cost; 0 for a linear circuit. */
    std::int64_t getFactorisationCount() const noexcept
    {
        return fullFactorisations + (stamps.isLinear() ? 0 : ports.getFactorisationCount()) +
               (linearReady ? linearPorts.getFactorisationCount() : 0) + formCounts (false) + staged.factorisations;
    }

    /** Starts each sample's solve from the last one moved along its slopes by the change of the
        inputs and states, instead of from the line through the last two samples: about one
        evaluation a sample fewer. Off after construction (a comparator's snap can land on another
        of its solutions from there, which moves an oscillator's phase). Keeps across prepare. */
    void setTangentStart (bool on) noexcept
    {
        forEachPortSolver ([&] (PortSolver& p) { p.setTangentStart (on); });
        tangentStartOn = on;
    }

    /** Lets a step through a held Jacobian end a sample though it is long on the voltage of a
        junction far in reverse (see PortSolver::setIdlePortsByCurrent). Off after construction;
        keeps across prepare. */
    void setIdlePortsByCurrent (bool on) noexcept
    {
        forEachPortSolver ([&] (PortSolver& p) { p.setIdlePortsByCurrent (on); });
        idlePortsOn = on;
        pickFormKernels();
    }

    /** Whether two like diodes in series through a node of their own (see findDiodeChain) are solved as
        one device, from its table, rather than with that node as an unknown of their ports: the same
        law to within the table's error. On after construction; takes effect at the next prepare. */
    void setDiodeChains (bool on) noexcept { diodeChainsWanted = on; }

    /** Ends each sample's solve through the ports on a step this many times longer than the
        simulator's own limits (1 after construction: a solve to well below a nanovolt's error, as
        a filter tuned by ear on its own needs), and a chord step (a circuit of more than eight
        port unknowns steps through an earlier Jacobian) on one `chordScale` times longer. A pedal
        whose output need only stay far below hearing takes larger ones; keeps across prepare. */
    void setToleranceScale (double scale, double chordScale) noexcept
    {
        forEachPortSolver ([&] (PortSolver& p) { p.setToleranceScale (scale, chordScale); });
        loneToleranceScale = scale;
        loneLimits.tolerance = loneTolerance * scale;
        stagedReady = staged.isReady() && scale > 1.0;
        chordToleranceScale = chordScale;
        pickSampleForm();
    }

    /** With it on, the next prepare of a circuit with op-amps also builds it with its op-amps
        linear: while every op-amp's input stage stays far from its current limit and its output far from the rails, a
        sample solves that form, whose ports are only the other devices' (a drive's clipping diodes alone). A sample
        where an op-amp nears its limit or a rail is solved again on the full model, which carries on until the op-amps
        are back well inside. Both share the capacitors' history and the photocells' light. A
        circuit of one op-amp and no other device gets a form with its output stage full too; one of
        two or three op-amps gets a form for each mix of them linear, full, and
        linear but for the output stage: a sample where only some near their limits or rails (a
        comparator against its rail, the integrator beside it well inside) solves those on the full
        model (or only their output stage, while their input stage is far from its current limit)
        and the rest linear. Off after construction (each sample on the full model); keeps across
        prepare. A stage that left the linear model stays on the full one for a short while. */
    void setLinearOpAmps (bool on) noexcept { linearOpAmpsWanted = on; }

    /** How far an op-amp's output may go on the linear model, as a share of its half swing between
        the rails, before the sample is solved with its output stage (0.5 after construction, where
        an op-amp at a low loop gain, a drive's, still follows its tanh; a share outside 0 to 1
        restores that). An integrator inside a loop of high gain follows the linear model further:
        an LFO's triangle peaks at 0.5. Keeps across prepare. */
    void setLinearOutputShare (double share) noexcept;

    /** How far an op-amp's input stage may be driven on the linear model, as a share of its current
        limit (the argument of its tanh), before the sample is solved with that stage full (0.1 after
        construction; a share outside 0 to 1 restores that). A distortion's op-amp clipping against
        its rails is driven past the usual bound each cycle, where its inner node runs into the clamp
        whichever way the stage bends. Set before prepare (the forms' bounds are fixed there); keeps
        across prepare. */
    void setLinearInputShare (double share) noexcept;

    /** Whether the last sample was solved with the op-amps linear. */
    bool solvedWithLinearOpAmps() const noexcept { return isValid() && lastLinear; }

    /** With `samples` above 0, the next prepare takes the photocells out of the ports' solve (in a
        circuit with other nonlinear devices): their resistance follows the light every sample, but
        the linear part takes it in only every this many samples, as a small update of its matrices
        (while the cells drift slowly, up to four times as seldom, checked at each interval).
        0 after construction: every sample solves the cells' resistance of that sample, as ports.
        Keeps across prepare. */
    void setPhotocellInterval (int samples) noexcept { photocellInterval = std::max (samples, 0); }

    /** For tests: solves each sample by Newton on every unknown instead of through the reduced
        linear part and the devices' ports (the same equations, the slow way), to check the
        reduced solve against. */
    void setFullSolve (bool full) noexcept
    {
        fullSolve = full;
        gateAlone();
    }

    /** The node whose voltage processSample returns. */
    int getOutputNode() const noexcept { return outputNode; }

    /** The voltage of a node after the last sample; 0 for ground and for
        nodes outside the netlist. */
    double getNodeVoltage (int node) const noexcept;

private:
    /** f on every port solver a setting reaches: the full model's, the linear form's and each partial form's. */
    template <typename F>
    void forEachPortSolver (F&& f) noexcept
    {
        f (ports);
        f (linearPorts);
        for (auto& form : partialForms)
            f (form.ports);
    }
    using Outcome = SolveOutcome;

    /** The forms' one-pass samples (see SampleForm and NonlinearCircuitForms.h), each playing what
        processSample plays from there, to the bit (but stagedSample, within its stops). */
    [[gnu::always_inline]] inline double aloneSample (std::span<const double> inputs) noexcept;
    [[gnu::always_inline]] inline double watchedSample (std::span<const double> inputs) noexcept;
    [[gnu::always_inline]] inline double loneJunctionSample (std::span<const double> inputs) noexcept;
    [[gnu::always_inline]] inline double otaFormSample (std::span<const double> inputs) noexcept;
    [[gnu::always_inline]] inline double portFormSample (std::span<const double> inputs) noexcept;
    /** The ports solved in stages where that solve takes the sample; one it does not take goes to the
        general solve from the same history. */
    double stagedSample (std::span<const double> inputs) noexcept;
    /** Picks sampleForm from the kernels, the form and the settings now. */
    void pickSampleForm() noexcept;

    Outcome solve (std::span<const double> matrix, int iterationCap, double gmin) noexcept;
    double evaluate (std::span<const double> matrix, std::span<const double> point, std::span<double> residual,
                     double gmin) noexcept;
    double processFully (std::span<const double> inputs) noexcept;
    /** Newton on every unknown for this sample, from the last solution (or, after a reduced
        sample, from the linear answer to these inputs with the last port currents); leaves the
        answer in `point`. */
    Outcome solveFully (std::span<const double> inputs) noexcept;
    /** Takes `point` as the sample's solution (or returns to the operating point) and advances. */
    double finishFully (Outcome outcome) noexcept;
    bool findOperatingPoint();
    /** Counts a sample that did not converge; one with no usable solution (`solved` false) also
        returns the circuit to its operating point. Returns whether the sample may go on. */
    bool settle (Outcome outcome, bool solved) noexcept;
    void returnToOperatingPoint() noexcept;
    /** Takes the folded photocells' resistance into the linear part every photocellInterval samples;
        called each time that many samples have passed. */
    void foldCellsWhenDue() noexcept;
    void foldCells() noexcept;
    /** A sample on the full model, handing back to the linear one when every op-amp ends well inside. */
    double processOnFullModel (std::span<const double> inputs) noexcept;
    /** A sample through the ports of the devices alone; the full model's as the member above it. */
    double processThroughPorts (std::span<const double> inputs) noexcept;
    /** processThroughPorts after the ports' solve ended so: the fallbacks, the currents taken, the
        states moved on. */
    double finishThroughPorts (std::span<const double> inputs, Outcome outcome) noexcept;
    /** A sample of a circuit of transistors alone whose one-pass sample (portKernel) did not end it
        so: the general sample, or its path on from where the kernel handed it back. */
    double afterPortFormSample (std::span<const double> inputs, PortFormSample::End end, double merit) noexcept;
    /** The sample of the linear form alone (aloneNow); false (nothing moved on) when it leaves the op-amp's bounds or a
        value is not finite. */
    [[gnu::always_inline]] inline bool sampleAloneForm (std::span<const double> inputs, double& output) noexcept;
    /** The sample of the linear form in one pass (watchedNow); false (nothing moved on) when an op-amp
        leaves its linear bounds or a value is not finite: solveInForm then takes it. */
    [[gnu::always_inline]] inline bool sampleWatchedForm (std::span<const double> inputs, double& output) noexcept;
    bool sampleWatchedOutOfLine (std::span<const double> inputs, double& output) noexcept;
    /** A sample of a linear netlist whose form runs alone: the form's one pass. */
    double sampleFormAlone (std::span<const double> inputs) noexcept;
    /** Builds the form with linear op-amps when asked and it applies (after the full model's prepare). */
    void prepareLinearOpAmps (const Topology& topology, double sampleRate);
    /** Solves a sample with the op-amps linear; false (nothing moved on) when it does not converge
        or puts an op-amp near its limit or a rail. */
    bool processLinearly (std::span<const double> inputs, double& output) noexcept;
    /** A sample of a lone op-amp's linear form that left its bounds: its form with the output stage
        full where it has one, else the full model. */
    double leaveLinearAlone (std::span<const double> inputs) noexcept;
    /** Solves the linear model's one junction (a diode or a back-to-back pair, alone in it) for the
        open voltage (see LoneJunction). False when it does not converge. */
    bool solveLoneJunction() noexcept;
    /** Gives the linear form's port gain to its ports' solver and the lone junction, whenever the
        form changed (a knob, a fold, a hand-over). */
    void takeLinearGain() noexcept;
    /** Whether the full model's last sample has every op-amp well inside the linear range. */
    bool fullModelInsideLinearRange() noexcept;
    /** Hands the history from one model to the other, the other's ports' solver starting from the
        voltages of the giving model's last completed sample. */
    void switchModel (bool toLinear) noexcept;
    /** Solves a sample in the form in use; false when it does not converge (`next` the form in use)
        or puts an op-amp outside what the form solves (`next` the form that does). */
    bool solveInForm (std::span<const double> inputs, double& output, std::uint32_t& next) noexcept;
    /** solveInForm's end once the form's devices are solved and their currents taken: each op-amp
        judged against what its mode solves, then the solver's accept and the states moved on. */
    bool judgeInForm (ReducedForm& reduced, CircuitStamps& formStamps, PortSolver& formPorts,
                      const OpAmpFormChecks& checks, double& output, std::uint32_t& next) noexcept;
    /** solveInForm on the linear form through its one-pass sample (otaKernel set). */
    bool solveInOtaForm (std::span<const double> inputs, double& output, std::uint32_t& next) noexcept;
    /** solveInForm on the linear form through the lone junction's one-pass sample (formLoneKernel set). */
    bool solveInLoneForm (std::span<const double> inputs, double& output, std::uint32_t& next) noexcept;
    /** solveInLoneForm after its kernel ended so, short of done: the form the general judgement names. */
    bool finishLoneFormSample (LoneJunctionForm::End end, double& output, std::uint32_t& next) noexcept;
    /** loneJunctionSample after its kernel ended so: on as processSample goes on from there. */
    double afterLoneFormSample (std::span<const double> inputs, LoneJunctionForm::End end) noexcept;
    /** What judgeInForm counts and moves on for a sample of the linear form that keeps to it. */
    [[gnu::always_inline]] inline void tookFormSample() noexcept;
    /** solveInOtaForm after its kernel ended so, short of done: the general sample, or its path on. */
    bool finishOtaFormSample (std::span<const double> inputs, OtaFormSample::End end, double merit, double& output,
                              std::uint32_t& next) noexcept;
    /** otaFormSample after its kernel ended so: on as processSample goes on from there. */
    double afterOtaFormSample (std::span<const double> inputs, OtaFormSample::End end, double merit) noexcept;
    /** processLinearly's forms after the one in use did not solve the sample (`next` as it said):
        the next form tried where one takes it; false where none does. */
    bool solveInNextForms (std::span<const double> inputs, double& output, std::uint32_t next) noexcept;
    /** Picks otaKernel and formLoneKernel for the linear form and its ports as they are now. */
    void pickFormKernels() noexcept;
    /** solveInForm for a linear circuit of one op-amp with no form of it clipping: that op-amp's two
        watched values against its bounds. */
    bool solveLoneOpAmp (std::span<const double> inputs, double& output) noexcept;
    /** The one op-amp output stage (and its clamp) of a form whose other op-amps are linear, as
        one voltage solved by Newton. False when it does not converge. */
    bool solveOutputStage (OpAmpForm& f) noexcept;
    /** solveOutputStage for a form whose output stage sits beside a lone pair of diodes
        (OpAmpForm::stageJunction): the pair solved from its table inside each step on the inner
        node's voltage. False when it does not converge. */
    bool solveStageAndJunction (OpAmpForm& f) noexcept;
    /** processSample, a form's sample of an output stage beside a lone pair taken in one pass where it
        has one (OpAmpForm::stagePairKernel): the same values. */
    double stagePairSample (std::span<const double> inputs) noexcept;
    double afterStagePairSample (std::span<const double> inputs, std::uint32_t next) noexcept;
    double processSampleOutOfLine (std::span<const double> inputs) noexcept;
    StagePairStops stagePairStops() const noexcept; // solveStageAndJunction's, as the ports' stop is scaled
    /** Hands the last completed sample to the form `target` (fullForm: the full model); false
        (nothing moved) when that form cannot solve at the knobs now. */
    bool handOver (std::uint32_t target) noexcept;
    /** Whether the form can take samples, bringing it to the knobs now. */
    bool formReady (std::uint32_t key) noexcept;
    void setFormsControl (int control, double position) noexcept;
    bool linearModelClipping() const noexcept;
    const ReducedForm& activeLinearForm() const noexcept;
    std::int64_t formCounts (bool evaluations) const noexcept;

    TopologyFault fault = TopologyFault::badNodeCount;
    CircuitStamps stamps;
    DenseLu lu; // of the transient matrix once prepared
    PortSolver ports;
    ReducedForm form; // of the transient matrix at the present knob positions
    std::vector<double> open; // the port voltages with no port current, per sample
    std::int32_t outputNode = 0;
    std::size_t nodeUnknowns = 0, circuitNodes = 0;
    std::vector<double> jacobian, rowScale;
    std::vector<double> rhs, solution, operatingPoint;
    std::vector<double> point, residual, trialPoint, trialResidual, step;
    bool lastConverged = false;
    bool fullSolve = false;
    bool formSolved = false; // whether the last sample's node voltages are the reduced form's
    bool formAlone = false; // a linear netlist whose form runs alone: each sample is its stepAlone
    int photocellInterval = 0, samplesSinceFold = 0;
    int samplesToFoldCheck = 1; // samples left before foldCellsWhenDue next checks the cells
    // The folded cells are held for foldHold samples, up to foldStretch times photocellInterval while
    // their log conductance drifts by no more than foldDrift over it.
    int foldHold = 0;
    static constexpr int foldStretch = 4;
    static constexpr double foldDrift = 0.01;
    std::int32_t unconvergedSamples = 0;
    std::int64_t iterations = 0;
    std::int64_t fullEvaluations = 0; // those on every unknown
    std::int64_t fullFactorisations = 0;
    // The same circuit with its op-amps linear, and which of the two solves the samples.
    CircuitStamps linearStamps;
    DenseLu linearLu;
    PortSolver linearPorts;
    ReducedForm linearForm;
    OpAmpFormChecks linearChecks;
    std::vector<double> linearOpen, handover;
    bool linearOpAmpsWanted = false, linearReady = false;
    bool linearActive = false; // whether the next sample tries the linear model
    bool linearMoved = false; // whether it moved the history on since the full model handed over
    bool lastLinear = false; // whether the last sample's voltages are the linear model's
    int fullSamplesHeld = 0; // samples the full model still keeps before the linear one may return
    // After the linear model was left, the full model keeps at least this many samples: a stage that
    // swings into its rails each cycle would otherwise pay for a linear try and a handover each time.
    static constexpr int fullModelHold = 64;
    // The linear model's lone junction, when it has one: its solve, and its ports' voltages and
    // currents.
    bool loneJunction = false, lonePair = false;
    LoneJunction lone;
    double loneToleranceScale = 1.0; // the ports' stop, scaled as theirs
    static constexpr double loneTolerance = 1.0e-8; // the junction's stop in volts, before that scale
    // One op-amp and no device, with no form of it clipping: each sample takes solveLoneOpAmp.
    bool loneOpAmp = false;
    // A circuit whose devices are transistors alone, with no op-amp: the one-pass sample of its form
    // and its ports' usual solve (see PortFormSample), or null.
    PortFormSample::Kernel portKernel = nullptr;
    // A compressor's linear form, its op-amps linear and an OTA, its clamp and a diode on the ports:
    // the one-pass sample of that form (see OtaFormSample), or null.
    OtaFormSample::Kernel otaKernel = nullptr;
    // A linear form of op-amps whose one device is a lone junction (a drive, beside forms of its
    // op-amps clipping): the one-pass sample of that form, held to every op-amp's bounds, or null.
    LoneJunctionForm::Kernel formLoneKernel = nullptr;
    bool formSamplesWanted = true;
    bool stagePairWanted = true; // see setStagePairSolve
    bool diodeChainsWanted = true; // see setDiodeChains
    LoneJunctionForm::Limits loneLimits; // formLoneKernel's
    // One op-amp and no device, in a form that runs alone: each sample is the form's sampleAlone,
    // held to that op-amp's bounds.
    bool linearAlone = false;
    // Whether the next sample is that form's alone (linearAlone, on the linear form, not the full
    // solve): one flag for processSample to read, set wherever one of those changes.
    bool aloneNow = false;
    void gateAlone() noexcept
    {
        const bool onLinearForm = linearActive && linearReady && activeForm == 0 && !fullSolve;
        aloneNow = linearAlone && onLinearForm;
        watchedNow = linearWatched && !linearAlone && onLinearForm;
    }
    ReducedForm::WatchedBounds aloneBounds;
    // The forms with some op-amps full or their output stages full, by key (each op-amp's mode, 0
    // linear, 1 output stage full, 2 full, a digit in base 3); which of them solves (0:
    // the linear model above), which the full model hands to next, and the full model's key.
    std::vector<OpAmpForm> partialForms;
    std::vector<std::int32_t> formSlots; // per key, its form in partialForms (-1: none)
    OpAmpForm& partialForm (std::uint32_t key) noexcept
    {
        return partialForms[static_cast<std::size_t> (formSlots[key])];
    }
    const OpAmpForm& partialForm (std::uint32_t key) const noexcept
    {
        return partialForms[static_cast<std::size_t> (formSlots[key])];
    }
    std::uint32_t activeForm = 0, entryForm = 0, fullForm = 0;
    bool formMoved = false; // whether the form in use moved the history on since it was handed it
    int formSamplesHeld = 0; // samples before op-amps on their full model in a form may go linear again
    double outputBoundScale = 1.0; // the linear model's bound on an op-amp's output, against the usual one
    double inputBoundScale = 1.0; // its bound on an op-amp's input drive, likewise
    std::vector<double> handoverRaw; // the last handed-over sample, the op-amps' inner nodes as the full model's
    bool tangentStartOn = false;
    bool idlePortsOn = false;
    // The ports solved in stages (see setStagedSolve), where the circuit and the stops allow it; its
    // currents, and the port voltages it hands the general solve.
    StagedJunctions staged;
    bool stagedReady = false;
    bool stagedWanted = false; // see setStagedSolve
    SampleForm sampleForm = SampleForm::general;
    std::vector<double> stagedBefore;
    mutable std::vector<double> stagedNewest; // written by stagedClipping too
    void prepareStaged();
    bool stagedClipping() const noexcept;
    double chordToleranceScale = 1.0;
    // Op-amps linear and no other device, in a form that runsWatched (the photocells folded): while
    // that form solves, each sample is its sampleWatched, every op-amp held to its linear bounds.
    bool linearWatched = false;
    bool watchedNow = false; // as aloneNow, for linearWatched
    std::vector<ReducedForm::WatchedBounds> watchedBounds; // per op-amp, as linearChecks bounds its linear mode
};

} // namespace nq::dsp::circuit

#include "nq/dsp/circuit/NonlinearCircuitForms.h"
