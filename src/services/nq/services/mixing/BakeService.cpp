/*
 * Bakes a track by putting a freeze point into its plug-in list and freezing the track up to it,
 * and undoes this again. The two bake commands only work out which plug-in the point goes after;
 * the shared routine then checks, renders and cleans up. The bake property on the track's state
 * records which kind of bake it was, while the engine's freeze decides whether the track counts as
 * baked at all.
 */
#include "nq/services/mixing/BakeService.h"

#include "nq/services/mixing/BakeLock.h"
#include "nq/services/plugins/PluginStates.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/ServiceError.h"
#include "nq/services/tracks/TrackInfo.h"
#include "nq/services/tracks/TrackProperties.h"
#include "nq/services/tracks/TrackService.h"

#include "nq/engine/EngineContext.h"
#include "nq/engine/NqUIBehaviour.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/Engine.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/model/FreezePointPlugin.h"
#include "nq/te/model/MissingItems.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/TrackFreeze.h"

namespace nq::services
{
namespace
{
/** Hosted and built-in effects; the engine's own entries (fader, meter, sends, freeze point) are not. */
bool isInsertEffect (te::Plugin& p)
{
    // the catalogue's description decides, so a plug-in that did not load still counts
    return dynamic_cast<te::ExternalPlugin*> (&p) != nullptr && !isSynthPlugin (p.edit.engine, p.state);
}

// The index counts the whole plug-in list, the engine's own entries included, because bakeUpTo
// looks the plug-in up in that same list. The first instrument wins; -1 means there is none.
int indexOfInstrument (const te::AudioTrack& track)
{
    auto plugins = track.getPluginList().getPlugins();
    for (int i = 0; i < plugins.size(); ++i)
        if (dynamic_cast<te::ExternalPlugin*> (plugins[i].get()) != nullptr &&
            isSynthPlugin (track.edit.engine, plugins[i]->state))
            return i;
    return -1;
}

// getBakeState compares against these same words, so a change here must be made there too, and
// saved values would no longer match.
juce::String bakeValueFor (BakeMode mode)
{
    switch (mode)
    {
        case BakeMode::Track: return "track";
        case BakeMode::Inserts: return "inserts";
        case BakeMode::Group: return "group";
        case BakeMode::None: break;
    }
    return {};
}

TrackKind kindOf (TrackService& tracks, const te::AudioTrack& track)
{
    return tracks.getTrackInfo (const_cast<te::AudioTrack&> (track)).kind;
}
} // namespace

BakeState BakeService::getBakeState (const te::AudioTrack& track) const
{
    BakeState state;
    auto kind = kindOf (tracks, track);
    state.isInstrumentTrack = kind == TrackKind::instrument;
    state.canBake = kind != TrackKind::fx;
    if (auto* group = bakeLock::findBakedDestination (track))
    {
        state.bakedIntoGroup = true;
        state.groupName = group->getName();
    }
    if (bakeLock::isBaked (track))
    {
        auto value = track.state[trackProperties::bake].toString();
        // A frozen track whose property is missing or holds another word is reported as Inserts.
        state.mode = value == "track" ? BakeMode::Track : value == "group" ? BakeMode::Group : BakeMode::Inserts;
        // Instruments are left out of this count: a track baked up to its instrument, with its
        // effects all behind the freeze point, is baked with a count of 0.
        for (auto* p : track.getPluginList().getPlugins())
            if (isInsertEffect (*p) && p->isFrozen())
                ++state.frozenInsertCount;
    }
    return state;
}

core::Result<void> BakeService::bakeUpTo (te::AudioTrack& track, int pluginIndex, BakeMode mode)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    // The refusals up to the missing-items check come before the first change, so a refused bake
    // leaves the track, and any bake it already has, as they were.
    if (bakeLock::findBakedDestination (track) != nullptr)
        return std::unexpected (bakeLock::lockedError (track));
    if (track.state[trackProperties::rack].toString().isNotEmpty())
        return serviceError (core::ErrorCode::unsupportedContent,
                             "Tracks of a rack instrument cannot be baked. Export the outputs as stems instead.");
    // a render without them would be silence where they belong, passed off as the track's sound
    if (const auto missing = te::findMissingItems (track); !missing.empty())
    {
        juce::StringArray items;
        for (const auto& item : missing)
            items.add (item.describe());
        return serviceError (core::ErrorCode::notFound, "Not baked, something it needs is missing: {items}",
                             { { "items", items.joinIntoString ("; ") } });
    }

