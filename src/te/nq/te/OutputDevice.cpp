#include "nq/te/OutputDevice.h"

namespace nq::te
{
WaveOutputDevice::WaveOutputDevice (DeviceManager& o, juce::String id, juce::String n, std::vector<int> ch)
    : OutputDevice (o, std::move (id), std::move (n)), channels (std::move (ch))
{
}

MidiOutputDevice::MidiOutputDevice (DeviceManager& o, const juce::MidiDeviceInfo& info)
    : OutputDevice (o, "midiout:" + info.identifier, info.name), portIdentifier (info.identifier)
{
}

MidiOutputDevice::MidiOutputDevice (DeviceManager& o, juce::String id, juce::String n)
    : OutputDevice (o, std::move (id), std::move (n))
{
}

MidiOutputDevice::~MidiOutputDevice() = default;

void MidiOutputDevice::fireMessage (const juce::MidiMessage& message)
{
    if (isEnabled())
        sendNow (message);
}

void MidiOutputDevice::sendNow (const juce::MidiMessage& message)
{
    if (port != nullptr)
        port->sendMessageNow (message);
}

void MidiOutputDevice::openPortIfEnabled()
{
    if (!isEnabled() || port != nullptr)
        return;
    port = juce::MidiOutput::openDevice (portIdentifier);
    if (port == nullptr)
        juce::Logger::writeToLog (juce::String::fromUTF8 ("MIDI-Ausgang nicht geöffnet: ") + getName());
}

void MidiOutputDevice::enabledChanged()
{
    if (isEnabled())
        openPortIfEnabled();
    else
        port.reset();
}
} // namespace nq::te
