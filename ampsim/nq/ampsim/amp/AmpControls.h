#pragma once

#include "nq/ampsim/amp/AmpEngine.h"
#include "nq/ampsim/amp/AmpParameters.h"

#include <atomic>

namespace nq::ampsim
{
/** The tone, presence and resonance values last pushed into the playing engine; a block pushes only
    what changed. Audio thread, except markStale. */
class AmpControls
{
public:
    /** Any thread: the next block pushes every value again (a new engine receives them all). */
    void markStale() noexcept { stale.store (true); }
    /** Forgets what was pushed, at once. */
    void forget() noexcept { bass = mid = treble = presence = resonance = -1.0f; }
    /** Forgets what was pushed when it was marked stale since. */
    void forgetIfStale() noexcept
    {
        if (stale.exchange (false))
            forget();
    }
    /** Pushes the knobs that changed into an engine. */
    void push (AmpEngine& engine, const AmpParameters& parameters) noexcept;

private:
    std::atomic<bool> stale { true };
    // -1 means never pushed.
    float bass = -1.0f, mid = -1.0f, treble = -1.0f, presence = -1.0f, resonance = -1.0f;
};
} // namespace nq::ampsim
