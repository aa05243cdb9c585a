// Inputs, outputs and the studio ports of tracks.
#include "nq/services/tracks/TrackService.h"

#include "nq/services/midi/MidiService.h"
#include "nq/services/ServiceError.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/devices/InputDeviceInstance.h"
#include "nq/te/devices/TrackOutputDevices.h"
#include "nq/te/devices/EditInputDevices.h"

namespace nq::services
{
namespace
{
// Output ids come in three forms: "master", the item id of a group track, or this prefix followed
// by a device id. getTrackInfo tests for the same text as a literal, so the two must change
// together.
const juce::String devicePrefix { "device:" };

/** "Input 1+2" / "Output 5": the device channels counted from 1. */
juce::String channelName (const std::vector<int>& channels, bool isInput)
{
    juce::StringArray numbers;
    for (int c : channels)
        numbers.add (juce::String (c + 1));
    return plugins::i18n::format (isInput ? TRANS ("Input {channels}") : TRANS ("Output {channels}"),
                                  { { "channels", numbers.joinIntoString ("+") } });
}
} // namespace

// Lists the enabled devices of one sort, with the id that setAudioInput takes back. Without an
// open edit the list is empty.
juce::Array<AudioInputInfo> TrackService::getAvailableInputs (bool midi) const
{
    juce::Array<AudioInputInfo> inputs;
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return inputs;

    for (auto* instance : edit->getEditInputDevices().getAllInputDevices())
    {
        auto& device = instance->getInputDevice();
        // The flag picks one of two disjoint sets: physical and virtual MIDI devices, or wave
        // devices. An input of any other type appears in neither list.
        const bool taken = midi ? isMidiDevice (device) : device.getDeviceType() == te::InputDevice::waveDevice;
        if (!taken || !device.isEnabled())
            continue;

        if (auto* wave = dynamic_cast<te::WaveInputDevice*> (&device))
        {
            // A name given by the user wins; without one the label is built from the channels, so
            // a wave input on channels 0 and 1 reads "Input 1+2".
            const auto alias = wave->getAliasIfSet();
            inputs.add ({ wave->getDeviceID(), alias.isNotEmpty() ? alias : channelName (wave->getChannels(), true),
                          wave->getNumChannels() });
        }
        else
        {
            const auto name = device.getDeviceID() == MidiService::getAllInputsId()
                                  ? MidiService::getAllInputsName()
                                  : MidiService::displayNameOf (device.getAliasOrName());
            // MIDI inputs carry a nominal channel count of 1. The comparison with the track's
            // channels is made for wave inputs only.
            inputs.add ({ device.getDeviceID(), name, 1 });
        }
    }
    return inputs;
}

// Narrows the wave inputs by exact channel count: a mono track is offered no stereo pair, and a
// stereo track no single channel. A track without a stored channel count is treated as stereo by
// getNumChannels.
juce::Array<AudioInputInfo> TrackService::getAvailableAudioInputs (te::AudioTrack& track) const
{
    auto inputs = getAvailableInputs (false);
    const int channels = getNumChannels (track);
    inputs.removeIf ([channels] (const AudioInputInfo& i) { return i.channels != channels; });
    return inputs;
}

// The assignment is not stored in this class; it is found by asking the input instances which of
// them targets the track. The first match wins, so callers see at most one input per track, which
// setAudioInput supports by removing the found target before it adds another.
te::InputDeviceInstance* TrackService::findInputInstanceForTrack (te::AudioTrack& track) const
{
    if (auto* edit = project.getEdit())
        for (auto* instance : edit->getEditInputDevices().getAllInputDevices())
            if (instance->getTargets().contains (track.itemID))
                return instance;
    return nullptr;
}

te::InputDeviceInstance* TrackService::findInputInstanceById (const juce::String& deviceId) const
{
    if (auto* edit = project.getEdit())
        for (auto* instance : edit->getEditInputDevices().getAllInputDevices())
            if (instance->getInputDevice().getDeviceID() == deviceId)
                return instance;
    return nullptr;
}

// An empty string means that no input is assigned. setAudioInput reads the empty string the same
// way, so a value read here can be passed back.
juce::String TrackService::getAudioInputId (te::AudioTrack& track) const
{
    auto* instance = findInputInstanceForTrack (track);
    return instance != nullptr ? instance->getInputDevice().getDeviceID() : juce::String();
}

// Replaces the track's input in two moves, removing the old target and then adding the new one.
// Both are handed the edit's undo manager after the step is opened, so they belong to the same
// "Assign input" step.
core::Result<void> TrackService::setAudioInput (te::AudioTrack& track, const juce::String& inputId)
{
    project.beginUndoStep (TRANS ("Assign input"));
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");

    // The old target has to go first: findInputInstanceForTrack returns the first match, and with
    // two targets it could keep reporting the old device. If the removal fails, nothing new is
    // assigned.
    if (auto* current = findInputInstanceForTrack (track))
        if (auto removed = current->removeTarget (track.itemID, edit->getUndoManagerPtr()); removed.failed())
            return core::fail (core::ErrorCode::notAvailable, removed.getErrorMessage().toStdString());

    // Clearing the input ends here and counts as success, also when the track had none to begin
    // with.
    if (inputId.isEmpty())
        return {};

    auto* instance = findInputInstanceById (inputId);
    if (instance == nullptr)
        return serviceError (core::ErrorCode::notFound, "Input not found: {id}", { { "id", inputId } });

    auto& device = instance->getInputDevice();
    // Monitoring is a setting of the device, not of this track, so switching it on affects other
    // tracks that use the same MIDI input. Wave inputs keep the mode they have.
    if (isMidiDevice (device) && device.getMonitorMode() != te::InputDevice::MonitorMode::on)
        device.setMonitorMode (te::InputDevice::MonitorMode::on);

    if (auto assigned = instance->setTarget (track.itemID, false, edit->getUndoManagerPtr()); !assigned)
        return core::fail (core::ErrorCode::notAvailable, assigned.error().message);
    return {};
}

// The armed state is held by the input instance per target track. A track without an input
// therefore has nowhere to keep it: the call does nothing and isArmed goes on returning false.
void TrackService::setArmed (te::AudioTrack& track, bool armed)
{
    if (auto* instance = findInputInstanceForTrack (track))
        instance->setRecordingEnabled (track.itemID, armed);
}

bool TrackService::isArmed (te::AudioTrack& track) const
{
    auto* instance = findInputInstanceForTrack (track);
    return instance != nullptr && instance->isRecordingEnabled (track.itemID);
}

// Checks the destinations in order of precedence: another track, then a particular device, and
// "master" for whatever remains, including a device that can't be resolved.
juce::String TrackService::getOutputId (te::AudioTrack& track) const
{
    auto& output = track.getOutput();
    if (auto* destination = output.getDestinationTrack())
        return destination->itemID.toString();

    // A track set explicitly to the device that is also the default one is reported as "master".
    // getAvailableOutputs leaves that device out of its list, so a "device:" id for it would match
    // no entry there.
    if (project.hasProject() && !output.usesDefaultAudioOut())
        if (auto* device = getOutputDevice (output, false))
            if (device->getDeviceID() != te::getEngine (track.edit).getDeviceManager().getDefaultWaveOutDeviceID())
                return devicePrefix + device->getDeviceID();
    return "master";
}

// Offers the choices whose ids setOutput accepts. Tracks of the external MIDI kind see enabled
// MIDI outputs only, without a "master" entry; other tracks see the master, suitable groups and
// the remaining wave outputs.
juce::Array<OutputInfo> TrackService::getAvailableOutputs (te::AudioTrack& track) const
{
    juce::Array<OutputInfo> outputs;
    auto* edit = project.getEdit();

    if (getKind (track) == TrackKind::externalMidi)
    {
        if (edit != nullptr)
            for (auto* device : te::getEngine (*edit).getDeviceManager().getMidiOutDevices())
                if (device->isEnabled())
                    outputs.add ({ devicePrefix + device->getDeviceID(), device->getAliasOrName() });
        return outputs;
    }

    outputs.add ({ "master", TRANS ("Master") });
    if (edit == nullptr)
        return outputs;

    // Leaves out the track itself and groups whose signal already reaches it. If group B plays
    // into group A, the list for A omits B, since choosing it would close a loop.
    for (auto* other : getAudioTracks())
        if (other != &track && isGroupTrack (*other) && !other->getOutput().feedsInto (&track))
            outputs.add ({ other->itemID.toString(), other->getName() });

    auto& devices = te::getEngine (*edit).getDeviceManager();
    // The default device is already represented by the "master" entry, so listing it again would
    // offer one destination under two ids.
    const auto defaultId = devices.getDefaultWaveOutDeviceID();
    for (auto* device : devices.getWaveOutputDevices())
        if (device->isEnabled() && device->getDeviceID() != defaultId)
            outputs.add ({ devicePrefix + device->getDeviceID(), device->getAliasIfSet().isNotEmpty()
                                                                     ? device->getAliasIfSet()
                                                                     : channelName (device->getChannels(), false) });
    return outputs;
}

// Takes an id in one of the forms given by getAvailableOutputs and checks it again, because
// devices and routing can change between listing and choosing.
core::Result<void> TrackService::setOutput (te::AudioTrack& track, const juce::String& outputId)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");

