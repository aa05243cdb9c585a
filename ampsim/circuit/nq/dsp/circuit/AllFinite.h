#pragma once

#include <cmath>
#include <cstddef>

namespace nq::dsp::circuit
{
/** Whether every value is finite: each times zero is zero, or not a number for an infinity or a
    value not a number, and sums of those lane by lane keep it. Four lanes side by side, no branch;
    inlined into each caller's own processor target. */
[[gnu::always_inline]] inline bool allFiniteLanes (const double* values, std::size_t n) noexcept
{
    double lanes[4] {};
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4)
        for (std::size_t lane = 0; lane < 4; ++lane)
            lanes[lane] += values[k + lane] * 0.0;
    for (; k < n; ++k)
        lanes[0] += values[k] * 0.0;
    return std::isfinite ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3]));
}
} // namespace nq::dsp::circuit
