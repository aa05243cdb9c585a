/*
 * Works out how far an edit can be heard and whether a render's output fits on the disk. The
 * edit's length is the latest audible end among its clips, which for an unstretched audio clip may
 * lie before the clip's own end.
 */
#include "nq/te/render/RenderExtent.h"

#include "nq/te/model/AudioClipBase.h"
#include "nq/te/model/ClipTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/TrackUtilities.h"

namespace nq::te
{
double getAudibleEnd (const Clip& clip)
{
    const auto* audio = dynamic_cast<const AudioClipBase*> (&clip);
    // A stretched clip's length follows its warp map, which the stretch itself bounds.
    if (audio == nullptr || TimeStretcher::isStretching (audio->getTimeStretchMode()))
        return clip.getEnd();
    const auto info = audio->getWaveInfo();
    if (!info.wasParsedOk || !(info.sampleRate > 0.0))
        return clip.getStart(); // it plays nothing
    const auto speed = audio->getSpeedRatio() > 0.0 ? audio->getSpeedRatio() : 1.0;
    // the offset is source time, as the playback plan reads it
    const auto remaining = ((double)info.lengthInSamples / info.sampleRate - clip.getOffset()) / speed;
    return juce::jlimit (clip.getStart(), clip.getEnd(), clip.getStart() + std::max (0.0, remaining));
}

// Measured from time 0, so silence before the first clip counts; without clips it is 0.
double getAudibleLength (const Edit& edit)
{
    double length = 0.0;
    for (auto* track : getAllTracks (edit))
        if (auto* clips = dynamic_cast<ClipTrack*> (track); clips != nullptr && !track->isMarkerTrack())
            for (auto* clip : clips->getClips())
                length = std::max (length, getAudibleEnd (*clip));
    return length;
}

core::Result<void> checkRenderFitsOnDisk (std::int64_t bytesNeeded, std::int64_t bytesFree, const juce::File& folder)
{
    if (bytesNeeded <= bytesFree - renderDiskReserveBytes)
        return {};
    // Rounds up, so a single byte shows as 1 MB.
    const auto megabytes = [] (std::int64_t bytes) { return juce::String ((bytes + (1 << 20) - 1) >> 20); };
    return core::fail (core::ErrorCode::fileAccess,
                       ("Not enough disk space: the render needs " + megabytes (bytesNeeded) + " MB, " +
                        megabytes (std::max<std::int64_t> (0, bytesFree)) + " MB are free in " +
                        folder.getFullPathName() + " and " + megabytes (renderDiskReserveBytes) + " MB must stay free.")
                           .toStdString());
}
} // namespace nq::te
