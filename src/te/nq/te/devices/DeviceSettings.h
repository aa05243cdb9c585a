#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace nq::te
{
class IODevice;
class PropertyStorage;

/** What the engine remembers of its devices between runs, in its settings: each device's
    alias, flags and modes (by device id), the names of the virtual MIDI inputs and the
    framework's audio device set-up. Message thread only. */
class DeviceSettings
{
public:
    explicit DeviceSettings (PropertyStorage& storage) : storage (storage) {}

    /** Gives the device what was stored for its id; no effect when nothing was. */
    void restore (IODevice& device) const;
    /** Stores the device's current state under its id. */
    void store (const IODevice& device);

    juce::StringArray getVirtualMidiNames() const;
    void setVirtualMidiNames (const juce::StringArray& names);

    std::unique_ptr<juce::XmlElement> getAudioDeviceSetup() const;
    void setAudioDeviceSetup (const juce::XmlElement& setup);

private:
    juce::ValueTree loadStates() const;

    PropertyStorage& storage;
};
} // namespace nq::te
