#pragma once

#include "nq/te/IODevice.h"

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
        waveDevice = 0,          // channels of the audio interface
        trackWaveDevice = 1,     // a track's audio output used as an input
        physicalMidiDevice = 2,  // a MIDI port of the system
        virtualMidiDevice = 3,   // a MIDI input made by the program (on-screen keyboard, all MIDI inputs)
        trackMidiDevice = 4      // a track's MIDI output used as an input
    };

    /** When what arrives is heard: never, while the track is armed, always. */
    enum class MonitorMode
    {
        off = 0,
        automatic = 1,
        on = 2
    };

    InputDevice (DeviceManager& owner, juce::String deviceID, juce::String name, DeviceType type);

    DeviceType getDeviceType() const noexcept { return type; }
    bool isMidi() const override { return type != waveDevice && type != trackWaveDevice; }

    MonitorMode getMonitorMode() const noexcept { return monitorMode; }
    /** Sets the mode and stores it with the device settings. */
    void setMonitorMode (MonitorMode newMode);

    /** Seconds of input kept for capturing what was played before recording began. */
    double getRetrospectiveBufferLength() const noexcept { return retrospectiveSeconds.load(); }
    /** Resizes the retrospective buffer (negative counts as 0). */
    void updateRetrospectiveBufferLength (double seconds);

    void restoreState (const juce::ValueTree& state) override;
    juce::ValueTree saveState() const override;

private:
    DeviceType type;
    MonitorMode monitorMode = MonitorMode::automatic;
    std::atomic<double> retrospectiveSeconds { 0.0 };
};

/** Mono or stereo channels of the audio interface's inputs. */
class WaveInputDevice : public InputDevice
{
public:
    WaveInputDevice (DeviceManager& owner, juce::String deviceID, juce::String name, std::vector<int> channels);

    /** Device channel indexes, counted from 0. */
    const std::vector<int>& getChannels() const noexcept { return channels; }
    int getNumChannels() const noexcept { return static_cast<int> (channels.size()); }

private:
    std::vector<int> channels;
};
} // namespace nq::te
