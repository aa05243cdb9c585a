#pragma once

#include "nq/ampsim/CircuitEdits.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace nq::ampsim
{
/** One restorable state of a device in the circuit view. */
struct CircuitSnapshot
{
    CircuitEdits edits;
    juce::String circuitJson; // amplifiers: the Amp Builder graph
    bool unfinished = false;
    float modelValue = 0.0f; // amplifiers: normalised value of the shown amp's model parameter

    bool operator== (const CircuitSnapshot&) const = default;
};

/**
    The circuit view's undo and redo of whole circuit snapshots, oldest first, without a size limit.
    A step is remembered before a change and dropped again when the change left the state as it was,
    so a gesture that ends where it began leaves no step. Message thread.
*/
class CircuitHistory
{
public:
    bool canUndo() const noexcept { return !undoList.empty(); }
    bool canRedo() const noexcept { return !redoList.empty(); }

    /** Remembers the state before a change (once while nothing changed in between); empties redo. */
    void remember (CircuitSnapshot before);
    /** Drops the last remembered step when the state now is the same. */
    void dropIfUnchanged (const CircuitSnapshot& now);
    /** The state to go back to, keeping `now` for redo; empty without one. */
    std::optional<CircuitSnapshot> undo (CircuitSnapshot now);
    /** The state to go forward to, keeping `now` for undo; empty without one. */
    std::optional<CircuitSnapshot> redo (CircuitSnapshot now);

private:
    std::vector<CircuitSnapshot> undoList, redoList;
};
} // namespace nq::ampsim