    // the index counts the old freeze point: hold the plug-in itself while that point goes
    auto& list = track.getPluginList();
    // With the old freeze point at 1 and the wanted plug-in at 3, removing the point moves the
    // plug-in to 2; the held pointer still names the right one.
    te::Plugin::Ptr target = pluginIndex >= 0 ? list.getPlugins()[pluginIndex] : nullptr;
    // The old bake's file and freeze point go before the new render starts, so a bake that is then
    // cancelled or fails leaves the track unbaked.
    if (bakeLock::isBaked (track))
        unbake (track);

    // A point at position 0 has no plug-in ahead of it, which is how a group without effects gets
    // its bare input sum rendered.
    if (pluginIndex < 0)
        list.insertPlugin (te::FreezePointPlugin::create(), 0);
    else
        track.insertFreezePointAfterPlugin (target);

    // the render plays the track to the default device while it runs
    auto device = track.state.getChildWithName (te::IDs::OUTPUTDEVICES).getChildWithName (te::IDs::DEVICE);
    // Only a track that feeds another track and has a device entry is redirected. The name is
    // written without an undo manager, so the detour never shows up as an undoable change.
    auto redirected = track.getOutput().getDestinationTrack() != nullptr && device.isValid();
    auto previousName = device[te::IDs::name];
    if (redirected)
        device.setProperty (te::IDs::name, edit->engine.getDeviceManager().getDefaultAudioOutDeviceName (false),
                            nullptr);

    auto result = track.setFrozen (true, te::FreezeType::individualFreeze);

    // The name is put back before the result is looked at, so that the success, cancel and failure
    // paths below all leave the track's routing restored.
    if (redirected)
        device.setProperty (te::IDs::name, previousName, nullptr);

    auto* ui = dynamic_cast<engine::NqUIBehaviour*> (&edit->engine.getUIBehaviour());
    // Cancelling is tested ahead of the result, so a render the user stopped is reported as
    // cancelled whatever the result says, and a freeze it may have left behind is taken off again.
    if (ui != nullptr && ui->wasLastTaskCancelled())
    {
        if (bakeLock::isBaked (track))
            unbake (track);
        track.removeFreezePoint();
        return serviceError (core::ErrorCode::cancelled, "Bake cancelled.");
    }
    // Both tests are needed: an ok result on a track that did not end up frozen falls through to
    // the "no audio data" error below.
    if (result.wasOk() && bakeLock::isBaked (track))
    {
        // Written only once the freeze is in place, so a failed bake leaves no mode behind.
        track.state.setProperty (trackProperties::bake, bakeValueFor (mode), nullptr);
        return {};
    }
    // Takes out the freeze point inserted above, which would otherwise stay in the list with no
    // bake belonging to it.
    track.removeFreezePoint();
    if (result.wasOk())
        return serviceError (core::ErrorCode::fileAccess, "Bake failed: no audio data was produced.");
    return serviceError (core::ErrorCode::fileAccess, "Bake failed: {error}",
                         { { "error", result.getErrorMessage() } });
}

core::Result<void> BakeService::bakeTrack (te::AudioTrack& track)
{
    auto instrument = indexOfInstrument (track);
    if (instrument < 0)
        return serviceError (core::ErrorCode::invalidRequest,
                             "Bake Track is only available on instrument tracks. On audio tracks, use Bake Inserts.");
    return bakeUpTo (track, instrument, BakeMode::Track);
}

core::Result<void> BakeService::bakeInserts (te::AudioTrack& track, int count)
{
    auto isGroup = kindOf (tracks, track) == TrackKind::group;
    // The instrument is the starting target, so a count of 0 bakes just the instrument. With the
    // instrument at 0 and effects at 1, 2 and 3, a count of 2 ends with target 2, and -1 ends with
    // target 3.
    auto target = indexOfInstrument (track);
    auto plugins = track.getPluginList().getPlugins();
    int counter = 0;
    for (int i = 0; i < plugins.size(); ++i)
    {
        if (!isInsertEffect (*plugins[i]))
            continue;
        if (count >= 0 && counter >= count)
            break;
        ++counter;
        target = i;
    }
    // A group may go on with target -1, which bakeUpTo takes as ahead of all plug-ins; another
    // track with nothing found gets the error.
    if (target >= 0 || isGroup)
        return bakeUpTo (track, target, isGroup ? BakeMode::Group : BakeMode::Inserts);
    return serviceError (core::ErrorCode::invalidRequest,
                         "Nothing to bake: the track has neither an instrument nor inserts.");
}

core::Result<void> BakeService::unbake (te::AudioTrack& track)
{
    if (!bakeLock::isBaked (track))
        return {};
    // The track is unfrozen first and the freeze file deleted last, so the file does not vanish
    // while the track is still set to play it.
    track.unfreeze (te::FreezeType::individualFreeze);
    track.removeFreezePoint();
    track.state.removeProperty (trackProperties::bake, nullptr);
    te::getFreezeFileForTrack (track).deleteFile();
    return {};
}
} // namespace nq::services
