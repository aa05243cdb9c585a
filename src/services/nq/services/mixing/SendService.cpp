/*
 * Links sources and FX tracks by bus number alone: an aux send on one track feeds the aux return
 * on another when both carry the same number. The FX mark and the bus live as properties on the
 * track's node and are read again on each call, so undo and redo need no bookkeeping here. Calls
 * that take an FX track id turn it into a bus first and then look for the send on that bus. Where
 * a send stands relative to the volume plug-in makes it pre- or post-fader. Changes to plug-in or
 * track nodes trigger an async update that ends in sendsChanged.
 */
#include "nq/services/mixing/SendService.h"

#include "nq/services/ServiceError.h"
#include "nq/services/tracks/TrackProperties.h"
#include "nq/services/tracks/TrackService.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/AuxSendPlugin.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/PluginCache.h"

namespace nq::services
{
namespace
{
const juce::Identifier fxBusProperty { "nqFxBus" };

bool isFxTrack (const te::AudioTrack& track) { return (bool)track.state.getProperty (trackProperties::fx, false); }
// A track without the property reads as bus 0, which is also the first real bus, so the number
// alone does not tell an FX track from an ordinary one.
int busOf (const te::AudioTrack& track) { return (int)track.state.getProperty (fxBusProperty, 0); }
bool isPluginOrTrack (const juce::ValueTree& v) { return v.hasType (te::IDs::PLUGIN) || v.hasType (te::IDs::TRACK); }
} // namespace

SendService::SendService (ProjectService& projectService, TrackService& trackService)
    : EditTreeService (projectService, &Listener::sendsChanged), tracks (trackService)
{
}

SendService::~SendService() = default;

// The property is not examined: a change to the FX mark or the bus alters what getFxTracks
// returns, so any change on these nodes counts.
void SendService::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    if (isPluginOrTrack (tree))
        triggerAsyncUpdate();
}

void SendService::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (isPluginOrTrack (child))
        triggerAsyncUpdate();
}

void SendService::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (isPluginOrTrack (child))
        triggerAsyncUpdate();
}

// Here the moved child is not passed, so the parent is tested. Moving a plug-in within its track
// matters because it can turn a pre-fader send into a post-fader one.
void SendService::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    if (parent.hasType (te::IDs::PLUGININSTANCE) || parent.hasType (te::IDs::TRACK))
        triggerAsyncUpdate();
}

juce::Array<FxTrackInfo> SendService::getFxTracks() const
{
    juce::Array<FxTrackInfo> result;
    for (auto* track : tracks.getAudioTracks())
        if (isFxTrack (*track))
            result.add ({ track->getItemID().toString(), track->getName(), busOf (*track) });
    return result;
}

// Buses 0 and 2 give 3, not 1.
int SendService::nextFreeBus() const
{
    int next = 0;
    for (const auto& fx : getFxTracks())
        next = std::max (next, fx.bus + 1);
    return next;
}

core::Result<te::AudioTrack*> SendService::createFxTrack (const juce::String& name)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    // Taken before the new track gets its FX mark, so that track cannot count itself.
    const int bus = nextFreeBus();
    auto created = tracks.createAudioTrack (name, 2);
    if (!created)
        return created;
    auto* track = *created;
    auto* undo = edit->getUndoManagerPtr();
    track->state.setProperty (trackProperties::fx, true, undo);
    track->state.setProperty (fxBusProperty, bus, undo);
    edit->setAuxBusName (bus, name);

    // The aux return is made after the track is marked; if that fails, the track is deleted again,
    // so no FX track without a return stays behind.
    auto plugin = edit->getPluginCache().createNewPlugin (te::AuxReturnPlugin::xmlTypeName, {});
    auto* auxReturn = dynamic_cast<te::AuxReturnPlugin*> (plugin.get());
    if (auxReturn == nullptr)
    {
        edit->deleteTrack (track);
        return serviceError (core::ErrorCode::failed, "Could not create the aux return.");
    }
    // The bus is set before insertion, so the return never sits in the track with another number.
    // At index 0 it comes ahead of the track's other plug-ins, which then process the returned
    // signal.
    auxReturn->setBusNumber (bus);
    track->getPluginList().insertPlugin (plugin, 0);
    return track;
}

// Counts all children of the track node, not just plug-ins, so compare it only with other child
// indices. Without a volume plug-in the result lies past every send, and each send reads as
// pre-fader.
int SendService::indexOfVolumePlugin (te::AudioTrack& track) const
{
    const auto volume = track.getVolumePluginState();
    return volume.isValid() ? track.state.indexOf (volume) : track.state.getNumChildren();
}

