// The amp module's audio path and engine life cycle: build on the message thread, publish, crossfade on
// the audio thread, retire and destroy on the message thread once the audio thread has moved on.
#include "nq/ampsim/amp/AmpModule.h"

#include "nq/ampsim/power/PowerStageBackends.h"

#include "nq/dsp/filters/Taper.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
// Turns the parameters' current request into an engine, renders audio through the engine the
// hand-over gives out, and answers questions about that engine. On the message thread,
// updateOnMessageThread compares the active engine's key with the request and publishes a
// replacement only when they differ. On the audio thread, process collects engines through
// handover.beginBlock, pushes the knobs, renders one engine or two during a fade, and closes with
// handover.endBlock. Serial counters in the key stand in for comparing the speaker loads and
// models themselves, so a change to those must move its counter to be noticed.
std::unique_ptr<AmpModule::Engine> AmpModule::buildRequestedEngine()
{
    const int modelIndex = requestedModelIndex();
    AmpEngineRequest request;
    request.modelIndex = modelIndex;
    request.channelIndex = requestedChannelIndex (modelIndex);
    request.tubeRectifier = requestedTubeRectifier();
    request.quality = requestedQuality();
    request.backendIndex = requestedBackendIndex();
    request.sampleRate = sampleRate;
    request.maximumBlockSize = maximumBlockSize;
    request.speakerLoads = speakerLoads;

    auto engine = builder.build (getPlayingModel (modelIndex), request);
    if (engine == nullptr)
        return nullptr;
    // These are the counters engineMatchesRequest reads back. A field added to that comparison
    // must be stamped here too, or a fresh engine can look outdated and be rebuilt on every
    // upkeep.
    engine->key.speakerLoadSerial = speakerLoadSerial;
    engine->key.customModelSerial = models.getCustomModelSerial();
    engine->key.compareSerial = models.getCompareSerial();
    engine->key.playsEdits = models.playsEdits();
    engine->id = handover.nextId();
    return engine;
}

bool AmpModule::engineMatchesRequest (const Engine& engine) const noexcept
{
    const int modelIndex = requestedModelIndex();
    const auto& key = engine.key;
    // Two differences are ignored on purpose because they cannot be heard: new speaker loads when
    // the engine's backend does not model them, and a new custom model while another model plays.
    // An engine stamped with load serial 3 still matches at serial 4 if its backend ignores the
    // load; choosing another backend changes backendIndex, and that rebuild picks up the current
    // loads.
    return key.modelIndex == modelIndex && key.channelIndex == requestedChannelIndex (modelIndex) &&
           key.tubeRectifier == requestedTubeRectifier() && key.quality == requestedQuality() &&
           key.backendIndex == requestedBackendIndex() &&
           (key.speakerLoadSerial == speakerLoadSerial || !engine.getBackend().modelsSpeakerLoad()) &&
           (modelIndex != getCustomModelIndex() || key.customModelSerial == models.getCustomModelSerial()) &&
           key.compareSerial == models.getCompareSerial() && key.playsEdits == models.playsEdits();
}

void AmpModule::prepare (double newSampleRate, int newMaximumBlockSize)
{
    // Both members are set before the build, since buildRequestedEngine copies them into the
    // request.
    sampleRate = newSampleRate;
    maximumBlockSize = newMaximumBlockSize;
    // A model whose channel has no stages gets no engine: the module then passes the signal through.
    handover.install (buildRequestedEngine(), newMaximumBlockSize, sampleRate);
    controls.markStale();
}

void AmpModule::updateOnMessageThread()
{
    // Freeing comes first, so an engine the audio thread has already let go need not hold up a
    // replacement in this same call.
    handover.freeAcknowledged();
    if (const auto* playing = handover.getActive(); playing != nullptr && engineMatchesRequest (*playing))
        return;
    if (handover.hasRetired())
        return; // the audio thread may still fade from it; try again on the next upkeep
    // The request is read afresh here, so several parameter changes made while an engine was still
    // retired end in a single build of the latest state. If the build gives null, the current
    // engine keeps playing, whereas prepare installs the null.
    auto engine = buildRequestedEngine();
    if (engine == nullptr)
        return;
    // Marked before publishing, so that the audio thread does not meet the new engine ahead of the
    // mark.
    controls.markStale();
    handover.publish (std::move (engine));
}

void AmpModule::renderEngine (Engine& engine, std::span<float> samples, bool measure) noexcept
{
    const float pot = engine.gainPotFor (parameters.get (AmpParameters::gain));
    const float master = engine.masterFor (parameters.get (AmpParameters::master));
    const bool brightOn = engine.brightOn (parameters.getTable().isOn (AmpParameters::bright));
    const float tightDial = parameters.get (AmpParameters::tight);
    const bool tightActive = engine.tightActive (tightDial);
    if (tightActive)
        engine.applyTight (tightDial);

    // The meter's block is opened only when measuring; otherwise the engine gets a null pointer.
    // The returned peak is needed either way, for the drive reading below.
    const float peak =
        engine.render (samples, pot, master, brightOn, tightActive, measure ? &meter.beginBlock() : nullptr);
    if (measure)
        meter.endBlock (pot);
    const float drive = engine.getBackend().driveFor (peak);
    float previous = powerDrive.load (std::memory_order_relaxed);
    // Keeps the largest drive since takePowerDrive last swapped in 0. With 0.8 stored and a drive
    // of 1.1, the exchange stores 1.1; if the reader takes the value in between, the exchange
    // fails, previous is reloaded as 0 and the loop tries again. A drive that is not above the
    // stored value ends the loop without a write.
    while (drive > previous && !powerDrive.compare_exchange_weak (previous, drive))
    {
    }
}

