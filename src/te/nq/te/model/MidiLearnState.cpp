/*
 * Holds the learn flag and calls the registered listeners directly whenever it flips or a binding
 * comes or goes.
 */
#include "nq/te/model/MidiLearnState.h"

namespace nq::te
{
void MidiLearnState::setActive (bool shouldBeActive)
{
    if (active == shouldBeActive)
        return;
    // Stored before the call, so a listener asking isActive() gets the new state.
    active = shouldBeActive;
    listeners.call ([this] (Listener& l) { l.midiLearnStatusChanged (active); });
}

void MidiLearnState::assignmentChanged (ChangeType type)
{
    listeners.call ([type] (Listener& l) { l.midiLearnAssignmentChanged (type); });
}
} // namespace nq::te
