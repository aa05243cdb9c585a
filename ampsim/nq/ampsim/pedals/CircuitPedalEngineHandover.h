#pragma once

#include "nq/ampsim/pedals/CircuitPedalEngine.h"

#include "nq/core/RetiringSwap.h"

#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace nq::ampsim
{
/**
    Hands a circuit pedal's engines from the message thread to the audio thread through the core's
    retiring swap: the audio thread plays the newest published one, fades out of the one before over
    10 ms and then acknowledges the new one, after which the message thread destroys the replaced one.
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
    CircuitPedalEngine* enter() noexcept;
    void leave (CircuitPedalEngine* engine) noexcept;

    core::RetiringSwap<CircuitPedalEngine> engines;
    std::uint32_t serials = 0;
    std::atomic<const CircuitPedalEngine*> inUse[2] { nullptr, nullptr };

    // Audio thread only, but for install.
    CircuitPedalEngine* previous = nullptr;
    CircuitPedalEngine* fading = nullptr;
    std::uint64_t playingVersion = 0;
    int fadeLength = 1, fadeRemaining = 0;
    std::vector<float> fadeBuffer;
};
} // namespace nq::ampsim
