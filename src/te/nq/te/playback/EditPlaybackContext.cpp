/*
 * Drives playback of an edit from two sides. On the message thread, tree changes and device
 * changes end in rebuildNow(), which builds a plan, points the read-ahead at its streamed clips
 * and publishes it. On the audio thread, process() picks up the newest plan, acknowledges it so
 * that the one before can be freed, applies a requested move and renders the block in chunks cut
 * at the loop's end. The two sides share atomics for position, loop, count-in and device format,
 * while sampleRate and blockSize stay with the message thread and currentPlan with the audio
 * thread.
 */
#include "nq/te/playback/EditPlaybackContext.h"

#include "nq/te/devices/DeviceManager.h"
#include "nq/te/devices/EditInputDevices.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/EngineBase.h"
#include "nq/te/model/EngineBehaviour.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/PluginCache.h"
#include "nq/te/devices/RecordingCapture.h"
#include "nq/te/playback/OverloadMute.h"

#include <cmath>
#include <thread>

#include <utility>

namespace nq::te
{
/** Hands the device's output buffers to the context and mutes them while the callback overloads. */
class EditPlaybackContext::DeviceCallback : public juce::AudioIODeviceCallback
{
public:
    explicit DeviceCallback (EditPlaybackContext& c) : context (c) {}

    // Renders through process(), then mutes by the measured load, then publishes the stream
    // position. The clock is read before rendering, so the load covers the whole of process().
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        auto* trace = context.workers->getTrace();
        if (trace != nullptr)
            trace->add (WorkerTrace::Event::blockStart, 0, numSamples);
        auto& clock = context.devices.getCallbackClock();
        const auto started = clock.nowSeconds();
        // refer to the device's memory; up to 32 channels need no allocation
        juce::AudioBuffer<float> buffer (outputs, numOutputs, numSamples);
        if (numInputs > 0 && inputs != nullptr)
        {
            // only read: the framework's buffer wants writable pointers
            juce::AudioBuffer<float> in (const_cast<float* const*> (inputs), numInputs, numSamples);
            context.process (&in, buffer, 0, numSamples);
        }
        else
        {
            context.process (nullptr, buffer, 0, numSamples);
        }
        // The rate stays 0 until a device has reported one; the load is then left as it was, which
        // also avoids dividing by zero. For example, 480 samples at 48000 Hz give 0.01 s, so 5 ms
        // of work is a load of 0.5.
        const auto rate = context.deviceRate.load();
        const auto blockSeconds = rate > 0.0 ? numSamples / rate : 0.0;
        if (blockSeconds > 0.0)
        {
            // The load is followed as the shown one is (a fifth of each block's change), so one
            // slow block, still played in time, is no reason to cut the sound; a run of them is.
            const auto blockLoad = (clock.nowSeconds() - started) / blockSeconds;
            // One infinite or NaN value would stay in the running average for good. With a load of
            // 0.5, a single block at 1.5 raises it only to 0.7.
            if (std::isfinite (blockLoad))
                load += 0.2 * (blockLoad - load);
        }
        mute.apply (buffer, numSamples, load);
        // the device manager's own callback ran first in this cycle and counted this block
        context.syncVersion.fetch_add (1);
        // These three stores lie between two increments of syncVersion, so the version is odd
        // while they change and getStreamSync() tries again instead of returning a mixed set.
        context.syncStream.store (context.devices.getSamplesStreamed());
        context.syncPlayhead.store (context.playhead.load());
        context.syncPlaying.store (context.playing.load());
        context.syncVersion.fetch_add (1);
        if (trace != nullptr)
            trace->add (WorkerTrace::Event::blockEnd, 0, numSamples);
    }

    // Only notes the device's format in atomics. The context's own sampleRate and blockSize change
    // later, in rebuildNow() on the message thread.
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        mute.reset();
        load = 0.0;
        context.deviceRate.store (device->getCurrentSampleRate());
        context.deviceBlockSize.store (device->getCurrentBufferSizeSamples());
        context.setDeviceLatencySamples (device->getInputLatencyInSamples() + device->getOutputLatencyInSamples());
        context.triggerAsyncUpdate(); // the plan is rebuilt for the device on the message thread
    }

    void audioDeviceStopped() override {}

