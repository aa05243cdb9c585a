#pragma once

#include "nq/core/Error.h"
#include "nq/dsp/pitch/CorrectionCurve.h"
#include "nq/dsp/pitch/NoteSegmentation.h"
#include "nq/dsp/pitch/PitchCurve.h"
#include "nq/dsp/warp/WarpMap.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <memory>
#include <vector>

namespace nq::te
{
class Engine;
class WaveAudioClip;
} // namespace nq::te

namespace nq::services
{
class ProjectService;

/** The pitch curve and notes of one audio file; shared and never changed once built. */
struct PitchAnalysis
{
    dsp::pitch::PitchCurve curve;
    std::vector<dsp::pitch::Note> notes;
    double durationSeconds = 0.0;
};

/** Warp markers, audio quantise and pitch edits of the audio clip editor, on one wave clip at a time,
    named by its item id and looked up again for every call. What it writes lives in the
    edit (markers, warp flag, stretch mode). Message thread only. */
class AudioEditService
{
public:
    explicit AudioEditService (ProjectService& projectToUse);

    AudioEditService (const AudioEditService&) = delete;
    AudioEditService& operator= (const AudioEditService&) = delete;

    te::WaveAudioClip* findAudioClip (const juce::String& id) const;
    /** The clip's file before pitch editing, relative to the project folder. */
    static inline const juce::Identifier pitchSourceProperty { "nqPitchSource" };
    /** The clip's note edits as text, ten numbers per note. */
    static inline const juce::Identifier pitchEditsProperty { "nqPitchEdits" };

    /** The clip's audio before pitch editing. */
    juce::File originalFileOf (te::WaveAudioClip&) const;
    juce::File getOriginalFile (const juce::String& id) const;
    double getSourceLengthSeconds (const juce::String& id) const;
    double getWarpedLengthSeconds (const juce::String& id) const;
    /** Refuses clips on baked tracks and reversed clips. */
    core::Result<void> checkEditable (te::WaveAudioClip&) const;

    core::Result<std::vector<dsp::warp::WarpMarker>> getWarpMarkers (const juce::String& id) const;
    core::Result<void> setWarpMarkers (const juce::String& id, std::vector<dsp::warp::WarpMarker> markers);
    core::Result<void> clearWarp (const juce::String& id);
    /** Attack times in source seconds. */
    core::Result<std::vector<double>> detectOnsets (const juce::String& id, float sensitivity) const;
    /** Sets a warp marker for every attack, pulled towards the grid; gives their number. */
    core::Result<int> quantizeAudio (const juce::String& id, double grid, double gridOffset, float strength,
                                     float sensitivity);

    /** Decoded audio of a file with its sample rate. */
    struct DecodedAudio
    {
        juce::AudioBuffer<float> buffer;
        double sampleRate = 0.0;
    };
    /** Reads a whole file of at most 20 minutes. */
    static core::Result<DecodedAudio> readFile (te::Engine&, const juce::File&);
    /** The channels averaged into one. */
    static std::vector<float> monoOf (const juce::AudioBuffer<float>&);

    //==============================================================================
    // Pitch edits. The analysis of a file version is computed once and kept while the service lives.
    core::Result<std::shared_ptr<const PitchAnalysis>> analysePitch (const juce::String& id) const;
    /** One edit per note of the analysis, read from the clip; zero where it holds none. */
    core::Result<std::vector<dsp::pitch::NoteEdit>> getPitchEdits (const juce::String& id) const;
    /** Renders the edits into a new file and plays it; edits that change nothing remove pitch editing. */
    core::Result<void> applyPitchEdits (const juce::String& id, const std::vector<dsp::pitch::NoteEdit>& edits);

    /** The text form of note edits stored with a clip. */
    static juce::String pitchEditsToText (const std::vector<dsp::pitch::NoteEdit>&);

private:
    core::Result<void> removePitchEditing (te::WaveAudioClip&, const juce::File& original);

    ProjectService& project;
    mutable std::map<juce::String, std::shared_ptr<const PitchAnalysis>> pitchAnalyses;
};
} // namespace nq::services
