/*
 * Puts bookkeeping around the crossfading swap: which engines the current block touches, and a
 * hook that runs before each engine is destroyed. The message thread installs, publishes and
 * frees, while the audio thread renders between beginBlock and endBlock. The serials stored in
 * inUse during a block are what isInReach compares against from other threads.
 */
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
    // At 48 kHz the fade is lround (0.01 * 48000) = 480 samples; the floor of 1 keeps a tiny rate
    // from giving a fade of no length.
    engines.install (std::move (engine), maximumBlockSize,
                     std::max (1, static_cast<int> (std::lround (fadeSeconds * sampleRate))));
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
    const auto serial = serialOf (engine);
    // Idle slots hold 0 as well, so without the first test a null engine would count as in reach
    // between blocks.
    return serial != 0 && (inUse[0].load() == serial || inUse[1].load() == serial);
}

void CircuitPedalEngineHandover::render (std::span<float> samples, std::span<const float> knobs) noexcept
{
    const auto turn = engines.beginBlock (samples);
    inUse[0].store (serialOf (turn.playing));
    inUse[1].store (serialOf (turn.fading));
    if (turn.playing != nullptr)
        turn.playing->render (samples, knobs);
    if (turn.fading != nullptr)
        turn.fading->render (turn.fadeSamples, knobs);
    // Out of reach before endBlock lets it go: the fading engine is not touched again.
    inUse[1].store (0);
    engines.endBlock (samples);
    inUse[0].store (0);
}

void CircuitPedalEngineHandover::renderBypassed (std::span<float> samples) noexcept
{
    auto* engine = engines.playAlone();
    inUse[0].store (serialOf (engine));
    if (engine != nullptr)
        engine->renderBypassed (samples);
    inUse[0].store (0);
}
} // namespace nq::ampsim
