/*
 * Passes incoming MIDI to the registered listeners while the device is enabled. A system port
 * delivers its messages through PortCallback, which hands them on with source ID 0. Enabling the
 * device opens its port if it has one, and disabling it closes the port.
 */
#include "nq/te/MidiInputDevice.h"

#include "nq/te/DeviceManager.h"

namespace nq::te
{
struct MidiInputDevice::PortCallback final : juce::MidiInputCallback
{
    explicit PortCallback (MidiInputDevice& d) : device (d) {}

    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        device.handleIncomingMidiMessage (message, 0);
    }

    MidiInputDevice& device;
};

MidiInputDevice::MidiInputDevice (DeviceManager& o, const juce::MidiDeviceInfo& info)
    : InputDevice (o, "midiin:" + info.identifier, info.name, physicalMidiDevice),
      portIdentifier (info.identifier)
{
}

MidiInputDevice::MidiInputDevice (DeviceManager& o, juce::String id, juce::String n)
    : InputDevice (o, std::move (id), std::move (n), virtualMidiDevice)
{
}

MidiInputDevice::~MidiInputDevice()
{
    if (port != nullptr)
        port->stop();
}

void MidiInputDevice::handleIncomingMidiMessage (const juce::MidiMessage& message, juce::uint32 sourceID)
{
    if (! isEnabled())
        return;
    listeners.call ([&] (Listener& l) { l.handleIncomingMidiMessage (*this, message, sourceID); });
    // A virtual device's messages end at its own listeners; only a physical device's go on to the
    // owner.
    if (getDeviceType() == physicalMidiDevice)
        owner.forwardToAllMidiInputs (message, sourceID);
}

void MidiInputDevice::openPortIfEnabled()
{
    // A device built from an id and a name leaves portIdentifier empty and so has no port to open.
    // With a port already open, a repeated call does nothing.
    if (portIdentifier.isEmpty() || ! isEnabled() || port != nullptr)
        return;
    if (portCallback == nullptr)
        portCallback = std::make_unique<PortCallback> (*this);
    // The port is given a raw pointer, so portCallback has to live as long as the port does.
    port = juce::MidiInput::openDevice (portIdentifier, portCallback.get());
    if (port != nullptr)
        port->start();
    else
        juce::Logger::writeToLog ("MIDI-Eingang nicht geöffnet: " + getName());
}

void MidiInputDevice::closePort()
{
    if (port != nullptr)
    {
        port->stop();
        port.reset();
    }
}

void MidiInputDevice::enabledChanged()
{
    if (isEnabled())
        openPortIfEnabled();
    else
        closePort();
}
} // namespace nq::te
