#pragma once

#include "nq/ampsim/pedals/CircuitPedal.h"
#include "nq/ampsim/pedals/ControlCycleTable.h"
#include "nq/ampsim/pedals/FlipFlopDivider.h"
#include "nq/ampsim/pedals/HeldOtaBias.h"

#include "nq/dsp/delay/BucketBrigade.h"
#include "nq/dsp/delay/BucketBrigadeResidue.h"
#include "nq/dsp/delay/Compander.h"
#include "nq/dsp/nonlinear/Oversampler.h"
#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

namespace nq::ampsim
{
/**
    One circuit pedal record ready to play at one rate: the oversampler, the netlist, its control
    circuit (the LFO), its bucket-brigade path (send, compressor, device, post, expander, mixer),
    its octave divider (detector, flip-flops, voice), and where each knob stands. The control circuit
    steps at 88.2 kHz or faster whatever the oversampling; once it is on its first ramp its cycle
    plays from a table compiled when the engine is prepared (the reference solve keeps running the
    circuit throughout). Built and prepared on the message thread
    (allocates); render runs on the audio thread and neither allocates nor locks.
*/
class CircuitPedalEngine
{
public:
    static constexpr int maxKnobs = 8;
    static constexpr double inputLimitVolts = 10.0;
    /** How much looser than the simulator's own the signal circuits' Newton stop is: a junction's step
        of 9 mV at most, whose error (its square over the junction scale) leaves every record's render
        some 80 dB under its own level against the tightest solve, at a third to a half less work a
        sample; the transistor circuits refactor their Jacobians a fifth to a third less often than at a
        third of it. At ten thousand the fuzzes' renders stray to 30 dB under. */
    static constexpr double signalToleranceScale = 3000.0;
    /** A record whose junctions far in reverse are judged by their current keeps a third of it: the
        two loosenings compound, and its nodes would move as far again as the stop alone moves them. */
    static constexpr double idlePortsToleranceScale = 1000.0;
    static double signalToleranceFor (const CircuitPedal& record) noexcept
    {
        return record.idlePortsByCurrent ? idlePortsToleranceScale : signalToleranceScale;
    }
    /** A chord step (through an earlier sample's Jacobian, in the circuits of many op-amps) converges
        only linearly, so it stops on a hundredth of a millivolt: then one step ends most samples of a
        phaser or a vibe, and every render stays over 60 dB under its own level against the tightest
        solve. */
    static constexpr double chordToleranceScale = 1.0e6;

    /** What the engine was built for; the module rebuilds when its request differs. */
    struct Key
    {
        int modelIndex = -1;
        int quality = 1;
        double sampleRate = 0.0;
        int maximumBlockSize = 0;
        std::uint32_t editSerial = 0;
        bool factory = true; // plays the factory record (no edits, compare, or edits that failed)
        bool operator== (const Key&) const = default;
    };

    /** Oversamples by `factor` (1, 2, 4 or 8) at 90 dB, from 4 on through narrow stages next to the
        host rate (a record with an oversampling divisor by less, except in the reference solve, with
        the factor's latency all the same), and prepares the circuits with every knob at the given
        positions (0 to 1) and the guitar volume at full. False when the record's netlist
        does not prepare or over 1 % of a settling run (a plucked note) does not converge; the engine
        then must not play. */
    bool prepare (const CircuitPedal& record, double sampleRate, int maximumBlockSize, int factor,
                  std::span<const float> knobPositions);

    /** Processes the first channel in place: volts in, volts out. Knob positions (0 to 1) glide to
        their targets over about 20 ms. */
    void render (std::span<float> samples, std::span<const float> knobPositions) noexcept;

    /** Delays and filters the block as render would, without the circuit, for a bypassed pedal. */
    void renderBypassed (std::span<float> samples) noexcept;

    void reset() noexcept;

    /** Sets an LFO's control circuit up to solve as the engine solves it (before its prepare): the
        tight stop and the start that keep its phase, its op-amps linear inside wider bounds than a
        signal circuit's, or the reference solve's full model throughout. */
    static void setUpControlCircuit (dsp::circuit::NonlinearCircuit& circuit, bool reference) noexcept;

    /** For tests: the next prepare solves every circuit as tightly as the simulator can (the
        slower reference the pedal's faster solve is checked against). */
    void setReferenceSolve (bool on) noexcept { referenceSolve = on; }

    /** The quality's latency in host samples, whatever rate the record's circuits run at. */
    int getLatencySamples() const noexcept { return latencySamples; }
    /** The oversampling the circuits run at: the factor prepare was given, or less for a record with
        an oversampling divisor. */
    int getFactor() const noexcept { return oversampler.getFactor(); }
    const std::string& getRecordId() const noexcept { return recordId; }
    /** Inner samples whose solve failed to converge since prepare; any thread. */
    std::int64_t getUnconvergedSamples() const noexcept { return unconverged.load (std::memory_order_relaxed); }
    std::int64_t getIterationCount() const noexcept;
    /** Device evaluations of every circuit since prepare, for measuring the solver's cost. */
    std::int64_t getEvaluationCount() const noexcept;
    /** Factorisations of the Newton steps' Jacobians of every circuit since prepare. */
    std::int64_t getFactorisationCount() const noexcept;

    /** The bucket-brigade delay in seconds now; 0 without a delay path. Audio thread, or tests. */
    double getDelaySeconds() const noexcept { return hasDelay ? delayNow : 0.0; }

