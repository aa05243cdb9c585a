#pragma once

#include "nq/services/project/ProjectService.h"
#include "nq/services/project/EditTreeService.h"
#include "nq/services/timeline/TimelineTypes.h"

#include "nq/core/Error.h"

#include <juce_events/juce_events.h>

#include <vector>

namespace nq::services
{
/** The scales offered for keys; stored as their number. */
enum class ScaleKind : std::int32_t
{
    Major = 0,
    Minor = 1,
    Dorian = 2,
    Phrygian = 3,
    Lydian = 4,
    Mixolydian = 5,
    Locrian = 6,
    HarmonicMinor = 7,
    MelodicMinor = 8
};

/** Diatonic triads (0) or seventh chords (anything else). */
enum class ChordKind : std::int32_t
{
    Triad = 0,
    Seventh = 1
};

struct TempoPointInfo
{
    int index = 0;
    double startBeat = 0.0;
    double startSeconds = 0.0;
    double bpm = 120.0;
    bool ramp = false; // glides to the next point
};

struct TimeSignaturePointInfo
{
    int index = 0;
    double startBeat = 0.0;
    double startSeconds = 0.0;
    int bar = 1; // the bar that begins there, from 1
    int numerator = 4;
    int denominator = 4;
};

struct KeyPointInfo
{
    int index = 0;
    double startBeat = 0.0;
    double startSeconds = 0.0;
    int root = 0; // pitch class
    ScaleKind scale = ScaleKind::Major;
    juce::String name; // "C Major"
};

/** One change of a MIDI file's tempo map, with the whole state in force from there. */
struct MidiTempoChange
{
    double position = 0.0; // quarter notes from the file's start
    double bpm = 120.0;
    int numerator = 4;
    int denominator = 4;
};

/** Told when a tempo, time-signature or key point changes; several changes in one message-loop turn
    give one call. */
class SignatureServiceListener
{
public:
    virtual ~SignatureServiceListener() = default;
    virtual void signatureChanged() = 0;
};

/** The tempo, time-signature and key maps of the open project, the names of notes, scales,
    keys and chords, and taking over a MIDI file's tempo map. The first point of each map
    belongs to the project start: it is neither moved nor removed. Message thread only. */
class SignatureService : public EditTreeService<SignatureServiceListener>
{
public:
    explicit SignatureService (ProjectService& projectToUse);
    ~SignatureService() override;

    SignatureService (const SignatureService&) = delete;
    SignatureService& operator= (const SignatureService&) = delete;

    juce::Array<TempoPointInfo> getTempoPoints() const;
    /** Following ramps; 120 without a project. */
    double getTempoAt (double seconds) const;
    core::Result<void> setTempoPoint (int index, double bpm, bool ramp);
    core::Result<int> insertTempoPoint (double seconds, double bpm, bool ramp);
    core::Result<void> moveTempoPoint (int index, double seconds);
    core::Result<void> removeTempoPoint (int index);

    juce::Array<TimeSignaturePointInfo> getTimeSignaturePoints() const;
    /** Any numerator and denominator from 1 to 32. */
    core::Result<void> setTimeSignature (int index, TimeSignature);
    /** At the start of the bar the time lies in. */
    core::Result<int> insertTimeSignature (double seconds, TimeSignature);
    core::Result<void> removeTimeSignature (int index);

    juce::Array<KeyPointInfo> getKeyPoints() const;
    KeyPointInfo getProjectKey() const;
    KeyPointInfo getKeyAt (double seconds) const;
    core::Result<void> setKey (int index, int root, ScaleKind);
    core::Result<int> insertKey (double seconds, int root, ScaleKind);
    core::Result<void> moveKey (int index, double seconds);
    core::Result<void> removeKey (int index);

    static bool isSignatureTree (const juce::ValueTree&);

    //==============================================================================
    // Notes, scales, keys and chords.
    static juce::String getNoteName (int noteOrPitchClass);
    static juce::String getScaleName (ScaleKind);
    static juce::String getKeyName (int root, ScaleKind);
    static juce::Array<int> getScalePitchClasses (int root, ScaleKind);
    static bool isInScale (int note, int root, ScaleKind);
    static juce::Array<int> getChordNotes (int root, ScaleKind, int degree, ChordKind, int inversion, int octave);
    static juce::String getChordSymbol (int root, ScaleKind, int degree, ChordKind);
    static juce::String getDegreeName (int root, ScaleKind, int degree, ChordKind);

    //==============================================================================
    // Tempo from MIDI files.
    /** The file's tempo map in time order; empty when the file cannot be used or has no tempo. */
    static juce::Array<MidiTempoChange> readMidiFileTempo (const juce::File&);
    /** The file's map would change the project at that time. */
    bool midiFileTempoDiffers (const juce::File&, double seconds) const;
    /** Replaces the tempo and time signatures from the time on by the file's. */
    core::Result<void> applyMidiFileTempo (const juce::File&, double seconds);

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int) override;
    KeyPointInfo keyInfoFor (int index) const;
};
} // namespace nq::services