    project.beginUndoStep (TRANS ("Assign output"));
    auto& output = track.getOutput();

    // An empty id and "master" are equivalent: both return the track to the default device.
    if (outputId.isEmpty() || outputId == "master")
    {
        output.setOutputToDefaultDevice (false);
        return {};
    }

    if (outputId.startsWith (devicePrefix))
    {
        // Only the leading prefix is cut off, so "device:abc" gives "abc" and a later "device:"
        // inside the id would survive.
        const auto deviceId = outputId.fromFirstOccurrenceOf (devicePrefix, false, false);
        auto* device = te::getEngine (*edit).getDeviceManager().findOutputDeviceForID (deviceId);
        const bool wantsMidi = getKind (track) == TrackKind::externalMidi;
        // The sort of device must suit the track: MIDI for the external MIDI kind, wave for the
        // others. A missing, disabled or unsuitable device gives the same error and leaves the
        // output as it was.
        if (device != nullptr && device->isMidi() == wantsMidi && device->isEnabled())
        {
            setOutputToDeviceID (output, deviceId);
            return {};
        }
        return serviceError (core::ErrorCode::notFound, "Output not found.");
    }

    // Anything else is taken as a track id. Ordinary tracks are refused as destinations even when
    // the id exists.
    if (auto* group = findTrack (outputId); group != nullptr && isGroupTrack (*group))
    {
        // feedsInto covers routes through other groups as well as the group's own output, and the
        // first test catches a group aimed at itself. With B playing into A, sending A to B stops
        // here.
        if (group == &track || group->getOutput().feedsInto (&track))
            return serviceError (core::ErrorCode::invalidRequest, "Routing loop: {name} already feeds into this track.",
                                 { { "name", group->getName() } });
        output.setOutputToTrack (group);
        return {};
    }
    return serviceError (core::ErrorCode::notFound, "Group track not found.");
}

