#pragma once

#include "nq/te/devices/CallbackClock.h"
#include "nq/te/devices/DeviceSettings.h"
#include "nq/te/devices/MidiInputDevice.h"
#include "nq/te/devices/OutputDevice.h"

#include "nq/core/Error.h"
#include "nq/core/RetiringSwap.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <memory>
#include <vector>

namespace nq::te
{
class EngineBase;

/** The engine's devices: the framework's audio device manager, the wave inputs and
    outputs made of the open audio device, and the MIDI inputs and outputs. Works with
    no audio device at all: the wave lists are then empty and rate, load and stream
    time read 0. Broadcasts a change when devices come, go or change state.
    Message thread, except the measurements, which the audio thread writes. */
class DeviceManager
    : public juce::ChangeBroadcaster
    , private juce::ChangeListener
    , private juce::AudioIODeviceCallback
{
public:
    /** The id of the input that merges every MIDI input. */
    static inline const juce::String allMidiInsID { "all_midi_in" };

    explicit DeviceManager (EngineBase& engine);
    ~DeviceManager() override;

    /** Opens the stored audio device, else the system's default; without one the
        engine runs with no audio device. Returns the framework's error text, if any. */
    juce::String initialise (int maxInputChannels = 256, int maxOutputChannels = 256);

    /** Closes the audio device and every MIDI port. */
    void closeDevices();

    juce::AudioDeviceManager& getAudioDeviceManager() noexcept { return audioDeviceManager; }

    /** The open device's rate and block size; 0 without a device. */
    double getSampleRate() const;
    int getBlockSize() const;

    /** Share of the block time the last callbacks took (1.0 = 100 %); 0 without a device. */
    double getCpuUsage() const { return audioDeviceManager.getCpuUsage(); }
    /** Seconds of audio the device has run since it last started (opened again or at a new rate). */
    double getCurrentStreamTime() const noexcept { return streamTime.load (std::memory_order_relaxed); }
    /** Samples the device has run since it last started; the audio thread counts them. */
    juce::int64 getSamplesStreamed() const noexcept { return samplesStreamedShared.load (std::memory_order_acquire); }
    /** The clock the playback's callback measures its load with (null: the steady clock). The clock
        must outlive the device's callbacks or be taken back first. Any thread. */
    void setCallbackClock (CallbackClock* clock) noexcept { callbackClock.store (clock); }
    /** Audio thread: the clock set last, or the steady clock. */
    CallbackClock& getCallbackClock() const noexcept
    {
        auto* clock = callbackClock.load();
        return clock != nullptr ? *clock : CallbackClock::standard();
    }
    /** Dropouts the device has reported since it was opened. */
    int getXRunCount() const { return audioDeviceManager.getXRunCount(); }

    juce::Array<InputDevice*> getAllInputDevices() const;
    juce::Array<OutputDevice*> getAllOutputDevices() const;
    juce::Array<WaveInputDevice*> getWaveInputDevices() const;
    juce::Array<WaveOutputDevice*> getWaveOutputDevices() const;
    /** The merged input first, then system ports, then virtual inputs. */
    juce::Array<MidiInputDevice*> getMidiInDevices() const;
    juce::Array<MidiOutputDevice*> getMidiOutDevices() const;

    InputDevice* findInputDeviceForID (const juce::String& id) const;
    OutputDevice* findOutputDeviceForID (const juce::String& id) const;
    /** The first output whose name (not alias) is the given one, or null. */
    OutputDevice* findOutputDeviceWithName (const juce::String& name) const;

    /** The first enabled wave output: where tracks play by default. */
    WaveOutputDevice* getDefaultWaveOutDevice() const;
    juce::String getDefaultWaveOutDeviceID() const;
    MidiOutputDevice* getDefaultMidiOutDevice() const;
    /** The default wave output's name (its alias when asked for and set); empty without one. */
    juce::String getDefaultAudioOutDeviceName (bool preferAlias) const;

    /** A new virtual MIDI input, stored so that it comes back next run. Fails when a
        device of that name exists or the name is blank. */
    core::Result<void> createVirtualMidiDevice (const juce::String& name);
    void deleteVirtualMidiDevice (const juce::String& name);
    /** Adds a MIDI output of the program's own (no system port behind it), enabled; it stays
        until the next rescan. */
    MidiOutputDevice& addMidiOutputDevice (std::unique_ptr<MidiOutputDevice>);

    void rescanMidiDeviceList();
    void rescanWaveDeviceList();

    /** Stores a device's alias, flag and mode with the engine's settings. */
    void saveDeviceState (const IODevice& device);
    /** Hands a message of a system port on to the merged input. */
    void forwardToAllMidiInputs (const juce::MidiMessage& message, juce::uint32 sourceID);

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    void storeVirtualMidiNames();
    template <typename Device>
    void retire (std::vector<std::unique_ptr<Device>>& devices);

    EngineBase& engine;
    DeviceSettings settings;
    juce::AudioDeviceManager audioDeviceManager;
    std::vector<std::unique_ptr<WaveInputDevice>> waveInputs;
    std::vector<std::unique_ptr<WaveOutputDevice>> waveOutputs;
    std::vector<std::unique_ptr<MidiInputDevice>> midiInputs;
    std::vector<std::unique_ptr<MidiOutputDevice>> midiOutputs;
    // Devices that went away stay alive until the manager goes, so that an edit's
    // instance never refers to a freed device before it hears of the change.
    std::vector<std::unique_ptr<IODevice>> retiredDevices;
    bool initialised = false;
    // Read on the MIDI thread; the device it points to is never freed before the manager.
    std::atomic<MidiInputDevice*> allMidiInputs { nullptr };

    /** The wave inputs as the audio thread sees them: swapped in whole by the message thread. */
    struct InputTaps
    {
        std::vector<WaveInputDevice*> inputs;
    };
    core::RetiringSwap<InputTaps> inputTaps; // a retired list's devices live on in retiredDevices
    void updateInputTaps();

    std::atomic<CallbackClock*> callbackClock { nullptr }; // read by the audio thread every block
    std::atomic<double> streamTime { 0.0 };
    std::atomic<juce::int64> samplesStreamedShared { 0 };
    double callbackSampleRate = 0.0; // set before the device starts, read on the audio thread
    juce::int64 samplesStreamed = 0; // audio thread only

    JUCE_DECLARE_NON_COPYABLE (DeviceManager)
};
} // namespace nq::te
