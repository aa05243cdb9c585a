#pragma once

#include <juce_core/juce_core.h>

namespace nq::te
{
/** Whether MIDI learn is on, and who hears about it and about new or removed bindings.
    Message thread only. */
class MidiLearnState
{
public:
    enum class ChangeType
    {
        added,
        removed
    };

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void midiLearnStatusChanged (bool isActive) = 0;
        virtual void midiLearnAssignmentChanged (ChangeType type) = 0;
    };

    bool isActive() const noexcept { return active; }
    /** Switches learn mode; listeners hear only real changes. */
    void setActive (bool shouldBeActive);

    /** Tells listeners that a binding was added or removed. */
    void assignmentChanged (ChangeType type);

    void addListener (Listener& l) { listeners.add (&l); }
    void removeListener (Listener& l) { listeners.remove (&l); }

private:
    bool active = false;
    juce::ListenerList<Listener> listeners;
};
} // namespace nq::te
