#pragma once

#include "nq/core/Error.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace nq::te
{
class AudioTrack;
class Clip;
class MidiList;
} // namespace nq::te

namespace nq::services
{
class ProjectService;

/** A clip on the clip clipboard. */
struct ClipboardEntry
{
    juce::ValueTree state; // a deep copy taken when copied
    double start = 0.0; // seconds after the earliest clip of the group
    int trackOffset = 0; // audio tracks below the topmost track of the group
};

/** One take of a clip. */
struct TakeInfo
{
    int index = 0;
    juce::String name; // without the engine's numbering
    bool isCurrent = false;
};

/** How far the cache files of long imported audio are written (they play once written). */
struct PlaybackPreparation
{
    int files = 0; // being converted or waiting for it; 0: nothing to show
    double done = 0.0; // share of the file being converted, 0..1
    juce::String fileName; // the file being converted
};

/** Edits clips of the open project as whole objects: lookup by id, the bake-lock check,
    deleting, moving, splitting, stretching, trimming, fades and gain, takes, the clip
    clipboard, and importing audio and MIDI files. Clips are named by their item id text and
    looked up again for every call. Each edit opens one named undo step. Message thread only. */
class ClipService
{
public:
    explicit ClipService (ProjectService& projectToUse);

    ClipService (const ClipService&) = delete;
    ClipService& operator= (const ClipService&) = delete;

    using Ids = juce::StringArray;

    te::Clip* findClip (const juce::String& id) const;
    /** Opens an undo step for a gesture that then calls setFades or setGainDb repeatedly. */
    void beginChange (const juce::String& undoStepName);
    /** Fails with the bake-lock error of the first clip whose track is locked. */
    core::Result<void> checkUnlocked (const Ids& ids) const;
    /** The file itself when it lies in the project folder, else a copy in its "Audio" folder. */
    core::Result<juce::File> ensureInProject (const juce::File& file);
    /** Clips that overlap the open range start..end, track by track. */
    Ids getClipsInRange (const juce::Array<te::AudioTrack*>& tracks, double start, double end) const;

    core::Result<void> deleteClips (const Ids& ids);
    core::Result<void> setPitch (const Ids& ids, float semitones);
    core::Result<void> setClipsReversed (const Ids& ids, bool reversed);
    core::Result<void> setClipsMuted (const Ids& ids, bool muted);
    core::Result<void> moveClip (const juce::String& id, double newStart);
    core::Result<void> splitClip (const juce::String& id, double time);
    core::Result<void> deleteClip (const juce::String& id);
    /** Changes the length by changing the speed, so the same audio fills it. */
    core::Result<void> stretchClip (const juce::String& id, double newLength);
    core::Result<void> trimClip (const juce::String& id, double newStart, double newEnd);
    core::Result<void> setFades (const juce::String& id, double fadeIn, double fadeOut);
    core::Result<void> setGainDb (const juce::String& id, float gainDb);

    //==============================================================================
    // Takes.
    core::Result<void> setShowingTakes (const juce::String& id, bool show);
    juce::Array<TakeInfo> getTakes (const juce::String& id) const;
    core::Result<void> setCurrentTake (const juce::String& id, int takeIndex);
    /** Makes the take sound from start to end only; returns the clip that now plays it. */
    core::Result<juce::String> useTakeForRange (const juce::String& id, int takeIndex, double start, double end);
    core::Result<void> unpackTakes (const juce::String& id);
    core::Result<void> deleteUnusedTakes (const juce::String& id);

    //==============================================================================
    // Clipboard, moving and duplicating groups of clips.
    bool hasClipboardContent() const { return !clipboard.isEmpty(); }
    juce::Array<ClipboardEntry> makeEntries (const Ids& ids) const;
    core::Result<void> copyClips (const Ids& ids);
    core::Result<void> cutClips (const Ids& ids);
    core::Result<Ids> pasteClips (te::AudioTrack& target, double time);
    core::Result<Ids> duplicateClips (const Ids& ids);
    /** Inserts the entries below the target track from the time on; callers open the undo step. */
    core::Result<Ids> insertEntries (const juce::Array<ClipboardEntry>& entries, te::AudioTrack& target, double time);
    core::Result<void> moveClips (const Ids& ids, double timeDelta, int trackOffset);
    static bool clipFitsTrack (const te::Clip&, te::AudioTrack&);
    static bool clipStateFitsTrack (const juce::ValueTree& clipState, te::AudioTrack&);