// With several sends on one bus the first in list order wins.
te::AuxSendPlugin* SendService::findSend (te::AudioTrack& track, int bus) const
{
    for (auto* plugin : track.getPluginList().getPlugins())
        if (auto* send = dynamic_cast<te::AuxSendPlugin*> (plugin); send != nullptr && send->getBusNumber() == bus)
            return send;
    return nullptr;
}

juce::Array<SendInfo> SendService::getSends (te::AudioTrack& track) const
{
    juce::Array<SendInfo> result;
    if (isFxTrack (track))
        return result;
    const int volumeIndex = indexOfVolumePlugin (track);
    for (const auto& fx : getFxTracks())
    {
        // Without a send the entry keeps the defaults, hasSend false and -100 dB, so the caller
        // can still offer the FX track.
        SendInfo info { fx.id, fx.name, fx.bus };
        if (auto* send = findSend (track, fx.bus))
        {
            info.hasSend = true;
            info.levelDb = send->getGainDb();
            info.preFader = track.state.indexOf (send->state) < volumeIndex;
        }
        result.add (info);
    }
    return result;
}

core::Result<void> SendService::setSendLevel (te::AudioTrack& track, const juce::String& fxTrackId, float dB)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    auto* fxTrack = tracks.findTrack (fxTrackId);
    if (fxTrack == nullptr || !isFxTrack (*fxTrack))
        return serviceError (core::ErrorCode::notFound, "FX track not found.");
    const int bus = busOf (*fxTrack);
    auto* send = findSend (track, bus);

    // Opened before a send may be created, so one undo removes both the new send and its level.
    project.beginUndoStep (TRANS ("Send level"));
    if (send == nullptr)
    {
        auto& list = track.getPluginList();
        // This is an index in the plug-in list, unlike indexOfVolumePlugin. A volume plug-in at 2
        // puts the send at 3, directly behind the fader.
        const int volumeIndex = list.indexOfType (te::PluginList::volumeAndPanType);
        auto node = list.insertPlugin (te::AuxSendPlugin::create(), volumeIndex >= 0 ? volumeIndex + 1 : 0);
        // Inserting yields only a tree node; the live plug-in that belongs to it comes from the
        // cache.
        auto plugin = node.isValid() ? edit->getPluginCache().getPluginFor (node) : nullptr;
        send = dynamic_cast<te::AuxSendPlugin*> (plugin.get());
        if (send == nullptr)
            return serviceError (core::ErrorCode::failed, "Could not create the send.");
        send->setBusNumber (bus);
    }
    send->setGainDb (juce::jlimit (-100.0f, 6.0f, dB));
    return {};
}

core::Result<void> SendService::setSendPreFader (te::AudioTrack& track, const juce::String& fxTrackId, bool preFader)
{
    auto* fxTrack = tracks.findTrack (fxTrackId);
    if (fxTrack == nullptr)
        return serviceError (core::ErrorCode::notFound, "FX track not found.");
    auto* send = findSend (track, busOf (*fxTrack));
    if (send == nullptr)
        return serviceError (core::ErrorCode::notFound, "There is no send to this FX track.");

    const int sendIndex = track.state.indexOf (send->state);
    const int volumeIndex = indexOfVolumePlugin (track);
    // Already on the wanted side: return before an empty undo step is opened.
    if ((sendIndex < volumeIndex) == preFader)
        return {};
    project.beginUndoStep (preFader ? TRANS ("Send pre-fader") : TRANS ("Send post-fader"));
    // The fader's index serves both directions, because taking the send out shifts what follows.
    // Send 3, fader 5: the fader drops to 4 and the send lands at 5, behind it. Send 6, fader 4:
    // the send lands at 4 and pushes the fader to 5.
    track.state.moveChild (sendIndex, volumeIndex, track.edit.getUndoManagerPtr());
    return {};
}

core::Result<void> SendService::removeSend (te::AudioTrack& track, const juce::String& fxTrackId)
{
    auto* fxTrack = tracks.findTrack (fxTrackId);
    if (fxTrack == nullptr)
        return serviceError (core::ErrorCode::notFound, "FX track not found.");
    // The undo step is opened only when there is a send to remove.
    if (auto* send = findSend (track, busOf (*fxTrack)))
    {
        project.beginUndoStep (TRANS ("Remove send"));
        send->deleteFromParent();
    }
    return {};
}
} // namespace nq::services
