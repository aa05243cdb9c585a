#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nq::dsp::dynamics
{
/** Maximum of the last N pushed values in amortised constant time: a ring of
    strictly decreasing candidates whose head is the window's maximum. */
class SlidingMaximum
{
public:
    /** The window gets max(length, 1) entries (allocates), then reset. */
    void prepare (std::size_t length);
    void reset() noexcept;

    /** Adds x and returns the maximum of the last N values including x.
        Must not be called before prepare. */
    float push (float x) noexcept
    {
        const std::size_t n = entries.size();
        if (live > 0 && entries[head].index + n <= counter)
        {
            head = head + 1 == n ? 0 : head + 1;
            --live;
        }
        // head < n and live <= n, so one subtraction wraps (no division per sample).
        const auto wrap = [n] (std::size_t i) { return i >= n ? i - n : i; };
        while (live > 0 && x >= entries[wrap (head + live - 1)].value)
            --live;
        entries[wrap (head + live)] = { x, counter };
        ++live;
        ++counter;
        return entries[head].value;
    }

private:
    struct Entry
    {
        float value = 0.0f;
        std::uint64_t index = 0;
    };

    std::vector<Entry> entries;
    std::size_t head = 0;
    std::size_t live = 0;
    std::uint64_t counter = 0;
};
} // namespace nq::dsp::dynamics
