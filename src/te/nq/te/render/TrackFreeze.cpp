#include "nq/te/model/TrackFreeze.h"

#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/playback/ClipAudioCache.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/Engine.h"
#include "nq/te/model/FreezePointPlugin.h"
#include "nq/te/render/RenderExtent.h"
#include "nq/te/render/Renderer.h"
#include "nq/te/core/TemporaryFileManager.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/te/core/UIBehaviour.h"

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

/** The track's chain up to its freeze point; the whole list when it has none. */
int frozenChainLength (const AudioTrack& track)
{
    auto point = getFreezePointIndex (track);
    return point >= 0 ? point : track.getPluginList().size();
}
} // namespace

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
        if (existing == index + 1)
            return;
        list.removePlugin (list.getPluginState (existing));
        index = list.indexOf (plugin->state);
    }
    list.insertPlugin (FreezePointPlugin::create(), index + 1);
}

void AudioTrack::removeFreezePoint()
{
    auto& list = getPluginList();
    for (auto index = getFreezePointIndex (*this); index >= 0; index = getFreezePointIndex (*this))
        list.removePlugin (list.getPluginState (index));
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
        auto f = frozen && i < length;
        plugin->setFrozen (f);
        // on the node as well, where the edit's readers (and the saved file) see it
        auto& node = plugin->state;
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
    if (!shouldBeFrozen)
    {
        nq::te::setFrozen (*this, false, type, &edit.getUndoManager());
        updateFrozenPlugins();
        return juce::Result::ok();
    }

    auto& engine = edit.engine;
    auto& devices = engine.getDeviceManager();
    auto freezeFile = TemporaryFileManager::getFreezeFileForTrack (*this);

    Renderer::Parameters params (edit);
    params.destFile = freezeFile;
    params.audioFormat = engine.getAudioFileFormatManager().getWavFormat();
    params.bitDepth = 32;
    params.sampleRateForAudio = devices.getSampleRate() > 0.0 ? devices.getSampleRate() : 44100.0;
    params.blockSizeForAudio = devices.getBlockSize() > 0 ? devices.getBlockSize() : 512;
    params.time = { 0.0, juce::jmax (getAudibleLength (edit), 1.0 / params.sampleRateForAudio) };
    params.renderTail = true;
    params.useMasterPlugins = false;
    params.freezeTrack = itemID;
    params.freezeChainLength = frozenChainLength (*this);
    auto all = getAllTracks (edit);
    params.tracksToDo.setBit (all.indexOf (this));
    for (auto* feeder : getTracksFeeding (*this))
        params.tracksToDo.setBit (all.indexOf (feeder));

    juce::String error;
    bool succeeded = false;
    {
        TransportControl::stopAllTransports (engine, false, true);
        Edit::ScopedRenderStatus rendering (edit, true);
        auto task = render_utils::createRenderTask (params, "Freezing \"" + getName() + "\"", nullptr, nullptr);
        if (task == nullptr)
            return juce::Result::fail ("The freeze could not be prepared.");
        engine.getUIBehaviour().runTaskWithProgressBar (*task);
        error = task->getErrorMessage();
        succeeded = task->hasSucceeded();
    }
    edit.getClipAudioCache().forget (freezeFile);

    if (!succeeded)
    {
        freezeFile.deleteFile();
        return juce::Result::fail (error.isNotEmpty() ? error : juce::String ("The freeze was stopped."));
    }
    nq::te::setFrozen (*this, true, type, &edit.getUndoManager());
    updateFrozenPlugins();
    return juce::Result::ok();
}
} // namespace nq::te
