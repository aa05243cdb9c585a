/*
 * Freezes a track by rendering it, along with the tracks that feed it, to a WAV file, and marks it
 * frozen only once that render has succeeded. Unfreezing renders nothing: it changes the state and
 * updates the plug-ins. Both directions change the state through the edit's undo manager.
 */
#include "nq/te/model/TrackFreeze.h"

#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/playback/ClipAudioCache.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/Engine.h"
#include "nq/te/render/RenderExtent.h"
#include "nq/te/render/Renderer.h"
#include "nq/te/core/TemporaryFileManager.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/te/core/UIBehaviour.h"

namespace nq::te
{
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
    // The range is at least one sample long: an edit of length 0 at 44100 Hz still gets 1/44100 s,
    // so it is never empty.
    params.time = { 0.0, juce::jmax (getAudibleLength (edit), 1.0 / params.sampleRateForAudio) };
    params.renderTail = true;
    params.useMasterPlugins = false;
    params.freezeTrack = itemID;
    params.freezeChainLength = frozenChainLength (*this);
    auto all = getAllTracks (edit);
    // The bits are positions in `all`, so this track and its feeders must be looked up in that
    // same list.
    params.tracksToDo.setBit (all.indexOf (this));
    for (auto* feeder : getTracksFeeding (*this))
        params.tracksToDo.setBit (all.indexOf (feeder));

    juce::String error;
    bool succeeded = false;
    {
        // Playback stops before the render starts. The render status ends with this block, before
        // the file is forgotten or deleted below.
        TransportControl::stopAllTransports (engine, false, true);
        Edit::ScopedRenderStatus rendering (edit, true);
        auto task = render_utils::createRenderTask (params, "Freezing \"" + getName() + "\"", nullptr, nullptr);
        if (task == nullptr)
            return juce::Result::fail ("The freeze could not be prepared.");
        engine.getUIBehaviour().runTaskWithProgressBar (*task);
        error = task->getErrorMessage();
        succeeded = task->hasSucceeded();
    }
    // Needed after success and failure alike, since the render may have written to this path in
    // both cases.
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
