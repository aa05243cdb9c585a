// Warp markers, attack detection and audio quantise of audio clips.
#include "nq/services/clips/AudioEditService.h"
#include "nq/services/clips/AudioEditErrors.h"

#include "nq/services/mixing/BakeLock.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/ServiceError.h"

#include "nq/dsp/analysis/OnsetDetector.h"
#include "nq/dsp/warp/OnsetQuantizer.h"
#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/Engine.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/model/WaveAudioClip.h"

namespace nq::services
{
namespace
{
// readFile() checks this limit before it allocates its buffer. At 48 kHz it comes to 57,600,000
// samples per channel, which fits the int that sizes the buffer.
constexpr double longestRecording = 1200.0; // seconds decoded into memory at most
// Handed to quantizeOnsets() as its limit for the shift of an attack.
constexpr double quantizeMaximumShift = 0.25; // seconds

} // namespace

// Only the reference is stored, so the project service has to outlive this object.
AudioEditService::AudioEditService (ProjectService& projectToUse) : project (projectToUse) {}

// Null stands for three cases alike: no open edit, an id that finds no clip, and a clip that is
// not a wave clip, such as a MIDI clip. The plain getters below answer null with an empty file or
// 0, the methods that return a Result with notAnAudioClip().
te::WaveAudioClip* AudioEditService::findAudioClip (const juce::String& id) const
{
    auto* edit = project.getEdit();
    return edit != nullptr
               ? dynamic_cast<te::WaveAudioClip*> (te::findClipForID (*edit, te::EditItemID::fromString (id)))
               : nullptr;
}

// Pitch editing swaps the clip's source file for a rendered one and notes the earlier file in
// pitchSourceProperty. That noted path wins as long as its file exists; without the property, or
// when the file is gone, the clip's own getOriginalFile() is the answer.
juce::File AudioEditService::originalFileOf (te::WaveAudioClip& clip) const
{
    const auto relative = clip.state[pitchSourceProperty].toString();
    if (relative.isNotEmpty())
        if (const auto file = clip.edit.getProjectFolder().getChildFile (relative); file.existsAsFile())
            return file;
    return clip.getOriginalFile();
}

juce::File AudioEditService::getOriginalFile (const juce::String& id) const
{
    auto* clip = findAudioClip (id);
    return clip != nullptr ? originalFileOf (*clip) : juce::File();
}

double AudioEditService::getSourceLengthSeconds (const juce::String& id) const
{
    auto* clip = findAudioClip (id);
    return clip != nullptr ? clip->getWarpTimeManager().getSourceLength() : 0.0;
}

// With warp on, the last marker's warped time is the length, because setWarpMarkers() moves that
// marker to the warped end. With warp off or no markers the source length holds, and an unknown
// clip gives 0.
double AudioEditService::getWarpedLengthSeconds (const juce::String& id) const
{
    auto* clip = findAudioClip (id);
    if (clip == nullptr)
        return 0.0;
    auto& manager = clip->getWarpTimeManager();
    const auto markers = manager.getMarkers();
    if (clip->getWarpTime() && !markers.isEmpty())
        return markers.getLast().warpTime;
    return manager.getSourceLength();
}

core::Result<void> AudioEditService::checkEditable (te::WaveAudioClip& clip) const
{
    // The cast is null for a clip that sits on no audio track; such a clip skips the lock check
    // and is tested for reversal only.
    if (auto* track = dynamic_cast<te::AudioTrack*> (clip.getClipTrack()))
        if (auto unlocked = bakeLock::checkClipsUnlocked (*track); !unlocked)
            return unlocked;
    if (clip.getIsReversed())
        return serviceError (core::ErrorCode::invalidRequest,
                             "Not possible on reversed clips. Turn off \"Reverse\" first.");
    return {};
}

core::Result<std::vector<dsp::warp::WarpMarker>> AudioEditService::getWarpMarkers (const juce::String& id) const
{
    auto* clip = findAudioClip (id);
    if (clip == nullptr)
        return std::unexpected (notAnAudioClip());
    std::vector<dsp::warp::WarpMarker> result;
    if (!clip->getWarpTime())
        return result;
    const auto markers = clip->getWarpTimeManager().getMarkers();
    // The first and last markers are left out, since setWarpMarkers() treats them as the edges and
    // not as markers of the user. With markers at 0, 4 and 10 seconds only the one at 4 is
    // returned; with two or fewer the loop does not run.
    for (int i = 1; i < markers.size() - 1; ++i)
        result.push_back ({ markers[i].sourceTime, markers[i].warpTime });
    return result;
}

core::Result<void> AudioEditService::setWarpMarkers (const juce::String& id, std::vector<dsp::warp::WarpMarker> markers)
{
    auto* clip = findAudioClip (id);
    if (clip == nullptr)
        return std::unexpected (notAnAudioClip());
    if (auto editable = checkEditable (*clip); !editable)
        return editable;

    auto& manager = clip->getWarpTimeManager();
    const double length = manager.getSourceLength();
    // The map judges the whole set before the clip is touched, so refused markers leave the
    // present ones in place and open no undo step.
    dsp::warp::WarpMap map (length);
    if (!map.setMarkers (std::move (markers)))
        return serviceError (
            core::ErrorCode::invalidRequest,
            "These warp markers are not possible: they overtake each other or stretch a section more than four times.");

    project.beginUndoStep (TRANS ("Warp audio"));
    // Warping needs a stretch mode; one that is already chosen is kept.
    if (clip->getTimeStretchMode() == te::TimeStretcher::disabled)
        clip->setTimeStretchMode (te::TimeStretcher::signalsmithDefault);
    manager.removeAllMarkers();
    // Markers on the edges are not inserted, as the manager's last marker serves for the end and
    // is moved below. For a source of 10 seconds with markers at 0, 4 and 10, only the one at 4 is
    // inserted, and the last marker goes to the warped time of 10.
    for (const auto& marker : map.getMarkers())
        if (marker.sourceSeconds > 0.0 && marker.sourceSeconds < length)
            manager.insertMarker ({ marker.sourceSeconds, marker.warpedSeconds });
    if (const int count = manager.getNumMarkers(); count >= 2)
        manager.moveMarker (count - 1, map.toWarped (length));
    if (!clip->getWarpTime())
        clip->setWarpTime (true);
    return {};
}

core::Result<void> AudioEditService::clearWarp (const juce::String& id)
{
    auto* clip = findAudioClip (id);
    if (clip == nullptr)
        return std::unexpected (notAnAudioClip());
    if (auto editable = checkEditable (*clip); !editable)
        return editable;
    project.beginUndoStep (TRANS ("Remove warp"));
    // Markers and flag go together in one undo step. A stretch mode that setWarpMarkers() switched
    // on stays.
    clip->getWarpTimeManager().removeAllMarkers();
    clip->setWarpTime (false);
    return {};
}

core::Result<AudioEditService::DecodedAudio> AudioEditService::readFile (te::Engine& engine, const juce::File& file)
{
    // A missing file leaves the reader null and so ends in the same error as an unreadable format.
    // The rate is tested as "not above 0" so that NaN fails too, and the division below needs it.
    std::unique_ptr<juce::AudioFormatReader> reader (
        file.existsAsFile() ? engine.getAudioFileFormatManager().createReaderFor (file) : nullptr);
    if (reader == nullptr || !(reader->sampleRate > 0.0))
        return serviceError (core::ErrorCode::fileAccess, "The audio file is not readable: {path}",
                             { { "path", file.getFullPathName() } });
    if ((double)reader->lengthInSamples / reader->sampleRate > longestRecording)
        return serviceError (core::ErrorCode::invalidRequest,
                             "The recording is longer than 20 minutes. Split the clip first.");

    DecodedAudio decoded;
    decoded.sampleRate = reader->sampleRate;
    // A negative length counts as 0. An empty file is no error: it decodes to a buffer without
    // samples, and the read is skipped.
    const auto length = (int)std::max<juce::int64> (0, reader->lengthInSamples);
    decoded.buffer.setSize ((int)reader->numChannels, length);
    decoded.buffer.clear();
    if (length > 0 && !reader->read (&decoded.buffer, 0, length, 0, true, true))
        return serviceError (core::ErrorCode::fileAccess, "Could not read the audio file.");
    return decoded;
}

std::vector<float> AudioEditService::monoOf (const juce::AudioBuffer<float>& buffer)
{
    std::vector<float> mono ((size_t)buffer.getNumSamples(), 0.0f);
    // Weighting before adding keeps the sum within the range of the channels: 0.6 and 0.2 in two
    // channels give 0.5 * 0.6 + 0.5 * 0.2 = 0.4. The lower bound of 1 avoids a division by zero
    // for a buffer without channels.
    const float weight = 1.0f / (float)std::max (buffer.getNumChannels(), 1);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        juce::FloatVectorOperations::addWithMultiply (mono.data(), buffer.getReadPointer (channel), weight,
                                                      buffer.getNumSamples());
    return mono;
}

core::Result<std::vector<double>> AudioEditService::detectOnsets (const juce::String& id, float sensitivity) const
{
    auto* clip = findAudioClip (id);
    if (clip == nullptr)
        return std::unexpected (notAnAudioClip());
    auto decoded = readFile (clip->edit.engine, clip->getOriginalFile());
    if (!decoded)
        return std::unexpected (decoded.error());
    const auto mono = monoOf (decoded->buffer);
    return dsp::analysis::detectOnsets (mono, decoded->sampleRate, sensitivity);
}

core::Result<int> AudioEditService::quantizeAudio (const juce::String& id, double grid, double gridOffset,
                                                   float strength, float sensitivity)
{
    // Written as a negation so that NaN is refused along with zero and negative grids.
    if (!(grid > 0.0))
        return serviceError (core::ErrorCode::invalidRequest, "The grid is empty.");
    auto* clip = findAudioClip (id);
    if (clip == nullptr)
        return std::unexpected (notAnAudioClip());
    auto onsets = detectOnsets (id, sensitivity);
    if (!onsets)
        return std::unexpected (onsets.error());

    const double length = clip->getWarpTimeManager().getSourceLength();
    auto markers = dsp::warp::quantizeOnsets (*onsets, length, grid, gridOffset, strength, quantizeMaximumShift);
    if (markers.empty())
        return serviceError (core::ErrorCode::invalidRequest, "No attacks found to quantize.");
    // Pins the end of the source to its own time, so that the tail after the last attack leads
    // back to the original length. The pin is dropped where it makes the set invalid: in a source
    // of 10 seconds, an attack moved from 9.95 to 9.75 would stretch the last 0.05 seconds to
    // 0.25, five times, and the limit is four.
    markers.push_back ({ length, length });
    if (!dsp::warp::WarpMap::isValid (markers, length))
        markers.pop_back();

    // Read before the vector is moved into setWarpMarkers(), which also makes the bake-lock and
    // reversal checks and opens the undo step.
    const int count = (int)markers.size();
    if (auto set = setWarpMarkers (id, std::move (markers)); !set)
        return std::unexpected (set.error());
    return count;
}

core::Error notAnAudioClip()
{
    return serviceError (core::ErrorCode::invalidRequest, "This is not an audio clip.").error();
}
} // namespace nq::services
