#include "nq/ampsim/pedals/CircuitPedalEngineHandover.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
void CircuitPedalEngineHandover::install (std::unique_ptr<CircuitPedalEngine> engine, double sampleRate, int maximumBlockSize)
{
    if (onFree)
        for (const auto* e : { current.get(), retired.get() })
            if (e != nullptr)
                onFree (*e);
    retired.reset();
    current = std::move (engine);
    active.store (current.get(), std::memory_order_release);
    playingAlone.store (current != nullptr ? current->serial : 0, std::memory_order_release);
    previous = current.get();
    fading = nullptr;
    fadeRemaining = 0;
    fadeLength = std::max (1, static_cast<int> (std::lround (fadeSeconds * sampleRate)));
    fadeBuffer.assign ((std::size_t)std::max (maximumBlockSize, 1), 0.0f);
}

void CircuitPedalEngineHandover::freeAcknowledged()
{
    if (retired == nullptr)
        return;
    const auto alone = playingAlone.load (std::memory_order_acquire);
    if (current == nullptr || alone != current->serial)
        return;
    if (onFree)
        onFree (*retired);
    retired.reset();
}

void CircuitPedalEngineHandover::publish (std::unique_ptr<CircuitPedalEngine> engine)
{
    jassert (retired == nullptr);
    retired = std::move (current);
    current = std::move (engine);
    active.store (current.get(), std::memory_order_release);
}

bool CircuitPedalEngineHandover::isInReach (const CircuitPedalEngine* engine) const noexcept
{
    return engine != nullptr && (inUse[0].load (std::memory_order_acquire) == engine || inUse[1].load (std::memory_order_acquire) == engine);
}

void CircuitPedalEngineHandover::enter (CircuitPedalEngine* engine) noexcept
{
    inUse[0].store (engine, std::memory_order_release);
    if (engine != previous)
    {
        // The engine before fades out unless the block is too long for the buffer.
        fading = previous;
        fadeRemaining = fadeLength;
        previous = engine;
    }
    inUse[1].store (fading, std::memory_order_release);
}

void CircuitPedalEngineHandover::leave (CircuitPedalEngine* engine) noexcept
{
    if (fadeRemaining <= 0)
        fading = nullptr;
    inUse[1].store (fading, std::memory_order_release);
    if (fading == nullptr && engine != nullptr)
        playingAlone.store (engine->serial, std::memory_order_release);
    inUse[0].store (nullptr, std::memory_order_release);
}

void CircuitPedalEngineHandover::render (std::span<float> samples, std::span<const float> knobs) noexcept
{
    auto* engine = loadActive();
    enter (engine);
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
            const float g = fadeRemaining > 0 ? static_cast<float> (fadeRemaining) / static_cast<float> (fadeLength) : 0.0f;
            samples[i] = samples[i] * (1.0f - g) + old[i] * g;
            fadeRemaining = std::max (0, fadeRemaining - 1);
        }
    }
    leave (engine);
}

void CircuitPedalEngineHandover::renderBypassed (std::span<float> samples) noexcept
{
    auto* engine = loadActive();
    enter (engine);
    fadeRemaining = 0;
    if (engine != nullptr)
        engine->renderBypassed (samples);
    leave (engine);
}
} // namespace nq::ampsim
