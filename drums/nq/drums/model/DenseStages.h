#pragma once

namespace nq::drums
{
/** Runs n samples of the dense ring's line loop through its three stages: the lines' reads and
    filters (filter), the rotation's coefficients with their division (rotation), and the rotation,
    sums, mix and writes (mix, given the sample's index). One pass takes the first stage of sample
    i + 2, the second of i + 1 and the third of i: they depend on each other only through the filter
    states, and sample i + 2 reads nothing that i or i + 1 write (every line is longer than two
    samples), so their long chains overlap. Filtered and Rotation carry a sample between stages.
    Always inlined, so each loop compiles it for its own processor. */
template <typename Filtered, typename Rotation, typename Filter, typename Rotate, typename Mix>
__attribute__ ((always_inline)) inline void runStaggered (int n, const Filter& filter, const Rotate& rotation,
                                                          const Mix& mix) noexcept
{
    Filtered filtered {};
    Rotation rotated {};
    if (n > 0)
    {
        filter (filtered);
        rotation (filtered, rotated);
    }
    if (n > 1)
        filter (filtered);
    int i = 0;
    for (; i + 2 < n; ++i)
    {
        Rotation next;
        rotation (filtered, next);
        filter (filtered);
        mix (rotated, i);
        rotated = next;
    }
    if (i + 1 < n)
    {
        Rotation next;
        rotation (filtered, next);
        mix (rotated, i++);
        rotated = next;
    }
    if (i < n)
        mix (rotated, i);
}
} // namespace nq::drums
