#pragma once

#include "nq/ampsim/pedals/CircuitPedalEngine.h"

#include "nq/core/CrossfadingSwap.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace nq::ampsim
{
/**
    Hands a circuit pedal's engines from the message thread to the audio thread through the core's
    crossfading swap: the audio thread plays the newest published one, fades out of the one before
    over 10 ms and then acknowledges the new one, after which the message thread destroys the
    replaced one.
*/
class CircuitPedalEngineHandover
{
public:
    static constexpr double fadeSeconds = 0.01;

    // Message thread.
    /** Plays an engine (or none) at once while nothing is processed; sizes the fade buffer. */
    void install (std::unique_ptr<CircuitPedalEngine> engine, double sampleRate, int maximumBlockSize);
    /** Destroys the replaced engines once the audio thread plays the current one alone. */
    void freeAcknowledged();
    /** Publishes a new engine; only while none is retired. One the audio thread never took is
        destroyed at once. */
    void publish (std::unique_ptr<CircuitPedalEngine> engine);
    bool hasRetired() const noexcept { return engines.hasRetired(); }
    const CircuitPedalEngine* getCurrent() const noexcept { return engines.getPublished(); }
    /** Serials number the engines from 1; 0 stands for none. */
    std::uint32_t nextSerial() noexcept { return ++serials; }
    /** For tests: called with each engine just before it is destroyed. */
    std::function<void (const CircuitPedalEngine&)> onFree;
    /** Whether the audio thread holds that engine in a block now; any thread. */
    bool isInReach (const CircuitPedalEngine* engine) const noexcept;

    // Audio thread.
    /** Renders a block: the active engine, crossfaded from the one before while a fade runs. */
    void render (std::span<float> samples, std::span<const float> knobs) noexcept;
    /** A bypassed block: only the oversampler runs and a fade in progress ends. */
    void renderBypassed (std::span<float> samples) noexcept;

    // Any thread.
    /** The engine published last, which the audio thread plays now or from its next block. */
    CircuitPedalEngine* loadActive() const noexcept { return engines.getPublished(); }

private:
    void destroy (std::unique_ptr<CircuitPedalEngine> engine);
    static std::uint32_t serialOf (const CircuitPedalEngine* engine) noexcept
    {
        return engine != nullptr ? engine->serial : 0;
    }

    core::CrossfadingSwap<CircuitPedalEngine> engines;
    std::uint32_t serials = 0;
    // The serials of the engines the audio thread renders in the block under way (playing, fading):
    // what the tests' free hook checks a freed engine against.
    std::atomic<std::uint32_t> inUse[2] { 0, 0 };
};
} // namespace nq::ampsim