// Lists inputs first, then outputs. Disabled devices are included, unlike in the routing lists,
// and the channel label and the alias stay separate fields so that a view can show both.
juce::Array<StudioPort> TrackService::getStudioPorts() const
{
    juce::Array<StudioPort> ports;
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return ports;

    auto& devices = te::getEngine (*edit).getDeviceManager();
    for (auto* input : devices.getWaveInputDevices())
        ports.add ({ input->getDeviceID(), channelName (input->getChannels(), true), input->getAliasIfSet(), true,
                     input->getNumChannels() });
    for (auto* output : devices.getWaveOutputDevices())
        ports.add ({ output->getDeviceID(), channelName (output->getChannels(), false), output->getAliasIfSet(), false,
                     output->getNumChannels() });
    return ports;
}

// Renames a wave input or output. No undo step is opened here.
core::Result<void> TrackService::setPortAlias (const juce::String& portId, const juce::String& alias)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");

    auto& devices = te::getEngine (*edit).getDeviceManager();
    te::IODevice* port = nullptr;
    // The null test keeps the first match, and inputs are searched before outputs, so an id
    // present on both sides would resolve to the input.
    for (auto* input : devices.getWaveInputDevices())
        if (port == nullptr && input->getDeviceID() == portId)
            port = input;
    for (auto* output : devices.getWaveOutputDevices())
        if (port == nullptr && output->getDeviceID() == portId)
            port = output;
    if (port == nullptr)
        return serviceError (core::ErrorCode::notFound, "Connection not found.");

    port->setAlias (alias);
    // The alias is set on a device, so listeners are told explicitly rather than through the
    // callbacks of the edit's tree.
    markContentChanged();
    return {};
}
} // namespace nq::services
