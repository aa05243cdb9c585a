/*
 * Layers an input's recording settings on the base device's tree: each restoreState and saveState
 * calls its parent first, then handles its own properties. Setters here ignore unchanged or
 * unusable values and store the device at once; only the monitor mode also broadcasts a change.
 * The retrospective length is not written to the tree, and setting it resizes the buffer through a
 * virtual call.
 */
#include "nq/te/devices/InputDevice.h"

#include "nq/te/devices/DeviceManager.h"

#include <cmath>

namespace nq::te
{
InputDevice::InputDevice (DeviceManager& o, juce::String id, juce::String n, DeviceType t)
    : IODevice (o, std::move (id), std::move (n)), type (t)
{
}

void InputDevice::setMonitorMode (MonitorMode newMode)
{
    if (monitorMode.load() == newMode)
        return;
    monitorMode = newMode;
    owner.saveDeviceState (*this);
    owner.sendChangeMessage();
}

void InputDevice::updateRetrospectiveBufferLength (double seconds)
{
    // NaN, infinite and negative lengths become 0, so -2.5 gives 0 and 10 stays 10. The length is
    // stored before the refresh, which reads it back.
    retrospectiveSeconds = std::isfinite (seconds) ? std::max (0.0, seconds) : 0.0;
    refreshRetrospectiveBuffer();
}

void InputDevice::restoreState (const juce::ValueTree& state)
{
    IODevice::restoreState (state);
    // A missing property keeps the present mode. A stored number is clamped before the cast, so 7
    // becomes 2 (on) and -1 becomes 0 (off).
    if (state.hasProperty ("monitorMode"))
        monitorMode =
            static_cast<MonitorMode> (juce::jlimit (0, 2, static_cast<int> (state.getProperty ("monitorMode"))));
}

juce::ValueTree InputDevice::saveState() const
{
    auto state = IODevice::saveState();
    state.setProperty ("monitorMode", static_cast<int> (monitorMode.load()), nullptr);
    return state;
}

WaveInputDevice::WaveInputDevice (DeviceManager& o, juce::String id, juce::String n, std::vector<int> ch)
    : InputDevice (o, std::move (id), std::move (n), waveDevice), channels (std::move (ch))
{
}

void WaveInputDevice::refreshRetrospectiveBuffer()
{
    // Asks for at least one channel, even when the channel list is empty.
    retrospective.setLength (getRetrospectiveBufferLength(), juce::jmax (1, getNumChannels()), owner.getSampleRate());
}

void WaveInputDevice::setOutputFormat (const juce::String& formatName)
{
    if (formatName.isEmpty() || formatName == outputFormat)
        return;
    outputFormat = formatName;
    owner.saveDeviceState (*this);
}

void WaveInputDevice::setBitDepth (int bits)
{
    if ((bits != 16 && bits != 24 && bits != 32) || bits == bitDepth)
        return;
    bitDepth = bits;
    owner.saveDeviceState (*this);
}

juce::StringArray WaveInputDevice::getMergeModeNames()
{
    return { "Overlay newly recorded clips onto edit", "Replace old clips in edit with new ones" };
}

void WaveInputDevice::setMergeMode (MergeMode mode)
{
    if (mode == mergeMode)
        return;
    mergeMode = mode;
    owner.saveDeviceState (*this);
}

void WaveInputDevice::restoreState (const juce::ValueTree& state)
{
    InputDevice::restoreState (state);
    if (state.hasProperty ("outputFormat"))
        outputFormat = state.getProperty ("outputFormat").toString();
    // A missing depth reads as 0, which is not an accepted value, so the present depth stays; a
    // stored 20 is passed over likewise.
    if (auto bits = static_cast<int> (state.getProperty ("bitDepth", 0)); bits == 16 || bits == 24 || bits == 32)
        bitDepth = bits;
    // Unlike format and depth, a missing mode does not keep the present one: anything but 1 gives
    // overlay.
    mergeMode = static_cast<int> (state.getProperty ("mergeMode", 0)) == 1 ? MergeMode::replace : MergeMode::overlay;
}

juce::ValueTree WaveInputDevice::saveState() const
{
    auto state = InputDevice::saveState();
    state.setProperty ("outputFormat", outputFormat, nullptr);
    state.setProperty ("bitDepth", bitDepth, nullptr);
    state.setProperty ("mergeMode", static_cast<int> (mergeMode), nullptr);
    return state;
}
} // namespace nq::te
