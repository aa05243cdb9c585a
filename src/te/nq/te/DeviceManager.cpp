/*
 * Keeps the lists of wave and MIDI inputs and outputs in step with what the audio device and the
 * system's MIDI ports offer, and stores their settings in the engine's property storage. A rescan
 * moves the old list aside, takes back the entries whose id still exists, creates the others with
 * their stored state and retires what is left over. Opening the audio device and its later change
 * messages lead to a rescan of the wave devices. Retired devices stay in memory until the manager
 * is destroyed, so pointers handed out earlier do not dangle while it lives. The manager is also
 * an audio callback itself, which silences the outputs and counts the time streamed.
 */
#include "nq/te/DeviceManager.h"

#include "nq/te/Engine.h"
#include "nq/te/EngineBehaviour.h"
#include "nq/te/PropertyStorage.h"

namespace nq::te
{
namespace
{
// These names are the keys under which settings are stored; changing one makes settings saved
// earlier unreachable.
const juce::String deviceStatesItem { "deviceStates" };
const juce::String audioSetupItem { "audioDeviceSetup" };
const juce::String virtualMidiItem { "virtualMidiInputs" };

// Channel indexes count from 0 but the text counts from 1, so { 0, 1 } becomes "1+2". The result
// is part of the wave device ids, which stored device states are looked up by, so its form must
// stay stable.
juce::String channelText (const std::vector<int>& channels)
{
    juce::StringArray numbers;
    for (auto c : channels)
        numbers.add (juce::String (c + 1));
    return numbers.joinIntoString ("+");
}

// Moves the device with this id out of the list and hands ownership to the caller; null when there
// is none. The iterator is not used after erase, as the function returns at once. What remains in
// the list after a rescan has taken its matches is what has disappeared.
template <typename Device>
std::unique_ptr<Device> takeDevice (std::vector<std::unique_ptr<Device>>& devices, const juce::String& id)
{
    for (auto it = devices.begin(); it != devices.end(); ++it)
        if ((*it)->getDeviceID() == id)
        {
            auto device = std::move (*it);
            devices.erase (it);
            return device;
        }
    return nullptr;
}

// The result receives plain pointers; ownership stays with the manager's list.
template <typename Result, typename Device>
void appendAll (juce::Array<Result*>& result, const std::vector<std::unique_ptr<Device>>& devices)
{
    for (auto& d : devices)
        result.add (d.get());
}
} // namespace

DeviceManager::DeviceManager (Engine& e) : engine (e)
{
}

DeviceManager::~DeviceManager()
{
    // Closing moves the devices into the retired list, so that list can only be emptied
    // afterwards. By then the audio callback has been removed.
    closeDevices();
    retiredDevices.clear();
}

// Takes devices out of use without destroying them, since callers may still hold pointers from the
// getters. The passed list ends up empty.
template <typename Device>
void DeviceManager::retire (std::vector<std::unique_ptr<Device>>& devices)
{
    for (auto& d : devices)
    {
        // Only device types that have a closePort() get the call; for the others this branch is
        // not compiled, so one template serves wave and MIDI lists.
        if constexpr (requires { d->closePort(); })
            d->closePort();
        retiredDevices.push_back (std::move (d));
    }
    devices.clear();
}

juce::String DeviceManager::initialise (int maxInputChannels, int maxOutputChannels)
{
    // The pointer is null when no setup has been stored yet. The last argument lets JUCE fall back
    // to a default device when the stored one cannot be opened.
    auto saved = engine.getPropertyStorage().getXmlPropertyItem (SettingID::audioDevices, audioSetupItem);
    auto error = audioDeviceManager.initialise (maxInputChannels, maxOutputChannels, saved.get(), true);
    // An error is logged and returned but does not end the set-up: the callback and listener are
    // still registered, so a device opened later is noticed, and MIDI devices are listed even
    // without audio.
    if (error.isNotEmpty())
        juce::Logger::writeToLog ("Audiogerät nicht geöffnet: " + error);

    audioDeviceManager.addAudioCallback (this);
    audioDeviceManager.addChangeListener (this);
    initialised = true;

    rescanWaveDeviceList();
    rescanMidiDeviceList();
    return error;
}

void DeviceManager::closeDevices()
{
    // The flag keeps the callback and listener from being removed twice, as the destructor calls
    // this again after an explicit close. The lists are retired either way.
    if (initialised)
    {
        // The listener goes first, so closing the device does not lead to storing the setup and
        // rescanning.
        audioDeviceManager.removeChangeListener (this);
        audioDeviceManager.removeAudioCallback (this);
        audioDeviceManager.closeAudioDevice();
        initialised = false;
    }
    retire (midiInputs);
    retire (midiOutputs);
    retire (waveInputs);
    retire (waveOutputs);
    sendChangeMessage();
}

// Returns 0 while no device is open, so callers must check before dividing by it.
double DeviceManager::getSampleRate() const
{
    auto* device = audioDeviceManager.getCurrentAudioDevice();
    return device != nullptr ? device->getCurrentSampleRate() : 0.0;
}

int DeviceManager::getBlockSize() const
{
    auto* device = audioDeviceManager.getCurrentAudioDevice();
    return device != nullptr ? device->getCurrentBufferSizeSamples() : 0;
}

// Wave inputs come before MIDI inputs, which also sets the order in which the search by id goes
// through them.
juce::Array<InputDevice*> DeviceManager::getAllInputDevices() const
{
    juce::Array<InputDevice*> result;
    appendAll (result, waveInputs);
    appendAll (result, midiInputs);
    return result;
}

juce::Array<OutputDevice*> DeviceManager::getAllOutputDevices() const
{
    juce::Array<OutputDevice*> result;
    appendAll (result, waveOutputs);
    appendAll (result, midiOutputs);
    return result;
}

juce::Array<WaveInputDevice*> DeviceManager::getWaveInputDevices() const
{
    juce::Array<WaveInputDevice*> result;
    appendAll (result, waveInputs);
    return result;
}

juce::Array<WaveOutputDevice*> DeviceManager::getWaveOutputDevices() const
{
    juce::Array<WaveOutputDevice*> result;
    appendAll (result, waveOutputs);
    return result;
}

juce::Array<MidiInputDevice*> DeviceManager::getMidiInDevices() const
{
    juce::Array<MidiInputDevice*> result;
    appendAll (result, midiInputs);
    return result;
}

juce::Array<MidiOutputDevice*> DeviceManager::getMidiOutDevices() const
{
    juce::Array<MidiOutputDevice*> result;
    appendAll (result, midiOutputs);
    return result;
}

InputDevice* DeviceManager::findInputDeviceForID (const juce::String& id) const
{
    for (auto* d : getAllInputDevices())
        if (d->getDeviceID() == id)
            return d;
    return nullptr;
}

OutputDevice* DeviceManager::findOutputDeviceForID (const juce::String& id) const
{
    for (auto* d : getAllOutputDevices())
        if (d->getDeviceID() == id)
            return d;
    return nullptr;
}

// Names need not be unique: the first match wins, and wave outputs are looked at before MIDI
// outputs. Use the id where one particular device is meant.
OutputDevice* DeviceManager::findOutputDeviceWithName (const juce::String& name) const
{
    for (auto* d : getAllOutputDevices())
        if (d->getName() == name)
            return d;
    return nullptr;
}

// The default is not stored anywhere: it is the first enabled output in list order, so it can
// change when a device is disabled or after a rescan. Null when none is enabled.
WaveOutputDevice* DeviceManager::getDefaultWaveOutDevice() const
{
    for (auto& d : waveOutputs)
        if (d->isEnabled())
            return d.get();
    return nullptr;
}

juce::String DeviceManager::getDefaultWaveOutDeviceID() const
{
    auto* d = getDefaultWaveOutDevice();
    return d != nullptr ? d->getDeviceID() : juce::String();
}

MidiOutputDevice* DeviceManager::getDefaultMidiOutDevice() const
{
    for (auto& d : midiOutputs)
        if (d->isEnabled())
            return d.get();
    return nullptr;
}

juce::Result DeviceManager::createVirtualMidiDevice (const juce::String& name)
{
    // The trimmed name is used for the comparison, the id and the device, so " Keys " and "Keys"
    // count as the same input.
    auto trimmed = name.trim();
    if (trimmed.isEmpty())
        return juce::Result::fail ("A virtual MIDI input needs a name.");
    // Compares with every MIDI input, including system ports, not just the virtual ones.
    for (auto& d : midiInputs)
        if (d->getName() == trimmed)
            return juce::Result::fail ("A MIDI input named \"" + trimmed + "\" exists already.");

    // The id must have the same form as in rescanMidiDeviceList(), otherwise the next rescan would
    // not recognise the device and would create another. Settings stored under that id from an
    // earlier device of the same name are applied again.
    auto device = std::make_unique<MidiInputDevice> (*this, "vmidiin:" + trimmed, trimmed);
    restoreDeviceState (*device);
    midiInputs.push_back (std::move (device));
    // The names are collected from the list, so the device has to be in it before they are stored.
    storeVirtualMidiNames();
    sendChangeMessage();
    return juce::Result::ok();
}

void DeviceManager::deleteVirtualMidiDevice (const juce::String& name)
{
    // The combined input is left out, so it cannot be deleted by its name;
    // forwardToAllMidiInputs() relies on it being at the front.
    auto it = std::find_if (midiInputs.begin(), midiInputs.end(), [&] (auto& d)
                            { return d->getDeviceID() != allMidiInsID && d->isVirtual() && d->getName() == name; });
    if (it == midiInputs.end())
        return;
    // The device must be moved out before its slot is erased, otherwise erasing would destroy it
    // while others may still point to it.
    retiredDevices.push_back (std::move (*it));
    midiInputs.erase (it);
    storeVirtualMidiNames();
    sendChangeMessage();
}

void DeviceManager::rescanMidiDeviceList()
{
    auto old = std::move (midiInputs);
    // A vector that has been moved from has no guaranteed content, so it is cleared before being
    // filled again.
    midiInputs.clear();

    // Reuses the old device with this id or calls make() for a new one. Only new devices load
    // their stored state; a reused one keeps its object and current settings, so pointers to it
    // stay valid.
    auto keep = [&] (const juce::String& id, auto make)
    {
        auto device = takeDevice (old, id);
        if (device == nullptr)
        {
            device = make();
            restoreDeviceState (*device);
        }
        device->openPortIfEnabled();
        midiInputs.push_back (std::move (device));
    };

    // Must be kept first: forwardToAllMidiInputs() looks for this device only at the front of the
    // list.
    keep (allMidiInsID, [&] { return std::make_unique<MidiInputDevice> (*this, allMidiInsID, "All MIDI Ins"); });
    for (auto& info : juce::MidiInput::getAvailableDevices())
        keep ("midiin:" + info.identifier, [&] { return std::make_unique<MidiInputDevice> (*this, info); });
    for (auto& name : loadVirtualMidiNames())
        keep ("vmidiin:" + name, [&] { return std::make_unique<MidiInputDevice> (*this, "vmidiin:" + name, name); });
    // Anything still in the old list was not taken back, which means its port or virtual name has
    // gone. This has to be read before retire() empties the list.
    bool changed = ! old.empty();
    retire (old);

    auto oldOutputs = std::move (midiOutputs);
    midiOutputs.clear();
    for (auto& info : juce::MidiOutput::getAvailableDevices())
    {
        auto device = takeDevice (oldOutputs, "midiout:" + info.identifier);
        if (device == nullptr)
        {
            device = std::make_unique<MidiOutputDevice> (*this, info);
            restoreDeviceState (*device);
            changed = true;
        }
        device->openPortIfEnabled();
        midiOutputs.push_back (std::move (device));
    }
    changed = changed || ! oldOutputs.empty();
    retire (oldOutputs);

    if (changed)
        sendChangeMessage();
}

// Builds the wave lists from the descriptions of the open device. With no device open the
// descriptions stay empty, and all wave devices are retired.
void DeviceManager::rescanWaveDeviceList()
{
    std::vector<WaveDeviceDescription> inputs, outputs;
    if (auto* device = audioDeviceManager.getCurrentAudioDevice())
    {
        auto& behaviour = engine.getEngineBehaviour();
        if (behaviour.isDescriptionOfWaveDevicesSupported())
        {
            behaviour.describeWaveDevices (inputs, *device, true);
            behaviour.describeWaveDevices (outputs, *device, false);
        }
        else
        {
            // The qualified call skips any override and runs the base class's description.
            behaviour.EngineBehaviour::describeWaveDevices (inputs, *device, true);
            behaviour.EngineBehaviour::describeWaveDevices (outputs, *device, false);
        }
    }

    auto oldInputs = std::move (waveInputs);
    auto oldOutputs = std::move (waveOutputs);
    waveInputs.clear();
    waveOutputs.clear();

    for (auto& d : inputs)
    {
        // The id depends only on the channels: channels { 2, 3 } give "wavein:3+4". A changed name
        // therefore still finds the old device, which keeps the name it was created with.
        auto id = "wavein:" + channelText (d.channels);
        auto device = takeDevice (oldInputs, id);
        if (device == nullptr)
        {
            device = std::make_unique<WaveInputDevice> (*this, id, d.name.isNotEmpty() ? d.name : "Input " + channelText (d.channels), d.channels);
            // The description's default is applied before the stored state, so that a setting the
            // user has saved has the last word.
            if (! d.enabled)
                device->restoreState (juce::ValueTree ("DEVICE").setProperty ("enabled", false, nullptr));
            restoreDeviceState (*device);
        }
        waveInputs.push_back (std::move (device));
    }
    for (auto& d : outputs)
    {
        auto id = "waveout:" + channelText (d.channels);
        auto device = takeDevice (oldOutputs, id);
        if (device == nullptr)
        {
            device = std::make_unique<WaveOutputDevice> (*this, id, d.name.isNotEmpty() ? d.name : "Output " + channelText (d.channels), d.channels);
            if (! d.enabled)
                device->restoreState (juce::ValueTree ("DEVICE").setProperty ("enabled", false, nullptr));
            restoreDeviceState (*device);
        }
        waveOutputs.push_back (std::move (device));
    }
    retire (oldInputs);
    retire (oldOutputs);
    sendChangeMessage();
}

// Returns an empty "DEVICES" tree when nothing is stored or the stored XML is of another type, so
// callers never have to deal with an invalid tree.
juce::ValueTree DeviceManager::loadDeviceStates() const
{
    if (auto xml = engine.getPropertyStorage().getXmlPropertyItem (SettingID::audioDevices, deviceStatesItem))
        if (auto tree = juce::ValueTree::fromXml (*xml); tree.hasType ("DEVICES"))
            return tree;
    return juce::ValueTree ("DEVICES");
}

void DeviceManager::restoreDeviceState (IODevice& device) const
{
    auto state = loadDeviceStates().getChildWithProperty ("id", device.getDeviceID());
    if (state.isValid())
        device.restoreState (state);
}

// Reads all states, replaces the one of this device and writes everything back, so the states of
// devices that are not connected now are kept.
void DeviceManager::saveDeviceState (const IODevice& device)
{
    auto states = loadDeviceStates();
    auto existing = states.getChildWithProperty ("id", device.getDeviceID());
    // The index is taken before the removal so that the new state goes into the same place. For a
    // device not stored before it is -1, which makes addChild() append.
    auto index = states.indexOf (existing);
    states.removeChild (existing, nullptr);
    states.addChild (device.saveState(), index, nullptr);
    if (auto xml = states.createXml())
        engine.getPropertyStorage().setXmlPropertyItem (SettingID::audioDevices, deviceStatesItem, *xml);
}

// Passes a message on to the combined input, if the list starts with it; otherwise the message is
// dropped.
void DeviceManager::forwardToAllMidiInputs (const juce::MidiMessage& message, juce::uint32 sourceID)
{
    // The list only changes on the message thread while ports are stopped or reused.
    if (! midiInputs.empty() && midiInputs.front()->getDeviceID() == allMidiInsID)
        midiInputs.front()->handleIncomingMidiMessage (message, sourceID);
}

juce::StringArray DeviceManager::loadVirtualMidiNames() const
{
    juce::StringArray names;
    // Expects one name per line, as storeVirtualMidiNames() writes them. Empty lines and repeated
    // names are removed, as each name becomes a device id; the comparison is case-sensitive.
    names.addLines (engine.getPropertyStorage().getPropertyItem (SettingID::midiDevices, virtualMidiItem).toString());
    names.removeEmptyStrings();
    names.removeDuplicates (false);
    return names;
}

void DeviceManager::storeVirtualMidiNames() const
{
    juce::StringArray names;
    // The combined input is excluded because a rescan creates it anyway; stored here, it would
    // come back a second time as an ordinary virtual input.
    for (auto& d : midiInputs)
        if (d->isVirtual() && d->getDeviceID() != allMidiInsID)
            names.add (d->getName());
    engine.getPropertyStorage().setPropertyItem (SettingID::midiDevices, virtualMidiItem, names.joinIntoString ("\n"));
}

void DeviceManager::storeAudioDeviceSetup()
{
    // The XML is null when JUCE has no explicitly chosen setup to save; whatever was stored before
    // then stays.
    if (auto xml = audioDeviceManager.createStateXml())
        engine.getPropertyStorage().setXmlPropertyItem (SettingID::audioDevices, audioSetupItem, *xml);
}

// Called when JUCE's device manager reports a change, such as another device or other active
// channels. The rescan sends this manager's own change message, which does not come back here, so
// there is no loop.
void DeviceManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    storeAudioDeviceSetup();
    rescanWaveDeviceList();
}

void DeviceManager::audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                                      int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    // Playback adds itself as a further callback; the device manager sums all outputs.
    for (int i = 0; i < numOutputs; ++i)
        if (outputs[i] != nullptr)
            juce::FloatVectorOperations::clear (outputs[i], numSamples);

    // The running total divided by the rate gives the stream time: 96000 samples at 48000 Hz are 2
    // seconds. Without a known rate the time is left as it is, which avoids a division by zero.
    samplesStreamed += numSamples;
    if (callbackSampleRate > 0.0)
        streamTime.store (static_cast<double> (samplesStreamed) / callbackSampleRate, std::memory_order_relaxed);
}

void DeviceManager::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // JUCE calls this before the first block, and also when the callback is added to a device
    // already running.
    callbackSampleRate = device != nullptr ? device->getCurrentSampleRate() : 0.0;
}

void DeviceManager::audioDeviceStopped()
{
}
} // namespace nq::te
