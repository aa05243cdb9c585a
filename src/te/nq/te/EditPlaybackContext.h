#pragma once

#include "ClipAudioCache.h"
#include "PlaybackPlan.h"
#include "PlaybackPlanBuilder.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>

namespace nq::te
{
class Edit;
class PluginCache;

/** Plays one edit: keeps a compiled plan for the audio thread and a play head.

    The plan is built on the message thread and handed over by an atomic pointer
    exchange; the audio thread puts the plan it stops using into a queue from which the
    message thread frees it, so no memory is freed or taken on the audio thread. Changes
    of the edit are gathered into one rebuild, which keeps the plug-in instances.
    The play head is the audio thread's; the message thread asks for moves. */
class EditPlaybackContext : private juce::ValueTree::Listener
    , private juce::AsyncUpdater
{
public:
    EditPlaybackContext (Edit&, double sampleRate, int blockSize);
    ~EditPlaybackContext() override;

    Edit& edit;

    /** Builds for a new device rate or block size. Call with the audio stopped. */
    void setSampleRateAndBlockSize (double sampleRate, int blockSize);
    double getSampleRate() const noexcept { return sampleRate; }

    /** Compiles the edit now and hands the plan over. Message thread. */
    void rebuildNow();
    /** Runs a rebuild that edits have asked for, if any. Message thread. */
    void rebuildIfNeeded() { handleUpdateNowIfNeeded(); }
    /** Frees the plans the audio thread has given back. Message thread. */
    void releaseRetiredPlans();
    /** Plans built so far (a test sees edits gathered into one). */
    int getNumRebuilds() const noexcept { return numRebuilds; }

    //==============================================================================
    void play() noexcept { playing.store (true); }
    void stop() noexcept { playing.store (false); }
    bool isPlaying() const noexcept { return playing.load(); }

    /** Moves the play head at the start of the next block. */
    void setPosition (double seconds) noexcept;
    double getPosition() const noexcept;
    juce::int64 getPositionSamples() const noexcept { return playhead.load(); }
    /** How often the play head has wrapped from the loop's end to its start. */
    juce::uint32 getNumLoopWraps() const noexcept { return loopWraps.load(); }

    void setLoopRange (double startSeconds, double endSeconds) noexcept;
    void setLooping (bool shouldLoop) noexcept { looping.store (shouldLoop); }

    //==============================================================================
    /** Audio thread: replaces the region of the output with the edit's sound. */
    void process (juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept;

    /** Plays into the device's outputs, following its rate and block size, until detached
        (at the latest when the context goes). */
    void attachToDevice (juce::AudioDeviceManager&);
    void detachFromDevice();

private:
    double sampleRate;
    int blockSize;
    std::atomic<double> deviceRate { 0.0 };
    std::atomic<int> deviceBlockSize { 0 };

    class DeviceCallback;
    std::unique_ptr<DeviceCallback> deviceCallback;
    juce::AudioDeviceManager* attachedDevice = nullptr;
    int numRebuilds = 0;

    std::atomic<PlaybackPlan*> nextPlan { nullptr };
    PlaybackPlan* currentPlan = nullptr; // the audio thread's
    static constexpr int retiredCapacity = 64;
    juce::AbstractFifo retiredFifo { retiredCapacity };
    std::array<PlaybackPlan*, retiredCapacity> retired {};

    std::atomic<bool> playing { false }, looping { false };
    std::atomic<juce::int64> playhead { 0 }, requestedPosition { -1 };
    std::atomic<juce::uint32> loopWraps { 0 };
    std::atomic<double> loopStart { 0.0 }, loopEnd { 0.0 };
    bool contiguous = false;

    void handleAsyncUpdate() override { rebuildNow(); }
    void changed (const juce::ValueTree&, const juce::Identifier*);
    void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id) override { changed (v, &id); }
    void valueTreeChildAdded (juce::ValueTree& v, juce::ValueTree&) override { changed (v, nullptr); }
    void valueTreeChildRemoved (juce::ValueTree& v, juce::ValueTree&, int) override { changed (v, nullptr); }
    void valueTreeChildOrderChanged (juce::ValueTree& v, int, int) override { changed (v, nullptr); }

    JUCE_DECLARE_NON_COPYABLE (EditPlaybackContext)
};
} // namespace nq::te
