/*
 * Compiles an edit into a playback plan on the message thread and plays it from the audio thread.
 * A new plan waits in nextPlan until process() picks it up; the replaced plan goes back through
 * the retired queue and is deleted on the message thread. Changes of the edit's tree and of the
 * device trigger an asynchronous rebuild, which gathers several changes into one. Position, loop
 * and transport state cross the threads as atomics, and a move of the play head is a request that
 * the next block carries out.
 */
#include "EditPlaybackContext.h"

#include "Edit.h"
#include "ModelIDs.h"
#include "PluginCache.h"

#include <utility>

namespace nq::te
{
/** Hands the device's output buffers to the context. */
class EditPlaybackContext::DeviceCallback : public juce::AudioIODeviceCallback
{
public:
    explicit DeviceCallback (EditPlaybackContext& c) : context (c) {}

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        // refers to the device's memory; up to 32 channels need no allocation
        juce::AudioBuffer<float> buffer (outputs, numOutputs, numSamples);
        // Clears the buffer before rendering, so the device's channels need no preparation here.
        context.process (buffer, 0, numSamples);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        // The values must be stored before the update is triggered, as rebuildNow() reads them.
        context.deviceRate.store (device->getCurrentSampleRate());
        context.deviceBlockSize.store (device->getCurrentBufferSizeSamples());
        context.triggerAsyncUpdate(); // the plan is rebuilt for the device on the message thread
    }

    void audioDeviceStopped() override {}

private:
    EditPlaybackContext& context;
};

EditPlaybackContext::EditPlaybackContext (Edit& e, double rate, int size) : edit (e), sampleRate (rate), blockSize (size)
{
    rebuildNow();
    edit.state.addListener (this);
}

EditPlaybackContext::~EditPlaybackContext()
{
    // The order matters: first the audio callback ends, then the listener goes so that no change
    // can trigger an update, and then a pending update is cancelled. Only after that can the plans
    // be deleted, including the current one, which otherwise belongs to the audio thread.
    detachFromDevice();
    edit.state.removeListener (this);
    cancelPendingUpdate();
    // the audio thread no longer calls process() when the context goes
    releaseRetiredPlans();
    delete nextPlan.exchange (nullptr);
    delete currentPlan;
}

void EditPlaybackContext::setSampleRateAndBlockSize (double rate, int size)
{
    if (rate == sampleRate && size == blockSize)
        return;
    // The play head counts samples, so the position is carried over in seconds: sample 44100 at
    // 44100 Hz is 1 second and becomes sample 48000 at 48000 Hz. It must be read before the rate
    // changes.
    auto position = getPosition();
    sampleRate = rate;
    blockSize = size;
    rebuildNow();
    setPosition (position);
}

void EditPlaybackContext::attachToDevice (juce::AudioDeviceManager& manager)
{
    detachFromDevice();
    if (auto* device = manager.getCurrentAudioDevice())
    {
        // Stored before rebuildNow(), so that the plan waiting for the first callback already fits
        // the device.
        deviceRate.store (device->getCurrentSampleRate());
        deviceBlockSize.store (device->getCurrentBufferSizeSamples());
    }
    deviceCallback = std::make_unique<DeviceCallback> (*this);
    attachedDevice = &manager;
    rebuildNow();
    manager.addAudioCallback (deviceCallback.get());
}

void EditPlaybackContext::detachFromDevice()
{
    // The callback has to be removed before it is destroyed, as the device manager holds a plain
    // pointer to it. Does nothing when not attached.
    if (attachedDevice != nullptr)
        attachedDevice->removeAudioCallback (deviceCallback.get()); // waits for the callback to end
    attachedDevice = nullptr;
    deviceCallback.reset();
}

void EditPlaybackContext::rebuildNow()
{
    // This build covers every change made so far, so an update still pending would only repeat it.
    cancelPendingUpdate();
    releaseRetiredPlans();

    // A rate of 0 means that no device has reported one, and the rate given by the caller stays.
    // The position is kept in seconds across the change.
    if (auto rate = deviceRate.load(); rate > 0.0 && rate != sampleRate)
    {
        auto position = getPosition();
        sampleRate = rate;
        setPosition (position);
    }
    if (auto size = deviceBlockSize.load(); size > 0)
        blockSize = size;

    PlanOptions options;
    options.sampleRate = sampleRate;
    options.blockSize = blockSize;
    options.useClick = true;
    auto plan = buildPlaybackPlan (edit, edit.getPluginCache(), edit.getClipAudioCache(), options);
    ++numRebuilds;

    // a plan handed over but never picked up is still ours to free
    delete nextPlan.exchange (plan.release());
}