    //==============================================================================
    // Import.
    /** Where an import lands: at the time given (clips may overlap), or at the first place from
        that time on where it covers none of the track's clips. */
    enum class ImportPlacement
    {
        asGiven,
        clearOfClips
    };
    /** The new clip's id. Into notices (when given) go what the user should know of a clip that was
        made: a file cut short (the clip is as long as the audio that is there) or one of more
        channels than the track plays (mixed down to stereo), translated. */
    core::Result<juce::String> importAudioFile (te::AudioTrack& track, const juce::File& file, double start,
                                                ImportPlacement = ImportPlacement::asGiven,
                                                juce::StringArray* notices = nullptr);
    core::Result<void> addTakeFromFile (const juce::String& id, const juce::File& file);
    /** Note-bearing tracks of a standard MIDI file (0 when it cannot be read). */
    static int countMidiTracks (const juce::File& file);
    /** trackIndex counts note-bearing tracks; a negative index imports them all as one clip. Into notices
        (when given) go, with the first clip made from a file, a track cut short by the file's end (it holds
        what is there) and a file of independent patterns (each pattern a clip of its own), translated. */
    core::Result<juce::String> importMidiFile (te::AudioTrack& track, const juce::File& file, double start,
                                               int trackIndex, ImportPlacement = ImportPlacement::asGiven,
                                               juce::StringArray* notices = nullptr);
    /** The long audio files of the open project being made ready for playback in the background. */
    PlaybackPreparation getPlaybackPreparation() const;
    /** Stops making them ready: their clips stay silent until their file changes. */
    void cancelPlaybackPreparation();

    //==============================================================================
    /** Joins two or more clips of one track into one; gives the id of the joined clip. */
    core::Result<juce::String> mergeClips (const Ids& ids);

    //==============================================================================
    // Range edits and tempo.
    /** Cuts the range out of the tracks; closeGap moves what follows earlier by its length. */
    core::Result<void> deleteRange (const juce::Array<te::AudioTrack*>& tracks, double start, double end,
                                    bool closeGap);
    core::Result<void> splitAtRange (const juce::Array<te::AudioTrack*>& tracks, double start, double end);
    core::Result<void> insertSilence (const juce::Array<te::AudioTrack*>& tracks, double start, double end);
    /** The tempo of the clip's file from its first minute, to two decimals. */
    core::Result<double> detectTempo (const juce::String& id) const;
    /** Follows the project tempo (bpm 0 or less: detect each clip's) or plays at the original tempo. */
    core::Result<void> setFollowsTempo (const Ids& ids, bool follow, double bpm);

    //==============================================================================
    // Destructive processing and normalising.
    enum class AudioProcess
    {
        silence = 0,
        invertPhase = 1,
        reverse = 2,
        normalizeSection = 3,
        amplify = 4,
        fadeIn = 5,
        fadeOut = 6
    };
    /** A section in seconds from the clip's start on the timeline. */
    struct ClipRange
    {
        double start = 0.0;
        double end = 0.0;
    };
    /** Rewrites each audio clip's audio (or a section of it) into a new file in the project's
        "Audio" folder and points the clip at it; gainDb is used by amplify only. */
    core::Result<void> processAudio (const Ids& ids, AudioProcess process, std::optional<ClipRange> section,
                                     float gainDb);
    core::Result<void> invertPhase (const Ids& ids);
    /** Sets each clip's gain so that the peak of its audio meets the target level. */
    core::Result<void> normalizeClips (const Ids& ids, float targetDb);

private:
    ProjectService& project;
    juce::Array<ClipboardEntry> clipboard;
};
} // namespace nq::services
