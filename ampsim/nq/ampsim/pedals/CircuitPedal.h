#pragma once

#include "nq/circuit/Topology.h"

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

    The netlist keys are the netlist reader's (nq/circuit/NetlistReader.h); each element's "part" is
    its label. Knob controls number the family's knobs in order; control 5 is the guitar's volume pot,
    always at full. Input elements after the first take the sub-circuits' outputs: the control
    circuit's first. "minimumInnerRate" (Hz, optional, 0) is the lowest rate the netlist is run at,
    since clipping at too low a rate aliases; "id" and "face" are required texts.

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

/** Reads a pedal record. Text that is not a JSON object, longer than 1 MiB or nested deeper than 32
    levels, a missing or mistyped key and a netlist the reader refuses give code 1 with a message
    that names the key. Nothing is thrown. */
std::expected<CircuitPedal, core::Error> readCircuitPedal (std::string_view json);

/** The built-in record with that id ("green-drive" ...), read from the resource
    "pedals_green_drive_json"; code 2 when there is none. */
std::expected<CircuitPedal, core::Error> bundledCircuitPedal (const std::string& id);
} // namespace nq::ampsim
