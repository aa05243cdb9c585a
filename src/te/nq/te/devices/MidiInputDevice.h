#pragma once

#include "nq/te/devices/InputDevice.h"
#include "nq/te/model/InputDeviceMidiQueue.h"
#include "nq/te/devices/MidiKeyChangeDispatcher.h"
#include "nq/te/devices/RetrospectiveMidiBuffer.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace nq::te
{
/** A MIDI source id no other caller of this process gets (never 0). */
juce::uint32 createUniqueMPESourceID();

/** A MIDI input: a system port, or one the program makes (the on-screen keyboard,
    or the input that merges all others). Messages arrive on the MIDI thread or on
    whichever thread calls `handleIncomingMidiMessage`. */
class MidiInputDevice : public InputDevice
{
public:
    /** Hears every message of the device, on the thread it arrives on. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void handleIncomingMidiMessage (MidiInputDevice& device, const juce::MidiMessage& message,
                                                juce::uint32 sourceID) = 0;
    };

    /** A system MIDI port, opened while the device is enabled. */
    MidiInputDevice (DeviceManager& owner, const juce::MidiDeviceInfo& port);
    /** A virtual input with the given id and name. */
    MidiInputDevice (DeviceManager& owner, juce::String deviceID, juce::String name);
    ~MidiInputDevice() override;

    using MidiKeyChangeDispatcher = nq::te::MidiKeyChangeDispatcher;

    bool isVirtual() const noexcept { return getDeviceType() == virtualMidiDevice; }

    /** Delivers a message as input of this device, from any thread: listeners hear it at
        once, the tracks it feeds play it in the next block. A disabled device drops it. */
    void handleIncomingMidiMessage (const juce::MidiMessage& message, juce::uint32 sourceID);

    /** A new recording is merged into the clip already there (overdub). */
    bool isMergingRecordings() const noexcept { return mergeRecordings; }
    void setMergeRecordings (bool shouldMerge);
    /** A new recording replaces the notes in its range. */
    bool isReplacingExistingClips() const noexcept { return replaceExistingClips; }
    void setReplaceExistingClips (bool shouldReplace);

    void restoreState (const juce::ValueTree& state) override;
    juce::ValueTree saveState() const override;

    /** What the audio thread plays from this device (one reader: the playing edit). */
    InputDeviceMidiQueue& getLiveQueue() noexcept { return *liveQueue; }

    void addListener (Listener& listener) { listeners.add (&listener); }
    void removeListener (Listener& listener) { listeners.remove (&listener); }

    /** What the input received last, `getRetrospectiveBufferLength` seconds of it. */
    RetrospectiveMidiBuffer& getRetrospectiveMidi() noexcept { return retrospectiveMidi; }
    void refreshRetrospectiveBuffer() override { retrospectiveMidi.setLength (getRetrospectiveBufferLength()); }

    /** Opens the system port when enabled (no effect on virtual devices). */
    void openPortIfEnabled();
    /** Closes the system port (the enabled flag stays as it is). */
    void closePort();

protected:
    void enabledChanged() override;

private:
    struct PortCallback;

    juce::String portIdentifier;
    bool mergeRecordings = false, replaceExistingClips = false;
    std::unique_ptr<PortCallback> portCallback;
    InputDeviceMidiQueue::Ptr liveQueue { new InputDeviceMidiQueue() };
    std::unique_ptr<juce::MidiInput> port;
    RetrospectiveMidiBuffer retrospectiveMidi;
    juce::ListenerList<Listener, juce::Array<Listener*, juce::CriticalSection>> listeners;
};
} // namespace nq::te
