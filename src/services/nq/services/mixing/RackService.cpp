/*
 * Lets several tracks share one instrument by placing it in a rack: MIDI tracks send notes in on a
 * channel, and output tracks each bring one stereo pair back out. Which track belongs to which
 * rack is written to the track nodes by the two append methods and read back through getRole. The
 * service keeps no list of its own, so its queries scan the open project's audio tracks on each
 * call and follow undo and deletion without extra work. Creating a rack wires the instrument
 * first, then adds a MIDI track on channel 1 and the first output pair.
 */
#include "nq/services/mixing/RackService.h"

#include "nq/services/midi/MidiService.h"
#include "nq/services/mixing/PatchBayChannel.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/ServiceError.h"
#include "nq/services/tracks/TrackProperties.h"
#include "nq/services/tracks/TrackService.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/Engine.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/hosting/KnownPlugins.h"
#include "nq/te/model/MidiPatchBayPlugin.h"
#include "nq/te/model/PluginCache.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/model/RackInstance.h"
#include "nq/te/model/RackTypeList.h"

namespace nq::services
{
namespace
{
// Holds the zero-based pair of an output track. getRole reads a missing value as pair 0.
const juce::Identifier rackOutputProperty { "nqRackOutput" };

bool isChannel (int channel) { return channel >= 1 && channel <= 16; }

// Writes through the edit's undo manager, so a track's link to its rack is undone together with
// the rest of the step.
void setTrackProperty (te::AudioTrack& track, const juce::Identifier& id, const juce::var& value)
{
    track.state.setProperty (id, value, track.edit.getUndoManagerPtr());
}
} // namespace

RackService::RackService (ProjectService& projectService, TrackService& trackService)
    : project (projectService), tracks (trackService)
{
}

core::Result<te::AudioTrack*> RackService::createRackInstrument (const juce::String& identifier,
                                                                 const juce::String& rackName)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    auto description = te::findKnownPlugin (edit->engine.getPluginManager().knownPluginList,
                                            te::StoredPlugin::fromIdentifier (identifier));
    if (description == nullptr || !description->isInstrument)
        return serviceError (core::ErrorCode::notFound, "Instrument not found: {id}", { { "id", identifier } });

    project.beginUndoStep (TRANS ("Add rack instrument"));

    // The instrument is created and tested before the rack is added, so a plug-in that fails to
    // load leaves no empty rack behind.
    auto plugin = edit->getPluginCache().createNewPlugin (te::ExternalPlugin::xmlTypeName, *description);
    auto* instrument = dynamic_cast<te::ExternalPlugin*> (plugin.get());
    if (instrument == nullptr || instrument->getAudioPluginInstance() == nullptr)
        return serviceError (core::ErrorCode::failed, "Could not load the instrument: {name}",
                             { { "name", description->name } });

    auto rack = edit->getRackList().addNewRack();
    rack->setName (rackName.isNotEmpty() ? rackName : description->name);
    // Strips the new rack down to entry 0 on both sides. Removing from the end keeps the remaining
    // indexes valid. Entry 0 must stay, because the audio outputs added below are counted from 1.
    while (rack->getInputNames().size() > 1)
        rack->removeInput (rack->getInputNames().size() - 1);
    while (rack->getOutputNames().size() > 1)
        rack->removeOutput (rack->getOutputNames().size() - 1);
    rack->addPlugin (plugin, { 0.5f, 0.5f }, false);

    const auto outputs = instrument->getOutputChannelNames().size();
    // Gives the rack one output for each channel of the instrument, with rack output j fed by
    // channel j. A stereo instrument ends up with three output names: the kept entry 0, then
    // outputs 1 and 2.
    for (int j = 1; j <= outputs; ++j)
    {
        rack->addOutput (-1, plugins::i18n::format (TRANS ("Out {channel}"), { { "channel", juce::String (j) } }));
        rack->addConnection (instrument->getItemID(), j, {}, j);
    }
    // The empty id stands for the rack itself. This is the one connection into the instrument, so
    // without it the MIDI tracks would make no sound.
    rack->addConnection ({}, 0, instrument->getItemID(), 0);

    auto midiTrack = appendMidiTrack (*rack, 1);
    if (!midiTrack)
        return midiTrack;
    if (auto output = appendOutputTrack (*rack, 0); !output)
        return std::unexpected (output.error());
    return midiTrack;
}

// Gives back the live plug-in rather than its node, so callers can cast it and set it up at once.
// Null means that the cache had no plug-in for the node.
te::Plugin::Ptr RackService::insertAt (te::AudioTrack& track, const juce::ValueTree& pluginState, int index)
{
    auto plugin = track.edit.getPluginCache().getPluginFor (pluginState);
    return plugin != nullptr ? track.getPluginList().insertPlugin (plugin, index) : nullptr;
}

