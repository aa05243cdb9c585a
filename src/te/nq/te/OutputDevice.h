#pragma once

#include "nq/te/IODevice.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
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

/** A system MIDI output port, opened while the device is enabled.

    Tracks playing to it send from the audio thread into a lock-free queue; a timer thread
    sends what waits every millisecond, so the audio thread never waits on the port. */
class MidiOutputDevice : public OutputDevice
    , private juce::HighResolutionTimer
{
public:
    MidiOutputDevice (DeviceManager& owner, const juce::MidiDeviceInfo& port);
    ~MidiOutputDevice() override;

    bool isMidi() const override { return true; }

    /** Sends the message now; nothing happens while the device is disabled or not open. */
    void fireMessage (const juce::MidiMessage& message);

    /** Audio thread: queues a short message (up to 3 bytes; longer ones are dropped) stamped with
        the edit time it plays at. Dropped, and counted, when the queue is full. */
    void sendFromAudioThread (const juce::uint8* data, int numBytes, double editTime) noexcept;
    /** Sends what the audio thread queued, oldest first (the timer does it; tests call it). */
    void dispatchPendingMessages();
    /** Messages lost to a full queue since the device was made. */
    int getNumDroppedMessages() const noexcept { return dropped.load(); }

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

    struct Queued
    {
        juce::uint8 data[3] {};
        int size = 0;
        double time = 0.0;
    };
    static constexpr int queueSize = 4096;
    juce::AbstractFifo fifo { queueSize };
    std::array<Queued, queueSize> queue {};
    std::mutex dispatchLock; // one reader at a time: the timer or a caller
    std::atomic<int> dropped { 0 };

    void hiResTimerCallback() override { dispatchPendingMessages(); }
};
} // namespace nq::te