private:
    EditPlaybackContext& context;
    OverloadMute mute;
    double load = 0.0; // the audio thread's, the callback load followed over the last blocks
};

// The order matters: the plan built by rebuildNow() points at the workers, and its regions go to
// streams, so both must exist before it. Listening starts only after the first plan is published.
EditPlaybackContext::EditPlaybackContext (Edit& e, double rate, int size)
    : edit (e), devices (getDeviceManager (e)), sampleRate (rate), blockSize (size)
{
    workers = std::make_unique<PlanWorkers> (
        juce::jlimit (1, 64, edit.engine.getEngineBehaviour().getNumberOfCPUsToUseForAudio()));
    // count-in clicks: short decaying sines, the bar's first beat higher and louder
    auto makeClick = [rate] (double hz, float gain)
    {
        // Lasts 30 ms, 1440 samples at 48000 Hz, and at least one sample at any rate. The decay
        // constant of 6 ms brings the level down to about exp(-5), under 1% of the gain, by the
        // end, so the cut is hardly heard.
        std::vector<float> sound ((size_t)juce::jmax (1, (int)(rate * 0.03)));
        for (size_t i = 0; i < sound.size(); ++i)
            sound[i] = gain * (float)(std::cos (juce::MathConstants<double>::twoPi * hz * (double)i / rate) *
                                      std::exp (-(double)i / (rate * 0.006)));
        return sound;
    };
    clickSound = makeClick (1000.0, 0.5f);
    accentSound = makeClick (1500.0, 0.8f);
    playInStop.store ((bool)edit.state[IDs::endToEnd]);
    streams = std::make_unique<ClipReadAhead::Client> (edit.getClipAudioCache().getReadAhead(), rate);
    rebuildNow();
    edit.state.addListener (this);
    edit.getClipAudioCache().addListener (this);
}

// The callback goes first, so that no block runs during the rest. The listeners go before the
// pending update is cancelled, or a late change could ask for another rebuild.
EditPlaybackContext::~EditPlaybackContext()
{
    detachFromDevice();
    edit.getClipAudioCache().removeListener (this);
    edit.state.removeListener (this);
    cancelPendingUpdate();
    // the audio thread no longer calls process() when the context goes
    releaseRetiredPlans();
    plans.takeAll(); // freed here, before the members the plans use
}

// The position is taken in seconds at the old rate and requested again at the new one: sample
// 441000 at 44100 Hz is 10 s and becomes 480000 at 48000 Hz.
void EditPlaybackContext::setSampleRateAndBlockSize (double rate, int size)
{
    if (rate == sampleRate && size == blockSize)
        return;
    auto position = getPosition();
    sampleRate = rate;
    blockSize = size;
    rebuildNow();
    setPosition (position);
}

void EditPlaybackContext::setNumThreads (int numThreads)
{
    numThreads = juce::jlimit (1, 64, numThreads);
    if (numThreads == workers->getNumThreads())
        return;
    // the plans point at the workers: none may run while they change
    releaseRetiredPlans();
    // Takes back every plan still held, the one last played included, because each keeps a raw
    // pointer to the workers replaced below.
    for (auto& held : plans.takeAll())
        freePlan (held.release());
    // Would otherwise point at a freed plan. Being null, it also makes the next block start the
    // new plan afresh instead of calling takeOverFrom() on the old one.
    currentPlan = nullptr;
    currentPlanVersion = 0;
    workers = std::make_unique<PlanWorkers> (numThreads);
    // The new workers know nothing of the trace given to the old ones.
    workers->setTrace (workerTrace);
    rebuildNow();
}

// The device's format is read and the plan rebuilt before the callback is added, so the first
// block already finds a plan made for this device. Without a current device the formats noted
// earlier stay in force.
void EditPlaybackContext::attachToDevice (juce::AudioDeviceManager& manager)
{
    detachFromDevice();
    if (auto* device = manager.getCurrentAudioDevice())
    {
        deviceRate.store (device->getCurrentSampleRate());
        deviceBlockSize.store (device->getCurrentBufferSizeSamples());
        setDeviceLatencySamples (device->getInputLatencyInSamples() + device->getOutputLatencyInSamples());
    }
    deviceCallback = std::make_unique<DeviceCallback> (*this);
    attachedDevice = &manager;
    rebuildNow();
    manager.addAudioCallback (deviceCallback.get());
}

