/*
 * Owns the wave and MIDI devices and keeps their lists in step with the hardware. A rescan matches
 * devices by ID, so one that is still present keeps its object, a new one is created and restored
 * from the settings, and a vanished one is retired rather than destroyed. Changes of the audio
 * device arrive in changeListenerCallback, which saves the setup and rescans the wave devices. The
 * audio callback never touches those lists: it reads a published snapshot of the inputs, feeds
 * their retrospective buffers and advances the stream time. Devices must be closed before the
 * snapshots and retired objects are freed.
 */
#include "nq/te/devices/DeviceManager.h"

#include "nq/te/model/EngineBase.h"
#include "nq/te/model/EngineBehaviour.h"

namespace nq::te
{
namespace
{
// Channels are shown counted from 1, so {0, 1} gives "1+2". The text is also part of the wave
// device IDs that rescans match, so changing its form would stop existing devices from being found
// again.
juce::String channelText (const std::vector<int>& channels)
{
    juce::StringArray numbers;
    for (auto c : channels)
        numbers.add (juce::String (c + 1));
    return numbers.joinIntoString ("+");
}

// Moves the device with this ID out of the list, or returns null. What remains in the list after a
// rescan has taken all its matches is what has disappeared.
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

template <typename Result, typename Device>
void appendAll (juce::Array<Result*>& result, const std::vector<std::unique_ptr<Device>>& devices)
{
    for (auto& d : devices)
        result.add (d.get());
}
} // namespace

DeviceManager::DeviceManager (EngineBase& e) : engine (e), settings (e.getPropertyStorage()) {}

DeviceManager::~DeviceManager()
{
    // The order matters: once the device is closed no callback runs, so the snapshots can go, and
    // after them the devices their raw pointers refer to.
    closeDevices();
    inputTaps.takeAll(); // the device is closed: no callback reads them
    retiredDevices.clear();
}

// Empties a list but keeps its objects alive in retiredDevices, because the audio callback's
// snapshot or other holders of a raw pointer may still refer to them.
template <typename Device>
void DeviceManager::retire (std::vector<std::unique_ptr<Device>>& devices)
{
    for (auto& d : devices)
    {
        // Checked at compile time: device types with a port release it now, though the object
        // lives on; the others skip this.
        if constexpr (requires { d->closePort(); })
            d->closePort();
        retiredDevices.push_back (std::move (d));
    }
    devices.clear();
}

juce::String DeviceManager::initialise (int maxInputChannels, int maxOutputChannels)
{
    // Without a saved setup this passes null and JUCE opens its defaults; the final true lets it
    // fall back to a default device when the saved one fails.
    auto saved = settings.getAudioDeviceSetup();
    auto error = audioDeviceManager.initialise (maxInputChannels, maxOutputChannels, saved.get(), true);
    if (error.isNotEmpty())
        juce::Logger::writeToLog (juce::String::fromUTF8 ("Audiogerät nicht geöffnet: ") + error);

    audioDeviceManager.addAudioCallback (this);
    audioDeviceManager.addChangeListener (this);
    initialised = true;

    // Scanned even after an error: with no open audio device the wave lists come out empty, but
    // MIDI devices remain usable.
    rescanWaveDeviceList();
    rescanMidiDeviceList();
    return error;
}

void DeviceManager::closeDevices()
{
    if (initialised)
    {
        // The listener goes first, so that closing the device does not lead to
        // changeListenerCallback storing the closed state and rescanning. The flag lets this
        // method run again, as it does from the destructor, without repeating these steps.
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

double DeviceManager::getSampleRate() const
{
    // With no open device the rate is 0.0 and the block size 0, so callers must check before
    // dividing by either.
    auto* device = audioDeviceManager.getCurrentAudioDevice();
    return device != nullptr ? device->getCurrentSampleRate() : 0.0;
}

int DeviceManager::getBlockSize() const
{
    auto* device = audioDeviceManager.getCurrentAudioDevice();
    return device != nullptr ? device->getCurrentBufferSizeSamples() : 0;
}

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

OutputDevice* DeviceManager::findOutputDeviceWithName (const juce::String& name) const
{
    // Names need not be unique: the first match wins, and wave outputs are searched before MIDI
    // outputs.
    for (auto* d : getAllOutputDevices())
        if (d->getName() == name)
            return d;
    return nullptr;
}

WaveOutputDevice* DeviceManager::getDefaultWaveOutDevice() const
{
    // The default is not stored anywhere: it is the first enabled output in list order, so
    // enabling or disabling a device can change it.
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

juce::String DeviceManager::getDefaultAudioOutDeviceName (bool preferAlias) const
{
    auto* d = getDefaultWaveOutDevice();
    if (d == nullptr)
        return {};
    return preferAlias ? d->getAlias() : d->getName();
}

MidiOutputDevice* DeviceManager::getDefaultMidiOutDevice() const
{
    for (auto& d : midiOutputs)
        if (d->isEnabled())
            return d.get();
    return nullptr;
}

core::Result<void> DeviceManager::createVirtualMidiDevice (const juce::String& name)
{
    auto trimmed = name.trim();
    if (trimmed.isEmpty())
        return core::fail (core::ErrorCode::invalidRequest, "A virtual MIDI input needs a name.");
    // Compared with hardware inputs too, after trimming: " Keys " is refused when an input named
    // "Keys" exists.
    for (auto& d : midiInputs)
        if (d->getName() == trimmed)
            return core::fail (core::ErrorCode::invalidRequest,
                               ("A MIDI input named \"" + trimmed + "\" exists already.").toStdString());

    // The ID comes from the name, so a virtual input created again under the same name has the
    // same ID for its settings.
    auto device = std::make_unique<MidiInputDevice> (*this, "vmidiin:" + trimmed, trimmed);
    settings.restore (*device);
    midiInputs.push_back (std::move (device));
    storeVirtualMidiNames();
    sendChangeMessage();
    return {};
}

MidiOutputDevice& DeviceManager::addMidiOutputDevice (std::unique_ptr<MidiOutputDevice> device)
{
    // The reference is taken before the pointer is moved into the list; the device must not be
    // null.
    auto& added = *device;
    midiOutputs.push_back (std::move (device));
    added.setEnabled (true);
    sendChangeMessage();
    return added;
}

void DeviceManager::deleteVirtualMidiDevice (const juce::String& name)
{
    // The merged input is excluded by its ID, so it cannot be deleted here even if its name is
    // given.
    auto it = std::find_if (midiInputs.begin(), midiInputs.end(),
                            [&] (auto& d)
                            { return d->getDeviceID() != allMidiInsID && d->isVirtual() && d->getName() == name; });
    if (it == midiInputs.end())
        return;
    retiredDevices.push_back (std::move (*it));
    midiInputs.erase (it);
    storeVirtualMidiNames();
    sendChangeMessage();
}

void DeviceManager::rescanMidiDeviceList()
{
    // The old list is set aside and the new one built from it: keep reuses a device with the same
    // ID or makes and restores one, then opens its port if enabled.
    auto old = std::move (midiInputs);
    midiInputs.clear();

    auto keep = [&] (const juce::String& id, auto make)
    {
        auto device = takeDevice (old, id);
        if (device == nullptr)
        {
            device = make();
            settings.restore (*device);
        }
        device->openPortIfEnabled();
        midiInputs.push_back (std::move (device));
    };

    // Must be the first call to keep, since the merged input is taken from the front of the list
    // below.
    keep (allMidiInsID, [&] { return std::make_unique<MidiInputDevice> (*this, allMidiInsID, "All MIDI Ins"); });
    for (auto& info : juce::MidiInput::getAvailableDevices())
        keep ("midiin:" + info.identifier, [&] { return std::make_unique<MidiInputDevice> (*this, info); });
    allMidiInputs = midiInputs.front().get();
    for (auto& name : settings.getVirtualMidiNames())
        keep ("vmidiin:" + name, [&] { return std::make_unique<MidiInputDevice> (*this, "vmidiin:" + name, name); });
    // Whatever is left was not found again. If the old list held A and B and only A is still
    // there, B remains here and counts as a change.
    bool changed = !old.empty();
    retire (old);

    auto oldOutputs = std::move (midiOutputs);
    midiOutputs.clear();
    for (auto& info : juce::MidiOutput::getAvailableDevices())
    {
        auto device = takeDevice (oldOutputs, "midiout:" + info.identifier);
        if (device == nullptr)
        {
            device = std::make_unique<MidiOutputDevice> (*this, info);
            settings.restore (*device);
            changed = true;
        }
        device->openPortIfEnabled();
        midiOutputs.push_back (std::move (device));
    }
    changed = changed || !oldOutputs.empty();
    retire (oldOutputs);

    if (changed)
        sendChangeMessage();
}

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
            // The qualified call runs the base class's version even where the host's behaviour
            // overrides it.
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
        // The ID depends on the channels alone, for example "wavein:1+2" for channels 0 and 1, so
        // a new name in the description does not make a new device.
        auto id = "wavein:" + channelText (d.channels);
        auto device = takeDevice (oldInputs, id);
        if (device == nullptr)
        {
            device = std::make_unique<WaveInputDevice> (
                *this, id, d.name.isNotEmpty() ? d.name : "Input " + channelText (d.channels), d.channels);
            // The description's disabled state is applied first and the stored settings after it,
            // so that a user's saved choice can override it.
            if (!d.enabled)
                device->restoreState (juce::ValueTree ("DEVICE").setProperty ("enabled", false, nullptr));
            settings.restore (*device);
        }
        waveInputs.push_back (std::move (device));
    }
    for (auto& d : outputs)
    {
        auto id = "waveout:" + channelText (d.channels);
        auto device = takeDevice (oldOutputs, id);
        if (device == nullptr)
        {
            device = std::make_unique<WaveOutputDevice> (
                *this, id, d.name.isNotEmpty() ? d.name : "Output " + channelText (d.channels), d.channels);
            if (!d.enabled)
                device->restoreState (juce::ValueTree ("DEVICE").setProperty ("enabled", false, nullptr));
            settings.restore (*device);
        }
        waveOutputs.push_back (std::move (device));
    }
    retire (oldInputs);
    retire (oldOutputs);
    // Done before updateInputTaps, so an input new to the audio callback has been refreshed before
    // its first write.
    for (auto& d : waveInputs)
        d->refreshRetrospectiveBuffer();
    updateInputTaps();
    sendChangeMessage();
}

void DeviceManager::updateInputTaps()
{
    // The callback gets a fresh list of raw pointers instead of waveInputs itself, which the
    // rescan moves and refills. Replaced lists are freed once the callback has acknowledged moving
    // on.
    auto taps = std::make_unique<InputTaps>();
    for (auto& d : waveInputs)
        taps->inputs.push_back (d.get());
    inputTaps.publish (std::move (taps));
    inputTaps.freeAcknowledged();
}

void DeviceManager::saveDeviceState (const IODevice& device) { settings.store (device); }

void DeviceManager::forwardToAllMidiInputs (const juce::MidiMessage& message, juce::uint32 sourceID)
{
    // Null until the first MIDI scan. The pointer is loaded once, so check and call use the same
    // device.
    if (auto* merged = allMidiInputs.load())
        merged->handleIncomingMidiMessage (message, sourceID);
}

void DeviceManager::storeVirtualMidiNames()
{
    juce::StringArray names;
    // The merged input is left out because rescanMidiDeviceList creates it anyway; the names
    // stored here come back there as "vmidiin:" devices.
    for (auto& d : midiInputs)
        if (d->isVirtual() && d->getDeviceID() != allMidiInsID)
            names.add (d->getName());
    settings.setVirtualMidiNames (names);
}

void DeviceManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // When JUCE has no explicit setup to describe it returns null, and the stored setup stays as
    // it was.
    if (auto xml = audioDeviceManager.createStateXml())
        settings.setAudioDeviceSetup (*xml);
    rescanWaveDeviceList();
}

void DeviceManager::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                                      int numOutputs, int numSamples,
                                                      const juce::AudioIODeviceCallbackContext&)
{
    // Playback adds itself as a further callback; the device manager sums all outputs.
    for (int i = 0; i < numOutputs; ++i)
        if (outputs[i] != nullptr)
            juce::FloatVectorOperations::clear (outputs[i], numSamples);

    // Counted before the inputs are written, so the buffers receive the position of the block's
    // end: 512 for a first block of 512 samples. The shared copy is for other threads.
    samplesStreamed += numSamples;
    samplesStreamedShared.store (samplesStreamed, std::memory_order_release);

    // every enabled input keeps its last seconds, whether or not anything records
    const auto taps = inputTaps.read();
    if (taps.object != nullptr)
        for (auto* input : taps.object->inputs)
            if (input->isEnabled())
                input->getRetrospectiveBuffer().write (inputs, numInputs, input->getChannels().data(),
                                                       input->getNumChannels(), numSamples, samplesStreamed);
    // Comes after the last use of the snapshot, because updateInputTaps may free what has been
    // acknowledged.
    inputTaps.acknowledge (taps.version);
    // With 48000 samples streamed at 48000 Hz the time is 1.0 seconds; an unknown rate of 0 skips
    // the division.
    if (callbackSampleRate > 0.0)
        streamTime.store (static_cast<double> (samplesStreamed) / callbackSampleRate, std::memory_order_relaxed);
}

void DeviceManager::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // Runs before the device calls back, so nothing reads the count meanwhile.
    callbackSampleRate = device != nullptr ? device->getCurrentSampleRate() : 0.0;
    // Count and time restart at zero with each device start, so positions from before a restart
    // cannot be compared with later ones.
    samplesStreamed = 0;
    samplesStreamedShared.store (0);
    streamTime.store (0.0, std::memory_order_relaxed);
}

void DeviceManager::audioDeviceStopped() {}
} // namespace nq::te
