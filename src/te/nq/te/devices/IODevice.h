#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace nq::te
{
class DeviceManager;

/** What inputs and outputs share: a stable id, a name, the user's alias and an
    enabled flag. Alias and flag are kept in the engine's settings by the device manager. */
class IODevice
{
public:
    IODevice (DeviceManager& owner, juce::String deviceID, juce::String name);
    virtual ~IODevice() = default;

    /** Stays the same across runs, so edits and settings can refer to the device. */
    const juce::String& getDeviceID() const noexcept { return deviceID; }
    const juce::String& getName() const noexcept { return name; }

    /** The user's name for the device, or empty. */
    const juce::String& getAliasIfSet() const noexcept { return alias; }
    /** The alias, or the name when none is set. */
    juce::String getAlias() const { return alias.isNotEmpty() ? alias : name; }
    juce::String getAliasOrName() const { return getAlias(); }
    /** Sets the alias (blank text clears it) and stores it with the device settings. */
    void setAlias (const juce::String& newAlias);

    /** Safe to ask from the MIDI thread. */
    bool isEnabled() const noexcept { return enabled.load(); }
    /** Switches the device and stores the choice; the device manager broadcasts a change. */
    void setEnabled (bool shouldBeEnabled);

    virtual bool isMidi() const = 0;

    DeviceManager& getDeviceManager() const noexcept { return owner; }

    /** Restores alias and flag from stored settings (without storing them again). */
    virtual void restoreState (const juce::ValueTree& state);
    /** Alias, flag and what subclasses add, for the device settings. */
    virtual juce::ValueTree saveState() const;

protected:
    /** Called when the enabled flag changed: open or close the hardware. */
    virtual void enabledChanged() {}

    DeviceManager& owner;

private:
    juce::String deviceID, name, alias;
    std::atomic<bool> enabled { true };
};
} // namespace nq::te
