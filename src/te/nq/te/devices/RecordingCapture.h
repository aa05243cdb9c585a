#pragma once

#include "nq/te/model/EditItemID.h"
#include "nq/te/model/InputDeviceMidiQueue.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <limits>
#include <memory>
#include <vector>

namespace nq::te
{
class WaveInputDevice;
class MidiInputDevice;
struct LiveMidiSource;

/** One stretch of recorded input: where on the timeline it lies and how long it is. */
struct RecordedSegment
{
    juce::int64 timelineStart = 0;
    int numSamples = 0;
};

/** What one armed wave input records: the audio thread pushes into a lock-free FIFO, the
    writer thread writes it to the file. The file is made (and named) before recording
    starts, on the message thread. */
struct AudioCapture
{
    WaveInputDevice* device = nullptr;
    std::vector<EditItemID> targets;
    std::array<int, 2> channels { -1, -1 };
    int numChannels = 1;
    juce::File file;
    std::unique_ptr<juce::AudioFormatWriter> writer;

    // audio thread -> writer thread
    juce::AbstractFifo audioFifo { 1 };
    juce::AudioBuffer<float> audioRing;
    juce::AbstractFifo segmentFifo { 4096 };
    std::vector<RecordedSegment> segmentRing = std::vector<RecordedSegment> (4096);
    std::atomic<int> fullest { 0 }; // most samples the FIFO ever held
    std::atomic<bool> overflowed { false }; // the writer fell behind: nothing more is taken

    // writer thread only, read by the message thread after the writer ended
    std::vector<RecordedSegment> takes; // each contiguous pass, samples written in order
    juce::int64 samplesWritten = 0;
    bool writeFailed = false;
};

/** A recorded MIDI message at a timeline sample. */
struct RecordedMidiEvent
{
    juce::int64 time = 0;
    InputDeviceMidiQueue::Message message;
};

/** What one armed MIDI input records. */
struct MidiCapture
{
    MidiInputDevice* device = nullptr;
    std::vector<EditItemID> targets;
    juce::AbstractFifo fifo { 8192 };
    std::vector<RecordedMidiEvent> ring = std::vector<RecordedMidiEvent> (8192);
    std::vector<RecordedMidiEvent> collected; // writer thread
};

/** The recording of one transport start: every armed input's capture, the range that
    records (punch) and the loop. The audio thread only reads its settings and pushes; a
    writer thread drains the FIFOs into the files until the recording ends. */
class RecordingCapture : private juce::Thread
{
public:
    RecordingCapture();
    ~RecordingCapture() override;

    std::vector<std::unique_ptr<AudioCapture>> audio;
    std::vector<std::unique_ptr<MidiCapture>> midi;

    double sampleRate = 48000.0;
    /** Timeline samples that record: [start, end). */
    juce::int64 rangeStart = 0, rangeEnd = std::numeric_limits<juce::int64>::max();
    /** Input latency plus output latency of the device, in samples. */
    juce::int64 latency = 0;
    bool looping = false;
    juce::int64 loopStart = 0, loopEnd = 0;

    /** Message thread: sizes the FIFOs and starts the writer thread. */
    void start (int fifoSamples);
    /** Message thread, once the audio thread no longer sees this capture: writes what is
        left, closes the files and ends the writer thread. */
    void finish();

    /** Audio thread: records a chunk of input heard while the play head was at `playhead`
        (contiguous samples, split at loop ends). `live` are the plan's MIDI sources. */
    void capture (const juce::AudioBuffer<float>* input, int inputStart, int numSamples, juce::int64 playhead,
                  bool playing, bool firstChunkOfBlock, const std::vector<LiveMidiSource>& live) noexcept;

    /** Samples waiting in the fullest FIFO for the writer. Any thread. */
    int getNumWaiting() const noexcept
    {
        int most = 0;
        for (auto& a : audio)
            most = juce::jmax (most, a->audioFifo.getNumReady());
        return most;
    }

    /** Writer thread (and `finish`): writes whatever the FIFOs hold. */
    void drain();

private:
    void run() override;
    void pushAudio (AudioCapture&, const juce::AudioBuffer<float>& input, int inputStart, int numSamples,
                    juce::int64 timelineStart) noexcept;
    void captureAudio (const juce::AudioBuffer<float>& input, int inputStart, int numSamples,
                       juce::int64 firstTime) noexcept;
    bool started = false;
    juce::int64 lastPlayhead = -1; // audio thread: to see loop wraps
    bool wrapped = false;
};
} // namespace nq::te
