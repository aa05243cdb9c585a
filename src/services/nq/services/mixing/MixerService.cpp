/*
 * Reads and sets the volume, pan, trim and phase of tracks and the master volume, and reads the
 * level meters. The values live in plug-ins: the fader and pan in the track's volume plug-in, trim
 * and phase in a trim plug-in that is inserted the first time either is set. Meter clients are
 * kept by track id between polls and dropped when the project changes. Changes are announced
 * through an asynchronous update, so several in one message-loop turn reach the listeners as one.
 */
#include "nq/services/mixing/MixerService.h"

#include "nq/services/mixing/BakeLock.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/ServiceError.h"

#include "nq/plugins/effects/tools/TrimProcessor.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/Engine.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/model/LevelMeterPlugin.h"
#include "nq/te/model/MasterTrack.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/PluginCache.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/model/AutomatableParameter.h"
#include "nq/te/model/VolumeAndPanPlugin.h"
#include "nq/te/model/VolumeLaw.h"

#include <cmath>

namespace nq::services
{
namespace
{
// The master's meter client sits in the same map as those of the tracks, under this key.
constexpr std::uint64_t masterKey = 0; // no track has the invalid id
constexpr float trimLimitDb = 24.0f;

// Gives null for a null plug-in, for one without a loaded instance and for an unknown id. The
// getters then fall back to 0 dB and not inverted, and the setters write nothing.
juce::RangedAudioParameter* trimParameter (te::ExternalPlugin* plugin, const char* id)
{
    auto* processor = plugin != nullptr ? plugin->getAudioPluginInstance() : nullptr;
    if (processor == nullptr)
        return nullptr;
    for (auto* parameter : processor->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ranged != nullptr && ranged->getParameterID() == id)
            return ranged;
    return nullptr;
}

// Null when there is no edit, no master track or no volume plug-in in the master's list, so
// callers need just one test.
te::VolumeAndPanPlugin* masterVolumeOf (te::Edit* edit)
{
    auto* master = edit != nullptr ? edit->getMasterTrack() : nullptr;
    if (master == nullptr)
        return nullptr;
    auto state =
        master->getPluginList().getPluginState (master->getPluginList().indexOfType (te::PluginList::volumeAndPanType));
    return state.isValid() ? dynamic_cast<te::VolumeAndPanPlugin*> (edit->getPluginCache().getPluginFor (state).get())
                           : nullptr;
}

float dbOf (const te::DbTimePair& level) { return level.dB; }

// The track's meter, found without building a list: meters are polled 30 times a second.
te::Plugin::Ptr levelMeterOf (te::AudioTrack& track)
{
    // Only the track's direct children are searched, and the first meter entry found is the one
    // used.
    for (const auto& child : track.state)
        if (child.hasType (te::IDs::PLUGIN) && child[te::IDs::type].toString() == te::LevelMeterPlugin::xmlTypeName)
            return track.edit.getPluginCache().getPluginFor (child);
    return nullptr;
}
} // namespace

// The client keeps a reference to the meter plug-in because the measurer belongs to it: the
// measurer must still exist when the destructor takes the client off it.
MixerService::MeterClient::MeterClient (te::Plugin::Ptr ownerToKeep, te::LevelMeasurer& measurerToRead)
    : owner (std::move (ownerToKeep)), measurer (measurerToRead)
{
    measurer.addClient (client);
}

MixerService::MeterClient::~MeterClient() { measurer.removeClient (client); }

MixerService::MixerService (ProjectService& projectService) : EditTreeService (projectService, &Listener::mixerChanged)
{
}

MixerService::~MixerService() { meterClients.clear(); }

void MixerService::projectChanged()
{
    // The clients hold on to meter plug-ins of the previous project, so they go before the base
    // class deals with the change.
    meterClients.clear();
    EditTreeService::projectChanged();
}

void MixerService::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A property of the same name on another kind of tree is ignored. Trim and phase do not come
    // through here, which is why their setters trigger the update themselves.
    if ((property == te::IDs::volume || property == te::IDs::pan) && tree.hasType (te::IDs::PLUGIN))
        triggerAsyncUpdate();
}

float MixerService::getVolumeDb (te::AudioTrack& track) const
{
    // A track without a volume plug-in reads as 0 dB, the same as a fader at unity.
    auto* volume = track.getVolumePlugin();
    return volume != nullptr ? volume->getVolumeDb() : 0.0f;
}

