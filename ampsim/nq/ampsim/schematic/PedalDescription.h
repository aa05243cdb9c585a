#pragma once

#include "nq/ampsim/pedals/CircuitPedal.h"
#include "nq/ampsim/schematic/Description.h"

namespace nq::ampsim::schematic
{
/** A diode type a pedal's clipping diodes can be swapped for. */
struct DiodeType
{
    const char* name;
    double is;
    double emission;
    const char* detail; // translated where shown
};

/** 1N4148, 1N34A, LED, 1N4001, in choice order. */
const std::vector<DiodeType>& diodeTypes();

/** The designator that starts a part label ("Q1" of "Q1 2N3904"), or empty. */
juce::String designatorFrom (const juce::String& label);

/** A circuit pedal's netlist as a description: one part per element, in stages around each active
    device, the supply and the sub-circuits, with the record's fixed drawing. Kinds, nodes, factory
    values and the drawing come from the factory record, current values and models from the played
    one. */
Description describe (const CircuitPedal& played, const CircuitPedal& factory);

/** A part's current value; 0 when there is no such part. */
double read (const CircuitPedal& played, const CircuitPedal& factory, const juce::String& partId);

/** Checks a value and stores it in the played record (a diode type or a transistor gain appends a
    model the element then uses); on failure neither record changes. */
core::Result<void> write (CircuitPedal& played, const CircuitPedal& factory, const juce::String& partId, double value);
} // namespace nq::ampsim::schematic
