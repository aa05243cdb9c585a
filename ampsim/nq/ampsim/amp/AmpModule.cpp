// The amp module's audio path and engine life cycle: build on the message thread, publish, crossfade on
// the audio thread, retire and destroy on the message thread once the audio thread has moved on.
#include "nq/ampsim/amp/AmpModule.h"

#include "nq/ampsim/power/PowerStageBackends.h"

#include "nq/ampstages/filters/Taper.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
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
    engine->speakerLoadSerial = speakerLoadSerial;
    engine->customModelSerial = customModelSerial;
    engine->compareSerial = compareSerial;
    engine->playsEdits = !compare;
    engine->id = ++idCounter;
    return engine;
}

bool AmpModule::engineMatchesRequest (const Engine& engine) const noexcept
{
    const int modelIndex = requestedModelIndex();
    return engine.modelIndex == modelIndex && engine.channelIndex == requestedChannelIndex (modelIndex) && engine.tubeRectifier == requestedTubeRectifier() && engine.quality == requestedQuality() && engine.backendIndex == requestedBackendIndex() && (engine.speakerLoadSerial == speakerLoadSerial || !engine.backend->modelsSpeakerLoad()) && (modelIndex != getCustomModelIndex() || engine.customModelSerial == customModelSerial) && engine.compareSerial == compareSerial && engine.playsEdits == !compare;
}

void AmpModule::prepare (double newSampleRate, int newMaximumBlockSize)
{
    sampleRate = newSampleRate;
    maximumBlockSize = newMaximumBlockSize;
    // A model whose channel has no stages gets no engine: the module then passes the signal through.
    current = buildRequestedEngine();
    previousBlockEngine = nullptr;
    fadingEngine = nullptr;
    fadeRemaining = 0;
    fadeLength = 0;
    fadeBuffer.assign ((size_t)std::max (newMaximumBlockSize, 1), 0.0f);
    active.store (current.get(), std::memory_order_release);
    retired.reset();
    controlsStale.store (true);
}

void AmpModule::updateOnMessageThread()
{
    const auto* playing = getActiveEngine();
    if (retired != nullptr && playing != nullptr && acknowledgedId.load() == playing->id)
        retired.reset();
    if (playing != nullptr && engineMatchesRequest (*playing))
        return;
    if (retired != nullptr)
        return; // the audio thread may still fade from it; try again on the next upkeep
    auto engine = buildRequestedEngine();
    if (engine == nullptr)
        return;
    retired = std::move (current);
    current = std::move (engine);
    controlsStale.store (true);
    active.store (current.get(), std::memory_order_release);
}

void AmpModule::forgetAppliedControls() noexcept
{
    appliedBass = appliedMid = appliedTreble = appliedPresence = appliedResonance = -1.0f;
}

void AmpModule::updateControls (Engine& engine) noexcept
{
    const float bass = valueOr (parameters.bass, 5.0f) / 10.0f;
    const float treble = valueOr (parameters.treble, 5.0f) / 10.0f;
    const float mid = engine.modelHasMid ? valueOr (parameters.mid, 5.0f) / 10.0f : 0.5f;
    if (bass != appliedBass || mid != appliedMid || treble != appliedTreble)
    {
        appliedBass = bass;
        appliedMid = mid;
        appliedTreble = treble;
        if (engine.usesPassiveNetwork)
        {
            const float controls[] = { bass, mid, treble };
            engine.passiveNetwork.setControls (controls);
        }
        else
        {
            engine.toneStack.setControls (dsp::filters::applyTaper (1, bass), mid, treble);
        }
    }
    const float presence = valueOr (parameters.presence, 5.0f) / 10.0f;
    if (presence != appliedPresence)
    {
        appliedPresence = presence;
        engine.backend->setPresence (presence);
    }
    const float resonance = valueOr (parameters.resonance, 5.0f) / 10.0f;
    if (resonance != appliedResonance)
    {
        appliedResonance = resonance;
        engine.backend->setResonance (resonance);
    }
}

void AmpModule::renderEngine (Engine& engine, std::span<float> samples, bool measure) noexcept
{
    const float gain = std::pow (valueOr (parameters.gain, 5.0f) / 10.0f, engine.gainCurve);
    const float pot = dsp::filters::applyTaper (engine.gainTaper, gain);

    float master = engine.fixedMaster;
    if (engine.modelHasMaster)
    {
        const float dial = valueOr (parameters.master, 5.0f) / 10.0f;
        master = engine.masterFullPot > 0.0f
                     ? dsp::filters::applyTaper (1, dial) * engine.masterFullPot / 0.325f
                     : dsp::filters::applyTaper (engine.masterTaper, std::clamp (dial * engine.masterRange, 0.0f, 1.0f));
    }

    const bool brightOn = engine.brightPresent && (!engine.brightSwitchable || valueOr (parameters.bright, 0.0f) > 0.5f);
    const float tightDial = valueOr (parameters.tight, 5.0f);
    const bool tightActive = engine.tightPresent && tightDial > 0.05f;
    if (tightActive)
        engine.applyTight (tightDial);

    if (measure)
        blockMeasurement.clear();
    const float peak = engine.render (samples, pot, master, brightOn, tightActive, measure ? &blockMeasurement : nullptr);
    if (measure)
        mergeMeasurement (blockMeasurement, pot);
    const float drive = engine.backend->driveFor (peak);
    float previous = powerDrive.load (std::memory_order_relaxed);
    while (drive > previous && !powerDrive.compare_exchange_weak (previous, drive))
    {
    }
}

