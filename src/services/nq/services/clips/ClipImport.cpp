// Bringing audio and MIDI files into the project as clips and takes.
#include "nq/services/clips/ClipService.h"

#include "nq/services/mixing/BakeLock.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/ServiceError.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/TempoSequence.h"
#include "nq/te/model/WaveAudioClip.h"
#include "nq/te/playback/ClipAudioCache.h"
#include "nq/te/playback/StereoDownmix.h"
#include "nq/te/render/MidiFileReading.h"

#include "nq/midifile/BoundedMidiFile.h"
#include "nq/midifile/FrameTiming.h"

namespace nq::services
{
namespace
{
/** One list per note-bearing track of the file, in file order; empty when unreadable. A file timed
    in frames has its seconds placed through secondsToBeats (counting alone may pass any). */
juce::OwnedArray<te::MidiList> readMidiTracks (const juce::File& file,
                                               const std::function<double (double)>& secondsToBeats)
{
    juce::OwnedArray<te::MidiList> lists;
    juce::Array<double> tempoBeats, bpms;
    juce::Array<int> numerators, denominators;
    double songLength = 0.0;
    if (!te::readSeparateTracksFromFile (file, lists, tempoBeats, bpms, numerators, denominators, songLength, false,
                                         secondsToBeats))
        lists.clear();
    for (int i = lists.size(); --i >= 0;)
        if (lists[i]->getNotes().isEmpty())
            lists.remove (i);
    return lists;
}

juce::String pathOf (const juce::File& f) { return f.getFullPathName(); }

/** Why a file that gave no notes was refused: a frame timing the standard does not know is named as such. */
core::Error midiRefusal (const juce::File& file)
{
    if (const auto read = midifile::readMidiFile (file))
        if (const auto format = read->getTimeFormat();
            midifile::isFrameTiming (format) && !midifile::frameTicksPerSecond (format))
            return serviceError (core::ErrorCode::unsupportedContent,
                                 "The MIDI file counts time in frames at {fps} frames per second and "
                                 "{ticks} ticks per frame, which no MIDI file can: {path}",
                                 { { "fps", juce::String (midifile::frameRateCode (format)) },
                                   { "ticks", juce::String (format & 0xff) },
                                   { "path", pathOf (file) } })
                .error();
    return serviceError (core::ErrorCode::unsupportedContent, "The MIDI file is not readable or has no notes: {path}",
                         { { "path", pathOf (file) } })
        .error();
}

/** What the user should know of the clips made from a MIDI file that was read, translated. */
juce::StringArray midiImportNotices (const juce::File& file, int trackIndex, int noteTracks)
{
    juce::StringArray notices;
    const auto read = midifile::readMidiContent (file);
    if (!read)
        return notices;
    const auto name = file.getFileName();
    if (read->cutShort)
        notices.add (plugins::i18n::format (
            TRANS ("{file} is cut short: its last track holds the notes up to where the file ends."),
            { { "file", name } }));
    if (read->format == 2 && noteTracks > 1)
        notices.add (plugins::i18n::format (
            trackIndex < 0 ? TRANS ("{file} holds independent patterns: this clip plays them all at once.")
                           : TRANS ("{file} holds independent patterns: each comes in as a clip of its own."),
            { { "file", name } }));
    return notices;
}

/** The earliest start from `from` on where a clip ending at `endFor (start)` covers none of the
    track's clips: each clip in the way moves the start to its end, until none is in the way. */
template <typename EndFor>
double firstFreeStart (const te::AudioTrack& track, double from, EndFor endFor)
{
    constexpr double touching = 1.0e-6; // clips that only meet do not overlap
    auto at = from;
    for (bool moved = true; moved;)
    {
        moved = false;
        const auto end = endFor (at);
        for (auto* clip : track.getClips())
        {
            const auto position = clip->getPosition();
            if (position.getStart() < end - touching && position.getEnd() > at + touching)
            {
                at = position.getEnd();
                moved = true;
            }
        }
    }
    return at;
}

/** An error naming the file and the reason unless the engine can read it as audio. */
core::Result<void> checkReadable (te::Engine& engine, const juce::File& file)
{
    const te::AudioFile audio (engine, file);
    if (audio.isValid())
        return {};
    return serviceError (core::ErrorCode::unsupportedContent, "The audio file is not readable: {path} ({reason})",
                         { { "path", pathOf (file) }, { "reason", audio.getReadProblem() } });
}

/** What the user should know of a clip made from the file, translated. */
juce::StringArray importNotices (const te::AudioFile& audio, const juce::File& shownAs)
{
    juce::StringArray notices;
    const auto info = audio.getInfo();
    if (info.isCutShort)
        notices.add (plugins::i18n::format (
            TRANS ("{file} is cut short: the clip holds the {seconds} s that are there."),
            { { "file", shownAs.getFileName() }, { "seconds", juce::String (info.getLengthInSeconds(), 2) } }));
    if (info.numChannels > 2)
        notices.add (plugins::i18n::format (
            info.numChannels == 6 || info.numChannels == 8
                ? TRANS ("{file} has {layout}: the track plays it mixed down to stereo by the "
                         "standard downmix (centre and surrounds at -3 dB, the LFE channel left "
                         "out).")
                : TRANS ("{file} has {layout}: the track plays it mixed down to stereo by the "
                         "standard downmix (centre and surrounds at -3 dB)."),
            { { "file", shownAs.getFileName() }, { "layout", te::downmixLayoutName (info.numChannels) } }));
    return notices;
}
} // namespace

core::Result<juce::String> ClipService::importAudioFile (te::AudioTrack& track, const juce::File& file, double start,
                                                         ImportPlacement placement, juce::StringArray* notices)
{
    if (auto unlocked = bakeLock::checkClipsUnlocked (track); !unlocked)
        return std::unexpected (unlocked.error());
    project.beginUndoStep (TRANS ("Import audio file"));
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");

    // checked before it is copied: a refused file leaves nothing behind in the project
    if (auto refused = checkReadable (te::getEngine (*edit), file); !refused)
        return std::unexpected (refused.error());
    auto used = ensureInProject (file);
    if (!used)
        return std::unexpected (used.error());

    const te::AudioFile audio (edit->engine, *used);
    if (auto refused = checkReadable (te::getEngine (*edit), *used); !refused)
        return std::unexpected (refused.error());

    const double length = audio.getLength();
    double at = start > 0.0 ? start : 0.0;
    if (placement == ImportPlacement::clearOfClips)
        at = firstFreeStart (track, at, [length] (double s) { return s + length; });
    const te::ClipPosition position { { at, at + length }, 0.0 };
    auto* clip = track.insertWaveClip (used->getFileNameWithoutExtension(), *used, position, false);
    if (clip == nullptr)
        return serviceError (core::ErrorCode::failed, "Could not create the clip.");
    if (notices != nullptr)
        notices->addArray (importNotices (audio, file));
    return clip->itemID.toString();
}

core::Result<void> ClipService::addTakeFromFile (const juce::String& id, const juce::File& file)
{
    if (auto unlocked = checkUnlocked ({ id }); !unlocked)
        return unlocked;
    auto* clip = dynamic_cast<te::WaveAudioClip*> (findClip (id));
    if (clip == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "Takes from files are only available for audio clips.");
    if (!file.existsAsFile())
        return serviceError (core::ErrorCode::notFound, "File not found: {path}", { { "path", pathOf (file) } });

    // A file that is no audio would become a silent take while the call reports success.
    if (auto refused = checkReadable (te::getEngine (clip->edit), file); !refused)
        return std::unexpected (refused.error());
    auto used = ensureInProject (file);
    if (!used)
        return std::unexpected (used.error());

    project.beginUndoStep (TRANS ("Add take"));
    if (clip->hasAnyTakes())
    {
        clip->addTake (*used);
        return {};
    }
    clip->addTake (clip->getOriginalFile());
    clip->addTake (*used);
    clip->setCurrentTake (0);
    return {};
}

PlaybackPreparation ClipService::getPlaybackPreparation() const
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return {};
    const auto progress = edit->getClipAudioCache().getConversionProgress();
    return { progress.jobs, juce::jlimit (0.0, 1.0, progress.done), progress.fileName };
}