// May be called when nothing is attached. The callback object is destroyed only after the manager
// has let go of it.
void EditPlaybackContext::detachFromDevice()
{
    if (attachedDevice != nullptr)
        attachedDevice->removeAudioCallback (deviceCallback.get()); // waits for the callback to end
    attachedDevice = nullptr;
    deviceCallback.reset();
}

void EditPlaybackContext::rebuildNow()
{
    // This build takes in all changes made so far, so a rebuild still waiting for them would be
    // wasted.
    cancelPendingUpdate();
    releaseRetiredPlans();

    // The device's rate wins over the one given to the constructor or setSampleRateAndBlockSize().
    // The position is read before sampleRate changes and set after, which keeps the same time in
    // seconds.
    if (auto rate = deviceRate.load(); rate > 0.0 && rate != sampleRate)
    {
        auto position = getPosition();
        sampleRate = rate;
        setPosition (position);
    }
    if (auto size = deviceBlockSize.load(); size > 0)
        blockSize = size;

    PlanOptions options;
    options.bufferPool = &bufferPool;
    options.sampleRate = sampleRate;
    options.blockSize = blockSize;
    options.useClick = true;
    options.useLiveInputs = true;
    options.stretchInBackground = true;
    auto plan = buildPlaybackPlan (edit, edit.getPluginCache(), edit.getClipAudioCache(), options);
    plan->setWorkers (workers.get());
    ++numRebuilds;
    streams->setSampleRate (sampleRate);
    // Done before the plan is published, so the read-ahead follows its clips by the time the audio
    // thread can play them.
    streams->setRegions (collectStreamRegions (*plan));

    // Read now because the plan is moved away by publish().
    auto numTracks = plan->tracks.size();
    // a plan handed over but never picked up is still ours to free
    freePlan (plans.publish (std::move (plan)).release());
    bufferPool.planBuilt (numTracks);
}

// The buffers must go back to the pool before the plan is deleted. Null is accepted, since
// publish() may have nothing to return.
void EditPlaybackContext::freePlan (PlaybackPlan* plan)
{
    if (plan == nullptr)
        return;
    plan->giveBuffersTo (bufferPool);
    delete plan;
}

// The steps after the wait run even when it timed out. An update asked for through
// stretchedAudioReady() is only posted, so rebuildIfNeeded() runs it here instead of leaving it to
// the message loop.
bool EditPlaybackContext::waitForStretchedClips (int timeoutMs)
{
    auto& cache = edit.getClipAudioCache();
    auto finished = cache.waitForStretching (timeoutMs);
    cache.deliverFinishedStretches();
    rebuildIfNeeded();
    return finished;
}

void EditPlaybackContext::releaseRetiredPlans()
{
    auto done = plans.takeAcknowledged();
    for (auto& plan : done)
        freePlan (plan.release());
    // Plug-ins and clip audio can lose their last user when a plan goes, so the caches are purged
    // only after at least one was freed.
    if (!done.empty())
    {
        edit.getPluginCache().purgeUnused();
        edit.getClipAudioCache().purgeUnused();
    }
}

// Receives every tree change; property is null when children were added, removed or reordered.
// What is not filtered out here asks for a rebuild, and several requests before the message loop
// runs become one.
void EditPlaybackContext::changed (const juce::ValueTree& v, const juce::Identifier* property)
{
    // the play cursor and fader moves need no new plan
    if (v.hasType (IDs::TRANSPORT))
        return;
    // Only the edit's own switch counts, not a property of the same name on another tree. The
    // audio thread reads the flag in each block, so no plan is needed.
    if (property != nullptr && *property == IDs::endToEnd && v == edit.state)
    {
        playInStop.store ((bool)v[IDs::endToEnd]);
        return;
    }
    // Applies to property changes on the plug-in's own tree; adding or removing a child below it
    // still rebuilds.
    if (property != nullptr && v.hasType (IDs::PLUGIN) &&
        (*property == IDs::volume || *property == IDs::pan || *property == IDs::state || *property == IDs::programNum))
        return;
    triggerAsyncUpdate();
}

