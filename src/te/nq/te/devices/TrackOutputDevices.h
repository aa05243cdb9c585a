#pragma once

#include <juce_core/juce_core.h>

// A track output's ties to the engine's devices: the model keeps the device's name, these find it.
namespace nq::te
{
class OutputDevice;
class TrackOutput;

/** Plays to the engine's output device with this ID; false (nothing changed) when there is none. */
bool setOutputToDeviceID (TrackOutput&, const juce::String& deviceID);

/** The output device the track plays to: the named one, the default wave output for an empty
    name, or (when tracing) the device of the destination track at the end of the chain. */
OutputDevice* getOutputDevice (const TrackOutput&, bool traceThroughDestinations);
} // namespace nq::te
