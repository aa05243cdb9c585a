#pragma once

#include <cstdint>

namespace nq::drums
{
/** Where a generator's draws start again at every preparation: at the state it had at the first one,
    so a new instrument plays as it always did and every later preparation repeats its strokes. */
class RandomStart
{
public:
    /** At the first call keeps the state; at every later one puts it back. */
    void restart (std::uint32_t& state) noexcept
    {
        if (kept)
            state = start;
        else
            start = state;
        kept = true;
    }
    /** The next restart keeps the state as it is then (after a new seed). */
    void forget() noexcept { kept = false; }

private:
    std::uint32_t start = 0;
    bool kept = false;
};
} // namespace nq::drums