core::Result<te::AudioTrack*> RackService::appendMidiTrack (te::RackType& rack, int channel)
{
    if (!isChannel (channel))
        return serviceError (core::ErrorCode::invalidRequest, "The MIDI channel must be between 1 and 16.");
    const auto name = plugins::i18n::format (TRANS ("{rack} channel {channel}"),
                                             { { "rack", rack.getName() }, { "channel", juce::String (channel) } });
    auto appended = tracks.appendAudioTrack (name, 2);
    if (!appended)
        return appended;
    auto& track = **appended;

    // The patch bay goes in at 0 and the rack instance at 1, so notes already have their channel
    // when they reach the rack.
    auto bay = insertAt (track, te::PluginList::createPluginState (track.edit, te::MidiPatchBayPlugin::xmlTypeName), 0);
    if (auto* patchBay = dynamic_cast<te::MidiPatchBayPlugin*> (bay.get()))
        patchBay->setAllSourcesTo (channel);
    auto instance = insertAt (track, te::RackInstance::create (rack), 1);
    // Audio outputs count from 1, so mapping 0 picks none of them: this track feeds the rack, and
    // the sound comes back on the output tracks. The larger of the two counts is used so that
    // neither side keeps a default mapping; 1 input and 4 outputs give channels 0 to 3.
    if (auto* rackInstance = dynamic_cast<te::RackInstance*> (instance.get()))
        for (int ch = 0; ch < juce::jmax (rackInstance->getNumInputChannels(), rackInstance->getNumOutputChannels());
             ++ch)
        {
            rackInstance->setInputMapping (ch, 0);
            rackInstance->setOutputMapping (ch, 0);
        }

    // getRole needs these three properties to recognise the track later; without the rack id it
    // would count as an ordinary track.
    setTrackProperty (track, trackProperties::rack, rack.rackID.toString());
    setTrackProperty (track, trackProperties::rackRole, "midi");
    setTrackProperty (track, trackProperties::rackChannel, channel);

    // The assignment opens its own undo step; the rest of the caller's work lands in it.
    for (const auto& input : tracks.getAvailableMidiInputs())
        if (input.id == MidiService::getAllInputsId())
        {
            // The input is an extra: the track is returned whether or not the assignment succeeds.
            [[maybe_unused]] auto assigned = tracks.setAudioInput (track, input.id);
            break;
        }
    return &track;
}

core::Result<te::AudioTrack*> RackService::appendOutputTrack (te::RackType& rack, int pair)
{
    auto appended = tracks.appendAudioTrack (rack.getName() + " " + pairName (pair), 2);
    if (!appended)
        return appended;
    auto& track = **appended;

    auto instance = insertAt (track, te::RackInstance::create (rack), 0);
    if (auto* rackInstance = dynamic_cast<te::RackInstance*> (instance.get()))
    {
        rackInstance->setNumInputChannels (2);
        rackInstance->setNumOutputChannels (2);
        for (int ch = 0; ch < 2; ++ch)
        {
            rackInstance->setInputMapping (ch, 0);
            // Pair 0 maps left and right to rack outputs 1 and 2, pair 1 to 3 and 4. The added 1
            // steps over entry 0.
            rackInstance->setOutputMapping (ch, 2 * pair + 1 + ch);
        }
        // The track should carry just the rack's sound, so nothing of its own signal is mixed in.
        rackInstance->setDryLevel (0.0f);
    }

    setTrackProperty (track, trackProperties::rack, rack.rackID.toString());
    setTrackProperty (track, trackProperties::rackRole, "output");
    setTrackProperty (track, rackOutputProperty, pair);
    return &track;
}

juce::Array<RackInfo> RackService::getRacks() const
{
    juce::Array<RackInfo> result;
    const auto* edit = project.getEdit();
    if (edit == nullptr)
        return result;
    for (auto* rack : edit->getRackList().getTypes())
    {
        RackInfo info;
        info.id = rack->rackID.toString();
        info.name = rack->getName();
        // With several instruments in one rack, the last one found gives the id.
        for (auto* plugin : rack->getPlugins())
            if (plugin->isSynth())
                info.instrumentId = plugin->getItemID().toString();
        info.numOutputPairs = numOutputPairs (*rack);
        for (int pair = 0; pair < info.numOutputPairs; ++pair)
        {
            info.activeOutputs.add (false);
            info.pairNames.add (pairName (pair));
        }
        for (auto* track : tracks.getAudioTracks())
        {
            const auto role = getRole (*track);
            if (!role || role->rackId != info.id)
                continue;
            if (role->midi)
                ++info.numMidiTracks;
            else if (juce::isPositiveAndBelow (role->outputPair, info.numOutputPairs))
                info.activeOutputs.set (role->outputPair, true);
        }
        result.add (info);
    }
    return result;
}

