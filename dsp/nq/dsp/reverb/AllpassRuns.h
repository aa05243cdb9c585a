#pragma once

#include <algorithm>
#include <cstddef>

namespace nq::dsp::reverb
{
/** Runs n samples of x in place through a Schroeder allpass whose ring holds `length` samples, from slot
    `index` on. Within a run up to the ring's end every slot is read once before it is written, so a run
    reads what sample by sample would, and its samples can go side by side; the caller keeps the delay
    at least as long as the block. */
inline void runAllpass (float* ring, std::size_t length, std::size_t& index, float* x, std::size_t n,
                        float gain) noexcept
{
    while (n > 0)
    {
        const std::size_t run = std::min (n, length - index);
        float* __restrict slots = ring + index;
        float* __restrict io = x;
        for (std::size_t i = 0; i < run; ++i)
        {
            const float v = slots[i];
            const float w = io[i] + gain * v;
            slots[i] = w;
            io[i] = v - gain * w;
        }
        index += run;
        if (index >= length)
            index = 0;
        x += run;
        n -= run;
    }
}
} // namespace nq::dsp::reverb
