/*
 * Takes MIDI from a system port or a direct caller through one entry point, which hands each
 * message of an enabled device to the live queue, the retrospective buffer, the listeners and the
 * merged input, in that order. Constructing a device does not open its port; that takes a call to
 * openPortIfEnabled() or a switch of the enabled flag.
 */
#include "nq/te/devices/MidiInputDevice.h"

#include "nq/te/devices/DeviceManager.h"

namespace nq::te
{
juce::uint32 createUniqueMPESourceID()
{
    // Counts from 1, which leaves 0 to the messages of system ports.
    static std::atomic<juce::uint32> next { 1 };
    return next.fetch_add (1);
}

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
    : InputDevice (o, "midiin:" + info.identifier, info.name, physicalMidiDevice), portIdentifier (info.identifier)
{
}

MidiInputDevice::MidiInputDevice (DeviceManager& o, juce::String id, juce::String n)
    : InputDevice (o, std::move (id), std::move (n), virtualMidiDevice)
{
}

MidiInputDevice::~MidiInputDevice()
{
    // Stops delivery before any member goes: the listeners and the retrospective buffer are
    // declared after the port, so they are destroyed before it.
    if (port != nullptr)
        port->stop();
}

void MidiInputDevice::handleIncomingMidiMessage (const juce::MidiMessage& message, juce::uint32 sourceID)
{
    if (!isEnabled())
        return;
    liveQueue->push (message, sourceID);
    // The buffer is given seconds: a counter of 2500 ms is passed as 2.5.
    retrospectiveMidi.add (message, juce::Time::getMillisecondCounterHiRes() * 0.001);
    listeners.call ([&] (Listener& l) { l.handleIncomingMidiMessage (*this, message, sourceID); });
    // the merged input hears every port and every virtual input but itself
    if (getDeviceID() != DeviceManager::allMidiInsID)
        owner.forwardToAllMidiInputs (message, sourceID);
}

void MidiInputDevice::openPortIfEnabled()
{
    // Virtual inputs have an empty identifier and stop here. A port that is already open is left
    // alone, so repeated calls do no harm.
    if (portIdentifier.isEmpty() || !isEnabled() || port != nullptr)
        return;
    if (portCallback == nullptr)
        portCallback = std::make_unique<PortCallback> (*this);
    // On failure the port stays null and the enabled flag stays set, so a later call tries again.
    port = juce::MidiInput::openDevice (portIdentifier, portCallback.get());
    if (port != nullptr)
        port->start();
    else
        juce::Logger::writeToLog (juce::String::fromUTF8 ("MIDI-Eingang nicht geöffnet: ") + getName());
}

void MidiInputDevice::setMergeRecordings (bool shouldMerge)
{
    if (mergeRecordings == shouldMerge)
        return;
    mergeRecordings = shouldMerge;
    owner.saveDeviceState (*this);
}

void MidiInputDevice::setReplaceExistingClips (bool shouldReplace)
{
    if (replaceExistingClips == shouldReplace)
        return;
    replaceExistingClips = shouldReplace;
    owner.saveDeviceState (*this);
}

void MidiInputDevice::restoreState (const juce::ValueTree& state)
{
    InputDevice::restoreState (state);
    // Missing properties switch both options off instead of keeping their present values.
    mergeRecordings = static_cast<bool> (state.getProperty ("mergeRecordings", false));
    replaceExistingClips = static_cast<bool> (state.getProperty ("replaceExistingClips", false));
}

juce::ValueTree MidiInputDevice::saveState() const
{
    auto state = InputDevice::saveState();
    state.setProperty ("mergeRecordings", mergeRecordings, nullptr);
    state.setProperty ("replaceExistingClips", replaceExistingClips, nullptr);
    return state;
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