void AmpModule::reset()
{
    // Also reached from process on the audio thread after a runaway block, so whatever is added
    // here must suit that thread.
    if (auto* engine = handover.readNewest())
        engine->reset();
}

void AmpModule::process (juce::dsp::AudioBlock<float> block) noexcept
{
    if (block.getNumChannels() == 0)
        return;
    // Only the first channel is processed; further channels are left as they came.
    std::span<float> samples (block.getChannelPointer (0), block.getNumSamples());
    const auto turn = handover.beginBlock (samples);
    if (turn.playing == nullptr)
        return;

    // The remembered knob values belong to the previous engine, so they are dropped before the
    // push below addresses the new one.
    if (turn.changed)
        controls.forget();
    controls.forgetIfStale();

    const bool measure = meter.isEnabled();
    // Only the playing engine is pushed to. The fading one still follows gain, master, bright and
    // tight, because renderEngine reads those for both.
    controls.push (*turn.playing, parameters);
    renderEngine (*turn.playing, samples, measure);
    // The old engine works on fadeSamples, as samples already hold the new engine's output. It is
    // not measured, so the stage readings describe one engine only.
    if (turn.fading != nullptr)
        renderEngine (*turn.fading, turn.fadeSamples, false);
    handover.endBlock (samples);

    // Checked after endBlock so that the finished block is covered, including the fading engine's
    // share. The engine is reset as well, because silencing the block alone would leave the state
    // that ran away.
    if (silenceRunaway (samples))
        reset();
}

bool silenceRunaway (std::span<float> samples) noexcept
{
    // The finiteness test is needed because a NaN compares false with 100. A sample of exactly 100
    // passes, one of 100.5 silences the whole block, and an empty block gives false.
    const bool runaway = std::any_of (samples.begin(), samples.end(),
                                      [] (float x) { return !std::isfinite (x) || std::abs (x) > 100.0f; });
    if (runaway)
        std::fill (samples.begin(), samples.end(), 0.0f);
    return runaway;
}

void AmpModule::processBypassed (juce::dsp::AudioBlock<float> block)
{
    if (block.getNumChannels() == 0)
        return;
    auto* engine = handover.playAlone();
    if (engine == nullptr)
        return;
    // Through the oversampler only, so the latency stays that of the playing module.
    std::span<float> samples (block.getChannelPointer (0), block.getNumSamples());
    engine->passThrough (samples);
}

int AmpModule::getLatencySamples() const
{
    const auto* engine = handover.getActive();
    return engine != nullptr ? engine->getLatencySamples() : 0;
}

std::string AmpModule::getActivePowerBackend() const
{
    const auto* current = handover.getCurrent();
    // The fallback flag is tested before the index, so a fallback engine reports "legacy" whatever
    // its backendIndex says.
    if (current == nullptr || current->key.backendFallback)
        return "legacy";
    const auto& registry = PowerStageBackends::all();
    return registry[(size_t)std::clamp (current->key.backendIndex, 0, (int)registry.size() - 1)].id;
}

bool AmpModule::isPowerBackendFallback() const noexcept
{
    const auto* current = handover.getCurrent();
    return current != nullptr && current->key.backendFallback;
}

bool AmpModule::modelsSpeakerLoad() const noexcept
{
    const auto* current = handover.getCurrent();
    return current != nullptr && current->getBackend().modelsSpeakerLoad();
}

void AmpModule::setSpeakerLoads (std::vector<SpeakerLoadSpec> loads)
{
    // An equal list leaves the serial alone and so causes no rebuild. A different one takes effect
    // at the next updateOnMessageThread, not here.
    if (loads == speakerLoads)
        return;
    speakerLoads = std::move (loads);
    ++speakerLoadSerial;
}

void AmpModule::readPowerTelemetry (PowerStageTelemetry& telemetry) const
{
    // Without an engine the caller's telemetry is left as it was passed in.
    if (const auto* engine = handover.getActive())
        engine->getBackend().readTelemetry (telemetry);
}

int AmpModule::getActiveModelIndex() const noexcept
{
    const auto* engine = handover.getActive();
    return engine != nullptr ? engine->key.modelIndex : requestedModelIndex();
}

int AmpModule::getActiveChannelIndex() const noexcept
{
    const auto* engine = handover.getActive();
    return engine != nullptr ? engine->key.channelIndex : 0;
}

} // namespace nq::ampsim
