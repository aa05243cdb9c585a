#pragma once

#include <juce_core/juce_core.h>

namespace nq::te
{
class AudioTrack;

/** Tells who is interested which keys are played into which track (step input, for one).
    One per process, shared through juce::SharedResourcePointer. Message thread only. */
class MidiKeyChangeDispatcher
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        /** Keys pressed (with their velocities, 1..127) and released on the track since the last call. */
        virtual void midiKeyStateChanged (AudioTrack* track, const juce::Array<int>& notesOn,
                                          const juce::Array<int>& velocities, const juce::Array<int>& notesOff) = 0;
    };

    void addListener (Listener& l) { listeners.add (&l); }
    void removeListener (Listener& l) { listeners.remove (&l); }

    /** Hands the keys of one track to every listener. */
    void keysChanged (AudioTrack* track, const juce::Array<int>& notesOn, const juce::Array<int>& velocities,
                      const juce::Array<int>& notesOff);

private:
    juce::ListenerList<Listener> listeners;
};
} // namespace nq::te
