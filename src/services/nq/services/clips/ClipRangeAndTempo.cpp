// Edits of a time range across tracks, tempo detection and following the project tempo.
#include "nq/services/clips/ClipService.h"

#include "nq/services/project/ProjectService.h"
#include "nq/services/ServiceError.h"

#include "nq/dsp/analysis/TempoEstimator.h"
#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/EditUtilities.h"
#include "nq/te/model/Engine.h"
#include "nq/te/model/TempoSequence.h"
#include "nq/te/model/WaveAudioClip.h"

#include <cmath>

namespace nq::services
{
namespace
{
// The shortest span that counts as a length. Besides refusing ranges below it, deleteRange uses it
// to drop slivers and as a tolerance when comparing clip starts.
constexpr double emptyRange = 0.0001; // seconds
// Caps the audio read into memory: at 48 kHz that is 2,880,000 samples per channel, which fits the
// int used for the length.
constexpr double detectionSeconds = 60.0;

core::Result<void> rangeIsEmpty() { return serviceError (core::ErrorCode::invalidRequest, "The range is empty."); }
} // namespace

core::Result<void> ClipService::deleteRange (const juce::Array<te::AudioTrack*>& tracks, double start, double end,
                                             bool closeGap)
{
    // Written as a negation so that a NaN length is refused along with reversed and too short
    // ranges.
    if (!(end - start >= emptyRange))
        return rangeIsEmpty();
    // Checked before the undo step opens, so a refused edit leaves both the tracks and the undo
    // history alone.
    if (auto unlocked = checkUnlocked (getClipsInRange (tracks, start, end)); !unlocked)
        return unlocked;

    project.beginUndoStep (closeGap ? TRANS ("Remove range") : TRANS ("Delete range"));
    const double length = end - start;
    for (auto* track : tracks)
    {
        track->deleteRegion ({ start, end }, nullptr);
        for (auto* clip : track->getClips())
            if (clip->getPosition().getLength() < emptyRange)
                clip->removeFromParent();
        // For a range of 4 s to 6 s, a clip at 7 s moves to 5 s and one at 3 s stays. The
        // tolerance also catches a clip whose start was rounded to just under the range's end.
        if (closeGap)
            for (auto* clip : track->getClips())
                if (clip->getStart() >= end - emptyRange)
                    clip->setStart (clip->getStart() - length, false, true);
    }
    return {};
}

core::Result<void> ClipService::splitAtRange (const juce::Array<te::AudioTrack*>& tracks, double start, double end)
{
    if (auto unlocked = checkUnlocked (getClipsInRange (tracks, start, end)); !unlocked)
        return unlocked;

    project.beginUndoStep (TRANS ("Split at range"));
    // Each cut scans the track again, so a clip that spans the range is cut twice: 0..10 s with
    // the range 4..6 s is split at 6, then its left part at 4. The strict comparisons skip clips
    // that only touch a cut.
    for (auto* track : tracks)
        for (double cut : { end, start })
            for (auto* clip : track->getClips())
                if (clip->getStart() < cut && clip->getEnd() > cut)
                {
                    track->splitClip (*clip, cut);
                    break;
                }
    return {};
}

core::Result<void> ClipService::insertSilence (const juce::Array<te::AudioTrack*>& tracks, double start, double end)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    if (!(end - start >= emptyRange))
        return rangeIsEmpty();
    // Inserting space shifts what lies behind the start, so the lock check reaches far past the
    // end of the range.
    if (auto unlocked = checkUnlocked (getClipsInRange (tracks, start, 1.0e9)); !unlocked)
        return unlocked;

    project.beginUndoStep (TRANS ("Insert silence"));
    if (!tracks.isEmpty())
        te::insertSpaceIntoEdit (*edit, { start, end }, tracks);
    return {};
}

