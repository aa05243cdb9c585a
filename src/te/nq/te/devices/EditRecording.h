#pragma once

#include "nq/te/devices/RecordingCapture.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace nq::te
{
class Edit;
class AudioTrack;
class Clip;
class MidiClip;
class WaveInputDevice;

/** The message thread's part of recording: what the armed inputs of an edit record into,
    and the clips a finished recording leaves. */
/** Where the recording is placed and what it records, in timeline samples. */
struct Settings
{
    double sampleRate = 48000.0;
    juce::int64 rangeStart = 0, rangeEnd = std::numeric_limits<juce::int64>::max();
    bool looping = false;
    juce::int64 loopStart = 0, loopEnd = 0;
    int latency = 0;
};

/** A capture of every input armed for some track of the edit, files made and opened; null
    when nothing is armed. Inputs whose file cannot be made are left out and logged. */
std::unique_ptr<RecordingCapture> prepare (Edit&, const Settings&);

/** A new, empty file for a recording on the track: the engine behaviour's choice, or the
    track's name in the edit's temporary folder. The file is made at once, so that the
    next recording asking for a name gets another. Empty when it cannot be made. */
juce::File createFileForNewRecording (Edit&, AudioTrack&, const juce::String& fileExtension);

/** A writer for the input's format and bit depth (a depth the format lacks falls back to 24);
    the extension the format writes is put into `extension`. */
std::unique_ptr<juce::AudioFormatWriter> createWriter (Edit&, const WaveInputDevice&, const juce::File&,
                                                       double sampleRate, int numChannels);
juce::String getFileExtension (Edit&, const WaveInputDevice&);

/** Adds recorded MIDI to the clip: notes paired by channel and key (one still held ends at
    `stopSample`), and controllers, pitch wheel, pressure, aftertouch and program changes. */
void addRecordedMidi (MidiClip&, const std::vector<RecordedMidiEvent>&, juce::int64 stopSample, double rate,
                      juce::UndoManager*);
/** The timeline sample just after the last note end or event of the recorded MIDI (the
    lowest number when there is nothing). */
juce::int64 getRecordedMidiEnd (const std::vector<RecordedMidiEvent>&, juce::int64 stopSample);

/** Puts what the finished capture recorded into the edit as one undoable transaction;
    MIDI notes still held end at `stopSample`. Returns the new clips. */
juce::Array<Clip*> commit (Edit&, RecordingCapture&, juce::int64 stopSample);
} // namespace nq::te
