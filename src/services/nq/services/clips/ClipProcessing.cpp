// Destructive processing of audio clips into new files, and normalising by clip gain.
#include "nq/services/clips/ClipService.h"

#include "nq/services/clips/AudioEditService.h"
#include "nq/services/clips/ProcessedAudioFiles.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/ServiceError.h"

#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/model/WaveAudioClip.h"

#include <cmath>

namespace nq::services
{
namespace
{
// Matches the 20 minutes named in readClipAudio's error text. At 48 kHz in stereo, that many float
// samples take about 460 MB.
constexpr double longestClipAudio = 1200.0; // seconds decoded into memory at most
// Serves as a floor in two places: amplify turns a gain at or below it into pure silence, and
// normalizeClips rates no peak lower than this.
constexpr float silentDb = -100.0f;
// In dB, and applied in both directions: normalizeClips neither raises nor lowers a clip by more
// than this.
constexpr float largestNormalizeGain = 24.0f;
constexpr float largestAmplifyGain = 100.0f; // dB; far above it float samples overflow

// Sample 0 of the buffer is where the clip starts playing, not where its source file begins. The
// rate is the file's own and is reused when the result is written.
struct ClipAudio
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
};

// The undo name is looked up through TRANS when the step is opened; the suffix goes into the file
// name as it stands.
struct ProcessNames
{
    const char* undoName;
    const char* suffix;
};

ProcessNames namesOf (ClipService::AudioProcess process)
{
    using P = ClipService::AudioProcess;
    switch (process)
    {
        case P::silence: return { "Silence", "Stille" };
        case P::invertPhase: return { "Invert phase", "Phase" };
        case P::reverse: return { "Reverse section", "Rueckwaerts" };
        case P::normalizeSection: return { "Normalize section", "Normalisiert" };
        case P::amplify: return { "Amplify", "Gain" };
        case P::fadeIn: return { "Fade-in", "FadeIn" };
        case P::fadeOut: return { "Fade-out", "FadeOut" };
    }
    // Reached only by a value outside the listed cases, which still gets usable names.
    return { "Edit", "Bearbeitet" };
}

// Source seconds per second of clip time, used to turn clip positions into file positions. Zero,
// negative and non-finite ratios count as 1, so the sample arithmetic stays finite.
double speedOf (const te::WaveAudioClip& clip)
{
    const double speed = clip.getSpeedRatio();
    return speed > 0.0 && std::isfinite (speed) ? speed : 1.0;
}

/** The part of the clip's source file that the clip plays, at the file's own rate. */
core::Result<ClipAudio> readClipAudio (te::WaveAudioClip& clip)
{
    const auto file = clip.getOriginalFile();
    std::unique_ptr<juce::AudioFormatReader> reader (
        file.existsAsFile() ? clip.edit.engine.getAudioFileFormatManager().createReaderFor (file) : nullptr);
    // Written as a negated comparison so that a NaN rate is refused too.
    if (reader == nullptr || !(reader->sampleRate > 0.0) || !std::isfinite (reader->sampleRate))
        return serviceError (core::ErrorCode::fileAccess, "The audio file is not readable: {path}",
                             { { "path", file.getFullPathName() } });

    const double speed = speedOf (clip);
    const auto position = clip.getPosition();
    // Offset and length are in clip time and are scaled by the speed to reach source samples. At
    // speed 2 and 48 kHz, an offset of 1.5 s gives first = 144000, and a length of 3 s gives count
    // = 288000.
    const auto first = (juce::int64)std::llround (speed * position.getOffset() * reader->sampleRate);
    auto count = (juce::int64)std::llround (speed * position.getLength() * reader->sampleRate);
    // Trims the count to what the file still holds: with 480000 samples and first at 400000, a
    // count of 144000 becomes 80000. A clip starting past the end of the file gives 0 rather than
    // a negative count.
    count = std::max<juce::int64> (0, std::min (count, reader->lengthInSamples - std::max<juce::int64> (first, 0)));
    // Tested before the buffer is allocated, which also keeps the count small enough for the int
    // casts below at usual rates.
    if ((double)count / reader->sampleRate > longestClipAudio)
        return serviceError (core::ErrorCode::invalidRequest,
                             "The recording is longer than 20 minutes. Split the clip first.");

    ClipAudio audio;
    audio.sampleRate = reader->sampleRate;
    audio.buffer.setSize ((int)reader->numChannels, (int)count);
    audio.buffer.clear();
    if (count > 0 && !reader->read (&audio.buffer, 0, (int)count, first, true, true))
        return serviceError (core::ErrorCode::fileAccess, "Could not read the audio file.");
    return audio;
}

// Works in place and changes only the samples from first up to first + count. It does no bounds
// check; processAudio passes a range from sectionOf, which lies within the buffer and is never
// empty.
void applyProcess (juce::AudioBuffer<float>& buffer, int first, int count, ClipService::AudioProcess process,
                   float gainDb)
{
    using P = ClipService::AudioProcess;
    const int channels = buffer.getNumChannels();
    switch (process)
    {
        case P::silence:
            for (int c = 0; c < channels; ++c)
                buffer.clear (c, first, count);
            break;
        case P::invertPhase:
            for (int c = 0; c < channels; ++c)
                buffer.applyGain (c, first, count, -1.0f);
            break;
        case P::reverse:
            for (int c = 0; c < channels; ++c)
            {
                auto* samples = buffer.getWritePointer (c, first);
                std::reverse (samples, samples + count);
            }
            break;
        case P::normalizeSection:
        {
            // One peak is taken over all channels, so their balance is kept: peaks of 0.5 and 0.25
            // both get a gain of 2 and end at 1.0 and 0.5. A silent section is left alone, which
            // avoids dividing by zero.
            float peak = 0.0f;
            for (int c = 0; c < channels; ++c)
                peak = std::max (peak, buffer.getMagnitude (c, first, count));
            if (peak > 0.0f)
                buffer.applyGain (first, count, 1.0f / peak);
            break;
        }
        case P::amplify:
        {
            // A gain that is no number leaves the level alone, so no file is filled with NaN.
            const float dB = std::isfinite (gainDb) ? std::min (gainDb, largestAmplifyGain) : 0.0f;
            // Converts dB to a linear factor: 20 dB gives 10, -20 dB gives 0.1, and the 100 dB cap
            // gives 100000.
            buffer.applyGain (first, count, dB <= silentDb ? 0.0f : std::pow (10.0f, 0.05f * dB));
            break;
        }
        case P::fadeIn:
        case P::fadeOut:
            for (int c = 0; c < channels; ++c)
            {
                auto* samples = buffer.getWritePointer (c, first);
                for (int i = 0; i < count; ++i)
                {
                    // Dividing by count, not count - 1, also works for a single sample. With four
                    // samples a fade-in multiplies by 0, 0.25, 0.5 and 0.75, a fade-out by 1,
                    // 0.75, 0.5 and 0.25.
                    const float rising = (float)i / (float)count;
                    samples[i] *= process == P::fadeIn ? rising : 1.0f - rising;
                }
            }
            break;
    }
}

/** The section as a sample range of the decoded clip audio; nothing when it is empty. */
std::optional<juce::Range<int>> sectionOf (const ClipAudio& audio, double speed,
                                           const std::optional<ClipService::ClipRange>& section)
{
    const auto length = (juce::int64)audio.buffer.getNumSamples();
    if (!section)
        return length > 0 ? std::optional (juce::Range<int> (0, (int)length)) : std::nullopt;

    // Section times are seconds of clip time counted from the clip's start. At speed 2 and 48 kHz,
    // a section of 1–2 s covers samples 96000 to 192000.
    const double factor = speed * audio.sampleRate;
    const double startSamples = section->start * factor, endSamples = section->end * factor;
    if (!std::isfinite (startSamples) || !std::isfinite (endSamples))
        return std::nullopt;
    // The inner clamp keeps huge values within what llround can return; the outer one moves a
    // start before the clip to 0 and one behind it to the end.
    const auto first = std::clamp<juce::int64> (std::llround (std::clamp (startSamples, -1.0e15, 1.0e15)), 0, length);
    const auto last = std::llround (std::clamp (endSamples, -1.0e15, 1.0e15));
    // Refuses reversed sections, those rounding to less than one sample, and those wholly outside
    // the audio. A section that only overruns the end is shortened instead.
    if (last < first || std::min (last, length) - first < 1)
        return std::nullopt;
    return juce::Range<int> ((int)first, (int)std::min (last, length));
}
} // namespace

