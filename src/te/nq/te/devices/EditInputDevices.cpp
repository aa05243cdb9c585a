#include "nq/te/devices/EditInputDevices.h"

#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/Engine.h"

namespace nq::te
{
namespace
{
const juce::Identifier inputDevicesNode { "INPUTDEVICES" };
}

EditInputDevices::EditInputDevices (Edit& e, juce::ValueTree editState) : edit (e)
{
    state = editState.getChildWithName (inputDevicesNode);
    if (!state.isValid())
    {
        state = juce::ValueTree (inputDevicesNode);
        editState.appendChild (state, nullptr);
    }
    refresh();
    edit.engine.getDeviceManager().addChangeListener (this);
}

EditInputDevices::~EditInputDevices() { edit.engine.getDeviceManager().removeChangeListener (this); }

juce::Array<InputDeviceInstance*> EditInputDevices::getAllInputDevices() const
{
    juce::Array<InputDeviceInstance*> result;
    for (auto& i : instances)
        result.add (i.get());
    return result;
}

InputDeviceInstance* EditInputDevices::getInstanceForDeviceID (const juce::String& deviceID) const
{
    for (auto& i : instances)
        if (i->owner.getDeviceID() == deviceID)
            return i.get();
    return nullptr;
}

void EditInputDevices::refresh()
{
    std::vector<std::unique_ptr<InputDeviceInstance>> next;
    for (auto* device : edit.engine.getDeviceManager().getAllInputDevices())
    {
        auto it = std::find_if (instances.begin(), instances.end(),
                                [device] (auto& i) { return i != nullptr && &i->owner == device; });
        if (it != instances.end())
            next.push_back (std::move (*it));
        else
            next.push_back (std::make_unique<InputDeviceInstance> (*device, edit, state));
    }
    instances = std::move (next);
}

void EditInputDevices::changeListenerCallback (juce::ChangeBroadcaster*) { refresh(); }
} // namespace nq::te
