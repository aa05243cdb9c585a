#pragma once

#include <algorithm>

namespace nq::drums
{
/** When a force-driven modal ring (a cymbal's bell, a stick's ring) may rest: once it has fallen
    100 dB below the loudest it rang since its last rest, with no force coming in, it is cleared and
    skipped until the next force. What it would still have sounded lies far below hearing. */
class RingRest
{
public:
    /** Whether a chunk must be rendered: it carries force, or the ring still sounds. */
    bool mustRender (bool forced) noexcept
    {
        resting = resting && !forced;
        return !resting;
    }
    /** After a rendered chunk, with the ring's energy at its end: true when the ring is to be cleared now. */
    bool settle (float energy, bool forced) noexcept
    {
        loudest = std::max (loudest, energy);
        if (forced || !(energy <= loudest * 1e-10f))
            return false;
        resting = true;
        loudest = 0.0f;
        return true;
    }
    void reset() noexcept
    {
        resting = true;
        loudest = 0.0f;
    }

private:
    bool resting = true;
    float loudest = 0.0f;
};
} // namespace nq::drums