void EditPlaybackContext::setPosition (double seconds) noexcept
{
    // Stored before priming, because primeStreams() reads the request to know where to load. At
    // 44100 Hz, 1.5 s becomes sample 66150.
    requestedPosition.store (juce::jmax<juce::int64> (0, (juce::int64)std::llround (seconds * sampleRate)));
    primeStreams();
}

void EditPlaybackContext::primeStreams() noexcept
{
    auto requested = requestedPosition.load();
    streams->prime (requested != noRequest ? requested : playhead.load());
}

// A move not yet picked up by the audio thread already counts, so a caller reads back the position
// it has just set.
double EditPlaybackContext::getPosition() const noexcept
{
    auto requested = requestedPosition.load();
    return (double)(requested != noRequest ? requested : playhead.load()) / sampleRate;
}

// Kept in seconds, since process() converts with the rate of the plan it plays. A range whose end
// is not after its start does not loop.
void EditPlaybackContext::setLoopRange (double startSeconds, double endSeconds) noexcept
{
    loopStart.store (juce::jmax (0.0, startSeconds));
    loopEnd.store (juce::jmax (0.0, endSeconds));
}

// Reads until the version is even and unchanged around the three loads. If it was 4 before and 5
// or 6 after, a write came between and the values are read again. The stream count starts at -1,
// which gives false until a device block has run.
bool EditPlaybackContext::getStreamSync (juce::int64& streamSample, juce::int64& playheadSample,
                                         bool& wasPlaying) const noexcept
{
    for (;;)
    {
        auto before = syncVersion.load();
        streamSample = syncStream.load();
        playheadSample = syncPlayhead.load();
        wasPlaying = syncPlaying.load();
        if (before % 2 == 0 && syncVersion.load() == before)
            return streamSample >= 0;
    }
}

void EditPlaybackContext::setRecordingCapture (RecordingCapture* capture) noexcept
{
    // The new pointer must be stored before the flag is checked. A block that loaded the old
    // pointer had raised the flag earlier, so the loop waits for it; a block that raises it later
    // loads the new pointer.
    recordingCapture.store (capture);
    // the audio thread marks its use before it loads the pointer
    while (captureInUse.load())
        std::this_thread::yield();
}

void EditPlaybackContext::setCountIn (juce::int64 start, double beatSamples, int numBeats, int beatsPerBar) noexcept
{
    countInStart.store (start);
    countInBeat.store (beatSamples);
    countInBar.store (juce::jmax (1, beatsPerBar));
    // Stored last and loaded first by renderCountIn(), so a block that sees the new count also
    // sees the start, beat length and bar that go with it.
    countInBeats.store (beatSamples > 0.0 ? juce::jmax (0, numBeats) : 0);
}

// Adds the part of each click that overlaps this chunk, so a click can run on over several chunks.
// With beats of 24000 samples from 0 and a chunk of 512 at 23808, click 1 fills offsets 192 to
// 511, and the next chunk goes on at its sample 320.
void EditPlaybackContext::renderCountIn (juce::AudioBuffer<float>& out, int startSample, int numSamples,
                                         juce::int64 position) const noexcept
{
    auto beats = countInBeats.load();
    auto start = countInStart.load();
    auto beat = countInBeat.load();
    auto bar = countInBar.load();
    for (int k = 0; k < beats; ++k)
    {
        auto& sound = k % bar == 0 ? accentSound : clickSound;
        auto clickTime = start + (juce::int64)std::llround (k * beat);
        auto from = juce::jmax (position, clickTime);
        auto to = juce::jmin (position + numSamples, clickTime + (juce::int64)sound.size());
        for (auto t = from; t < to; ++t)
            for (int ch = 0; ch < juce::jmin (2, out.getNumChannels()); ++ch)
                out.addSample (ch, startSample + (int)(t - position), sound[(size_t)(t - clickTime)]);
    }
}

