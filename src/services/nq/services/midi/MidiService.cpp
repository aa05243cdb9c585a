/*
 * Lists and switches the MIDI inputs held by the engine's device manager and injects on-screen key
 * presses into one of them. Changes to the device list arrive as the manager's change broadcast
 * and go on to the listeners, while a switch made here notifies them directly. Each query walks
 * the manager's current list. `send` finds its target by device name, so messages are dropped
 * until the virtual input exists.
 */
#include "nq/services/midi/MidiService.h"

#include "nq/engine/EngineContext.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/devices/MidiInputDevice.h"

namespace nq::services
{
MidiService::MidiService (engine::EngineContext& context)
    : engineContext (context), sourceId (te::createUniqueMPESourceID())
{
    engineContext.getDeviceManager().addChangeListener (this);
}

// The context is used here too, so it must outlive this service.
MidiService::~MidiService() { engineContext.getDeviceManager().removeChangeListener (this); }

void MidiService::ensureVirtualKeyboardExists()
{
    auto& devices = engineContext.getDeviceManager();
    // An existing keyboard makes this fail, which is fine: one is all that is wanted.
    [[maybe_unused]] const auto created = devices.createVirtualMidiDevice (virtualKeyboardName);
    devices.rescanMidiDeviceList();
}

void MidiService::rescanDevices() { engineContext.getDeviceManager().rescanMidiDeviceList(); }

std::vector<MidiInputInfo> MidiService::getInputDevices() const
{
    std::vector<MidiInputInfo> inputs;
    for (auto* device : engineContext.getDeviceManager().getMidiInDevices())
    {
        const bool merged = device->getDeviceID() == getAllInputsId();
        inputs.push_back ({ device->getDeviceID(), merged ? getAllInputsName() : displayNameOf (device->getName()),
                            device->isEnabled(), device->isVirtual() });
    }
    return inputs;
}

void MidiService::setInputDeviceEnabled (const juce::String& deviceId, bool enabled)
{
    // A device already in the wanted state fails the test, so a redundant call notifies nobody.
    for (auto* device : engineContext.getDeviceManager().getMidiInDevices())
        if (device->getDeviceID() == deviceId && device->isEnabled() != enabled)
        {
            device->setEnabled (enabled);
            notify();
            return;
        }
}

void MidiService::send (const juce::MidiMessage& message)
{
    for (auto* device : engineContext.getDeviceManager().getMidiInDevices())
        if (device->getName() == virtualKeyboardName)
        {
            if (!device->isEnabled())
                device->setEnabled (true);
            // The stamp goes on a copy because the caller's message is const; milliseconds become
            // seconds, so 12500 gives 12.5.
            auto copy = message;
            copy.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
            device->handleIncomingMidiMessage (copy, sourceId);
            return;
        }
}

void MidiService::sendNoteOn (int note, float velocity) { send (juce::MidiMessage::noteOn (1, note, velocity)); }
// The cast selects the `uint8` overload; a plain 0 would be ambiguous with the `float` one.
void MidiService::sendNoteOff (int note) { send (juce::MidiMessage::noteOff (1, note, (juce::uint8)0)); }

void MidiService::changeListenerCallback (juce::ChangeBroadcaster*) { notify(); }

void MidiService::notify() { listeners.notify(); }
} // namespace nq::services
