#pragma once

// One sample of the staged solve, sized when compiling for its stages (a transistor's two junctions,
// with a diode pair that clips around it three): the tangent start through the last sample's stage
// inverses, then Newton steps, each the junctions' exponentials four at a time, the whole circuit's
// residual, every stage's inverse at the new slopes and the stages' step. Part of StagedJunctions.cpp.

#include "nq/dsp/circuit/JunctionEquations.h"
#include "nq/dsp/circuit/PortFormSampleParts.h"
#include "nq/dsp/circuit/StagedJunctions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace nq::dsp::circuit
{
namespace stagedlaw
{
using junctionlaw::Quad;

// A sample that has not converged in this many steps goes to the general solve: a chain of stages
// converges in one or two, and one that does not is far from its last sample (a pluck's attack).
constexpr int maxSteps = 8;
// A step this short ends the solve: what is left after it (its square over the thermal voltage, and
// the share of it the later stages feed back, a percent or so) stays far under a microvolt.
constexpr double stopAbsolute = 3.0e-3, stopRelative = 1.0e-3;
// Past this exponent a junction goes on as its tangent there, as the devices' own law does, so that a
// wild step stays finite.
constexpr double largestExponent = 80.0;

[[gnu::always_inline]] inline Quad load (const double* p) noexcept
{
    Quad q;
    std::memcpy (&q, p, sizeof (q));
    return q;
}

[[gnu::always_inline]] inline void store (double* p, const Quad& q) noexcept { std::memcpy (p, &q, sizeof (q)); }

/** The stages' sizes, in the order of the signal. */
template <std::size_t... sizes>
struct Layout
{
    static constexpr std::size_t stages = sizeof...(sizes);
    static constexpr std::array<std::size_t, stages> size { sizes... };
    static constexpr std::size_t unknowns = (sizes + ...);
    static constexpr std::size_t quads = (unknowns + 3) / 4;
    static constexpr std::size_t start (std::size_t k) noexcept
    {
        std::size_t at = 0;
        for (std::size_t i = 0; i < k; ++i)
            at += size[i];
        return at;
    }
    static constexpr std::size_t inverseAt (std::size_t k) noexcept
    {
        std::size_t at = 0;
        for (std::size_t i = 0; i < k; ++i)
            at += size[i] * size[i];
        return at;
    }
    static constexpr std::size_t feedAt (std::size_t k) noexcept
    {
        std::size_t at = 0;
        for (std::size_t i = 0; i < k; ++i)
            at += size[i] * start (i);
        return at;
    }
};
} // namespace stagedlaw

struct StagedJunctions::Laid
{
    using Quad = stagedlaw::Quad;

    /** Whether any lane of a comparison's mask is set: folded in the register, where a test of each
        lane took it apart lane by lane. */
    template <bool wide, typename Mask>
    [[gnu::always_inline]] static bool any (const Mask& m) noexcept
    {
        const Mask halves = m | __builtin_shufflevector (m, m, 2, 3, 0, 1);
        return (halves | __builtin_shufflevector (halves, halves, 1, 0, 3, 2))[0] != 0;
    }

    /** Stage k's inverse at these slopes; `probe` turns not a number where it is not finite. */
    template <typename L, std::size_t k>
    [[gnu::always_inline]] static void factor (StagedJunctions& s, const double* slope, double& probe) noexcept
    {
        constexpr std::size_t first = L::start (k), m = L::size[k];
        const double* own = s.own + L::inverseAt (k);
        double* inv = s.inverse + L::inverseAt (k);
        // The stage's own Jacobian: I + (its columns on its rows) x its slopes.
        double e[m][m];
#pragma GCC unroll 6
        for (std::size_t i = 0; i < m; ++i)
#pragma GCC unroll 6
            for (std::size_t j = 0; j < m; ++j)
                e[i][j] = (i == j ? 1.0 : 0.0) + own[i * m + j] * slope[first + j];
        if constexpr (m == 1)
        {
            inv[0] = 1.0 / e[0][0];
            probe += inv[0] * 0.0;
        }
        else if constexpr (m == 2)
        {
            const double d = 1.0 / (e[0][0] * e[1][1] - e[0][1] * e[1][0]);
            inv[0] = e[1][1] * d;
            inv[1] = -e[0][1] * d;
            inv[2] = -e[1][0] * d;
            inv[3] = e[0][0] * d;
            probe += d * 0.0;
        }
        else if constexpr (m == 3)
        {
            const double c00 = e[1][1] * e[2][2] - e[1][2] * e[2][1], c01 = e[1][2] * e[2][0] - e[1][0] * e[2][2],
                         c02 = e[1][0] * e[2][1] - e[1][1] * e[2][0];
            const double d = 1.0 / (e[0][0] * c00 + e[0][1] * c01 + e[0][2] * c02);
            inv[0] = c00 * d;
            inv[1] = (e[0][2] * e[2][1] - e[0][1] * e[2][2]) * d;
            inv[2] = (e[0][1] * e[1][2] - e[0][2] * e[1][1]) * d;
            inv[3] = c01 * d;
            inv[4] = (e[0][0] * e[2][2] - e[0][2] * e[2][0]) * d;
            inv[5] = (e[0][2] * e[1][0] - e[0][0] * e[1][2]) * d;
            inv[6] = c02 * d;
            inv[7] = (e[0][1] * e[2][0] - e[0][0] * e[2][1]) * d;
            inv[8] = (e[0][0] * e[1][1] - e[0][1] * e[1][0]) * d;
            probe += d * 0.0;
        }
        else
        {
            // Gauss-Jordan with partial pivoting: transistors wired straight together swing their
            // junctions' slopes over decades against each other.
            double r[m][m];
#pragma GCC unroll 6
            for (std::size_t i = 0; i < m; ++i)
#pragma GCC unroll 6
                for (std::size_t j = 0; j < m; ++j)
                    r[i][j] = i == j ? 1.0 : 0.0;
#pragma GCC unroll 6
            for (std::size_t c = 0; c < m; ++c)
            {
                std::size_t pivot = c;
                for (std::size_t i = c + 1; i < m; ++i)
                    pivot = std::abs (e[i][c]) > std::abs (e[pivot][c]) ? i : pivot;
                if (pivot != c)
                    for (std::size_t j = 0; j < m; ++j)
                    {
                        std::swap (e[c][j], e[pivot][j]);
                        std::swap (r[c][j], r[pivot][j]);
                    }
                const double d = 1.0 / e[c][c];
                probe += d * 0.0;
#pragma GCC unroll 6
                for (std::size_t j = 0; j < m; ++j)
                {
                    e[c][j] *= d;
                    r[c][j] *= d;
                }
#pragma GCC unroll 6
                for (std::size_t i = 0; i < m; ++i)
                    if (i != c)
                    {
                        const double f = e[i][c];
#pragma GCC unroll 6
                        for (std::size_t j = 0; j < m; ++j)
                        {
                            e[i][j] -= f * e[c][j];
                            r[i][j] -= f * r[c][j];
                        }
                    }
            }
#pragma GCC unroll 6
            for (std::size_t i = 0; i < m; ++i)
#pragma GCC unroll 6
                for (std::size_t j = 0; j < m; ++j)
                    inv[i * m + j] = r[i][j];
        }
    }

    /** Stage k's step for the residual r, less what the stages before it moved it by (their columns
        times their currents' steps `w`), through its inverse; its own currents' steps into `w`. */
    template <typename L, std::size_t k>
    [[gnu::always_inline]] static void apply (const StagedJunctions& s, const double* r, const double* slope,
                                              double* step, double* w) noexcept
    {
        constexpr std::size_t first = L::start (k), m = L::size[k];
        const double* inv = s.inverse + L::inverseAt (k);
        const double* feed = s.feed + L::feedAt (k);
        double rhs[m];
#pragma GCC unroll 6
        for (std::size_t i = 0; i < m; ++i)
        {
            double fed = 0.0;
#pragma GCC unroll 12
            for (std::size_t u = 0; u < first; ++u)
                fed += feed[i * first + u] * w[u];
            rhs[i] = -r[first + i] - fed;
        }
#pragma GCC unroll 6
        for (std::size_t i = 0; i < m; ++i)
        {
            double sum = 0.0;
#pragma GCC unroll 6
            for (std::size_t j = 0; j < m; ++j)
                sum += inv[i * m + j] * rhs[j];
            step[first + i] = sum;
            w[first + i] = slope[first + i] * sum;
        }
    }

    /** factor of stage k and of every stage after it. */
    template <typename L, std::size_t k = 0>
    [[gnu::always_inline]] static void factorFrom (StagedJunctions& s, const double* slope, double& probe) noexcept
    {
        factor<L, k> (s, slope, probe);
        if constexpr (k + 1 < L::stages)
            factorFrom<L, k + 1> (s, slope, probe);
    }

    template <typename L>
    [[gnu::always_inline]] static bool factorAll (StagedJunctions& s, const double* slope) noexcept
    {
        double probe = 0.0;
        factorFrom<L> (s, slope, probe);
        return probe == 0.0;
    }

    /** apply of stage k and of every stage after it. */
    template <typename L, std::size_t k = 0>
    [[gnu::always_inline]] static void applyFrom (const StagedJunctions& s, const double* r, const double* slope,
                                                  double* step, double* w) noexcept
    {
        apply<L, k> (s, r, slope, step, w);
        if constexpr (k + 1 < L::stages)
            applyFrom<L, k + 1> (s, r, slope, step, w);
    }

    template <typename L>
    [[gnu::always_inline]] static void applyAll (const StagedJunctions& s, const double* r, const double* slope,
                                                 double* step) noexcept
    {
        double w[L::unknowns];
        applyFrom<L> (s, r, slope, step, w);
    }

    /** The share of `step` (from x) that steps no junction further into conduction than its limit. */
    template <std::size_t quads, bool pairs, bool wide>
    [[gnu::always_inline]] static double limitedShare (const StagedJunctions& s, const Quad* x,
                                                       const double* step) noexcept
    {
        using stagedlaw::load;
        double share = 1.0;
#pragma GCC unroll 3
        for (std::size_t q = 0; q < quads; ++q)
        {
            const Quad dx = load (step + 4 * q), limit = load (s.stepLimit + 4 * q), knee = load (s.knee + 4 * q),
                       to = x[q] + dx;
            auto past = (dx > limit) & (to > knee);
            if constexpr (pairs)
                past |= (load (s.pairLane + 4 * q) != 0.0) & (-dx > limit) & (-to > knee);
            if (!any<wide> (past)) [[likely]]
                continue;
            const Quad size = dx < 0.0 ? -dx : dx;
            const Quad ratio = past ? limit / size : Quad {} + 1.0;
            for (std::size_t l = 0; l < 4; ++l)
                share = ratio[l] < share ? ratio[l] : share;
        }
        return share;
    }

    template <typename L, bool pairs, bool wide>
    [[gnu::always_inline]] static bool sample (StagedJunctions& s, const double* open, double* currents,
                                               std::int64_t& steps) noexcept
    {
        using stagedlaw::load;
        constexpr std::size_t quads = L::quads, n = 4 * quads, count = L::unknowns;
        Quad o[quads];
        if (s.directPorts) [[likely]]
#pragma GCC unroll 3
            for (std::size_t q = 0; q < quads; ++q)
                o[q] = load (open + 4 * q); // the padding lanes read 0
        else
        {
            alignas (32) double at[n] {};
#pragma GCC unroll 12
            for (std::size_t u = 0; u < count; ++u)
                at[u] = open[s.unknown[u].port];
#pragma GCC unroll 3
            for (std::size_t q = 0; q < quads; ++q)
                o[q] = load (at + 4 * q);
        }
        return solveFrom<L, pairs, wide> (s, o, currents, steps);
    }

    /** A whole sample of a form of transistors alone, every junction on the port of its index: the
        form's begin with its rows in registers, the open voltages straight from them, the staged solve,
        the currents' products and the states moved on. False where the solve does not end or a row is
        not finite: nothing accepted (the general path begins the sample again). */
    template <typename L, std::size_t padded>
    [[gnu::always_inline]] static bool whole (StagedJunctions& s, ReducedForm& f, const CircuitStamps& stamps,
                                              std::span<const double> inputs, std::int64_t& steps,
                                              double& output) noexcept
    {
        constexpr std::size_t quads = L::quads, count = L::unknowns;
        PortFormSample::Rows<padded> rows;
        rows.begin (f, stamps, inputs);
        Quad o[quads];
#pragma GCC unroll 3
        for (std::size_t q = 0; q < quads; ++q)
            o[q] = Quad { 4 * q < count ? rows[4 * q] : 0.0, 4 * q + 1 < count ? rows[4 * q + 1] : 0.0,
                          4 * q + 2 < count ? rows[4 * q + 2] : 0.0, 4 * q + 3 < count ? rows[4 * q + 3] : 0.0 };
        alignas (32) double currents[4 * quads];
        if (!solveFrom<L, false, true> (s, o, currents, steps)) [[unlikely]]
            return false;
        if (!rows.template complete<count> (f, currents)) [[unlikely]]
            return false;
        output = rows.template advanceStates<count> (f);
        return true;
    }

    /** The staged solve from these open voltages (in vectors of four, the padding 0). */
    template <typename L, bool pairs, bool wide>
    [[gnu::always_inline]] static bool solveFrom (StagedJunctions& s, const Quad* o, double* currents,
                                                  std::int64_t& steps) noexcept
    {
        using stagedlaw::load;
        using stagedlaw::store;
        constexpr std::size_t quads = L::quads, n = 4 * quads, count = L::unknowns;
        const double* last = s.voltages[s.lastAt];
        double* nextOpen = s.opens[s.openAt ^ 1];
        double* slope = s.slopes[s.slopeAt ^ 1];
#pragma GCC unroll 3
        for (std::size_t q = 0; q < quads; ++q)
            store (nextOpen + 4 * q, o[q]);

        // The start: the newest sample moved along its tangent to these open voltages (a Newton step
        // from there through its stages' inverses), or the line through the last two.
        alignas (32) double step[n] {};
        Quad x[quads];
        if (s.slopesHeld) [[likely]]
        {
            const double* lastOpen = s.opens[s.openAt];
            alignas (32) double change[n];
#pragma GCC unroll 3
            for (std::size_t q = 0; q < quads; ++q)
            {
                x[q] = load (last + 4 * q);
                store (change + 4 * q, load (lastOpen + 4 * q) - o[q]);
            }
            applyAll<L> (s, change, s.slopes[s.slopeAt], step);
            const double share = limitedShare<quads, pairs, wide> (s, x, step);
#pragma GCC unroll 3
            for (std::size_t q = 0; q < quads; ++q)
                x[q] += share * load (step + 4 * q);
        }
        else
        {
            const double* beforeLast = s.voltages[s.beforeAt];
#pragma GCC unroll 3
            for (std::size_t q = 0; q < quads; ++q)
                x[q] = 2.0 * load (last + 4 * q) - load (beforeLast + 4 * q);
        }

        alignas (32) double residual[n], current[n];
        Quad up[quads], upSlope[quads], down[quads], downSlope[quads];
        for (int k = 0; k < stagedlaw::maxSteps; ++k)
        {
            ++steps;
            ++s.evaluations;
            // The junctions' currents and slopes, four at a time.
#pragma GCC unroll 3
            for (std::size_t q = 0; q < quads; ++q)
            {
                const Quad z = x[q] * load (s.inverseThermal + 4 * q);
                Quad clamped = z > stagedlaw::largestExponent ? Quad {} + stagedlaw::largestExponent : z;
                clamped = clamped < -stagedlaw::largestExponent ? Quad {} - stagedlaw::largestExponent : clamped;
                const Quad e = junctionlaw::expOfFour (clamped);
                const Quad over = z - clamped;
                const Quad is = load (s.is + 4 * q), scale = load (s.slopeScale + 4 * q);
                up[q] = is * (e * (1.0 + (over > 0.0 ? over : Quad {})) - 1.0);
                upSlope[q] = scale * e;
                if constexpr (pairs)
                {
                    // A pair's other diode: the same voltage the other way round.
                    const Quad pair = load (s.pairLane + 4 * q);
                    const Quad d = 1.0 / e;
                    down[q] = pair * is * (d * (1.0 - (over < 0.0 ? over : Quad {})) - 1.0);
                    downSlope[q] = -(pair * scale) * d;
                    store (current + 4 * q, up[q] - down[q]);
                    store (slope + 4 * q, upSlope[q] - downSlope[q]);
                }
                else
                {
                    store (current + 4 * q, up[q]);
                    store (slope + 4 * q, upSlope[q]);
                }
            }
            // The whole circuit's residual: v - open + gain i; a value not finite reaches the probe.
            Quad r[quads];
#pragma GCC unroll 3
            for (std::size_t q = 0; q < quads; ++q)
                r[q] = x[q] - o[q];
#pragma GCC unroll 12
            for (std::size_t u = 0; u < count; ++u)
            {
                const double c = current[u];
#pragma GCC unroll 3
                for (std::size_t q = 0; q < quads; ++q)
                    r[q] += load (s.column[u] + 4 * q) * c;
            }
            Quad probe = r[0] * 0.0;
#pragma GCC unroll 3
            for (std::size_t q = 0; q < quads; ++q)
            {
                store (residual + 4 * q, r[q]);
                probe += r[q] * 0.0;
            }
            if (any<wide> (probe != probe)) [[unlikely]]
                return false;
            ++s.factorisations;
            if (!factorAll<L> (s, slope)) [[unlikely]]
                return false;
            applyAll<L> (s, residual, slope, step);
            const double share = limitedShare<quads, pairs, wide> (s, x, step);
            bool small = share == 1.0;
            Quad dx[quads];
#pragma GCC unroll 3
            for (std::size_t q = 0; q < quads; ++q)
            {
                dx[q] = load (step + 4 * q);
                const Quad size = x[q] < 0.0 ? -x[q] : x[q], length = dx[q] < 0.0 ? -dx[q] : dx[q];
                small = small && !any<wide> (length > stagedlaw::stopAbsolute + stagedlaw::stopRelative * size);
                x[q] += share * dx[q];
            }
            if (!small)
                continue;
            // Along so short a step the currents follow their slopes.
            double* voltage = s.next();
            alignas (32) double upAt[n], downAt[n];
#pragma GCC unroll 3
            for (std::size_t q = 0; q < quads; ++q)
            {
                store (voltage + 4 * q, x[q]);
                store (upAt + 4 * q, up[q] + upSlope[q] * dx[q]);
                if constexpr (pairs)
                    store (downAt + 4 * q, down[q] + downSlope[q] * dx[q]);
            }
            if (s.directPorts) [[likely]]
                std::memcpy (currents, upAt, count * sizeof (double));
            else
                for (std::size_t u = 0; u < count; ++u)
                {
                    const auto& j = s.unknown[u];
                    switch (j.kind)
                    {
                        case Kind::forward:
                        case Kind::diode: currents[j.port] = upAt[u]; break;
                        case Kind::reverse:
                            currents[j.port] = (1.0 + j.leakReverse) * upAt[u];
                            currents[j.port - 1u] += j.leakForward * upAt[u];
                            break;
                        case Kind::pair:
                            currents[j.port] = upAt[u];
                            if constexpr (pairs)
                                currents[j.port + 1u] = downAt[u];
                            break;
                    }
                }
            return true;
        }
        return false;
    }

    template <typename L, bool pairs>
    __attribute__ ((target ("avx2"))) static bool wide (StagedJunctions& s, const double* open, double* currents,
                                                        std::int64_t& steps) noexcept
    {
        return sample<L, pairs, true> (s, open, currents, steps);
    }

    template <typename L, bool pairs>
    static bool plain (StagedJunctions& s, const double* open, double* currents, std::int64_t& steps) noexcept
    {
        return sample<L, pairs, false> (s, open, currents, steps);
    }

    template <typename L, std::size_t padded>
    __attribute__ ((target ("avx2"))) static bool
    wholeWide (StagedJunctions& s, ReducedForm& f, const CircuitStamps& stamps, std::span<const double> inputs,
               std::int64_t& steps, double& output) noexcept
    {
        return whole<L, padded> (s, f, stamps, inputs, steps, output);
    }
};
} // namespace nq::dsp::circuit