std::optional<RackInfo> RackService::getRack (const juce::String& rackId) const
{
    for (const auto& info : getRacks())
        if (info.id == rackId)
            return info;
    return std::nullopt;
}

// An empty result means that the track belongs to no rack. Output tracks are created without a
// channel property, so their channel reads as 1 and has no meaning.
std::optional<RackRole> RackService::getRole (const te::AudioTrack& track) const
{
    const auto rackId = track.state[trackProperties::rack].toString();
    if (rackId.isEmpty())
        return std::nullopt;
    RackRole role;
    role.rackId = rackId;
    role.midi = track.state[trackProperties::rackRole].toString() == "midi"; // anything else is an output
    role.channel = (int)track.state.getProperty (trackProperties::rackChannel, 1);
    role.outputPair = (int)track.state.getProperty (rackOutputProperty, 0);
    return role;
}

core::Result<te::AudioTrack*> RackService::addMidiTrack (const juce::String& rackId, int channel)
{
    auto rack = findRack (rackId);
    if (rack == nullptr)
        return serviceError (core::ErrorCode::notFound, "Rack instrument not found.");
    // Channel 0 asks for the lowest free channel. With 1, 2 and 4 taken on this rack the result is
    // 3; with all sixteen taken the new track shares 16. The array has 17 entries so that a
    // channel can be its own index.
    if (channel == 0)
    {
        std::array<bool, 17> used {};
        for (auto* track : tracks.getAudioTracks())
            if (const auto role = getRole (*track);
                role && role->midi && role->rackId == rackId && isChannel (role->channel))
                used[(size_t)role->channel] = true;
        channel = 16;
        for (int c = 1; c <= 16; ++c)
            if (!used[(size_t)c])
            {
                channel = c;
                break;
            }
    }
    project.beginUndoStep (TRANS ("MIDI track to rack"));
    return appendMidiTrack (*rack, channel);
}

core::Result<void> RackService::setMidiChannel (te::AudioTrack& track, int channel)
{
    const auto role = getRole (track);
    if (!role || !role->midi)
        return serviceError (core::ErrorCode::invalidRequest, "The track is not a MIDI track on a rack.");
    // The range check and the undo step are both in this call, so neither is repeated here.
    return setPatchBayChannel (project, track, channel);
}

core::Result<void> RackService::setOutputActive (const juce::String& rackId, int pair, bool active)
{
    auto rack = findRack (rackId);
    if (rack == nullptr)
        return serviceError (core::ErrorCode::notFound, "Rack instrument not found.");
    if (pair < 0 || pair >= numOutputPairs (*rack))
        return serviceError (core::ErrorCode::invalidRequest, "The instrument does not have this output.");
    auto* existing = findOutputTrack (rackId, pair);
    // Returns when the output is already in the wanted state. Past this point, switching off means
    // that a track was found, so the pointer can be followed below.
    if ((existing != nullptr) == active)
        return {};
    if (!active)
    {
        tracks.deleteTrack (*existing);
        return {};
    }
    project.beginUndoStep (TRANS ("Enable output"));
    if (auto appended = appendOutputTrack (*rack, pair); !appended)
        return std::unexpected (appended.error());
    return {};
}

te::RackType::Ptr RackService::findRack (const juce::String& rackId) const
{
    const auto* edit = project.getEdit();
    if (edit == nullptr)
        return {};
    return edit->getRackList().getRackTypeForID (te::EditItemID::fromVar (rackId));
}

// Entry 0 is not an audio output and is taken off first. Nine names give 4 pairs; an odd last
// output is left out. A mono instrument has two names, which would give 0, so the result is raised
// to 1.
int RackService::numOutputPairs (const te::RackType& rack)
{
    return juce::jmax (1, (rack.getOutputNames().size() - 1) / 2);
}

// The role has to be tested as well: a MIDI track has no stored pair, reads as pair 0, and would
// pass for the first output.
te::AudioTrack* RackService::findOutputTrack (const juce::String& rackId, int pair) const
{
    for (auto* track : tracks.getAudioTracks())
        if (const auto role = getRole (*track);
            role && role->rackId == rackId && !role->midi && role->outputPair == pair)
            return track;
    return nullptr;
}

// Turns the zero-based pair into output numbers counted from 1: pair 0 is "1+2", pair 2 is "5+6".
juce::String RackService::pairName (int pair)
{
    return juce::String (2 * pair + 1) + "+" + juce::String (2 * pair + 2);
}
} // namespace nq::services
