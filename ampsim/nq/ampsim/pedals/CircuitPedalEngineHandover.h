#pragma once

#include "nq/ampsim/pedals/CircuitPedalEngine.h"

#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace nq::ampsim
{
/**
    Hands a circuit pedal's engines from the message thread to the audio thread. The message thread
    owns the current and the retired engine and publishes through an atomic pointer; the audio thread
    plays the published one, fades out of the one before over 10 ms and then reports the new one's
    serial, after which the message thread may destroy the retired engine.
*/
class CircuitPedalEngineHandover
{
public:
    static constexpr double fadeSeconds = 0.01;

    // Message thread.
    /** Plays an engine (or none) at once while nothing is processed; sizes the fade buffer. */
    void install (std::unique_ptr<CircuitPedalEngine> engine, double sampleRate, int maximumBlockSize);
    /** Destroys the retired engine once the audio thread plays the current one alone. */
    void freeAcknowledged();
    /** Retires the current engine and publishes a new one; only while none is retired. */
    void publish (std::unique_ptr<CircuitPedalEngine> engine);
    bool hasRetired() const noexcept { return retired != nullptr; }
    const CircuitPedalEngine* getCurrent() const noexcept { return current.get(); }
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
    CircuitPedalEngine* loadActive() const noexcept { return active.load (std::memory_order_acquire); }

private:
    void enter (CircuitPedalEngine* engine) noexcept;
    void leave (CircuitPedalEngine* engine) noexcept;

    std::atomic<CircuitPedalEngine*> active { nullptr };
    std::unique_ptr<CircuitPedalEngine> current, retired;
    std::uint32_t serials = 0;
    std::atomic<std::uint32_t> playingAlone { 0 }; // serial of the engine the audio thread plays unfaded
    std::atomic<const CircuitPedalEngine*> inUse[2] { nullptr, nullptr };

    // Audio thread only, but for install.
    CircuitPedalEngine* previous = nullptr;
    CircuitPedalEngine* fading = nullptr;
    int fadeLength = 1, fadeRemaining = 0;
    std::vector<float> fadeBuffer;
};
} // namespace nq::ampsim
