#pragma once

#include "nq/ampsim/amp/AmpEngine.h"

#include <atomic>
#include <memory>
#include <span>
#include <vector>

namespace nq::ampsim
{
/**
    Hands the amp's engines from the message thread to the audio thread: the message thread owns the
    current and the retired engine and publishes through an atomic pointer; the audio thread plays the
    published one, fades out of the one before over 15 ms and acknowledges once it plays alone, after
    which the message thread destroys the retired engine.
*/
class AmpEngineHandover
{
public:
    // Message thread.
    /** Makes an engine (or none) play at once while nothing is processed: no fade, nothing retired;
        the fade buffer holds a block of the largest size. */
    void install (std::unique_ptr<AmpEngine> engine, int maximumBlockSize);
    /** Destroys the retired engine once the audio thread has acknowledged the active one. */
    void freeAcknowledged();
    /** Retires the current engine and publishes a new one; the caller waits while one is retired. */
    void publish (std::unique_ptr<AmpEngine> engine);
    /** Whether an old engine still waits to be destroyed. */
    bool hasRetired() const noexcept { return retired != nullptr; }
    /** The engine the audio thread plays now, or null. */
    const AmpEngine* getActive() const noexcept { return active.load (std::memory_order_acquire); }
    /** The engine published last, or null. */
    const AmpEngine* getCurrent() const noexcept { return current.get(); }
    /** The id of the next engine built; the first is 1. */
    int nextId() noexcept { return ++idCounter; }

    // Audio thread.
    AmpEngine* loadActive() const noexcept { return active.load (std::memory_order_acquire); }
    /** Notes the engine a block plays; when it changed, the one before starts fading out. True then. */
    bool enterBlock (AmpEngine& engine, double sampleRate) noexcept;
    /** The engine fading out when a block of n samples fits the fade buffer; else the fade is dropped. */
    AmpEngine* fadingFor (size_t n) noexcept;
    /** The block copied into the fade buffer, for the fading engine to render over. */
    std::span<float> fadeInput (std::span<const float> samples) noexcept;
    /** Mixes the fading engine's output into the block; a finished fade drops it. */
    void crossfade (std::span<float> samples) noexcept;
    /** Acknowledges the engine once it plays alone. */
    void acknowledgeIfAlone (const AmpEngine& engine) noexcept;
    /** A bypassed block: the engine plays alone from now on, without a fade. */
    void bypass (AmpEngine& engine) noexcept;

private:
    std::atomic<AmpEngine*> active { nullptr };
    std::unique_ptr<AmpEngine> current;
    std::unique_ptr<AmpEngine> retired;
    std::atomic<int> acknowledgedId { 0 };
    int idCounter = 0;

    // Audio thread only, but for install.
    AmpEngine* previousBlockEngine = nullptr;
    AmpEngine* fadingEngine = nullptr;
    int fadeRemaining = 0;
    int fadeLength = 0;
    std::vector<float> fadeBuffer;
};
} // namespace nq::ampsim
