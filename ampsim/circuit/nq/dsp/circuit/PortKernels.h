#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>

namespace nq::dsp::circuit::portkernels
{
/** The port solver's sums per evaluation for a number of unknowns known when compiling. The general
    loops add into the residual and the Jacobian through memory, since they may not assume those apart
    from the gain they read; here the sums stay in registers (or in a local block), added in the general
    loops' order, so the results are theirs to the bit. Part of the simulator's inside. */

/** out = -(gain b): the residual a change b of the active ports' currents leaves (gain: one column
    of n per active port). */
template <std::size_t n>
[[gnu::always_inline]] inline void bendResidual (const double* __restrict gain, const double* __restrict b,
                                                 std::size_t activeCount, double* __restrict out) noexcept
{
    double sum[n] {};
    for (std::size_t a = 0; a < activeCount; ++a)
    {
        const double i = b[a];
        const double* col = gain + a * n;
#pragma GCC unroll 16
        for (std::size_t r = 0; r < n; ++r)
            sum[r] += col[r] * i;
    }
#pragma GCC unroll 16
    for (std::size_t r = 0; r < n; ++r)
        out[r] = -sum[r];
}

/** Four doubles in a generic vector: one AVX register, or two SSE ones in the baseline build (the same
    values either way, with no fused multiply-add). */
using Lanes = double __attribute__ ((vector_size (32)));
inline constexpr std::size_t laneWidth = 4;

/** The vectors that hold n unknowns; the gain's columns in `gainLanes` are that many vectors long, the
    padding 0. */
template <std::size_t n>
inline constexpr std::size_t laneVectors = (n + laneWidth - 1) / laneWidth;

[[gnu::always_inline]] inline Lanes loadLanes (const double* p) noexcept
{
    Lanes x;
    __builtin_memcpy (&x, p, sizeof (x));
    return x;
}

/** n values in lanes from p, the padding 0. */
template <std::size_t n>
[[gnu::always_inline]] inline Lanes lanesOf (const double* __restrict p, std::size_t q) noexcept
{
    const auto at = [p] (std::size_t r) noexcept { return r < n ? p[r] : 0.0; };
    return Lanes { at (q * laneWidth), at (q * laneWidth + 1), at (q * laneWidth + 2), at (q * laneWidth + 3) };
}

/** out = v - open + gain i (gain: one padded column per active port), and the merit: the sum over the
    unknowns of weight times out squared. The unknowns' sums run side by side in vector lanes, each in
    the general loops' order, so the results are theirs to the bit. */
template <std::size_t n>
[[gnu::always_inline]] inline double
residualLanes (const double* __restrict v, const double* __restrict open, const double* __restrict gainLanes,
               const double* __restrict current, const std::size_t* __restrict active, std::size_t activeCount,
               const double* __restrict weight, double* __restrict out) noexcept
{
    constexpr std::size_t m = laneVectors<n>;
    // Each vector straight from its unknowns: written into a block one by one and read back as one
    // vector, the read would wait for the writes to reach the cache.
    Lanes sum[m];
#pragma GCC unroll 4
    for (std::size_t q = 0; q < m; ++q)
        sum[q] = lanesOf<n> (v, q) - lanesOf<n> (open, q);
    for (std::size_t a = 0; a < activeCount; ++a)
    {
        const double i = current[active[a]];
        const double* col = gainLanes + a * m * laneWidth;
#pragma GCC unroll 4
        for (std::size_t q = 0; q < m; ++q)
            sum[q] += loadLanes (col + q * laneWidth) * i;
    }
    double merit = 0.0;
#pragma GCC unroll 16
    for (std::size_t r = 0; r < n; ++r)
    {
        const double x = sum[r / laneWidth][r % laneWidth];
        out[r] = x;
        merit += weight[r] * x * x;
    }
    return merit;
}

/** A step against a stop on each unknown, |step| <= scale (absolute + relative |voltage|): whether
    every step is finite, and whether every one is within (a step that is not a number is neither).
    The comparisons run four unknowns to a vector, each as the one-by-one loop makes it. */
struct StepAgainstStop
{
    bool finite, within;
};

template <std::size_t n>
[[gnu::always_inline]] inline StepAgainstStop stepAgainstStop (const double* __restrict step,
                                                               const double* __restrict voltage, double scale,
                                                               double absolute, double relative) noexcept
{
    using Mask = decltype (Lanes {} < Lanes {});
    Mask finite = Mask {} - 1, within = Mask {} - 1;
#pragma GCC unroll 4
    for (std::size_t q = 0; q < laneVectors<n>; ++q)
    {
        const Lanes d = lanesOf<n> (step, q), v = lanesOf<n> (voltage, q);
        const Lanes a = d < 0.0 ? -d : d, size = v < 0.0 ? -v : v;
        finite &= a <= std::numeric_limits<double>::max();
        within &= a <= scale * (absolute + relative * size);
    }
    bool allFinite = true, allWithin = true;
#pragma GCC unroll 4
    for (std::size_t l = 0; l < laneWidth; ++l)
    {
        allFinite = allFinite && finite[l] != 0;
        allWithin = allWithin && within[l] != 0;
    }
    return { allFinite, allWithin };
}

/** The share of a step every junction takes (1 where none is limited): each unknown's step and its
    end against the junction limits either way (`limits`: the steps up, knees up, steps down and knees
    down, each a run padded as the gain's columns, the padding 0: no limit), the least share of them.
    A minimum is the same whatever order its candidates come in, so the lanes give the general loop's
    value to the bit. */
template <std::size_t n>
[[gnu::always_inline]] inline double junctionShare (const double* __restrict step, const double* __restrict voltage,
                                                    const double* __restrict limits) noexcept
{
    constexpr std::size_t m = laneVectors<n>, run = m * laneWidth;
    Lanes share = Lanes {} + 1.0;
#pragma GCC unroll 4
    for (std::size_t q = 0; q < m; ++q)
    {
        const Lanes d = lanesOf<n> (step, q), end = lanesOf<n> (voltage, q) + d;
        const Lanes stepUp = loadLanes (limits + q * laneWidth), kneeUp = loadLanes (limits + run + q * laneWidth);
        const Lanes stepDown = loadLanes (limits + 2 * run + q * laneWidth),
                    kneeDown = loadLanes (limits + 3 * run + q * laneWidth);
        // Where a lane is not limited its quotient may be anything (0 / 0 in the padding): it is not taken.
        const Lanes up = stepUp / d, down = stepDown / -d;
        share = (stepUp > 0.0 && d > stepUp && end > kneeUp && up < share) ? up : share;
        share = (stepDown > 0.0 && -d > stepDown && -end > kneeDown && down < share) ? down : share;
    }
    // The lanes' least in two rounds, not four in a row: a share is only ever taken below the one it
    // replaces, so each lane is a number in [0, 1] and the order of the minimum does not matter.
    const double lower = std::min (share[0], share[1]), upper = std::min (share[2], share[3]);
    return std::min (lower, upper);
}

/** The Jacobian (row-major, n x n) of that residual: the identity plus each term's slope times its
    current's gain column (padded as in residualLanes), in its port's unknown's column (a slope of
    exactly 0 adds nothing); the rows side by side in vector lanes, to the bit the general loops' sums. */
template <std::size_t n, typename Term>
[[gnu::always_inline]] inline void jacobianLanes (const Term* __restrict terms, std::size_t termCount,
                                                  const double* __restrict slope, const double* __restrict gainLanes,
                                                  double* __restrict out) noexcept
{
    constexpr std::size_t m = laneVectors<n>;
    Lanes column[n][m]; // column[q]: d residual / d unknown q, the rows in lanes
#pragma GCC unroll 16
    for (std::size_t q = 0; q < n; ++q)
#pragma GCC unroll 4
        for (std::size_t k = 0; k < m; ++k)
        {
            Lanes unit {};
            if (q / laneWidth == k)
                unit[q % laneWidth] = 1.0;
            column[q][k] = unit;
        }
    for (std::size_t t = 0; t < termCount; ++t)
    {
        const auto& term = terms[t];
        const double s = slope[term.slope];
        if (s == 0.0)
            continue;
        const double f = term.sign * s;
        const double* col = gainLanes + static_cast<std::size_t> (term.active) * m * laneWidth;
        Lanes* target = column[term.unknown];
#pragma GCC unroll 4
        for (std::size_t k = 0; k < m; ++k)
            target[k] += loadLanes (col + k * laneWidth) * f;
    }
    // The columns turned into rows four by four in registers and each row stored a vector at a time
    // (its last, short part as wide as it is), as the inverse reads them straight after: entries
    // stored one by one and read back as one vector would wait for the stores to reach the cache.
#pragma GCC unroll 4
    for (std::size_t i = 0; i < m; ++i)
#pragma GCC unroll 4
        for (std::size_t j = 0; j < m; ++j)
        {
            const auto at = [&column, i] (std::size_t q) noexcept { return q < n ? column[q][i] : Lanes {}; };
            const Lanes a = at (j * laneWidth), b = at (j * laneWidth + 1), c = at (j * laneWidth + 2),
                        d = at (j * laneWidth + 3);
            const Lanes ab0 = __builtin_shufflevector (a, b, 0, 4, 2, 6),
                        ab1 = __builtin_shufflevector (a, b, 1, 5, 3, 7);
            const Lanes cd0 = __builtin_shufflevector (c, d, 0, 4, 2, 6),
                        cd1 = __builtin_shufflevector (c, d, 1, 5, 3, 7);
            const Lanes rows[laneWidth] = { __builtin_shufflevector (ab0, cd0, 0, 1, 4, 5),
                                            __builtin_shufflevector (ab1, cd1, 0, 1, 4, 5),
                                            __builtin_shufflevector (ab0, cd0, 2, 3, 6, 7),
                                            __builtin_shufflevector (ab1, cd1, 2, 3, 6, 7) };
            constexpr std::size_t lastWidth = n - (m - 1) * laneWidth;
            const std::size_t width = j + 1 < m ? laneWidth : lastWidth;
#pragma GCC unroll 4
            for (std::size_t l = 0; l < laneWidth; ++l)
                if (i * laneWidth + l < n)
                    __builtin_memcpy (out + (i * laneWidth + l) * n + j * laneWidth, &rows[l], width * sizeof (double));
        }
}

/** Calls f's operator()<n> for the port systems of one (or `smallest`) to sixteen unknowns, which have
    kernels sized to them, and returns true; false for the others, which take the general loops. */
template <std::size_t smallest = 1, typename Sized>
[[gnu::always_inline]] inline bool forSize (std::size_t n, const Sized& f) noexcept
{
    static_assert (smallest == 1 || smallest == 2);
    switch (n)
    {
        case 1:
            if constexpr (smallest == 1)
            {
                f.template operator()<1>();
                return true;
            }
            return false;
        case 2: f.template operator()<2>(); return true;
        case 3: f.template operator()<3>(); return true;
        case 4: f.template operator()<4>(); return true;
        case 5: f.template operator()<5>(); return true;
        case 6: f.template operator()<6>(); return true;
        case 7: f.template operator()<7>(); return true;
        case 8: f.template operator()<8>(); return true;
        case 9: f.template operator()<9>(); return true;
        case 10: f.template operator()<10>(); return true;
        case 11: f.template operator()<11>(); return true;
        case 12: f.template operator()<12>(); return true;
        case 13: f.template operator()<13>(); return true;
        case 14: f.template operator()<14>(); return true;
        case 15: f.template operator()<15>(); return true;
        case 16: f.template operator()<16>(); return true;
        default: return false;
    }
}

/** v - open + gain i over many unknowns, column by column: each entry's sum in the same order
    whatever the vector width, so both forms give the same residual to the bit. */
[[gnu::always_inline]] inline void residualByColumns (const double* __restrict v, const double* __restrict open,
                                                      const double* __restrict gain, const double* __restrict current,
                                                      const std::size_t* __restrict active, std::size_t actives,
                                                      double* __restrict out, std::size_t count) noexcept
{
    for (std::size_t r = 0; r < count; ++r)
        out[r] = v[r] - open[r];
    for (std::size_t a = 0; a < actives; ++a)
    {
        const double i = current[active[a]];
        const double* col = gain + a * count;
        for (std::size_t r = 0; r < count; ++r)
            out[r] += col[r] * i;
    }
}

inline void residualPlain (const double* v, const double* open, const double* gain, const double* current,
                           const std::size_t* active, std::size_t actives, double* out, std::size_t count) noexcept
{
    residualByColumns (v, open, gain, current, active, actives, out, count);
}

__attribute__ ((target ("avx2"))) inline void residualAvx2 (const double* v, const double* open, const double* gain,
                                                            const double* current, const std::size_t* active,
                                                            std::size_t actives, double* out,
                                                            std::size_t count) noexcept
{
    residualByColumns (v, open, gain, current, active, actives, out, count);
}

/** Whether the processor runs AVX2. */
inline const bool widePorts = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();

} // namespace nq::dsp::circuit::portkernels