void EditPlaybackContext::process (const juce::AudioBuffer<float>* input, juce::AudioBuffer<float>& output,
                                   int startSample, int numSamples) noexcept
{
    // Cleared before anything can return, so a block without a plan is silent, and the clicks are
    // added onto a clean region.
    for (int ch = 0; ch < output.getNumChannels(); ++ch)
        output.clear (ch, startSample, numSamples);
    // Covers the whole block, early return included. Chunks of streamed audio read in between are
    // not freed until it ends.
    ClipReadAhead::Client::BlockScope streamedBlock (*streams);

    if (const auto next = plans.read(); next.version != currentPlanVersion && next.object != nullptr)
    {
        auto* plan = next.object;
        if (currentPlan == nullptr)
            plan->discardWaitingLiveMidi(); // what arrived while nothing played is stale
        else
            plan->takeOverFrom (*currentPlan);
        currentPlan = plan;
        currentPlanVersion = next.version;
        // The plan before is no longer touched: the message thread may free it.
        plans.acknowledge (currentPlanVersion);
    }
    if (currentPlan == nullptr)
        return;

    // The exchange takes the request and clears it in one step, so a move asked for at the same
    // moment is either taken now or left for the next block.
    if (auto requested = requestedPosition.exchange (noRequest); requested != noRequest)
    {
        playhead.store (requested);
        contiguous = false;
    }

    auto isPlaying = playing.load();
    auto position = playhead.load();
    auto rate = currentPlan->sampleRate; // sampleRate itself is the message thread's
    auto start = (juce::int64)std::llround (loopStart.load() * rate);
    auto end = (juce::int64)std::llround (loopEnd.load() * rate);
    auto loops = isPlaying && looping.load() && end > start;
    // An end equal to the start tells the read-ahead that there is no loop.
    streams->setLoop (start, loops ? end : start);
    streams->setPosition (position);

    currentPlan->collectLiveMidi();
    // graphRanLastBlock gives the graph one more block after a stop, run with isPlaying false. The
    // line that updates the flag leaves it out, so the block after that is idle unless
    // play-in-stop is on.
    auto runsGraph = isPlaying || playInStop.load() || graphRanLastBlock;
    if (runsGraph && !graphRanLastBlock)
        currentPlan->resetPlugins(); // no tail from before the pause
    graphRanLastBlock = isPlaying || playInStop.load();
    // Raised before the pointer is loaded and lowered after the last use; setRecordingCapture()
    // relies on this order.
    captureInUse.store (true);
    auto* capture = recordingCapture.load();
    bool firstChunk = true;
    // Splits the block at the plan's largest size and at the loop's end. With a loop from 0 to
    // 1000, a play head at 900 and 512 samples to fill, it renders 100, wraps to 0, then renders
    // 412 and ends at 412.
    while (numSamples > 0)
    {
        auto chunk = juce::jmin (numSamples, currentPlan->maxBlockSize);
        // The test on position keeps the chunk above zero; a play head at the end would otherwise
        // give an empty chunk and the loop would not advance.
        if (loops && position < end)
            chunk = (int)juce::jmin<juce::int64> (chunk, end - position);

        if (runsGraph)
            currentPlan->process (output, startSample, chunk, position, isPlaying, contiguous, input, startSample,
                                  firstChunk);
        if (isPlaying && countInBeats.load (std::memory_order_relaxed) > 0)
            renderCountIn (output, startSample, chunk, position);
        // Called even when the graph did not run, so the capture also gets the input of stopped
        // blocks, with isPlaying false.
        if (capture != nullptr)
            capture->capture (input, startSample, chunk, position, isPlaying, firstChunk, currentPlan->liveSources);
        firstChunk = false;
        contiguous = true;
        startSample += chunk;
        numSamples -= chunk;
        if (isPlaying)
            position += chunk;
        // The jump back breaks the run of samples, so the next chunk is told that it does not
        // follow on from the last.
        if (loops && position >= end)
        {
            position = start;
            contiguous = false;
            loopWraps.fetch_add (1);
        }
    }
    captureInUse.store (false);
    // A move requested during this block is held in requestedPosition, so this store does not
    // overwrite it.
    playhead.store (position);
    streams->setPosition (position);
}
} // namespace nq::te
