#pragma once

#include "nq/te/playback/ClipAudioCache.h"
#include "nq/te/playback/ClipReadAhead.h"
#include "nq/te/playback/PlaybackPlan.h"
#include "nq/te/playback/PlaybackPlanBuilder.h"
#include "nq/te/playback/PlanWorkers.h"

#include "nq/core/RetiringSwap.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <limits>
#include <vector>
#include <memory>

namespace nq::te
{
class DeviceManager;
class Edit;
class PluginCache;
class RecordingCapture;

/** Plays one edit: keeps a compiled plan for the audio thread and a play head.

    The plan is built on the message thread and handed over by an atomic pointer
    exchange; the audio thread puts the plan it stops using into a queue from which the
    message thread frees it, so no memory is freed or taken on the audio thread. Changes
    of the edit are gathered into one rebuild, which keeps the plug-in instances.
    The play head is the audio thread's; the message thread asks for moves. */
class EditPlaybackContext
    : private juce::ValueTree::Listener
    , private juce::AsyncUpdater
    , private ClipAudioCache::Listener
{
public:
    EditPlaybackContext (Edit&, double sampleRate, int blockSize);
    ~EditPlaybackContext() override;

    Edit& edit;
    /** The engine's devices, whose clock and stream count the device callback reads. */
    DeviceManager& devices;

    /** Builds for a new device rate or block size. Call with the audio stopped. */
    void setSampleRateAndBlockSize (double sampleRate, int blockSize);
    /** Spreads each block over this many threads (the engine behaviour's number of audio cores
        at first); the output is the same for any number. Call with the audio stopped. */
    void setNumThreads (int numThreads);
    int getNumThreads() const noexcept { return workers->getNumThreads(); }
    /** Records each block's start and end and its threads' wake-ups and jobs into this trace
        (null: none); it must outlive the playback or be taken back first. Call with the audio stopped. */
    void setWorkerTrace (WorkerTrace* t) noexcept
    {
        workerTrace = t;
        workers->setTrace (t);
    }
    double getSampleRate() const noexcept { return sampleRate; }

    /** Compiles the edit now and hands the plan over. Message thread. */
    void rebuildNow();
    /** Runs a rebuild that edits have asked for, if any. Message thread. */
    void rebuildIfNeeded() { handleUpdateNowIfNeeded(); }
    /** Frees the plans the audio thread has given back. Message thread. */
    void releaseRetiredPlans();
    /** Waits for the stretched clips being made in the background and rebuilds with them, for
        callers that must hear every clip at once (a measurement, a test); false when the time ran
        out first. Message thread. */
    bool waitForStretchedClips (int timeoutMs);
    /** Plans built so far (a test sees edits gathered into one). */
    int getNumRebuilds() const noexcept { return numRebuilds; }
    /** Where the plans' work buffers are kept between rebuilds. */
    const PlanBufferPool& getBufferPool() const noexcept { return bufferPool; }

    //==============================================================================
    void play() noexcept
    {
        primeStreams();
        playing.store (true);
    }
    void stop() noexcept { playing.store (false); }
    bool isPlaying() const noexcept { return playing.load(); }

    /** Moves the play head at the start of the next block (negative counts as 0). */
    void setPosition (double seconds) noexcept;
    /** Moves the play head to a sample that may lie before the edit's start (a count-in). */
    void setPositionSamples (juce::int64 sample) noexcept
    {
        requestedPosition.store (sample);
        primeStreams();
    }
    double getPosition() const noexcept;
    juce::int64 getPositionSamples() const noexcept { return playhead.load(); }
    /** How often the play head has wrapped from the loop's end to its start. */
    juce::uint32 getNumLoopWraps() const noexcept { return loopWraps.load(); }

    void setLoopRange (double startSeconds, double endSeconds) noexcept;
    void setLooping (bool shouldLoop) noexcept { looping.store (shouldLoop); }

    //==============================================================================
    /** Audio thread: replaces the region of the output with the edit's sound. */
    void process (juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept
    {
        process (nullptr, output, startSample, numSamples);
    }
    /** Audio thread: the same, hearing the device's inputs (channel i is device input i;
        the region starts at the same sample as the output's). */
    void process (const juce::AudioBuffer<float>* input, juce::AudioBuffer<float>& output, int startSample,
                  int numSamples) noexcept;

    /** The device's input plus output latency in samples, which recordings are moved back by. */
    void setDeviceLatencySamples (int samples) noexcept { deviceLatency.store (juce::jmax (0, samples)); }
    int getDeviceLatencySamples() const noexcept { return deviceLatency.load(); }

    /** Where the play head was when the device had streamed a given number of samples (the
        end of the last device block); false before the device ran. Any thread. */
    bool getStreamSync (juce::int64& streamSample, juce::int64& playheadSample, bool& wasPlaying) const noexcept;

    /** Message thread: hands a recording to the audio thread (null takes it away). Returns
        once the audio thread no longer uses the one it had. */
    void setRecordingCapture (RecordingCapture* capture) noexcept;

    /** Clicks `numBeats` beats of `beatSamples` from timeline sample `start` (a count-in),
        the first of each `beatsPerBar` accented; 0 beats switch it off. */
    void setCountIn (juce::int64 start, double beatSamples, int numBeats, int beatsPerBar) noexcept;

    /** Plays into the device's outputs, following its rate and block size, until detached
        (at the latest when the context goes). */
    void attachToDevice (juce::AudioDeviceManager&);
    void detachFromDevice();

private:
    double sampleRate;
    int blockSize;
    std::atomic<double> deviceRate { 0.0 };
    std::atomic<int> deviceBlockSize { 0 };

    std::unique_ptr<PlanWorkers> workers;
    WorkerTrace* workerTrace = nullptr;
    class DeviceCallback;
    std::unique_ptr<DeviceCallback> deviceCallback;
    juce::AudioDeviceManager* attachedDevice = nullptr;
    int numRebuilds = 0;

    /** The plans' block-sized work buffers, kept from one plan to the next. */
    PlanBufferPool bufferPool;
    /** Frees a plan the audio thread no longer plays, its work buffers going back to the pool. */
    void freePlan (PlaybackPlan*);

    core::RetiringSwap<PlaybackPlan> plans;
    PlaybackPlan* currentPlan = nullptr; // the audio thread's
    std::uint64_t currentPlanVersion = 0; // the audio thread's

    std::atomic<bool> playing { false }, looping { false };
    /** The edit's play-in-stop switch: the graph keeps running while stopped (live input,
        instruments played by hand, tails). Off, it runs one block after stop to end notes. */
    std::atomic<bool> playInStop { false };
    bool graphRanLastBlock = false; // the audio thread's
    std::atomic<juce::int64> playhead { 0 }, requestedPosition { std::numeric_limits<juce::int64>::min() };
    std::atomic<juce::uint32> loopWraps { 0 };
    static constexpr juce::int64 noRequest = std::numeric_limits<juce::int64>::min();
    std::atomic<int> deviceLatency { 0 };
    std::atomic<juce::uint32> syncVersion { 0 }; // odd while the audio thread writes the pair
    std::atomic<juce::int64> syncStream { -1 }, syncPlayhead { 0 };
    std::atomic<bool> syncPlaying { false };
    std::atomic<RecordingCapture*> recordingCapture { nullptr };
    std::atomic<bool> captureInUse { false }; // set by the audio thread while it uses the capture
    std::atomic<juce::int64> countInStart { 0 };
    std::atomic<double> countInBeat { 0.0 };
    std::atomic<int> countInBeats { 0 }, countInBar { 4 };
    std::vector<float> clickSound, accentSound;
    void renderCountIn (juce::AudioBuffer<float>&, int startSample, int numSamples,
                        juce::int64 position) const noexcept;
    std::atomic<double> loopStart { 0.0 }, loopEnd { 0.0 };
    bool contiguous = false;
    /** Follows the play head for the read-ahead of the streamed clips. */
    std::unique_ptr<ClipReadAhead::Client> streams;
    void primeStreams() noexcept;

    void handleAsyncUpdate() override { rebuildNow(); }
    void stretchedAudioReady() override { triggerAsyncUpdate(); }
    void changed (const juce::ValueTree&, const juce::Identifier*);
    void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id) override { changed (v, &id); }
    void valueTreeChildAdded (juce::ValueTree& v, juce::ValueTree&) override { changed (v, nullptr); }
    void valueTreeChildRemoved (juce::ValueTree& v, juce::ValueTree&, int) override { changed (v, nullptr); }
    void valueTreeChildOrderChanged (juce::ValueTree& v, int, int) override { changed (v, nullptr); }

    JUCE_DECLARE_NON_COPYABLE (EditPlaybackContext)
};
} // namespace nq::te