void EditPlaybackContext::releaseRetiredPlans()
{
    bool freed = false;
    // The slots are given back to the queue when the scope object is destroyed at the end of the
    // function, after the plans in them have been deleted.
    auto scope = retiredFifo.read (retiredFifo.getNumReady());
    scope.forEach ([&] (int index)
                   {
                       delete std::exchange (retired[(size_t) index], nullptr);
                       freed = true; });
    // Plans can hold the last use of plug-ins and decoded sources, so the caches are purged only
    // after plans have been deleted.
    if (freed)
    {
        edit.getPluginCache().purgeUnused();
        edit.getClipAudioCache().purgeUnused();
    }
}

void EditPlaybackContext::changed (const juce::ValueTree& v, const juce::Identifier* property)
{
    // the play cursor and fader moves need no new plan
    if (v.hasType (IDs::TRANSPORT))
        return;
    // Only changes of these properties are skipped; plug-ins added, removed or reordered arrive
    // with a null property and do cause a rebuild.
    if (property != nullptr && v.hasType (IDs::PLUGIN) && (*property == IDs::volume || *property == IDs::pan || *property == IDs::state || *property == IDs::programNum))
        return;
    triggerAsyncUpdate();
}

void EditPlaybackContext::setPosition (double seconds) noexcept
{
    // Negative positions become 0, because a negative request means that none is waiting. 1.5
    // seconds at 48000 Hz request sample 72000.
    requestedPosition.store (juce::jmax<juce::int64> (0, (juce::int64)std::llround (seconds * sampleRate)));
}

double EditPlaybackContext::getPosition() const noexcept
{
    // A request not yet carried out counts as the position, so reading right after setPosition()
    // gives the new value even while no audio runs.
    auto requested = requestedPosition.load();
    return (double)(requested >= 0 ? requested : playhead.load()) / sampleRate;
}

void EditPlaybackContext::setLoopRange (double startSeconds, double endSeconds) noexcept
{
    loopStart.store (juce::jmax (0.0, startSeconds));
    loopEnd.store (juce::jmax (0.0, endSeconds));
}

void EditPlaybackContext::process (juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept
{
    for (int ch = 0; ch < output.getNumChannels(); ++ch)
        output.clear (ch, startSample, numSamples);

    // A new plan is only taken when there is room to give the old one back. With a full queue it
    // stays in nextPlan and the current plan plays on, as nothing may be deleted here.
    if (retiredFifo.getFreeSpace() > 0)
    {
        if (auto* plan = nextPlan.exchange (nullptr))
        {
            if (currentPlan != nullptr)
            {
                // Must come before the old plan is queued: once queued, the message thread may
                // delete it.
                plan->takeOverFrom (*currentPlan);
                auto scope = retiredFifo.write (1);
                scope.forEach ([&] (int index)
                               { retired[(size_t)index] = currentPlan; });
            }
            currentPlan = plan;
        }
    }
    if (currentPlan == nullptr)
        return;

    // Reading and resetting in one exchange means that a request arriving meanwhile is not lost
    // but taken by the next block.
    if (auto requested = requestedPosition.exchange (-1); requested >= 0)
    {
        playhead.store (requested);
        contiguous = false;
    }

    auto isPlaying = playing.load();
    auto position = playhead.load();
    auto rate = currentPlan->sampleRate; // sampleRate itself is the message thread's
    auto start = (juce::int64)std::llround (loopStart.load() * rate);
    auto end = (juce::int64)std::llround (loopEnd.load() * rate);
    // An empty or reversed range does not loop. This also ensures that wrapping to the start lands
    // before the end.
    auto loops = isPlaying && looping.load() && end > start;

    while (numSamples > 0)
    {
        auto chunk = juce::jmin (numSamples, currentPlan->maxBlockSize);
        // The chunk stops at the loop end, so the wrap falls on the exact sample. With 512 samples
        // to play, position 47900 and end 48000, the first chunk has 100 samples; the remaining
        // 412 play from the loop start.
        if (loops && position < end)
            chunk = (int)juce::jmin<juce::int64> (chunk, end - position);

        // The plan also runs while stopped, with a position that stands still. The last argument
        // is false for the first chunk after a jump or a wrap.
        currentPlan->process (output, startSample, chunk, position, isPlaying, contiguous);
        contiguous = true;
        startSample += chunk;
        numSamples -= chunk;
        if (isPlaying)
            position += chunk;
        if (loops && position >= end)
        {
            position = start;
            contiguous = false;
            loopWraps.fetch_add (1);
        }
    }
    playhead.store (position);
}
} // namespace nq::te
