/*
 * Passes one track's key changes to the registered listeners, synchronously on the calling thread
 * and with the caller's own arrays.
 */
#include "nq/te/devices/MidiKeyChangeDispatcher.h"

namespace nq::te
{
void MidiKeyChangeDispatcher::keysChanged (AudioTrack* track, const juce::Array<int>& notesOn,
                                           const juce::Array<int>& velocities, const juce::Array<int>& notesOff)
{
    listeners.call ([&] (Listener& l) { l.midiKeyStateChanged (track, notesOn, velocities, notesOff); });
}
} // namespace nq::te
