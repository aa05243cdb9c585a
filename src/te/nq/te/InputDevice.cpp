/*
 * Holds the monitor mode and retrospective length of an input, and saves the mode with the base
 * class's device state.
 */
#include "nq/te/InputDevice.h"

#include "nq/te/DeviceManager.h"

namespace nq::te
{
InputDevice::InputDevice (DeviceManager& o, juce::String id, juce::String n, DeviceType t)
    : IODevice (o, std::move (id), std::move (n)), type (t)
{
}

void InputDevice::setMonitorMode (MonitorMode newMode)
{
    // Setting the same mode again neither writes the settings nor notifies listeners.
    if (monitorMode == newMode)
        return;
    monitorMode = newMode;
    owner.saveDeviceState (*this);
    owner.sendChangeMessage();
}

void InputDevice::updateRetrospectiveBufferLength (double seconds)
{
    // The member is atomic, so the length can be read from another thread.
    retrospectiveSeconds = std::max (0.0, seconds);
}

void InputDevice::restoreState (const juce::ValueTree& state)
{
    IODevice::restoreState (state);
    // Clamped to the enum's range, so a stored 7 becomes 2 (on); without the property the mode
    // stays unchanged.
    if (state.hasProperty ("monitorMode"))
        monitorMode = static_cast<MonitorMode> (juce::jlimit (0, 2, static_cast<int> (state.getProperty ("monitorMode"))));
}

juce::ValueTree InputDevice::saveState() const
{
    auto state = IODevice::saveState();
    state.setProperty ("monitorMode", static_cast<int> (monitorMode), nullptr);
    return state;
}

WaveInputDevice::WaveInputDevice (DeviceManager& o, juce::String id, juce::String n, std::vector<int> ch)
    : InputDevice (o, std::move (id), std::move (n), waveDevice), channels (std::move (ch))
{
}
} // namespace nq::te
