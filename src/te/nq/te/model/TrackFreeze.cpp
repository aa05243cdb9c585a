/*
 * Keeps track of which tracks and plug-ins are frozen and where the freeze point sits in a plug-in
 * chain. The track's flag lives on its node, and updateFrozenPlugins() derives the plug-ins' own
 * flags from it and from the freeze point. Freezing is handed to the engine's render, while
 * unfreezing clears the flag here and then refreshes the plug-ins.
 */
#include "nq/te/model/TrackFreeze.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/EngineBase.h"
#include "nq/te/model/FreezePointPlugin.h"
#include "nq/te/model/TrackUtilities.h"

namespace nq::te
{
namespace
{
const juce::Identifier frozenID { "frozen" };
const juce::Identifier frozenIndividuallyID { "frozenIndividually" };
const juce::Identifier pluginFrozenID { "frozen" };

const juce::Identifier& propertyFor (FreezeType type)
{
    return type == FreezeType::individualFreeze ? frozenIndividuallyID : frozenID;
}

} // namespace

int frozenChainLength (const AudioTrack& track)
{
    // The index of the freeze point equals the number of plug-ins before it: a point at index 2
    // means plug-ins 0 and 1 are rendered.
    auto point = getFreezePointIndex (track);
    return point >= 0 ? point : track.getPluginList().size();
}

bool isFrozen (const Track& track, FreezeType type) { return (bool)track.state[propertyFor (type)]; }

void setFrozen (Track& track, bool shouldBeFrozen, FreezeType type, juce::UndoManager* undoManager)
{
    track.state.setProperty (propertyFor (type), shouldBeFrozen, undoManager);
}

juce::Array<AudioTrack*> getTracksFeeding (const AudioTrack& destination)
{
    juce::Array<AudioTrack*> result;
    for (auto* t : getAudioTracks (destination.edit))
    {
        // a chain longer than the edit has tracks is a loop
        int steps = 0;
        // The walk also ends on returning to its start, so the destination is not listed as
        // feeding itself. The step limit covers loops that leave the start out, such as A to B to
        // C to B.
        for (auto* d = t->getOutput().getDestinationTrack(); d != nullptr && d != t && ++steps <= 1024;
             d = d->getOutput().getDestinationTrack())
            if (d == &destination)
            {
                result.add (t);
                break;
            }
    }
    return result;
}

void AudioTrack::insertFreezePointAfterPlugin (const Plugin::Ptr& plugin)
{
    auto& list = getPluginList();
    auto index = plugin != nullptr ? list.indexOf (plugin->state) : -1;
    if (index < 0)
        return;
    if (auto existing = getFreezePointIndex (*this); existing >= 0)
    {
        // The point already sits right behind the plug-in, so the list is left untouched.
        if (existing == index + 1)
            return;
        list.removePlugin (list.getPluginState (existing));
        // Taking out a point that stood before the plug-in moves the plug-in down by one, so its
        // index is looked up again.
        index = list.indexOf (plugin->state);
    }
    list.insertPlugin (FreezePointPlugin::create(), index + 1);
}

void AudioTrack::removeFreezePoint()
{
    auto& list = getPluginList();
    // Searches afresh after each removal, since indices shift, and goes on until no freeze point
    // is left.
    for (auto index = getFreezePointIndex (*this); index >= 0; index = getFreezePointIndex (*this))
        list.removePlugin (list.getPluginState (index));
    // Without a point the chain to freeze is the whole list, so on a track that is still frozen
    // the later plug-ins become frozen too.
    updateFrozenPlugins();
}

void AudioTrack::updateFrozenPlugins()
{
    auto frozen = isFrozen (FreezeType::individualFreeze);
    auto length = frozenChainLength (*this);
    auto plugins = getPluginList().getPlugins();
    for (int i = 0; i < plugins.size(); ++i)
    {
        auto* plugin = plugins.getUnchecked (i).get();
        if (plugin == nullptr)
            continue;
        // Only the individual freeze marks plug-ins. With five plug-ins and a point at index 2,
        // numbers 0 and 1 are marked, and the point and those after it are not.
        auto f = frozen && i < length;
        plugin->setFrozen (f);
        // on the node as well, where the edit's readers (and the saved file) see it
        auto& node = plugin->state;
        // Written without undo because the value is derived from the track's flag and can be
        // worked out again. An unfrozen plug-in has the property removed rather than set to false.
        if ((bool)node[pluginFrozenID] != f)
        {
            if (f)
                node.setProperty (pluginFrozenID, true, nullptr);
            else
                node.removeProperty (pluginFrozenID, nullptr);
        }
    }
}

juce::Result AudioTrack::setFrozen (bool shouldBeFrozen, FreezeType type)
{
    if (shouldBeFrozen)
    {
        // the render belongs to the render layer, which the engine reaches
        auto rendered = edit.engine.renderTrackFreeze (*this, type);
        return rendered ? juce::Result::ok()
                        : juce::Result::fail (juce::String::fromUTF8 (rendered.error().message.c_str()));
    }
    // The qualified name is needed: inside the class, the member setFrozen() hides the free
    // function. The flag must be cleared before the plug-ins are refreshed, as they read it.
    nq::te::setFrozen (*this, false, type, &edit.getUndoManager());
    updateFrozenPlugins();
    return juce::Result::ok();
}

juce::File getFreezeFileForTrack (const AudioTrack& track)
{
    // Named by the track's id, so renaming the track does not change the path.
    return track.edit.getTempDirectory (false).getChildFile ("freeze_" + track.itemID.toString() + ".freeze");
}
} // namespace nq::te
