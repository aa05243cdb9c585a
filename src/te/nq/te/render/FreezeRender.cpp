/*
 * Renders a track, along with the tracks feeding it, into its freeze file and then marks it
 * frozen. The parameters are filled in first, then a render task runs behind a progress bar with
 * the transports stopped. Its outcome picks the ending: the flag and the plugins are updated, or
 * the file is deleted and an error returned.
 */
#include "nq/te/render/FreezeRender.h"

#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/playback/ClipAudioCache.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/Engine.h"
#include "nq/te/render/RenderExtent.h"
#include "nq/te/render/Renderer.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/te/core/UIBehaviour.h"
#include "nq/te/render/RenderStatus.h"

namespace nq::te
{
nq::core::Result<void> freezeTrack (AudioTrack& track, FreezeType type)
{
    auto& edit = track.edit;
    auto& engine = edit.engine;
    auto& devices = engine.getDeviceManager();
    auto freezeFile = getFreezeFileForTrack (track);

    Renderer::Parameters params (edit);
    params.destFile = freezeFile;
    params.audioFormat = engine.getAudioFileFormatManager().getWavFormat();
    params.bitDepth = 32;
    params.sampleRateForAudio = devices.getSampleRate() > 0.0 ? devices.getSampleRate() : 44100.0;
    params.blockSizeForAudio = devices.getBlockSize() > 0 ? devices.getBlockSize() : 512;
    // An edit with nothing audible has length 0, so the range is at least one sample: 1/44100 s at
    // the fallback rate.
    params.time = { 0.0, juce::jmax (getAudibleLength (edit), 1.0 / params.sampleRateForAudio) };
    params.renderTail = true;
    params.useMasterPlugins = false;
    params.freezeTrack = track.itemID;
    params.freezeChainLength = frozenChainLength (track);
    auto all = getAllTracks (edit);
    params.tracksToDo.setBit (all.indexOf (&track));
    for (auto* feeder : getTracksFeeding (track))
        params.tracksToDo.setBit (all.indexOf (feeder));

    juce::String error;
    // Declared outside the block because the task, which holds the outcome, is destroyed at its
    // end.
    bool succeeded = false;
    {
        TransportControl::stopAllTransports (engine, false, true);
        ScopedRenderStatus rendering (edit, true);
        auto task = render_utils::createRenderTask (params, "Freezing \"" + track.getName() + "\"", nullptr, nullptr);
        if (task == nullptr)
            return core::fail (core::ErrorCode::failed, "The freeze could not be prepared.");
        engine.getUIBehaviour().runTaskWithProgressBar (*task);
        error = task->getErrorMessage();
        succeeded = task->hasSucceeded();
    }
    // Done on success and failure alike, as the file at this path was either rewritten or is about
    // to be deleted.
    edit.getClipAudioCache().forget (freezeFile);

    if (!succeeded)
    {
        freezeFile.deleteFile();
        return core::fail (core::ErrorCode::failed,
                           (error.isNotEmpty() ? error : juce::String ("The freeze was stopped.")).toStdString());
    }
    // The flag comes only after a finished render, so a frozen track has its file.
    setFrozen (track, true, type, &edit.getUndoManager());
    track.updateFrozenPlugins();
    return {};
}
} // namespace nq::te
