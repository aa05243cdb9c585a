#include "nq/te/model/TrackOutput.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/Engine.h"

// The output's ties to the engine's devices: the model keeps the device's name, these find it.
namespace nq::te
{
bool TrackOutput::setOutputToDeviceID (const juce::String& deviceID)
{
    auto* device = owner.edit.engine.getDeviceManager().findOutputDeviceForID (deviceID);
    if (device == nullptr)
        return false;
    setOutputByName (device->getName());
    return true;
}

OutputDevice* TrackOutput::getOutputDevice (bool traceThroughDestinations) const
{
    if (traceThroughDestinations)
    {
        const TrackOutput* output = this;
        juce::Array<const AudioTrack*> seen;
        while (auto* dest = output->getDestinationTrack())
        {
            if (seen.contains (dest))
                return nullptr;
            seen.add (dest);
            output = &dest->getOutput();
        }
        if (output != this)
            return output->getOutputDevice (false);
    }

    auto& devices = owner.edit.engine.getDeviceManager();
    auto name = getOutputName();
    if (name.isEmpty())
        return devices.getDefaultWaveOutDevice();
    if (name == defaultMidiOutName)
        return devices.getDefaultMidiOutDevice();
    return devices.findOutputDeviceWithName (name);
}
} // namespace nq::te
