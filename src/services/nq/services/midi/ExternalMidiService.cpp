/*
 * Creates tracks that play to a MIDI output device and keeps the device on the chosen sound. The
 * choice lives in properties on the track's state, which getSettings turns into one value, and
 * both setters and sendProgram stop when it finds no MIDI track. A new program is stored first and
 * then sent, because sendProgram reads the state again. The transport callback sends the stored
 * programs of the tracks whenever playback goes from stopped to running.
 */
#include "nq/services/midi/ExternalMidiService.h"

#include "nq/services/midi/MidiService.h"
#include "nq/services/mixing/PatchBayChannel.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/ServiceError.h"
#include "nq/services/tracks/TrackProperties.h"
#include "nq/services/tracks/TrackService.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/MidiPatchBayPlugin.h"
#include "nq/te/devices/OutputDevice.h"
#include "nq/te/model/PluginCache.h"
#include "nq/te/model/TrackOutput.h"
#include "nq/te/devices/TrackOutputDevices.h"

namespace nq::services
{
ExternalMidiService::ExternalMidiService (ProjectService& projectService, TrackService& trackService,
                                          TransportService& transportService)
    : project (projectService), tracks (trackService), transport (transportService)
{
    // Paired with removeListener in the destructor, so the transport service has to outlive this
    // object.
    transport.addListener (*this);
}

ExternalMidiService::~ExternalMidiService() { transport.removeListener (*this); }

// An unset marker property reads as void, which casts to false, so an ordinary track gives
// nothing. Missing values fall back one by one: a track with just the marker gives channel 1,
// program -1, bank -1.
std::optional<ExternalMidiSettings> ExternalMidiService::getSettings (const te::AudioTrack& track) const
{
    if (!static_cast<bool> (track.state[trackProperties::externalMidi]))
        return std::nullopt;
    return ExternalMidiSettings { static_cast<int> (track.state.getProperty (trackProperties::rackChannel, 1)),
                                  static_cast<int> (track.state.getProperty (trackProperties::midiProgram, -1)),
                                  static_cast<int> (track.state.getProperty (trackProperties::midiBank, -1)) };
}

core::Result<te::AudioTrack*> ExternalMidiService::createMidiTrack (const juce::String& name)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");

    project.beginUndoStep (TRANS ("Add MIDI track"));
    auto track = tracks.appendAudioTrack (name, 2);
    if (!track)
        return std::unexpected (track.error());
    auto* um = edit->getUndoManagerPtr();
    (*track)->state.setProperty (trackProperties::externalMidi, true, um);
    (*track)->state.setProperty (trackProperties::rackChannel, 1, um);

    // Whatever channel the keyboard or controller plays on, the device hears the track's channel.
    auto bay = edit->getPluginCache().createNewPlugin (te::MidiPatchBayPlugin::xmlTypeName, {});
    // Position 0 puts the patch bay first in the track's plugin list. When the insert yields no
    // patch bay, the mapping is skipped and the track is still created.
    if (auto* inserted = dynamic_cast<te::MidiPatchBayPlugin*> ((*track)->getPluginList().insertPlugin (bay, 0).get()))
        inserted->setAllSourcesTo (1);

    // The first output whose id names a device wins. The result is dropped on purpose of the flow:
    // without a device, or when the assignment fails, the caller still gets the track.
    for (auto& output : tracks.getAvailableOutputs (**track))
        if (output.id.startsWith ("device:"))
        {
            [[maybe_unused]] auto ignored = tracks.setOutput (**track, output.id);
            break;
        }
    for (auto& input : tracks.getAvailableMidiInputs())
        if (input.id == MidiService::getAllInputsId())
        {
            [[maybe_unused]] auto ignored = tracks.setAudioInput (**track, input.id);
        }
    return *track;
}

core::Result<void> ExternalMidiService::setChannel (te::AudioTrack& track, int channel)
{
    if (!getSettings (track))
        return serviceError (core::ErrorCode::invalidRequest, "The track is not a MIDI track on a device.");
    // The program goes out again only after the channel was accepted, since a device keeps a
    // separate program for each channel.
    auto set = setPatchBayChannel (project, track, channel);
    if (set)
        sendProgram (track);
    return set;
}

core::Result<void> ExternalMidiService::setProgram (te::AudioTrack& track, int program, int bank)
{
    if (!getSettings (track))
        return serviceError (core::ErrorCode::invalidRequest, "The track is not a MIDI track on a device.");
    // Programs count from 0 here, while the message counts from 1 as users do. A bank has 14 bits,
    // hence 128 * 128 - 1 = 16383.
    if (program < -1 || program > 127 || bank < -1 || bank > 16383)
        return serviceError (core::ErrorCode::invalidRequest, "Program 1-128, bank 0-16383.");
    project.beginUndoStep (TRANS ("Program change"));
    auto* um = track.edit.getUndoManagerPtr();
    track.state.setProperty (trackProperties::midiProgram, program, um);
    track.state.setProperty (trackProperties::midiBank, bank, um);
    // Both properties must be written before this call, otherwise the new program would go out
    // with the old bank. With program -1 no message is sent and the device keeps its current
    // sound.
    sendProgram (track);
    return {};
}

// The bank select pair precedes the program change because a device applies the bank when the
// program change arrives. Bank 300 is sent as controller 0 = 300 / 128 = 2 and controller 32 = 300
// % 128 = 44.
std::vector<juce::MidiMessage> ExternalMidiService::programMessages (const ExternalMidiSettings& settings)
{
    std::vector<juce::MidiMessage> messages;
    if (settings.program < 0)
        return messages;
    const auto channel = juce::jlimit (1, 16, settings.channel);
    if (settings.bank >= 0)
    {
        messages.push_back (juce::MidiMessage::controllerEvent (channel, 0, (settings.bank / 128) & 0x7f));
        messages.push_back (juce::MidiMessage::controllerEvent (channel, 32, settings.bank % 128));
    }
    messages.push_back (juce::MidiMessage::programChange (channel, settings.program & 0x7f));
    return messages;
}

void ExternalMidiService::sendProgram (te::AudioTrack& track)
{
    const auto settings = getSettings (track);
    if (!settings || !project.hasProject())
        return;
    // The cast is also null when the track plays to an output of another kind, so such a track is
    // passed over silently.
    auto* device = dynamic_cast<te::MidiOutputDevice*> (getOutputDevice (track.getOutput(), false));
    if (device == nullptr || !device->isEnabled())
        return;
    for (auto& message : programMessages (*settings))
        device->fireMessage (message);
}

void ExternalMidiService::sendAllPrograms()
{
    for (auto* track : tracks.getAudioTracks())
        sendProgram (*track);
}

void ExternalMidiService::transportStateChanged()
{
    // The callback compares with the last seen state, so a notification during playback does not
    // resend the programs. A stop resets the flag and arms the next start.
    const bool playing = transport.isPlaying();
    if (playing && !wasPlaying)
        sendAllPrograms();
    wasPlaying = playing;
}
} // namespace nq::services
