#pragma once

#include "nq/ampsim/amp/AmpEngine.h"

#include "nq/core/CrossfadingSwap.h"

#include <cmath>
#include <memory>

namespace nq::ampsim
{
/**
    Hands the amp's engines from the message thread to the audio thread through the core's
    crossfading swap: the audio thread plays the newest published one, fades out of the one before
    over 15 ms and acknowledges once it plays alone, after which the message thread destroys the
    replaced engine. The amp's upkeep publishes only while none is retired.
*/
class AmpEngineHandover : public core::CrossfadingSwap<AmpEngine>
{
public:
    static constexpr double fadeSeconds = 0.015;

    // Message thread.
    /** Makes an engine (or none) play at once while nothing is processed: no fade, nothing
        retired; the fade buffer holds a block of the largest size. */
    void install (std::unique_ptr<AmpEngine> engine, int maximumBlockSize, double sampleRate)
    {
        // Ties round to even, as the fade has always been timed.
        CrossfadingSwap::install (std::move (engine), maximumBlockSize,
                                  std::max (1, (int)std::nearbyint (fadeSeconds * sampleRate)));
    }
    /** The engine published last, which the audio thread plays now or from its next block, or null. */
    const AmpEngine* getActive() const noexcept { return getPublished(); }
    /** The engine published last, or null. */
    const AmpEngine* getCurrent() const noexcept { return getPublished(); }
    /** The id of the next engine built; the first is 1. */
    int nextId() noexcept { return ++idCounter; }

private:
    int idCounter = 0;
};
} // namespace nq::ampsim
