/*
 * Turns armed inputs into open capture files before a recording, and the captured data into clips
 * after it. Preparing gathers the armed devices, makes one file and writer per wave input and one
 * collector per MIDI input, then starts the capture. Committing takes that capture back: audio
 * files become wave clips, split into takes when there was more than one pass, while MIDI events
 * are paired into notes and placed by beat. Positions stay in timeline samples until a clip range
 * or a beat is needed, and the capture's sample rate does that conversion.
 */
#include "nq/te/devices/EditRecording.h"

#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/EngineBase.h"
#include "nq/te/model/EngineBehaviour.h"
#include "nq/te/devices/InputDeviceInstance.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/devices/MidiInputDevice.h"
#include "nq/te/model/TempoSequence.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/model/WaveAudioClip.h"
#include "nq/te/devices/EditInputDevices.h"

#include <map>

namespace nq::te
{
namespace
{
// Sizes the capture's buffer at its start: at 48000 Hz, 4.0 * 48000 = 192000 samples.
constexpr double fifoSeconds = 4.0;

juce::AudioFormat* formatFor (Edit& edit, const WaveInputDevice& device)
{
    auto& formats = edit.engine.getAudioFileFormatManager().writeFormatManager();
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
        if (formats.getKnownFormat (i)->getFormatName() == device.getOutputFormat())
            return formats.getKnownFormat (i);
    return edit.engine.getAudioFileFormatManager().getWavFormat();
}

std::vector<AudioTrack*> armedTargets (Edit& edit, InputDeviceInstance& instance)
{
    std::vector<AudioTrack*> result;
    for (auto id : instance.getTargets())
        if (instance.isRecordingEnabled (id))
            if (auto* track = findAudioTrackForID (edit, id))
                result.push_back (track);
    return result;
}

double toSeconds (juce::int64 samples, double rate) { return (double)samples / rate; }
} // namespace

juce::String getFileExtension (Edit& edit, const WaveInputDevice& device)
{
    auto extensions = formatFor (edit, device)->getFileExtensions();
    return extensions.isEmpty() ? juce::String (".wav") : extensions[0];
}

juce::File createFileForNewRecording (Edit& edit, AudioTrack& track, const juce::String& fileExtension)
{
    auto file = edit.engine.getEngineBehaviour().getFileForNewAudioRecording (track, fileExtension);
    if (file == juce::File())
    {
        // A blank track name trims to nothing, so a fixed base name stands in. The suffix gains a
        // dot only when it lacks one: "wav" and ".wav" both end as ".wav".
        auto base = juce::File::createLegalFileName (track.getName().trim());
        if (base.isEmpty())
            base = "Aufnahme";
        auto suffix = fileExtension.startsWithChar ('.') ? fileExtension : "." + fileExtension;
        file = edit.getTempDirectory (true).getNonexistentChildFile (base, suffix, false);
    }
    if (file.exists())
        file = file.getNonexistentSibling (true); // never write over what is there
    // made now: the next name asked for must not be this one
    if (!file.create().wasOk())
    {
        juce::Logger::writeToLog ("Aufnahmedatei nicht angelegt: " + file.getFullPathName());
        return {};
    }
    return file;
}

std::unique_ptr<juce::AudioFormatWriter> createWriter (Edit& edit, const WaveInputDevice& device,
                                                       const juce::File& file, double sampleRate, int numChannels)
{
    auto* format = formatFor (edit, device);
    auto bits = device.getBitDepth();
    if (!format->getPossibleBitDepths().contains (bits))
        bits = 24;
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (!stream->openedOk())
        return {};
    // The stream opens an existing file at its end, so it is rewound and cut to zero length before
    // the format writes to it.
    stream->setPosition (0);
    stream->truncate();
    // When no writer can be made, the stream still belongs to the caller. The unique pointer
    // therefore keeps it until the writer exists; releasing it earlier would leak it, and not
    // releasing it at all would delete it twice.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, (unsigned int)numChannels, bits, {}, 0));
    if (writer != nullptr)
        stream.release(); // the writer owns it now
    return writer;
}

std::unique_ptr<RecordingCapture> prepare (Edit& edit, const Settings& settings)
{
    auto capture = std::make_unique<RecordingCapture>();
    capture->sampleRate = settings.sampleRate;
    capture->rangeStart = settings.rangeStart;
    capture->rangeEnd = settings.rangeEnd;
    capture->looping = settings.looping;
    capture->loopStart = settings.loopStart;
    capture->loopEnd = settings.loopEnd;
    capture->latency = settings.latency;

    for (auto* instance : edit.getEditInputDevices().getAllInputDevices())
    {
        auto targets = armedTargets (edit, *instance);
        auto& device = instance->getInputDevice();
        if (targets.empty() || !device.isEnabled())
            continue;
        if (auto* wave = dynamic_cast<WaveInputDevice*> (&device))
        {
            auto a = std::make_unique<AudioCapture>();
            a->device = wave;
            a->numChannels = juce::jlimit (1, 2, wave->getNumChannels());
            auto& channels = wave->getChannels();
            // A single channel fills both slots, and an input without channels gets -1 in both.
            // Channels {3} give 3 and 3; channels {3, 4} give 3 and 4.
            a->channels[0] = channels.empty() ? -1 : channels[0];
            a->channels[1] = channels.size() > 1 ? channels[1] : a->channels[0];
            for (auto* t : targets)
                a->targets.push_back (t->getItemID());
            // One file serves all targets of the input, named for the first of them. The list
            // cannot be empty here, as such inputs were skipped above.
            a->file = createFileForNewRecording (edit, *targets.front(), getFileExtension (edit, *wave));
            if (a->file == juce::File())
                continue;
            a->writer = createWriter (edit, *wave, a->file, settings.sampleRate, a->numChannels);
            if (a->writer == nullptr)
            {
                juce::Logger::writeToLog ("Aufnahme nicht gestartet: " + a->file.getFullPathName());
                // The file was already made on disk, so it is removed again when no writer can
                // fill it.
                a->file.deleteFile();
                continue;
            }
            capture->audio.push_back (std::move (a));
        }
        else if (auto* midi = dynamic_cast<MidiInputDevice*> (&device))
        {
            auto m = std::make_unique<MidiCapture>();
            m->device = midi;
            for (auto* t : targets)
                m->targets.push_back (t->getItemID());
            capture->midi.push_back (std::move (m));
        }
    }
    // Checked before the start, so a capture with nothing to record is never started.
    if (capture->audio.empty() && capture->midi.empty())
        return {};
    capture->start ((int)(fifoSeconds * settings.sampleRate));
    return capture;
}

namespace
{
/** Writes each loop pass into a file of its own, each starting at `clipStart` (silence
    before a pass that began later). */
juce::Array<juce::File> splitTakes (Edit& edit, AudioCapture& a, AudioTrack& track, juce::int64 clipStart)
{
    juce::Array<juce::File> files;
    auto reader = edit.engine.getAudioFileFormatManager().createReaderFor (a.file);
    if (reader == nullptr)
        return files;
    // The capture file holds the passes back to back, so the read position moves on by each pass's
    // length.
    juce::int64 readPos = 0;
    for (auto& take : a.takes)
    {
        auto file = createFileForNewRecording (edit, track, a.file.getFileExtension());
        if (file == juce::File())
            break;
        auto writer = createWriter (edit, *a.device, file, reader->sampleRate, a.numChannels);
        if (writer == nullptr)
            break;
        // Lines all passes up at the same clip start. If the clip starts at 48000 and the first
        // pass began at 72000 with 24000 samples, its lead is 24000: the file gets 24000 silent
        // samples, then the pass, 48000 in all. A later pass that starts at 48000 has lead 0.
        auto lead = (int)juce::jmax<juce::int64> (0, take.timelineStart - clipStart);
        juce::AudioBuffer<float> buffer (a.numChannels, lead + take.numSamples);
        buffer.clear();
        reader->read (&buffer, lead, take.numSamples, readPos, true, a.numChannels > 1);
        readPos += take.numSamples;
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        files.add (file);
    }
    return files;
}

juce::Array<Clip*> commitAudio (Edit& edit, AudioCapture& a, double rate)
{
    juce::Array<Clip*> clips;
    if (a.overflowed.load())
        juce::Logger::writeToLog (juce::String::fromUTF8 ("Aufnahme abgebrochen, der Datenträger kam nicht nach: ") +
                                  a.file.getFullPathName());
    if (a.takes.empty() || a.samplesWritten == 0)
    {
        a.file.deleteFile();
        return clips;
    }
    // The earliest start is searched for, because the first pass may begin inside the loop and
    // later ones at its start.
    auto start = a.takes.front().timelineStart, end = start;
    for (auto& t : a.takes)
    {
        start = juce::jmin (start, t.timelineStart);
        end = juce::jmax (end, t.timelineStart + t.numSamples);
    }
    // After a failed write the passes can claim more than the file holds, so the range is limited
    // to the written length. With start 48000 and 24000 samples written, it ends at 72000 at the
    // latest.
    if (a.writeFailed)
        end = juce::jmin (end, start + a.samplesWritten);
    TimeRange range { toSeconds (start, rate), toSeconds (end, rate) };

    juce::Array<juce::File> takeFiles;
    if (a.takes.size() > 1)
        if (auto* first = findAudioTrackForID (edit, a.targets.front()))
        {
            takeFiles = splitTakes (edit, a, *first, start);
            // The single capture file goes only once there is a file for each pass. Otherwise the
            // list is emptied, and the clips below use the capture file itself.
            if (takeFiles.size() == (int)a.takes.size())
                a.file.deleteFile(); // every pass has its own file now
            else
                takeFiles.clear();
        }

    for (auto id : a.targets)
    {
        auto* track = findAudioTrackForID (edit, id);
        if (track == nullptr)
            continue;
        // The range is cleared before the insertion; the other way round, the new clip would be
        // deleted with the old material.
        if (a.device->getMergeMode() == WaveInputDevice::MergeMode::replace)
            track->deleteRegion (range, nullptr);

        auto source = takeFiles.isEmpty() ? a.file : takeFiles.getLast();
        auto* clip =
            track->insertWaveClip (source.getFileNameWithoutExtension(), source, ClipPosition { range, 0.0 }, false);
        if (clip == nullptr)
            continue;
        if (takeFiles.size() > 1)
        {
            for (auto& f : takeFiles)
                clip->addTake (f);
            clip->setCurrentTake (takeFiles.size() - 1);
        }
        clips.add (clip);
    }
    return clips;
}

struct RecordedNote
{
    int channel, note, velocity;
    juce::int64 start, end;
};

std::vector<RecordedNote> notesOf (const std::vector<RecordedMidiEvent>& recorded, juce::int64 stopSample)
{
    std::vector<RecordedNote> notes;
    // Holds indices, not pointers, because the vector may reallocate as it grows. Channel 1, note
    // 60 gives key 188; note numbers stay below 128, so keys of different channels cannot collide.
    std::map<int, size_t> open; // channel * 128 + note -> index
    for (auto& e : recorded)
    {
        auto msg = e.message.toMidiMessage();
        if (!msg.isNoteOnOrOff())
            continue;
        auto key = msg.getChannel() * 128 + msg.getNoteNumber();
        // Both kinds of note message end the open note of their key, so a repeated note-on closes
        // the earlier note and starts another. A note-off with nothing open is dropped.
        if (auto it = open.find (key); it != open.end())
        {
            notes[it->second].end = e.time;
            open.erase (it);
        }
        // A note-on with velocity 0 counts as a note-off here and opens nothing.
        if (msg.isNoteOn())
        {
            open[key] = notes.size();
            notes.push_back ({ msg.getChannel(), msg.getNoteNumber(), msg.getVelocity(), e.time, -1 });
        }
    }
    // A held note lasts at least one sample, even when it began after the stop: start 1000 and
    // stop 900 give end 1001.
    for (auto& [key, index] : open)
        notes[index].end = juce::jmax (notes[index].start + 1, stopSample);
    return notes;
}

struct RecordedController
{
    int type, value, metadata;
    juce::int64 time;
};

/** Controllers, pitch wheel, pressure, aftertouch and program changes, kept in the clip with the notes. */
std::vector<RecordedController> controllersOf (const std::vector<RecordedMidiEvent>& recorded)
{
    std::vector<RecordedController> events;
    for (auto& e : recorded)
        if (int type = 0, value = 0, metadata = 0;
            MidiControllerEvent::describe (e.message.toMidiMessage(), type, value, metadata))
            events.push_back ({ type, value, metadata, e.time });
    return events;
}

juce::Array<Clip*> commitMidi (Edit& edit, MidiCapture& m, juce::int64 rangeStart, juce::int64 stopSample, double rate)
{
    juce::Array<Clip*> clips;
    auto lastEvent = getRecordedMidiEnd (m.collected, stopSample);
    if (lastEvent == std::numeric_limits<juce::int64>::min())
        return clips; // nothing a clip keeps
    // A note end or controller later than the stop still widens the range, so that it covers the
    // last event.
    auto end = juce::jmax (stopSample, lastEvent);
    TimeRange range { toSeconds (rangeStart, rate), toSeconds (end, rate) };
    auto* um = edit.getUndoManagerPtr();

    for (auto id : m.targets)
    {
        auto* track = findAudioTrackForID (edit, id);
        if (track == nullptr)
            continue;
        MidiClip* clip = nullptr;
        if (m.device->isReplacingExistingClips())
        {
            track->deleteRegion (range, nullptr);
        }
        else if (m.device->isMergingRecordings())
        {
            // The comparisons are strict, so a clip that merely touches the range at an edge does
            // not count. The first overlapping MIDI clip in the track's order is taken.
            for (auto* c : track->getClips())
                if (auto* existing = dynamic_cast<MidiClip*> (c); existing != nullptr &&
                                                                  existing->getStart() < range.getEnd() &&
                                                                  existing->getEnd() > range.getStart())
                {
                    clip = existing;
                    break;
                }
        }
        if (clip == nullptr)
            clip = track->insertMIDIClip (track->getName(), range, nullptr);
        if (clip == nullptr)
            continue;
        addRecordedMidi (*clip, m.collected, stopSample, rate, um);
        clips.addIfNotAlreadyThere (clip);
    }
    return clips;
}
} // namespace

juce::int64 getRecordedMidiEnd (const std::vector<RecordedMidiEvent>& recorded, juce::int64 stopSample)
{
    juce::int64 end = std::numeric_limits<juce::int64>::min();
    for (auto& n : notesOf (recorded, stopSample))
        end = juce::jmax (end, n.end);
    // The end is exclusive, hence the extra sample: a controller at 500 gives 501.
    for (auto& c : controllersOf (recorded))
        end = juce::jmax (end, c.time + 1);
    return end;
}

void addRecordedMidi (MidiClip& clip, const std::vector<RecordedMidiEvent>& recorded, juce::int64 stopSample,
                      double rate, juce::UndoManager* um)
{
    auto& tempo = clip.edit.getTempoSequence();
    auto contentStart = clip.getContentStartBeat();
    auto& list = clip.getSequence();
    for (auto& n : notesOf (recorded, stopSample))
    {
        // Times become beats through the tempo sequence, then count from the clip's content start.
        // At 48000 Hz and a steady two beats a second, a note from 24000 to 48000 runs from beat 1
        // to 2; with content starting at beat 1 it is stored at 0 with length 1.
        auto startBeat = tempo.toBeats (toSeconds (n.start, rate)) - contentStart;
        auto endBeat = tempo.toBeats (toSeconds (n.end, rate)) - contentStart;
        list.addNote (n.note, startBeat, juce::jmax (1.0e-3, endBeat - startBeat), n.velocity, 0, um);
    }
    for (auto& c : controllersOf (recorded))
        list.addControllerEvent (tempo.toBeats (toSeconds (c.time, rate)) - contentStart, c.type, c.value, c.metadata,
                                 um);
}

juce::Array<Clip*> commit (Edit& edit, RecordingCapture& capture, juce::int64 stopSample)
{
    juce::Array<Clip*> clips;
    // Changes made through the undo manager from here on share one transaction. The second call
    // below closes it, so that the next edit is not undone together with the recording.
    edit.getUndoManager().beginNewTransaction ("Recording");
    for (auto& a : capture.audio)
        clips.addArray (commitAudio (edit, *a, capture.sampleRate));
    // Held notes end no later than the recorded range: a stop at 100000 with a range end of 96000
    // passes 96000.
    for (auto& m : capture.midi)
        clips.addArray (
            commitMidi (edit, *m, capture.rangeStart, juce::jmin (stopSample, capture.rangeEnd), capture.sampleRate));
    edit.getUndoManager().beginNewTransaction();
    return clips;
}
} // namespace nq::te