void ClipService::cancelPlaybackPreparation()
{
    if (auto* edit = project.getEdit())
        edit->getClipAudioCache().cancelConversions();
}

int ClipService::countMidiTracks (const juce::File& file)
{
    return readMidiTracks (file, [] (double seconds) { return seconds * 2.0; }).size();
}

core::Result<juce::String> ClipService::importMidiFile (te::AudioTrack& track, const juce::File& file, double start,
                                                        int trackIndex, ImportPlacement placement,
                                                        juce::StringArray* notices)
{
    if (auto unlocked = bakeLock::checkClipsUnlocked (track); !unlocked)
        return std::unexpected (unlocked.error());
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");

    // A file timed in frames gives seconds after the clip's start: they land on the project's beats there.
    const double from = start > 0.0 ? start : 0.0;
    auto& tempo = edit->getTempoSequence();
    const auto lists = readMidiTracks (file, [&tempo, from] (double seconds)
                                       { return tempo.toBeats (from + seconds) - tempo.toBeats (from); });
    if (lists.isEmpty())
        return std::unexpected (midiRefusal (file));
    if (trackIndex >= lists.size())
        return serviceError (core::ErrorCode::invalidRequest, "The MIDI file does not have that many tracks.");

    te::MidiList merged;
    for (int i = 0; i < lists.size(); ++i)
        if (trackIndex < 0 || i == trackIndex)
            merged.addFrom (*lists[i], nullptr);
    double contentBeats = 1.0;
    for (auto* note : merged.getNotes())
        contentBeats = std::max (contentBeats, note->getStartBeat() + note->getLengthBeats());

    project.beginUndoStep (TRANS ("Import MIDI file"));
    double at = from;
    auto endFor = [&tempo, contentBeats] (double s) { return tempo.toTime (tempo.toBeats (s) + contentBeats); };
    if (placement == ImportPlacement::clearOfClips)
        at = firstFreeStart (track, at, endFor);
    const double end = endFor (at);

    auto name = file.getFileNameWithoutExtension();
    if (trackIndex >= 0 && lists.size() > 1)
        name << " " << (trackIndex + 1);

    auto* clip = track.insertMIDIClip (name, { at, end }, nullptr);
    if (clip == nullptr)
        return serviceError (core::ErrorCode::failed, "Could not create the MIDI clip.");
    clip->getSequence().addFrom (merged, edit->getUndoManagerPtr());
    // Told once per file: a drop imports its tracks one by one from index 0.
    if (notices != nullptr && trackIndex <= 0)
        notices->addArray (midiImportNotices (file, trackIndex, lists.size()));
    return clip->itemID.toString();
}
} // namespace nq::services
