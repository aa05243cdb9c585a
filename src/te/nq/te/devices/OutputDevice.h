#pragma once

#include "nq/te/devices/IODevice.h"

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

    Tracks playing to it send from the audio thread into a lock-free queue, each message stamped
    with the moment it is due; a timer thread sends every millisecond what has come due, so a
    block's events leave at their own times and the audio thread never waits on the port. The
    port is only reset once the sender has stopped. */
class MidiOutputDevice
    : public OutputDevice
    , private juce::HighResolutionTimer
{
public:
    MidiOutputDevice (DeviceManager& owner, const juce::MidiDeviceInfo& port);
    ~MidiOutputDevice() override;

    bool isMidi() const override { return true; }

    /** Sends the message now; nothing happens while the device is disabled or not open. */
    void fireMessage (const juce::MidiMessage& message);

    /** Audio thread: queues a short message (up to 3 bytes; longer ones are dropped) stamped with
        the edit time it plays at, due `delaySeconds` after now (its place in the block).
        Dropped, and counted, when the queue is full. */
    void sendFromAudioThread (const juce::uint8* data, int numBytes, double editTime,
                              double delaySeconds = 0.0) noexcept;
    /** Sends what the audio thread queued and is due by `nowMs` (on `clockMs`), oldest first;
        the timer calls it with the clock. */
    void dispatchDueMessages (double nowMs);
    /** Sends everything queued, due or not. */
    void dispatchPendingMessages();
    /** Messages lost to a full queue since the device was made. */
    int getNumDroppedMessages() const noexcept { return dropped.load(); }

    /** Opens the port when enabled. */
    void openPortIfEnabled();
    /** Stops the sender, waiting for a send in progress, then closes the port (the enabled
        flag stays as it is). */
    void closePort();
    /** Whether the sender runs; it stops before the port closes. */
    bool isSending() const noexcept { return isTimerRunning(); }

protected:
    /** A device with no system port behind it (for a device of the program's own). */
    MidiOutputDevice (DeviceManager& owner, juce::String deviceID, juce::String name);
    void enabledChanged() override;
    /** Where an enabled device's messages go: the port, when open. */
    virtual void sendNow (const juce::MidiMessage&);
    /** The clock due times are counted on, in milliseconds. */
    virtual double clockMs() const noexcept { return juce::Time::getMillisecondCounterHiRes(); }

private:
    juce::String portIdentifier;
    std::unique_ptr<juce::MidiOutput> port;

    struct Queued
    {
        juce::uint8 data[3] {};
        int size = 0;
        double time = 0.0;
        double dueMs = 0.0;
    };
    static constexpr int queueSize = 4096;
    juce::AbstractFifo fifo { queueSize };
    std::array<Queued, queueSize> queue {};
    std::mutex dispatchLock; // one reader at a time: the timer or a caller
    std::mutex portLock; // the port is opened and reset while the sender may be inside it
    std::atomic<int> dropped { 0 };

    void hiResTimerCallback() override { dispatchDueMessages (clockMs()); }
    void dispatchUpTo (double nowMs);
};
} // namespace nq::te
