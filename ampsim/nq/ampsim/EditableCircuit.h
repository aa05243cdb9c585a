#pragma once

#include "nq/ampsim/CircuitActivity.h"
#include "nq/ampsim/CircuitEdits.h"
#include "nq/ampsim/schematic/Description.h"

#include "nq/core/Error.h"

#include <expected>
#include <string>

namespace nq::ampsim
{
/** A module whose circuit parts the circuit views can show and edit (the amplifiers and the circuit
    pedals). All operations run on the message thread. */
class EditableCircuit
{
public:
    virtual ~EditableCircuit() = default;

    virtual schematic::Description describeCircuit() = 0;
    virtual core::Result<void> setCircuitValue (const std::string& partId, double value) = 0;
    virtual void resetCircuitValue (const std::string& partId) = 0;
    virtual void resetCircuit() = 0;
    virtual bool hasCircuitEdits() const = 0;
    /** Compare plays the factory circuit while the edits are kept. */
    virtual void setCircuitCompare (bool compare) = 0;
    virtual bool getCircuitCompare() const = 0;
    virtual CircuitEdits getCircuitEdits() const = 0;
    /** Replaces every edit and rebuilds the playing version of each model; equal edits change nothing. */
    virtual void setCircuitEdits (const CircuitEdits& edits) = 0;
    virtual void applyCircuitNow() = 0;
    virtual void setCircuitActivityEnabled (bool) {}
    virtual CircuitActivity readCircuitActivity() { return {}; }
};
} // namespace nq::ampsim