// Runs in two passes: first each audio clip is read, processed and written to a new file, then all
// clips are switched over in one undo step. An error in the first pass returns before any clip has
// changed. Clips that are not audio are skipped.
core::Result<void> ClipService::processAudio (const Ids& ids, AudioProcess process, std::optional<ClipRange> section,
                                              float gainDb)
{
    if (auto unlocked = checkUnlocked (ids); !unlocked)
        return unlocked;
    // Without a project the Audio folder would land in the file system's root.
    if (!project.hasProject() || project.getProjectFolder() == juce::File())
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    auto audioFolder = audioFolderOf (project.getProjectFolder());
    if (!audioFolder)
        return std::unexpected (audioFolder.error());
    const auto names = namesOf (process);

    std::vector<std::pair<te::WaveAudioClip*, juce::File>> written;
    for (const auto& id : ids)
    {
        auto* clip = dynamic_cast<te::WaveAudioClip*> (findClip (id));
        if (clip == nullptr)
            continue;
        // readClipAudio finds the clip's sound from offset, length and speed ratio alone.
        // Reversal, tempo following and warping are not part of that calculation, so such clips
        // are refused here.
        if (clip->getIsReversed())
            return serviceError (core::ErrorCode::invalidRequest,
                                 "Not possible on reversed clips. Turn off \"Reverse\" first.");
        if (clip->getAutoTempo())
            return serviceError (
                core::ErrorCode::invalidRequest,
                "Not possible while the clip follows the project tempo. Turn off \"Follow tempo\" first.");
        if (clip->getWarpTime())
            return serviceError (core::ErrorCode::invalidRequest,
                                 "Not possible while the clip is warped. Remove the warp first.");

        auto audio = readClipAudio (*clip);
        if (!audio)
            return std::unexpected (audio.error());
        // Worked out anew for each clip, because the same section in seconds gives different
        // samples at another speed or file rate.
        const auto range = sectionOf (*audio, speedOf (*clip), section);
        if (!range)
            return serviceError (core::ErrorCode::invalidRequest, "The section is empty.");
        applyProcess (audio->buffer, range->getStart(), range->getLength(), process, gainDb);

        const auto target =
            freeFileFor (*audioFolder, juce::File::createLegalFileName (clip->getName()) + " " + names.suffix + ".wav");
        if (auto result = writeFloatWav (target, audio->buffer, audio->sampleRate); !result)
            return result;
        written.emplace_back (clip, target);
    }
    if (written.empty())
        return serviceError (core::ErrorCode::invalidRequest, "No audio clips in the selection.");

    project.beginUndoStep (TRANS (names.undoName));
    auto* undoManager = &project.getEdit()->getUndoManager();
    for (auto& [clip, file] : written)
    {
        project.registerProjectFile (file);
        clip->getSourceFileReference().setToFile (file, true, false);
        // The new file starts with the first sample the clip played, so an old offset of 1.5 s
        // would now skip the opening. The speed ratio stays: at speed 2 a 3 s clip was written as
        // 6 s of audio and still fills its length.
        clip->setOffset (0.0);
        // These properties were stored while the clip played its previous source. Removing them
        // through the undo manager lets undo bring them back.
        clip->state.removeProperty (AudioEditService::pitchSourceProperty, undoManager);
        clip->state.removeProperty (AudioEditService::pitchEditsProperty, undoManager);
    }
    return {};
}

