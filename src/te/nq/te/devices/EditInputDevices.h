#pragma once

#include "nq/te/devices/InputDeviceInstance.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace nq::te
{
class DeviceManager;
class Edit;

/** The input device instances of one edit: one per input device of the engine, kept
    in step with the device manager. The assignments live in the edit's INPUTDEVICES
    node, so a device that disappears and comes back keeps its tracks. */
class EditInputDevices : private juce::ChangeListener
{
public:
    /** Makes the INPUTDEVICES node of the edit state when it is missing (without undo). */
    EditInputDevices (Edit& edit, juce::ValueTree editState, DeviceManager& devices);
    ~EditInputDevices() override;

    /** In the device manager's order. */
    juce::Array<InputDeviceInstance*> getAllInputDevices() const;

    /** The instance of the device with that id, or null. */
    InputDeviceInstance* getInstanceForDeviceID (const juce::String& deviceID) const;

    /** Rebuilds the list from the device manager (kept instances stay the same objects). */
    void refresh();

    /** The engine's device manager, which these follow. */
    DeviceManager& getDeviceManager() const noexcept { return devices; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    Edit& edit;
    DeviceManager& devices;
    juce::ValueTree state;
    std::vector<std::unique_ptr<InputDeviceInstance>> instances;

    JUCE_DECLARE_NON_COPYABLE (EditInputDevices)
};

/** The engine's device manager as the layers below the engine reach it from an edit: through the
    edit's input devices, which the engine made with it. */
DeviceManager& getDeviceManager (const Edit&);
} // namespace nq::te
