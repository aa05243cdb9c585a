/*
 * Keeps a device's alias and enabled flag, and turns them into a DEVICE tree and back. The setters
 * ignore an unchanged value, and otherwise store the device before broadcasting; restoring writes
 * the fields directly and does neither.
 */
#include "nq/te/devices/IODevice.h"

#include "nq/te/devices/DeviceManager.h"

namespace nq::te
{
IODevice::IODevice (DeviceManager& o, juce::String id, juce::String n)
    : owner (o), deviceID (std::move (id)), name (std::move (n))
{
}

void IODevice::setAlias (const juce::String& newAlias)
{
    auto trimmed = newAlias.trim();
    // An alias equal to the name is kept as empty: for a device named "Mic", " Mic " clears the
    // alias.
    if (trimmed == name)
        trimmed = {};
    if (trimmed == alias)
        return;
    alias = trimmed;
    owner.saveDeviceState (*this);
    owner.sendChangeMessage();
}

void IODevice::setEnabled (bool shouldBeEnabled)
{
    if (enabled == shouldBeEnabled)
        return;
    enabled = shouldBeEnabled;
    // Runs after the flag is switched, since overrides ask isEnabled() whether to open or close.
    enabledChanged();
    owner.saveDeviceState (*this);
    owner.sendChangeMessage();
}

void IODevice::restoreState (const juce::ValueTree& state)
{
    alias = state.getProperty ("alias").toString();
    if (state.hasProperty ("enabled"))
    {
        auto wasEnabled = enabled.load();
        enabled = static_cast<bool> (state.getProperty ("enabled"));
        if (wasEnabled != enabled.load())
            enabledChanged();
    }
}

juce::ValueTree IODevice::saveState() const
{
    juce::ValueTree state ("DEVICE");
    state.setProperty ("id", deviceID, nullptr);
    if (alias.isNotEmpty())
        state.setProperty ("alias", alias, nullptr);
    state.setProperty ("enabled", enabled.load(), nullptr);
    return state;
}
} // namespace nq::te
