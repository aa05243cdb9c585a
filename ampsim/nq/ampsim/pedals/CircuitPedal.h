#pragma once

#include "nq/dsp/circuit/Topology.h"

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace nq::ampsim
{
/**
    One built-in circuit pedal: its netlist, the knobs that move it and the optional sub-circuits
    around it. Read from a JSON record (the resources under "pedals"):

    { "id": "green-drive", "name": "Green Drive", "origin": "inspired", "face": "pedal-face/green-drive",
      "knobs": [ { "control": 0, "label": "Drive" }, ... ],
      "minimumInnerRate": 96000,
      "nodes": ..., "output": ..., "elements": [ { ..., "part": "R1 10k" }, ... ], "diodes": [ ... ],
      "control": { an LFO netlist }, "schematic": { a drawing } }

    The netlist keys are the netlist reader's (nq/dsp/circuit/NetlistReader.h); each element's "part" is
    its label. Knob controls number the family's knobs in order; control 5 is the guitar's volume pot,
    always at full. Input elements after the first take the sub-circuits' outputs: the control
    circuit's first. "minimumInnerRate" (Hz, optional, 0) is the lowest rate the netlist is run at,
    since clipping at too low a rate aliases; "oversamplingDivisor" (1, 2, 4 or 8, optional, 1) runs
    the netlists that many times slower than the quality's oversampling asks (never under the host
    rate, nor under "minimumInnerRate"), for a record whose circuits barely alias: its output is
    delayed to the quality's latency all the same; "linearOutputShare" (between 0 and 1, optional:
    the simulator's own 0.5) is how far, as a share of its half swing, an op-amp's output in the
    record's signal circuits follows the linear model before its output stage is solved, for op-amps
    at a low gain inside loops of high gain (a compressor's, an octave's detector), whose output
    stage's bend the loop keeps far under hearing; "linearInputShare" (above 0, up to 1, optional: the
    simulator's own 0.1) is how far, as a share of its current limit, an op-amp's input stage in the
    signal circuits is driven on the linear model before it is solved, for a distortion's op-amp
    whose input is driven past that each time its output clips, and whose inner node then runs into
    its clamp whichever way that stage bends; "idlePortsByCurrent" (true or false, optional:
    false) lets the signal circuits end a sample on a held step that is long only on junctions far in
    reverse (see NonlinearCircuit::setIdlePortsByCurrent), for a detector's diode whose voltage
    follows a stage of high gain; "id" and "face" are required texts.

    "delay" { "send", "post" (optional), "mixer", "stages", "gain", "swing", "trim", "clock" } (optional)
    is a bucket-brigade path: the main netlist's output feeds the send's first input and the mixer's
    first; the send's second input takes the wet signal of the sample before (the repeats) and its
    third the control circuit's output; the send's output plus "trim" volts runs through a device of
    "stages" buckets (1024) with output "gain" (1), holding "swing" volts (2) either side of the
    send's operating point; "post" filters what comes out, and that wet signal is the mixer's second
    input (the control circuit's its third). "clock" { "shortest", "longest" (seconds), "time" and
    "depth" (knob controls, optional), "centre" and "lfoSwing" (volts of the control circuit's output,
    4.5 and 1.5) } sets the delay; see Delay::Clock. "noise" (volts RMS, 0) and "leakage" (volts peak,
    0) are the device's own hiss and clock tone at its output. "compander" { "reference" (volts, 1),
    "attack" and "release" (seconds, 0.004 and 0.04), "range" (dB, 30) } (optional) compresses the
    send's output 2:1 in dB on its way into the device and expands what the post gives 1:2, so the
    hiss and the clock fall in quiet passages (nq/dsp/delay/Compander.h): "reference" is the
    rectified level both halves pass at unity (set near the device's swing, the device still clips
    before the op-amps around it), "attack" and "release" the rectifier capacitor's
    charge and discharge times, "range" the most either half lifts or cuts.

    "divider" { "detector", "voice" } (optional) is an octave divider: the detector netlist takes the
    guitar and its output drives the flip-flops (FlipFlopDivider.h); the voice netlist's two inputs
    take the one- and two-octaves-down signals, and its output feeds the main netlist's next input.
*/
struct CircuitPedal
{
    struct Knob
    {
        int control = 0;
        juce::String label;
    };

    std::string id;
    juce::String name;
    bool origin = false; // false for our own circuits ("inspired" by a known one)
    juce::String face;
    std::vector<Knob> knobs;
    double minimumInnerRate = 0.0;
    int oversamplingDivisor = 1;
    double linearOutputShare = 0.0; // 0: the simulator's own bound
    double linearInputShare = 0.0; // likewise
    bool idlePortsByCurrent = false;
    dsp::circuit::Topology netlist;
    std::vector<juce::String> partLabels; // one per element, empty where the record gives none
    juce::var schematic;
    bool hasControl = false;
    dsp::circuit::Topology control;
    struct Delay
    {
        bool present = false;
        dsp::circuit::Topology send;
        bool hasPost = false;
        dsp::circuit::Topology post;
        dsp::circuit::Topology mixer;
        // The bucket-brigade device between send and post.
        int stages = 1024;
        double gain = 1.0;
        double swing = 2.0; // volts either side of the send's operating point a bucket holds
        double trim = 0.0; // volts added to the send's output, the device's bias trim
        double noise = 0.0; // volts RMS of the device's hiss at its output
        double leakage = 0.0; // volts peak of the clock at its output
        struct Compander
        {
            bool present = false;
            double reference = 1.0; // volts of rectified level passed at unity
            double attack = 0.004; // seconds
            double release = 0.04;
            double range = 30.0; // dB
        } compander;
        // The clock law: the delay runs from shortest to longest on an exponential scale of
        // u = time knob (0.5 without) + depth knob x (LFO - centre) / (2 lfoSwing), clamped to 0..1;
        // the clock is stages / 2 / delay.
        struct Clock
        {
            int timeControl = -1; // -1: none
            int depthControl = -1; // -1: the LFO does not move the delay
            double shortest = 0.001; // seconds
            double longest = 0.01;
            double lfoCentre = 4.5; // volts
            double lfoSwing = 1.5;
        } clock;
    } delay;
    struct Divider
    {
        bool present = false;
        dsp::circuit::Topology detector;
        dsp::circuit::Topology voice;
    } divider;

    /** The guitar volume pot's control: it stays at full. */
    static constexpr int guitarVolumeControl = 5;
};

/** Whether the record's only clipping element is a bucket brigade: it has a delay path, and no
    netlist that carries the signal (main, send, post, mixer) holds a diode, transistor, JFET or OTA,
    nor does it divide octaves. Their op-amps are buffers, mixers and filters biased mid-rail, which
    a guitar's levels keep off their rails; on the way to the device its narrower swing runs out
    first. The control circuit's (the LFO's) clip by design but never carry the signal. Such a
    record needs no oversampling against aliasing. */
bool clipsOnlyInTheBucketBrigade (const CircuitPedal& pedal) noexcept;

/** Reads a pedal record. Text that is not a JSON object, longer than 1 MiB or nested deeper than 32
    levels, a missing or mistyped key and a netlist the reader refuses give code 1 with a message
    that names the key. Nothing is thrown. */
core::Result<CircuitPedal> readCircuitPedal (std::string_view json);

/** The built-in record with that id ("green-drive" ...), read from the resource
    "pedals_green_drive_json"; code 2 when there is none. */
core::Result<CircuitPedal> bundledCircuitPedal (const std::string& id);
} // namespace nq::ampsim
