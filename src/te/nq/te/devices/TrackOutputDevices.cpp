/*
 * Links a track output's stored device name to a live device, using the device manager of the
 * engine that owns the track's edit.
 */
#include "nq/te/devices/TrackOutputDevices.h"

#include "nq/te/model/TrackOutput.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/devices/EditInputDevices.h"
#include "nq/te/model/Edit.h"

namespace nq::te
{
bool setOutputToDeviceID (TrackOutput& output, const juce::String& deviceID)
{
    auto* device = getDeviceManager (output.getOwner().edit).findOutputDeviceForID (deviceID);
    if (device == nullptr)
        return false;
    // Only the name is stored, so later lookups go by name, not by this ID.
    output.setOutputByName (device->getName());
    return true;
}

OutputDevice* getOutputDevice (const TrackOutput& output, bool traceThroughDestinations)
{
    if (traceThroughDestinations)
    {
        const TrackOutput* last = &output;
        juce::Array<const AudioTrack*> seen;
        while (auto* dest = last->getDestinationTrack())
        {
            // If A plays into B and B into A, seen collects B, then A; meeting B again returns
            // null instead of looping for ever.
            if (seen.contains (dest))
                return nullptr;
            seen.add (dest);
            last = &dest->getOutput();
        }
        // The chain's last output has no destination track, so its own name decides the device.
        if (last != &output)
            return getOutputDevice (*last, false);
    }

    auto& devices = getDeviceManager (output.getOwner().edit);
    auto name = output.getOutputName();
    if (name.isEmpty())
        return devices.getDefaultWaveOutDevice();
    if (name == TrackOutput::defaultMidiOutName)
        return devices.getDefaultMidiOutDevice();
    return devices.findOutputDeviceWithName (name);
}
} // namespace nq::te
