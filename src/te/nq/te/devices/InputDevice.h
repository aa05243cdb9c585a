#pragma once

#include "nq/te/devices/IODevice.h"
#include "nq/te/devices/RetrospectiveRecordBuffer.h"

#include <atomic>
#include <vector>

namespace nq::te
{
/** A source the engine can record or monitor from. */
class InputDevice : public IODevice
{
public:
    /** The numbers are stored in edits and settings: never renumber. */
    enum DeviceType
    {
        waveDevice = 0, // channels of the audio interface
        trackWaveDevice = 1, // a track's audio output used as an input
        physicalMidiDevice = 2, // a MIDI port of the system
        virtualMidiDevice = 3, // a MIDI input made by the program (on-screen keyboard, all MIDI inputs)
        trackMidiDevice = 4 // a track's MIDI output used as an input
    };

    /** When what arrives is heard: never, while the track is armed, always. */
    enum class MonitorMode
    {
        off = 0,
        automatic = 1,
        on = 2
    };

    InputDevice (DeviceManager& owner, juce::String deviceID, juce::String name, DeviceType type);

    /** Whether a track hears this input: always when on, while armed when automatic. */
    static bool isHeard (MonitorMode mode, bool armed) noexcept
    {
        return mode == MonitorMode::on || (mode == MonitorMode::automatic && armed);
    }

    DeviceType getDeviceType() const noexcept { return type; }
    bool isMidi() const override { return type != waveDevice && type != trackWaveDevice; }

    /** Safe to ask from the audio thread. */
    MonitorMode getMonitorMode() const noexcept { return monitorMode.load (std::memory_order_relaxed); }
    /** Sets the mode and stores it with the device settings. */
    void setMonitorMode (MonitorMode newMode);

    /** Seconds of input kept for capturing what was played before recording began. */
    double getRetrospectiveBufferLength() const noexcept { return retrospectiveSeconds.load(); }
    /** Resizes the retrospective buffer (negative counts as 0). Message thread: the new
        buffer is made here and swapped in while input runs. */
    void updateRetrospectiveBufferLength (double seconds);
    /** Message thread: sizes the buffer again for the device's present rate. */
    virtual void refreshRetrospectiveBuffer() {}

    void restoreState (const juce::ValueTree& state) override;
    juce::ValueTree saveState() const override;

private:
    DeviceType type;
    std::atomic<MonitorMode> monitorMode { MonitorMode::automatic }; // read by the audio thread
    std::atomic<double> retrospectiveSeconds { 0.0 };
};

/** Mono or stereo channels of the audio interface's inputs, with how they record. */
class WaveInputDevice : public InputDevice
{
public:
    /** What a new recording does to clips already where it lands. */
    enum class MergeMode
    {
        overlay = 0,
        replace = 1
    };

    WaveInputDevice (DeviceManager& owner, juce::String deviceID, juce::String name, std::vector<int> channels);

    /** Device channel indexes, counted from 0. */
    const std::vector<int>& getChannels() const noexcept { return channels; }
    int getNumChannels() const noexcept { return static_cast<int> (channels.size()); }

    /** The audio file format name new recordings are written in ("WAV file" and the like). */
    const juce::String& getOutputFormat() const noexcept { return outputFormat; }
    void setOutputFormat (const juce::String& formatName);

    int getBitDepth() const noexcept { return bitDepth; }
    /** 16, 24 or 32; anything else is ignored. */
    void setBitDepth (int bits);

    /** The merge modes' texts, in the order of `MergeMode`. */
    static juce::StringArray getMergeModeNames();
    MergeMode getMergeMode() const noexcept { return mergeMode; }
    void setMergeMode (MergeMode mode);

    void restoreState (const juce::ValueTree& state) override;
    juce::ValueTree saveState() const override;

    /** What the input heard last, `getRetrospectiveBufferLength` seconds of it. */
    RetrospectiveRecordBuffer& getRetrospectiveBuffer() noexcept { return retrospective; }
    void refreshRetrospectiveBuffer() override;

private:
    std::vector<int> channels;
    RetrospectiveRecordBuffer retrospective;
    juce::String outputFormat { "WAV file" };
    int bitDepth = 24;
    MergeMode mergeMode = MergeMode::overlay;
};
} // namespace nq::te