void MixerService::setVolumeDb (te::AudioTrack& track, float dB)
{
    // through the parameter, so that a Touch, Latch or Write pass records the move
    if (auto* volume = track.getVolumePlugin(); volume != nullptr && std::isfinite (dB))
        volume->volParam->setParameter (te::decibelsToVolumeFaderPosition (dB), juce::sendNotification);
}

float MixerService::getPan (te::AudioTrack& track) const
{
    auto* volume = track.getVolumePlugin();
    return volume != nullptr ? volume->getPan() : 0.0f;
}

void MixerService::setPan (te::AudioTrack& track, float pan)
{
    // The finite test has to come before the clamp, since jlimit lets NaN through. A pan of 1.5
    // becomes 1.0, but an infinite one is ignored rather than clamped.
    if (auto* volume = track.getVolumePlugin(); volume != nullptr && std::isfinite (pan))
        volume->panParam->setParameter (juce::jlimit (-1.0f, 1.0f, pan), juce::sendNotification);
}

// setVolumeDb and setPan open no undo step, so the caller opens one here before a drag and the
// whole drag can be undone at once. Trim and phase open their own.
void MixerService::beginChange (const juce::String& stepName) { project.beginUndoStep (stepName); }

// Must be paired with endGesture for the same parameter: the two calls frame a drag for the
// parameter, with the value changes in between.
void MixerService::beginGesture (te::AudioTrack& track, MixParameter which)
{
    if (auto* volume = track.getVolumePlugin())
        if (auto* parameter = which == MixParameter::Volume ? volume->volParam : volume->panParam)
            parameter->parameterChangeGestureBegin();
}

void MixerService::endGesture (te::AudioTrack& track, MixParameter which)
{
    if (auto* volume = track.getVolumePlugin())
        if (auto* parameter = which == MixParameter::Volume ? volume->volParam : volume->panParam)
            parameter->parameterChangeGestureEnd();
}

float MixerService::getMasterVolumeDb() const
{
    // Holding a reference keeps the plug-in in existence while its volume is read.
    const te::Plugin::Ptr held (masterVolumeOf (const_cast<te::Edit*> (project.getEdit())));
    auto* volume = dynamic_cast<te::VolumeAndPanPlugin*> (held.get());
    return volume != nullptr ? volume->getVolumeDb() : 0.0f;
}

void MixerService::setMasterVolumeDb (float dB)
{
    const te::Plugin::Ptr held (masterVolumeOf (project.getEdit()));
    if (auto* volume = dynamic_cast<te::VolumeAndPanPlugin*> (held.get()))
        volume->setVolumeDb (dB);
}

// The trim is recognised by its description, not its processor, so one whose instance did not load
// is still found and no second one is added.
te::ExternalPlugin* MixerService::findTrim (te::AudioTrack& track) const
{
    for (auto* plugin : track.getPluginList().getPlugins())
        if (auto* external = dynamic_cast<te::ExternalPlugin*> (plugin);
            external != nullptr && PluginService::isTrim (external->getPluginDescription()))
            return external;
    return nullptr;
}

core::Result<te::ExternalPlugin*> MixerService::ensureTrim (te::AudioTrack& track)
{
    // Tested even when a trim already exists, so that trim and phase cannot be changed on a baked
    // track or on one that feeds a baked group.
    if (bakeLock::isBaked (track) || bakeLock::findBakedDestination (track) != nullptr)
        return std::unexpected (bakeLock::lockedError (track));
    if (auto* existing = findTrim (track))
        return existing;
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");

    std::optional<juce::PluginDescription> description;
    for (const auto& type : edit->engine.getPluginManager().knownPluginList.getTypes())
        if (PluginService::isTrim (type))
            description = type; // the last registration wins
    if (!description)
        return serviceError (core::ErrorCode::notFound, "NQ Trim is not registered.");

    // Directly after the last instrument, so the trim sees what the instrument plays.
    int index = 0, count = 0;
    // The count is raised before the test, so the index lands just behind the instrument. For
    // instrument, effect, instrument, fader it ends at 3; without an instrument it stays 0 and the
    // trim goes to the front.
    for (auto* plugin : track.getPluginList().getPlugins())
    {
        ++count;
        if (plugin->isSynth())
            index = count;
    }

    auto node = track.getPluginList().insertPlugin (te::ExternalPlugin::create (edit->engine, *description), index);
    // A result without an error can thus still carry a null pointer, as it can from the cast
    // below; callers must test it before use, which the setters do through trimParameter.
    if (!node.isValid())
        return static_cast<te::ExternalPlugin*> (nullptr);
    return dynamic_cast<te::ExternalPlugin*> (edit->getPluginCache().getPluginFor (node).get());
}

