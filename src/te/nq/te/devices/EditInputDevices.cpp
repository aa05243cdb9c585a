/*
 * Matches an edit's input instances to the device manager's current inputs. The constructor finds
 * or makes the state node, builds the first list and then subscribes; later change broadcasts run
 * the same rebuild. The instances are all given that one node.
 */
#include "nq/te/devices/EditInputDevices.h"

#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/Edit.h"

namespace nq::te
{
namespace
{
const juce::Identifier inputDevicesNode { "INPUTDEVICES" };
}

EditInputDevices::EditInputDevices (Edit& e, juce::ValueTree editState, DeviceManager& d) : edit (e), devices (d)
{
    state = editState.getChildWithName (inputDevicesNode);
    if (!state.isValid())
    {
        state = juce::ValueTree (inputDevicesNode);
        editState.appendChild (state, nullptr);
    }
    refresh();
    devices.addChangeListener (this);
}

EditInputDevices::~EditInputDevices() { devices.removeChangeListener (this); }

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
    for (auto* device : devices.getAllInputDevices())
    {
        // Instances already moved into the new list leave null pointers behind, which the search
        // must skip before it looks at the owner.
        auto it = std::find_if (instances.begin(), instances.end(),
                                [device] (auto& i) { return i != nullptr && &i->owner == device; });
        if (it != instances.end())
            next.push_back (std::move (*it));
        else
            next.push_back (std::make_unique<InputDeviceInstance> (*device, edit, state));
    }
    // Whatever was not moved over belongs to a device no longer listed and is destroyed here, so
    // pointers to it must not be kept across a refresh.
    instances = std::move (next);
}

void EditInputDevices::changeListenerCallback (juce::ChangeBroadcaster*) { refresh(); }

DeviceManager& getDeviceManager (const Edit& edit) { return edit.getEditInputDevices().getDeviceManager(); }
} // namespace nq::te
