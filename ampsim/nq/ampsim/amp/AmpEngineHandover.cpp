/*
 * Passes engines from publisher to player and blends the old one out after a change. In a block,
 * enterBlock() detects the change and fadingFor() names the engine to fade; fadeInput() must copy
 * the input before the new engine overwrites it, and crossfade() mixes both outputs. The version
 * is acknowledged only once no fade runs.
 */
#include "nq/ampsim/amp/AmpEngineHandover.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
void AmpEngineHandover::install (std::unique_ptr<AmpEngine> engine, int maximumBlockSize)
{
    engines.install (std::move (engine));
    playing = {};
    previousBlockEngine = nullptr;
    fadingEngine = nullptr;
    fadeRemaining = 0;
    fadeLength = 0;
    fadeBuffer.assign ((size_t)std::max (maximumBlockSize, 1), 0.0f);
}

void AmpEngineHandover::freeAcknowledged() { engines.freeAcknowledged(); }

void AmpEngineHandover::publish (std::unique_ptr<AmpEngine> engine) { engines.publish (std::move (engine)); }

bool AmpEngineHandover::enterBlock (AmpEngine& engine, double sampleRate) noexcept
{
    if (&engine == previousBlockEngine)
        return false;
    fadingEngine = previousBlockEngine;
    if (previousBlockEngine != nullptr)
    {
        // At 48000 Hz the fade lasts 720 samples.
        fadeLength = std::max (1, (int)std::nearbyint (0.015 * sampleRate));
        fadeRemaining = fadeLength;
    }
    previousBlockEngine = &engine;
    return true;
}

AmpEngine* AmpEngineHandover::fadingFor (size_t n) noexcept
{
    if (fadingEngine != nullptr && fadeBuffer.size() >= n)
        return fadingEngine;
    // A block larger than the buffer drops the fade and switches at once.
    fadingEngine = nullptr;
    return nullptr;
}

std::span<float> AmpEngineHandover::fadeInput (std::span<const float> samples) noexcept
{
    std::copy (samples.begin(), samples.end(), fadeBuffer.begin());
    return { fadeBuffer.data(), samples.size() };
}

void AmpEngineHandover::crossfade (std::span<float> samples) noexcept
{
    const float step = 1.0f / (float)fadeLength;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        // The old engine's weight starts at 1 and reaches 0.5 after 360 of 720 samples; once the
        // count hits 0, the rest of the block is the new engine alone.
        const float c = (float)fadeRemaining * step;
        samples[i] = c * fadeBuffer[i] + (1.0f - c) * samples[i];
        fadeRemaining = std::max (fadeRemaining - 1, 0);
    }
    if (fadeRemaining == 0)
        fadingEngine = nullptr;
}

void AmpEngineHandover::acknowledgeIfAlone ([[maybe_unused]] const AmpEngine& engine) noexcept
{
    jassert (&engine == playing.object);
    if (fadingEngine == nullptr)
        engines.acknowledge (playing.version);
}

void AmpEngineHandover::bypass (AmpEngine& engine) noexcept
{
    jassert (&engine == playing.object);
    previousBlockEngine = &engine;
    fadingEngine = nullptr;
    fadeRemaining = 0;
    engines.acknowledge (playing.version);
}
} // namespace nq::ampsim
