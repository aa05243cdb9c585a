// Gluing clips of one track into one clip.
#include "nq/services/clips/ClipService.h"

#include "nq/services/clips/ProcessedAudioFiles.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/ServiceError.h"

#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/Engine.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/render/Renderer.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/te/model/WaveAudioClip.h"
#include "nq/te/render/RenderStatus.h"

#include <set>

namespace nq::services
{
namespace
{
/** Renders the clips (sorted by start) from their track, plug-ins off, into one file in the
    project's Audio folder, and replaces them by one clip playing it. */
core::Result<juce::String> glueAudioClips (ProjectService& project, te::AudioTrack& track,
                                           const juce::Array<te::Clip*>& clips)
{
    auto folder = audioFolderOf (project.getProjectFolder());
    if (!folder)
        return std::unexpected (folder.error());
    // The list arrives sorted by start, so its first clip gives the new file and clip their name,
    // and the range below its start.
    auto* first = clips.getFirst();
    const auto target = freeFileFor (*folder, juce::File::createLegalFileName (first->getName()) + " geklebt.wav");

    auto& edit = track.edit;
    auto& engine = edit.engine;
    auto* format = engine.getAudioFileFormatManager().getFormatFromFileName (target);
    if (format == nullptr)
        return serviceError (core::ErrorCode::unsupportedContent, "WAV format not available.");

    // The start is settled by the sort order, but the end has to be searched: an early clip can
    // outlast a later one. Clips at 0–8 s and 2–5 s give the range 0–8 s, not 0–5 s.
    te::TimeRange range { first->getStart(), first->getEnd() };
    for (auto* clip : clips)
        range.end = std::max (range.end, clip->getEnd());

    te::Renderer::Parameters params (edit);
    // The track is selected by its position in the list of all tracks, and allowedClips then
    // narrows the render to the clips being glued.
    params.tracksToDo.setBit (te::getAllTracks (edit).indexOf (&track));
    params.allowedClips = clips;
    params.destFile = target;
    params.audioFormat = format;
    params.bitDepth = 24;
    // Without an audio device the renderer's own rate and block size stand.
    if (const auto rate = engine.getDeviceManager().getSampleRate(); rate > 0.0)
        params.sampleRateForAudio = rate;
    if (const auto block = engine.getDeviceManager().getBlockSize(); block > 0)
        params.blockSizeForAudio = block;
    params.time = range;
    // The result goes back onto the same track, whose plug-ins process it again on playback.
    // Rendering with them on would apply them twice.
    params.usePlugins = false;
    params.useMasterPlugins = false;

    te::TransportControl::stopAllTransports (engine, false, true);
    juce::String error;
    {
        // The block limits the lifetime of the render status and the task: both are gone before
        // the edit is changed further down.
        te::ScopedRenderStatus rendering (edit, true);
        auto task = te::render_utils::createRenderTask (params, "Kleben", nullptr, nullptr);
        if (task == nullptr)
            return serviceError (core::ErrorCode::failed, "Could not create the render task.");
        // Each call does a part of the work, so this loop holds the calling thread until the
        // render has finished or failed.
        while (task->runJob() == juce::ThreadPoolJob::jobNeedsRunningAgain)
        {
        }
        // Copied to the outer variable because the task is destroyed at the end of this block.
        error = task->getErrorMessage();
    }
    if (error.isNotEmpty())
        return serviceError (core::ErrorCode::fileAccess, "Gluing failed: {error}", { { "error", error } });
    if (!target.existsAsFile())
        return serviceError (core::ErrorCode::fileAccess, "Gluing did not produce a file.");

    // The edit's clips are first touched after both checks above, so a failed render leaves them
    // in place and opens no undo step.
    project.registerProjectFile (target);
    project.beginUndoStep (TRANS ("Glue audio clips"));
    // Taken before the loop below, since the first clip is among those removed.
    const auto name = first->getName();
    for (auto* clip : clips)
        clip->removeFromParent();
    // The offset is zero because the rendered file begins exactly at the start of the range.
    auto* glued = track.insertWaveClip (name, target, { range, 0.0 }, false);
    if (glued == nullptr)
        return serviceError (core::ErrorCode::failed, "Could not create the glued clip.");
    return glued->itemID.toString();
}
} // namespace

// Checks the selection, sorts it and hands audio to glueAudioClips, while MIDI is merged by the
// engine. Either way the result is the ID of the new clip.
core::Result<juce::String> ClipService::mergeClips (const Ids& ids)
{
    if (auto unlocked = checkUnlocked (ids); !unlocked)
        return std::unexpected (unlocked.error());
    if (!project.hasProject())
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");

    // Unknown IDs are dropped and repeated ones count once, so the same ID given twice yields one
    // clip and is refused below.
    juce::Array<te::Clip*> found;
    for (const auto& id : ids)
        if (auto* clip = findClip (id))
            found.addIfNotAlreadyThere (clip);
    if (found.size() < 2)
        return serviceError (core::ErrorCode::invalidRequest, "Select at least two clips to glue.");

    auto* track = dynamic_cast<te::AudioTrack*> (found.getFirst()->getClipTrack());
    if (track == nullptr)
        return serviceError (core::ErrorCode::failed, "The clip is not on any track.");
    // The first clip sets the track and the kind that the loop requires of the rest.
    const bool midi = found.getFirst()->isMidi();
    for (auto* clip : found)
    {
        if (clip->getClipTrack() != track)
            return serviceError (core::ErrorCode::invalidRequest, "Only clips on the same track can be glued.");
        if (clip->isMidi() != midi)
            return serviceError (core::ErrorCode::invalidRequest, "Audio and MIDI clips cannot be joined.");
    }
    // glueAudioClips relies on this order for its range. Being stable, the sort keeps clips with
    // equal starts in the order they were selected.
    std::stable_sort (found.begin(), found.end(), [] (auto* a, auto* b) { return a->getStart() < b->getStart(); });

    if (!midi)
    {
        // Audio is rendered into the project's folder; MIDI needs no file and goes on without this
        // check.
        if (project.getProjectFolder() == juce::File())
            return serviceError (core::ErrorCode::invalidRequest, "Gluing needs a saved project.");
        return glueAudioClips (project, *track, found);
    }

    project.beginUndoStep (TRANS ("Glue MIDI clips"));
    // The merge reports only success or failure, so the IDs present beforehand are kept to
    // recognise the new clip afterwards.
    std::set<juce::String> before;
    for (auto* clip : track->getClips())
        before.insert (clip->itemID.toString());

    juce::Array<te::MidiClip*> midiClips;
    // The cast relies on the loop above, which compared isMidi() of each clip with the first.
    for (auto* clip : found)
        midiClips.add (static_cast<te::MidiClip*> (clip));
    if (auto merged = te::mergeMidiClips (midiClips, nullptr); merged.failed())
        return core::fail (core::ErrorCode::failed, merged.getErrorMessage().toStdString());

    const auto after = track->getClips();
    for (int i = after.size(); --i >= 0;)
        if (before.count (after[i]->itemID.toString()) == 0)
            return after[i]->itemID.toString();
    return serviceError (core::ErrorCode::failed, "Glued clip not found.");
}
} // namespace nq::services
