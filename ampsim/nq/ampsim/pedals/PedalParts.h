#pragma once

#include "nq/ampsim/CircuitEdits.h"
#include "nq/ampsim/pedals/CircuitPedal.h"

#include <expected>
#include <string>
#include <vector>

namespace nq::ampsim::pedalparts
{
/** One part of a pedal record whose value the user may change: a resistor, capacitor, inductor, pot
    or supply, with id "e" + its element index and the range a user may set. */
struct Part
{
    std::string id;
    std::string name; // the label's designator ("R3"), else the kind's letter and its count
    std::size_t element = 0;
    double minimum = 0.0, maximum = 0.0, factoryValue = 0.0;
};

/** The editable parts of a record, in element order. Toggle switches are not among them. */
std::vector<Part> editableParts (const CircuitPedal& factory);

/** Stores a value in the played record's element: code 2 "This circuit has no such part" for an id
    that names none, code 1 "Not a number" or "{name} must be between {minimum} and {maximum}" for a
    value it cannot take; the record is unchanged on error. */
core::Result<void> write (CircuitPedal& played, const CircuitPedal& factory, const std::string& id, double value);

/** A copy of the factory record with the edits written in stored order; edits that fail are skipped. */
CircuitPedal applyEdits (const CircuitPedal& factory, const std::vector<CircuitEdits::Edit>& edits);
} // namespace nq::ampsim::pedalparts
