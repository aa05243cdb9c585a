// The circuit pedal's part edits, kept per record id, and what the circuit views read of it.
#include "nq/ampsim/pedals/CircuitPedalModule.h"

#include "nq/ampsim/amp/AmpCircuitActivity.h"
#include "nq/ampsim/pedals/PedalParts.h"
#include "nq/ampsim/schematic/PedalDescription.h"

namespace nq::ampsim
{
// Gives an empty description while no model is selected. Otherwise the record's stored edits are
// laid over its factory values, and both versions go to the description.
schematic::Description CircuitPedalModule::describeCircuit()
{
    const int m = getSelectedModelIndex();
    if (m < 0)
        return {};
    const auto& factory = records[(std::size_t)m];
    const auto played = pedalparts::applyEdits (factory, edits.forModel (factory.id));
    auto d = schematic::describe (played, factory);
    // A part counts as changed when an edit is stored under its id; no values are compared here.
    for (auto& c : d.components)
        c.changed = edits.has (factory.id, c.id.toStdString());
    return d;
}

core::Result<void> CircuitPedalModule::setCircuitValue (const std::string& partId, double value)
{
    const int m = getSelectedModelIndex();
    if (m < 0)
        return core::fail (core::ErrorCode::notFound, juce::translate ("This circuit has no such part").toStdString());
    const auto& factory = records[(std::size_t)m];
    auto played = pedalparts::applyEdits (factory, edits.forModel (factory.id));
    // The value is tried on a local copy that already carries the other edits, so a refused one
    // returns its error with the stored edits and the serial untouched.
    if (auto written = pedalparts::write (played, factory, partId, value); !written)
        return written;
    edits.set (factory.id, partId, value);
    editsChanged();
    return {};
}

void CircuitPedalModule::resetCircuitValue (const std::string& partId)
{
    const int m = getSelectedModelIndex();
    // The index is tested first, since a negative one must not reach the records. With nothing
    // stored, no update is set off.
    if (m < 0 || !edits.has (records[(std::size_t)m].id, partId))
        return;
    edits.remove (records[(std::size_t)m].id, partId);
    editsChanged();
}

void CircuitPedalModule::resetCircuit()
{
    const int m = getSelectedModelIndex();
    if (m < 0 || edits.forModel (records[(std::size_t)m].id).empty())
        return;
    edits.clear (records[(std::size_t)m].id);
    editsChanged();
}

bool CircuitPedalModule::hasCircuitEdits() const
{
    const int m = getSelectedModelIndex();
    if (m < 0)
        return !edits.isEmpty(); // kept for the state while no circuit plays
    return !edits.forModel (records[(std::size_t)m].id).empty();
}

void CircuitPedalModule::setCircuitCompare (bool compare)
{
    if (compare == comparing)
        return;
    // Comparing leaves the edits and their serial as they are.
    comparing = compare;
    updateOnMessageThread();
}

void CircuitPedalModule::setCircuitEdits (const CircuitEdits& newEdits)
{
    if (newEdits == edits)
        return;
    edits = newEdits;
    editsChanged();
}

void CircuitPedalModule::editsChanged()
{
    // Counted up before the update, so that the update already finds the new number.
    ++editSerial;
    updateOnMessageThread();
}

CircuitActivity CircuitPedalModule::readCircuitActivity()
{
    CircuitActivity activity;
    auto* engine = handover.loadActive();
    if (!activityEnabled || engine == nullptr)
        return activity;
    // The engine measures the whole circuit; every stage shows it.
    const auto a = engine->takeActivity();
    // Taking the activity zeroes the engine's peak and counters, so each read covers only what was
    // rendered since the last; 300 clipping inner samples of 1200 give a drive of 0.25.
    activity.sections["stage0"] = { activityLevel (a.peak), a.drive };
    return activity;
}
} // namespace nq::ampsim
