#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nq::te
{
class AudioTrack;
class FolderTrack;
} // namespace nq::te

namespace nq::services
{
/** What a track is for; stored nowhere, derived from the track's properties and plug-ins. */
enum class TrackKind : int
{
    audio = 0,
    instrument = 1,
    group = 2,
    fx = 3,
    rackOutput = 4,
    externalMidi = 5
};

/** The 16 default track colours; index them modulo 16. */
const juce::Array<juce::Colour>& trackPalette();

/** Everything a track header, mixer strip or inspector shows about one audio track. */
struct TrackInfo
{
    juce::String name;
    juce::Colour colour; // the palette colour of its position when the track has none of its own
    bool hidden = false;
    TrackKind kind = TrackKind::audio;
    int channels = 2; // 1 or 2
    juce::String inputId; // empty: no input
    juce::String outputId;
    juce::String outputName;
    bool isInstrument = false;
    juce::String instrumentName; // the last synth of the chain
    bool muted = false;
    bool solo = false;
    bool armed = false;
    bool baked = false;
    juce::String bakedInto; // the baked track this one plays into
    bool inRack = false;
};

/** One note of a MIDI clip as a rectangle in edit time. */
struct NoteInfo
{
    int note = 0;
    double start = 0.0; // seconds
    double length = 0.0; // seconds
    int velocity = 0;
};

/** Everything a clip view needs of one audio or MIDI clip. */
struct ClipInfo
{
    juce::String id;
    juce::String name;
    bool isMidi = false;
    juce::Array<NoteInfo> notes;
    juce::File file; // the audio clip's source
    bool offline = false; // an audio clip whose source file is not there: it plays as silence
    double start = 0.0, length = 0.0, offset = 0.0;
    bool muted = false;
    bool reversed = false;
    bool autoTempo = false;
    double bpm = 0.0; // the source's tempo from its loop information; 0 when unknown
    double speedRatio = 1.0;
    float pitchChange = 0.0f;
    double fadeIn = 0.0, fadeOut = 0.0;
    float gainDb = 0.0f;
    int numTakes = 0;
    int currentTake = 0;
    juce::StringArray takeNames;
    bool showingTakes = false;
};

/** The summary of one folder track. */
struct FolderInfo
{
    juce::String name;
    juce::Colour colour; // as stored
    bool collapsed = false;
    bool muted = false;
    bool solo = false;
    int childCount = 0; // audio and folder tracks directly inside
};

/** One row of the arrangement: a track or a folder, with its nesting depth. */
struct TrackListEntry
{
    te::AudioTrack* track = nullptr;
    te::FolderTrack* folder = nullptr;
    int depth = 0;
};

/** An input a track can record from. */
struct AudioInputInfo
{
    juce::String id;
    juce::String name;
    int channels = 1; // of a wave input; 1 for every other input
};

/** An output a track can play to: "master", "device:<id>" or a group track's id. */
struct OutputInfo
{
    juce::String id;
    juce::String name;
};

/** A physical audio port of the audio interface. */
struct StudioPort
{
    juce::String id;
    juce::String name; // made from its channels: "Input 1+2"
    juce::String alias; // the user's name, empty when none
    bool isInput = true;
    int channels = 0;
};
} // namespace nq::services
