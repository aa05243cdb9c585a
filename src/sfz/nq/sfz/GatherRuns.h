#pragma once

#include <algorithm>
#include <cstdint>

namespace nq::sfz
{
/** Where a streaming voice's chunk of `count` frames, starting at sequence frame
    `first`, changes source: silence before the sample, then the head, the ring,
    the last value held (a late stream), and silence after the end. Each field is
    the chunk index where its run stops. `end` may be endless (INT64_MAX). */
struct GatherRuns
{
    int silentUntil = 0, headUntil = 0, ringUntil = 0, heldUntil = 0;

    static GatherRuns find (std::int64_t first, int count, std::int64_t headUse, std::int64_t available,
                            std::int64_t end) noexcept
    {
        // Compared before subtracting: an endless end minus a negative first would overflow.
        const auto at = [first, count] (std::int64_t i) noexcept
        {
            if (i <= first)
                return 0;
            return i >= first + count ? count : static_cast<int> (i - first);
        };
        GatherRuns runs;
        runs.silentUntil = at (0);
        runs.headUntil = std::max (runs.silentUntil, at (std::min (headUse, end)));
        runs.ringUntil = std::max (runs.headUntil, at (std::min (end, headUse + available)));
        runs.heldUntil = std::max (runs.ringUntil, at (end));
        return runs;
    }
};
} // namespace nq::sfz
