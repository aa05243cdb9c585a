#pragma once

#include "nq/ampsim/amp/AmpEngine.h"

#include "nq/core/RetiringSwap.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace nq::ampsim
{
/**
    Hands the amp's engines from the message thread to the audio thread through the core's retiring
    swap: the audio thread plays the newest published one, fades out of the one before over 15 ms and
    acknowledges once it plays alone, after which the message thread destroys the replaced engine.
*/
class AmpEngineHandover
{
public:
    // Message thread.
    /** Makes an engine (or none) play at once while nothing is processed: no fade, nothing retired;
        the fade buffer holds a block of the largest size. */
    void install (std::unique_ptr<AmpEngine> engine, int maximumBlockSize);
    /** Destroys the replaced engines the audio thread has left. */
    void freeAcknowledged();
    /** Publishes a new engine; the caller waits while one is retired. One the audio thread never
        took is destroyed at once. */
    void publish (std::unique_ptr<AmpEngine> engine);
    /** Whether an old engine still waits to be destroyed. */
    bool hasRetired() const noexcept { return engines.hasRetired(); }
    /** The engine published last, which the audio thread plays now or from its next block, or null. */
    const AmpEngine* getActive() const noexcept { return engines.getPublished(); }
    /** The engine published last, or null. */
    const AmpEngine* getCurrent() const noexcept { return engines.getPublished(); }
    /** The id of the next engine built; the first is 1. */
    int nextId() noexcept { return ++idCounter; }

    // Audio thread.
    /** The engine to play now: the newest published, taken when it is new. */
    AmpEngine* loadActive() noexcept
    {
        playing = engines.read();
        return playing.object;
    }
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
    core::RetiringSwap<AmpEngine> engines;
    int idCounter = 0;

    // Audio thread only, but for install.
    core::RetiringSwap<AmpEngine>::Live playing; // what loadActive returned last
    AmpEngine* previousBlockEngine = nullptr;
    AmpEngine* fadingEngine = nullptr;
    int fadeRemaining = 0;
    int fadeLength = 0;
    std::vector<float> fadeBuffer;
};
} // namespace nq::ampsim