void AmpModule::reset()
{
    if (auto* engine = active.load (std::memory_order_acquire))
        engine->reset();
}

void AmpModule::process (juce::dsp::AudioBlock<float> block)
{
    auto* engine = active.load (std::memory_order_acquire);
    if (engine == nullptr || block.getNumChannels() == 0)
        return;
    const auto n = block.getNumSamples();
    std::span<float> samples (block.getChannelPointer (0), n);

    if (engine != previousBlockEngine)
    {
        fadingEngine = previousBlockEngine;
        if (previousBlockEngine != nullptr)
        {
            fadeLength = std::max (1, (int)std::nearbyint (0.015 * sampleRate));
            fadeRemaining = fadeLength;
        }
        previousBlockEngine = engine;
        forgetAppliedControls();
    }
    if (controlsStale.exchange (false))
        forgetAppliedControls();

    if (fadingEngine != nullptr && fadeBuffer.size() >= n)
    {
        std::copy (samples.begin(), samples.end(), fadeBuffer.begin());
        updateControls (*engine);
        renderEngine (*engine, samples, diagnosticsEnabled.load (std::memory_order_relaxed));
        renderEngine (*fadingEngine, std::span<float> (fadeBuffer.data(), n), false);
        const float step = 1.0f / (float)fadeLength;
        for (size_t i = 0; i < n; ++i)
        {
            const float c = (float)fadeRemaining * step;
            samples[i] = c * fadeBuffer[i] + (1.0f - c) * samples[i];
            fadeRemaining = std::max (fadeRemaining - 1, 0);
        }
        if (fadeRemaining == 0)
            fadingEngine = nullptr;
    }
    else
    {
        fadingEngine = nullptr;
        updateControls (*engine);
        renderEngine (*engine, samples, diagnosticsEnabled.load (std::memory_order_relaxed));
    }
    if (fadingEngine == nullptr)
        acknowledgedId.store (engine->id);

    if (silenceRunaway (samples))
        reset();
}

bool AmpModule::silenceRunaway (std::span<float> samples) noexcept
{
    const bool runaway = std::any_of (samples.begin(), samples.end(), [] (float x)
                                      { return !std::isfinite (x) || std::abs (x) > 100.0f; });
    if (runaway)
        std::fill (samples.begin(), samples.end(), 0.0f);
    return runaway;
}

void AmpModule::processBypassed (juce::dsp::AudioBlock<float> block)
{
    auto* engine = active.load (std::memory_order_acquire);
    if (engine == nullptr || block.getNumChannels() == 0)
        return;
    // Through the oversampler only, so the latency stays that of the playing module.
    std::span<float> samples (block.getChannelPointer (0), block.getNumSamples());
    engine->oversampler.upsample (samples);
    engine->oversampler.downsample (samples);
    previousBlockEngine = engine;
    fadingEngine = nullptr;
    fadeRemaining = 0;
    acknowledgedId.store (engine->id);
}

int AmpModule::getLatencySamples() const
{
    const auto* engine = getActiveEngine();
    return engine != nullptr ? engine->oversampler.getLatencySamples() : 0;
}

std::string AmpModule::getActivePowerBackend() const
{
    if (current == nullptr || current->backendFallback)
        return "legacy";
    const auto& registry = PowerStageBackends::all();
    return registry[(size_t)std::clamp (current->backendIndex, 0, (int)registry.size() - 1)].id;
}

bool AmpModule::isPowerBackendFallback() const noexcept
{
    return current != nullptr && current->backendFallback;
}

bool AmpModule::modelsSpeakerLoad() const noexcept
{
    return current != nullptr && current->backend->modelsSpeakerLoad();
}

void AmpModule::setSpeakerLoads (std::vector<SpeakerLoadSpec> loads)
{
    if (loads == speakerLoads)
        return;
    speakerLoads = std::move (loads);
    ++speakerLoadSerial;
}

void AmpModule::readPowerTelemetry (PowerStageTelemetry& telemetry) const
{
    if (const auto* engine = getActiveEngine())
        engine->backend->readTelemetry (telemetry);
}

int AmpModule::getActiveModelIndex() const noexcept
{
    const auto* engine = getActiveEngine();
    return engine != nullptr ? engine->modelIndex : requestedModelIndex();
}

int AmpModule::getActiveChannelIndex() const noexcept
{
    const auto* engine = getActiveEngine();
    return engine != nullptr ? engine->channelIndex : 0;
}

} // namespace nq::ampsim