core::Result<double> ClipService::detectTempo (const juce::String& id) const
{
    // An unknown id and a clip of another kind both give null here and share one error.
    auto* clip = dynamic_cast<te::WaveAudioClip*> (findClip (id));
    if (clip == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "Tempo detection is only available for audio clips.");

    std::unique_ptr<juce::AudioFormatReader> reader (
        clip->edit.engine.getAudioFileFormatManager().createReaderFor (clip->getOriginalFile()));
    if (reader == nullptr || !(reader->sampleRate > 0.0) || reader->numChannels == 0)
        return serviceError (core::ErrorCode::fileAccess, "The audio file is not readable.");

    const auto length =
        (int)std::min<juce::int64> (reader->lengthInSamples, (juce::int64) (detectionSeconds * reader->sampleRate));
    // At least one sample is allocated, so channel 0 has a valid pointer even for an empty file;
    // the estimator is then given a length of 0.
    juce::AudioBuffer<float> buffer ((int)reader->numChannels, std::max (1, length));
    buffer.clear();
    if (length > 0 && !reader->read (&buffer, 0, length, 0, true, true))
        return serviceError (core::ErrorCode::fileAccess, "Could not read the audio file.");
    // The estimator takes a single channel, so the others are summed into channel 0.
    for (int channel = 1; channel < buffer.getNumChannels(); ++channel)
        buffer.addFrom (0, 0, buffer, channel, 0, length);

    const auto bpm = dsp::analysis::TempoEstimator::estimate (
        { buffer.getReadPointer (0), (size_t)std::max (0, length) }, reader->sampleRate);
    if (!bpm.has_value() || !std::isfinite (*bpm))
        return serviceError (core::ErrorCode::invalidRequest,
                             "No tempo detected (too short or no clear rhythm). Please enter the tempo.");
    return std::round (*bpm * 100.0) / 100.0;
}

core::Result<void> ClipService::setFollowsTempo (const Ids& ids, bool follow, double bpm)
{
    if (auto unlocked = checkUnlocked (ids); !unlocked)
        return unlocked;

    struct Planned
    {
        te::WaveAudioClip* clip;
        double bpm;
    };
    // Tempos are collected for the whole selection before anything is changed. If detection fails
    // for one clip, the call returns with no clip altered and no undo step opened. Ids that are
    // not audio clips are skipped.
    juce::Array<Planned> plan;
    for (const auto& id : ids)
    {
        auto* clip = dynamic_cast<te::WaveAudioClip*> (findClip (id));
        if (clip == nullptr)
            continue;
        double tempo = bpm;
        if (follow && !(bpm > 0.0))
        {
            auto detected = detectTempo (id);
            if (!detected)
                return std::unexpected (detected.error());
            tempo = *detected;
        }
        plan.add ({ clip, tempo });
    }
    if (plan.isEmpty())
        return serviceError (core::ErrorCode::invalidRequest, "No audio clips in the selection.");

    project.beginUndoStep (follow ? TRANS ("Follow project tempo") : TRANS ("Original tempo"));
    auto& tempoMap = project.getEdit()->getTempoSequence();
    for (auto& [clip, tempo] : plan)
    {
        // Taken before the mode changes, because the new length is worked out from the old
        // position.
        const auto position = clip->getPosition();
        if (follow)
        {
            if (clip->getTimeStretchMode() == te::TimeStretcher::disabled)
                clip->setTimeStretchMode (te::TimeStretcher::signalsmithDefault);
            auto loopInfo = clip->getLoopInfo();
            loopInfo.setBpm (tempo, clip->getWaveInfo());
            clip->setLoopInfo (loopInfo);
            // Beats held by the audio the clip covers now: 4 s at speed 1 and 120 bpm are 8 beats.
            // The end is then placed 8 beats after the start on the tempo map, which at a steady
            // 100 bpm makes the clip 4.8 s long.
            const double contentBeats = position.getLength() * clip->getSpeedRatio() * tempo / 60.0;
            clip->setAutoTempo (true);
            const double newEnd = tempoMap.toTime (tempoMap.toBeats (position.getStart()) + contentBeats);
            clip->setLength (newEnd - position.getStart(), true);
        }
        else
        {
            // The way back: the beats spanned on the tempo map are turned into seconds at the
            // file's own tempo, so 8 beats at 120 bpm and speed 1 give 4 s.
            const double beats = tempoMap.toBeats (position.getEnd()) - tempoMap.toBeats (position.getStart());
            const double fileTempo = clip->getLoopInfo().getBpm (clip->getWaveInfo());
            clip->setAutoTempo (false);
            // Both values are divisors; if either is not positive, no new length is set.
            if (fileTempo > 0.0 && clip->getSpeedRatio() > 0.0)
                clip->setLength (beats * 60.0 / fileTempo / clip->getSpeedRatio(), true);
        }
    }
    return {};
}
} // namespace nq::services
