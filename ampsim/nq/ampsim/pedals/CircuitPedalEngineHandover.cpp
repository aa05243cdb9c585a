#include "nq/ampsim/pedals/CircuitPedalEngineHandover.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
void CircuitPedalEngineHandover::install (std::unique_ptr<CircuitPedalEngine> engine, double sampleRate,
                                          int maximumBlockSize)
{
    for (auto& held : engines.takeAll())
        destroy (std::move (held));
    engines.install (std::move (engine));
    previous = engines.getPublished();
    playingVersion = engines.getPublishedVersion();
    fading = nullptr;
    fadeRemaining = 0;
    fadeLength = std::max (1, static_cast<int> (std::lround (fadeSeconds * sampleRate)));
    fadeBuffer.assign ((std::size_t)std::max (maximumBlockSize, 1), 0.0f);
}

void CircuitPedalEngineHandover::destroy (std::unique_ptr<CircuitPedalEngine> engine)
{
    if (engine != nullptr && onFree)
        onFree (*engine);
}

void CircuitPedalEngineHandover::freeAcknowledged()
{
    engines.freeAcknowledged (
        [this] (const CircuitPedalEngine& engine)
        {
            if (onFree)
                onFree (engine);
        });
}

void CircuitPedalEngineHandover::publish (std::unique_ptr<CircuitPedalEngine> engine)
{
    jassert (!hasRetired());
    destroy (engines.publish (std::move (engine)));
}

bool CircuitPedalEngineHandover::isInReach (const CircuitPedalEngine* engine) const noexcept
{
    return engine != nullptr &&
           (inUse[0].load (std::memory_order_acquire) == engine || inUse[1].load (std::memory_order_acquire) == engine);
}

CircuitPedalEngine* CircuitPedalEngineHandover::enter() noexcept
{
    const auto live = engines.read();
    auto* engine = live.object;
    inUse[0].store (engine, std::memory_order_release);
    if (engine != previous)
    {
        // The engine before fades out unless the block is too long for the buffer.
        fading = previous;
        fadeRemaining = fadeLength;
        previous = engine;
    }
    playingVersion = live.version;
    inUse[1].store (fading, std::memory_order_release);
    return engine;
}

void CircuitPedalEngineHandover::leave (CircuitPedalEngine* engine) noexcept
{
    if (fadeRemaining <= 0)
        fading = nullptr;
    inUse[1].store (fading, std::memory_order_release);
    if (fading == nullptr && engine != nullptr)
        engines.acknowledge (playingVersion);
    inUse[0].store (nullptr, std::memory_order_release);
}

void CircuitPedalEngineHandover::render (std::span<float> samples, std::span<const float> knobs) noexcept
{
    auto* engine = enter();
    const bool fade = fading != nullptr && samples.size() <= fadeBuffer.size();
    if (fading != nullptr && !fade)
        fadeRemaining = 0;
    if (fade)
        std::copy (samples.begin(), samples.end(), fadeBuffer.begin());
    if (engine != nullptr)
        engine->render (samples, knobs);
    if (fade)
    {
        std::span<float> old (fadeBuffer.data(), samples.size());
        fading->render (old, knobs);
        for (std::size_t i = 0; i < samples.size(); ++i)
        {
            const float g =
                fadeRemaining > 0 ? static_cast<float> (fadeRemaining) / static_cast<float> (fadeLength) : 0.0f;
            samples[i] = samples[i] * (1.0f - g) + old[i] * g;
            fadeRemaining = std::max (0, fadeRemaining - 1);
        }
    }
    leave (engine);
}

void CircuitPedalEngineHandover::renderBypassed (std::span<float> samples) noexcept
{
    auto* engine = enter();
    fadeRemaining = 0;
    if (engine != nullptr)
        engine->renderBypassed (samples);
    leave (engine);
}
} // namespace nq::ampsim
