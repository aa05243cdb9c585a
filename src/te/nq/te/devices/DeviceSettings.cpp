/*
 * Keeps device state in the engine's property storage, as XML items and one line-separated string.
 * Restoring and storing a device both read the saved tree afresh, so no copy is held between
 * calls, and a write replaces the complete item.
 */
#include "nq/te/devices/DeviceSettings.h"

#include "nq/te/devices/IODevice.h"
#include "nq/te/core/PropertyStorage.h"

namespace nq::te
{
namespace
{
const juce::String deviceStatesItem { "deviceStates" };
const juce::String audioSetupItem { "audioDeviceSetup" };
const juce::String virtualMidiItem { "virtualMidiInputs" };
} // namespace

juce::ValueTree DeviceSettings::loadStates() const
{
    if (auto xml = storage.getXmlPropertyItem (SettingID::audioDevices, deviceStatesItem))
        if (auto tree = juce::ValueTree::fromXml (*xml); tree.hasType ("DEVICES"))
            return tree;
    // With nothing stored, or a root of another type, callers get an empty tree and need no null
    // check.
    return juce::ValueTree ("DEVICES");
}

void DeviceSettings::restore (IODevice& device) const
{
    if (auto state = loadStates().getChildWithProperty ("id", device.getDeviceID()); state.isValid())
        device.restoreState (state);
}

void DeviceSettings::store (const IODevice& device)
{
    auto states = loadStates();
    auto existing = states.getChildWithProperty ("id", device.getDeviceID());
    // An id not stored yet gives index -1: removing the invalid child does nothing, and adding at
    // -1 appends. A known id keeps its place in the list.
    auto index = states.indexOf (existing);
    states.removeChild (existing, nullptr);
    states.addChild (device.saveState(), index, nullptr);
    if (auto xml = states.createXml())
        storage.setXmlPropertyItem (SettingID::audioDevices, deviceStatesItem, *xml);
}

juce::StringArray DeviceSettings::getVirtualMidiNames() const
{
    juce::StringArray names;
    names.addLines (storage.getPropertyItem (SettingID::midiDevices, virtualMidiItem).toString());
    names.removeEmptyStrings();
    // The comparison is case-sensitive, so "Keys" and "keys" both stay.
    names.removeDuplicates (false);
    return names;
}

void DeviceSettings::setVirtualMidiNames (const juce::StringArray& names)
{
    storage.setPropertyItem (SettingID::midiDevices, virtualMidiItem, names.joinIntoString ("\n"));
}

std::unique_ptr<juce::XmlElement> DeviceSettings::getAudioDeviceSetup() const
{
    return storage.getXmlPropertyItem (SettingID::audioDevices, audioSetupItem);
}

void DeviceSettings::setAudioDeviceSetup (const juce::XmlElement& setup)
{
    storage.setXmlPropertyItem (SettingID::audioDevices, audioSetupItem, setup);
}
} // namespace nq::te