core::Result<void> ClipService::invertPhase (const Ids& ids)
{
    return processAudio (ids, AudioProcess::invertPhase, std::nullopt, 0.0f);
}

// Writes no file: it measures the peak of each clip's source audio and sets the clip gain from it.
// The clip's present gain is not part of the measurement, so repeating the call does not add up.
core::Result<void> ClipService::normalizeClips (const Ids& ids, float targetDb)
{
    if (auto unlocked = checkUnlocked (ids); !unlocked)
        return unlocked;

    std::vector<std::pair<te::WaveAudioClip*, float>> gains;
    for (const auto& id : ids)
    {
        auto* clip = dynamic_cast<te::WaveAudioClip*> (findClip (id));
        if (clip == nullptr)
            continue;
        auto audio = readClipAudio (*clip);
        if (!audio)
            return std::unexpected (audio.error());
        const auto& buffer = audio->buffer;
        if (buffer.getNumSamples() == 0)
            continue;
        float peak = 0.0f;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            peak = std::max (peak, buffer.getMagnitude (c, 0, buffer.getNumSamples()));
        // Silent clips are passed over, as no gain could bring them to the target and the
        // logarithm of zero is not finite.
        if (!(peak > 0.0f))
            continue;
        const float peakDb = std::max (silentDb, 20.0f * std::log10 (peak));
        const float target = std::isfinite (targetDb) ? targetDb : 0.0f;
        // With a target of 0 dB, a peak of 0.5 (about -6 dB) gets about +6 dB. A peak of 0.01 (-40
        // dB) would need +40 dB and is held at +24 dB.
        gains.emplace_back (clip, std::clamp (target - peakDb, -largestNormalizeGain, largestNormalizeGain));
    }
    if (gains.empty())
        return serviceError (core::ErrorCode::invalidRequest, "No audible audio clips in the selection.");

    // Gains are set only after all clips have been measured, so an unreadable file leaves the
    // whole selection unchanged.
    project.beginUndoStep (TRANS ("Normalize"));
    for (auto& [clip, gain] : gains)
        clip->setGainDB (gain);
    return {};
}
} // namespace nq::services
