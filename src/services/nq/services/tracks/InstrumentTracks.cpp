// Instrument tracks: a track with a hosted instrument at the head of its chain.
#include "nq/services/tracks/InstrumentOutputs.h"
#include "nq/services/midi/MidiService.h"
#include "nq/services/ServiceError.h"
#include "nq/services/tracks/TrackService.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/Engine.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/hosting/KnownPlugins.h"
#include "nq/te/model/PluginCache.h"
#include "nq/te/hosting/PluginManager.h"

namespace nq::services
{
// Works on the loaded plug-in instance, so it has to run after loading. Plug-ins that aren't
// external, have no instance or have a single output bus are returned untouched.
void instrumentOutputs::useMainOutputOnly (te::Plugin& plugin)
{
    auto* external = dynamic_cast<te::ExternalPlugin*> (&plugin);
    if (external == nullptr)
        return;
    auto* processor = external->getAudioPluginInstance();
    if (processor == nullptr || processor->getBusCount (false) <= 1)
        return;

    auto layout = processor->getBusesLayout();
    // Starts at 1 because bus 0 is the main output. With four output buses, 1 to 3 are disabled;
    // the input buses in the copied layout stay as they were.
    for (int bus = 1; bus < layout.outputBuses.size(); ++bus)
        layout.outputBuses.getReference (bus) = juce::AudioChannelSet::disabled();
    external->setBusesLayout (layout); // a plug-in that refuses keeps all its outputs
}

core::Result<te::AudioTrack*> TrackService::createInstrumentTrack (const juce::String& name,
                                                                   const juce::String& identifier)
{
    // The track comes first because the plug-in is inserted into its list. From here on, each
    // failure that returns an error has to delete the track again, or an empty one would be left
    // behind.
    auto created = createAudioTrack (name, 2);
    if (!created)
        return created;
    auto* track = *created;
    auto& edit = track->edit;

    auto description = te::findKnownPlugin (edit.engine.getPluginManager().knownPluginList,
                                            te::StoredPlugin::fromIdentifier (identifier));
    // A known plug-in that is an effect is refused like an unknown one.
    if (description == nullptr || !description->isInstrument)
    {
        edit.deleteTrack (track);
        return serviceError (core::ErrorCode::notFound, "Instrument not found: {id}", { { "id", identifier } });
    }

    // Ahead of the plug-ins every track gets, so the instrument feeds them.
    const auto node = track->getPluginList().insertPlugin (te::ExternalPlugin::create (edit.engine, *description), 0);
    te::Plugin::Ptr plugin;
    // An invalid node leaves the pointer null, so a failed insertion and a failed load share the
    // clean-up below.
    if (node.isValid())
        plugin = edit.getPluginCache().getPluginFor (node);
    if (plugin == nullptr)
    {
        edit.deleteTrack (track);
        return serviceError (core::ErrorCode::failed, "Could not load the instrument: {name}",
                             { { "name", description->name } });
    }
    instrumentOutputs::useMainOutputOnly (*plugin);

    // Looks for the entry that stands for all MIDI inputs and assigns it. If it is absent or can't
    // be assigned, the track is still returned: the instrument is loaded and just lacks live
    // input.
    for (const auto& input : getAvailableMidiInputs())
        if (input.id == MidiService::getAllInputsId())
        {
            if (auto assigned = setAudioInput (*track, input.id); !assigned)
                juce::Logger::writeToLog ("Instrumentenspur ohne MIDI-Eingang: " +
                                          juce::String::fromUTF8 (assigned.error().message.c_str()));
            break;
        }

    return track;
}
} // namespace nq::services