float MixerService::getTrimDb (te::AudioTrack& track) const
{
    auto* parameter = trimParameter (findTrim (track), "trim");
    // The parameter's own value runs from 0 to 1; its range turns that back into decibels.
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
}

bool MixerService::isPhaseInverted (te::AudioTrack& track) const
{
    auto* parameter = trimParameter (findTrim (track), "phase");
    return parameter != nullptr && parameter->getValue() > 0.5f;
}

core::Result<void> MixerService::setTrimDb (te::AudioTrack& track, float dB)
{
    // The step is opened before the trim is looked up, so a trim inserted on the way belongs to
    // the same undo step as its first value.
    project.beginUndoStep (TRANS ("Trim"));
    auto trim = ensureTrim (track);
    if (!trim)
        return std::unexpected (trim.error());
    // the trim's state enters the step, so that undoing it gives the trim its value back
    if (auto* parameter = trimParameter (*trim, "trim"))
        (*trim)->changeStateUndoably (
            [&] {
                // Values are held within 24 dB either way before they are scaled to 0 to 1: a
                // request for 30 sets 24.
                parameter->setValueNotifyingHost (
                    parameter->convertTo0to1 (juce::jlimit (-trimLimitDb, trimLimitDb, dB)));
            });
    triggerAsyncUpdate();
    return {};
}

core::Result<void> MixerService::setPhaseInverted (te::AudioTrack& track, bool inverted)
{
    project.beginUndoStep (TRANS ("Phase"));
    auto trim = ensureTrim (track);
    if (!trim)
        return std::unexpected (trim.error());
    if (auto* parameter = trimParameter (*trim, "phase"))
        (*trim)->changeStateUndoably ([&] { parameter->setValueNotifyingHost (inverted ? 1.0f : 0.0f); });
    triggerAsyncUpdate();
    return {};
}

// Returns the client already reading this meter, or makes one. Null means the plug-in passed in is
// null or not a level meter.
MixerService::MeterClient* MixerService::meterClientFor (std::uint64_t key, te::Plugin* meterPlugin)
{
    auto* meter = dynamic_cast<te::LevelMeterPlugin*> (meterPlugin);
    if (meter == nullptr)
        return nullptr;
    auto found = meterClients.find (key);
    // A client of a replaced meter (the track deleted and brought back by an undo) reads nothing
    // any more: the track is read through its current meter.
    if (found != meterClients.end() && &found->second->measurer == &meter->measurer)
        return found->second.get();
    auto client = std::make_unique<MeterClient> (te::Plugin::Ptr (meter), meter->measurer);
    auto* result = client.get();
    // Overwriting the entry destroys a client of an older meter under this key, and its destructor
    // signs it off from that meter's measurer.
    meterClients[key] = std::move (client);
    return result;
}

// Reading clears the level, so each call gives what has gathered since the one before; two callers
// polling the same track would take levels from each other. A meter using one channel shows its
// left level on both sides.
MixerService::Levels MixerService::readLevels (MeterClient& meter)
{
    Levels levels;
    levels.left = dbOf (meter.client.getAndClearAudioLevel (0));
    levels.right = meter.client.getNumChannelsUsed() > 1 ? dbOf (meter.client.getAndClearAudioLevel (1)) : levels.left;
    return levels;
}

MixerService::Levels MixerService::getLevels (te::AudioTrack& track)
{
    // The local reference keeps the meter alive until the levels have been read. A track without a
    // meter gives default levels.
    const auto meter = levelMeterOf (track);
    if (auto* client = meterClientFor (track.getItemID().getRawID(), meter.get()))
        return readLevels (*client);
    return {};
}

MixerService::Levels MixerService::getMasterLevels()
{
    auto* edit = project.getEdit();
    auto* master = edit != nullptr ? edit->getMasterTrack() : nullptr;
    if (master == nullptr)
        return {};
    auto& list = master->getPluginList();
    // The search runs from the end, so with several meters in the master's list the last one is
    // shown.
    for (int i = list.size(); --i >= 0;)
    {
        auto plugin = edit->getPluginCache().getPluginFor (list.getPluginState (i));
        if (dynamic_cast<te::LevelMeterPlugin*> (plugin.get()) != nullptr)
        {
            if (auto* client = meterClientFor (masterKey, plugin.get()))
                return readLevels (*client);
            break;
        }
    }
    return {};
}
} // namespace nq::services
