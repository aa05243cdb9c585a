#pragma once

#include "nq/te/IODevice.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <vector>

namespace nq::te
{
/** Somewhere the engine plays to. */
class OutputDevice : public IODevice
{
public:
    using IODevice::IODevice;
};

/** Mono or stereo channels of the audio interface's outputs. */
class WaveOutputDevice : public OutputDevice
{
public:
    WaveOutputDevice (DeviceManager& owner, juce::String deviceID, juce::String name, std::vector<int> channels);

    bool isMidi() const override { return false; }

    /** Device channel indexes, counted from 0. */
    const std::vector<int>& getChannels() const noexcept { return channels; }
    int getNumChannels() const noexcept { return static_cast<int> (channels.size()); }

private:
    std::vector<int> channels;
};

/** A system MIDI output port, opened while the device is enabled. */
class MidiOutputDevice : public OutputDevice
{
public:
    MidiOutputDevice (DeviceManager& owner, const juce::MidiDeviceInfo& port);
    ~MidiOutputDevice() override;

    bool isMidi() const override { return true; }

    /** Sends the message now; nothing happens while the device is disabled or not open. */
    void fireMessage (const juce::MidiMessage& message);

    /** Opens the port when enabled. */
    void openPortIfEnabled();
    /** Closes the port (the enabled flag stays as it is). */
    void closePort() { port.reset(); }

protected:
    /** A device with no system port behind it (for a device of the program's own). */
    MidiOutputDevice (DeviceManager& owner, juce::String deviceID, juce::String name);
    void enabledChanged() override;
    /** Where an enabled device's messages go: the port, when open. */
    virtual void sendNow (const juce::MidiMessage&);

private:
    juce::String portIdentifier;
    std::unique_ptr<juce::MidiOutput> port;
};
} // namespace nq::te