    /** The level (peak volts) and the share of inner samples with the output near its limit since the
        last call; any thread. */
    struct Activity
    {
        float peak = 0.0f;
        float drive = 0.0f;
    };
    Activity takeActivity() noexcept;

    /** Where the module says whether the circuit views want the activity; measuring the devices costs
        a tenth of the solve, so it runs only then. Null: never measured. */
    const std::atomic<bool>* measureActivity = nullptr;

    Key key;
    std::uint32_t serial = 0;

private:
    static constexpr std::size_t knobChunk = 16; // inner samples between knob steps: each step refactors the circuit
    // Inner samples the delay path takes in one pass at most while no knob moves: its circuits' and
    // stages' set-up each pass cost about a tenth of a knob chunk's work.
    static constexpr std::size_t stillRun = 8 * knobChunk;
    void moveKnobs (double step) noexcept;
    /** True while every knob stands at its target: moveKnobs moves none. */
    bool knobsStill() const noexcept;
    /** What each knob chunk (of that many inner samples) starts with: the knobs' step, then the OTAs'
        bias where it is held. */
    void startChunk (double step, std::size_t samples) noexcept;
    double processInner (double input) noexcept;
    /** The LFO's next inner sample: the control circuit's own steps until its cycle takes over, then the cycle's. */
    double nextLfo() noexcept;
    /** processInner of an octave: the divider's circuits beside the netlist, nothing else. */
    double processDivided (double input) noexcept;
    /** processInner of a delay, chorus or flanger: the control circuit, the netlist and the delay
        path, its small linear circuits' samples inline. */
    double processDelayed (double input) noexcept;
    /** processDelayed over the inner samples of one knob chunk, or of several while no knob moves
        (stillRun at most). */
    void processDelayedChunk (std::span<const double> input, std::span<double> output) noexcept;
    double delayPath (double dry, double lfo) noexcept;
    /** The delay law at the knobs now and this LFO voltage: sets delayNow, returns the device's clock. */
    double clockFor (double lfo) noexcept;
    /** Where a knob stands now, or `otherwise` for a control the record has no knob for. */
    double knobAt (int control, double otherwise) const noexcept;
    /** clockFor with the time and depth knobs' positions given. */
    double clockAt (double base, double depth, double lfo) noexcept;
    /** clockAt over a run of LFO voltages, the knobs held: the same clocks; delayNow at the last. */
    void clocksAt (double base, double depth, std::span<const double> lfo, std::span<double> clockHz) noexcept;
    /** The delay path up to the mixer: the wet signal the mixer takes beside the dry one. */
    double delayedWet (double dry, double lfo) noexcept;
    void startDelay() noexcept;
    std::int64_t unconvergedSoFar() const noexcept;
    void waitOutTheLatency (std::span<float> samples) noexcept;
    /** A count summed over every circuit the pedal has. */
    template <typename Count>
    std::int64_t sumOverCircuits (Count count) const noexcept;
    template <typename Fn>
    void forEachCircuit (Fn&& fn);

    std::string recordId;
    dsp::nonlinear::Oversampler oversampler;
    int latencySamples = 0;
    std::vector<float> latencyLine; // the quality's latency beyond the oversampler's
    std::size_t latencyAt = 0;
    dsp::circuit::NonlinearCircuit main, control, detector, voice, send, post, mixer;
    bool referenceSolve = false;
    bool hasControl = false, hasDivider = false, hasDelay = false, hasPost = false;
    bool mainAlone = true; // no control circuit, divider or delay path beside the netlist
    bool dividedAlone = false; // the divider beside the netlist, and no control circuit or delay path
    HeldOtaBias otaBias;
    bool heldBias = false; // the netlist's OTAs take otaBias's bias each knob chunk
    int controlSteps = 1; // control-circuit steps per inner sample
    ControlCycleTable cycle; // the control circuit's cycle, when it compiled into one
    int speedControl = -1; // the knob of the control circuit's speed pot, if it has one
    bool controlLive = true; // the control circuit itself plays (until the cycle takes over)
    CircuitPedal::Delay::Clock clock;
    dsp::delay::BucketBrigade bucketBrigade;
    double trim = 0.0, swing = 0.0, halfStages = 1.0, bucketRest = 0.0, wet = 0.0, delayNow = 0.0;
    double delayLawLog = 0.0; // log of the longest delay over the shortest
    // Inner samples a pass of the delay path takes while no knob moves: whole knob chunks, few enough
    // that the device's fastest clock ticks well under a ring's turn in them (see BucketBrigade::readAhead).
    std::size_t stillSamples = knobChunk;
    double lfoScale = 0.0; // the law's position per volt of the LFO
    bool hasCompander = false;
    dsp::delay::Compander compander;
    dsp::delay::BucketBrigadeResidue residue;
    double sendRest = 0.0, postRest = 0.0; // where the send's and the post's outputs rest in silence
    FlipFlopDivider divider;
    int knobCount = 0;
    std::array<double, maxKnobs> knobNow {}, knobTarget {};
    double innerRate = 48000.0;
    std::atomic<std::int64_t> unconverged { 0 };
    std::atomic<float> peak { 0.0f };
    std::atomic<std::uint32_t> busySamples { 0 }, countedSamples { 0 };
};
} // namespace nq::ampsim
