#pragma once

#include <cstddef>

namespace nq::dsp::circuit::portkernels
{
/** The port solver's sums per evaluation for a number of unknowns known when compiling. The general
    loops add into the residual and the Jacobian through memory, since they may not assume those apart
    from the gain they read; here the sums stay in registers (or in a local block), added in the general
    loops' order, so the results are theirs to the bit. Part of the simulator's inside. */

/** out = v - open + gain i (gain: one column of n per active port), and the merit: the sum over the
    unknowns of weight times out squared. */
template <std::size_t n, typename Unknown>
[[gnu::always_inline]] inline double residual (const double* __restrict v, const double* __restrict open,
                                               const double* __restrict gain, const double* __restrict current,
                                               const std::size_t* __restrict active, std::size_t activeCount,
                                               const Unknown* __restrict unknown, double* __restrict out) noexcept
{
    double sum[n];
#pragma GCC unroll 8
    for (std::size_t r = 0; r < n; ++r)
        sum[r] = v[r] - open[r];
    for (std::size_t a = 0; a < activeCount; ++a)
    {
        const double i = current[active[a]];
        const double* col = gain + a * n;
#pragma GCC unroll 8
        for (std::size_t r = 0; r < n; ++r)
            sum[r] += col[r] * i;
    }
    double merit = 0.0;
#pragma GCC unroll 8
    for (std::size_t r = 0; r < n; ++r)
    {
        out[r] = sum[r];
        merit += unknown[r].weight * sum[r] * sum[r];
    }
    return merit;
}

/** The Jacobian (row-major, n x n) of that residual: the identity plus, for each port and each current
    of its device that enters the circuit, that current's slope to the port's voltage times its gain
    column, in the port's unknown's column. */
template <std::size_t n, typename Group>
[[gnu::always_inline]] inline void jacobian (const Group* __restrict groups, std::size_t ports,
                                             const std::size_t* __restrict unknownOf, const double* __restrict signOf,
                                             const std::ptrdiff_t* __restrict activeIndex, const double* __restrict slope,
                                             const double* __restrict gain, double* __restrict out) noexcept
{
    double column[n][n] {}; // column[q][r]: d residual r / d unknown q
#pragma GCC unroll 8
    for (std::size_t q = 0; q < n; ++q)
        column[q][q] = 1.0;
    for (std::size_t j = 0; j < ports; ++j)
    {
        const auto g = groups[j];
        const std::size_t at = j - g.first;
        const double sign = signOf[j];
        double* target = column[unknownOf[j]];
        for (std::size_t k = 0; k < g.size; ++k)
        {
            const auto a = activeIndex[g.first + k];
            const double s = slope[g.slopeOffset + k * g.size + at];
            if (a < 0 || s == 0.0)
                continue;
            const double f = sign * s;
            const double* col = gain + static_cast<std::size_t> (a) * n;
#pragma GCC unroll 8
            for (std::size_t r = 0; r < n; ++r)
                target[r] += col[r] * f;
        }
    }
#pragma GCC unroll 8
    for (std::size_t r = 0; r < n; ++r)
#pragma GCC unroll 8
        for (std::size_t q = 0; q < n; ++q)
            out[r * n + q] = column[q][r];
}

} // namespace nq::dsp::circuit::portkernels
