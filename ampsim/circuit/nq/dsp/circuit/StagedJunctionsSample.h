#pragma once

// One whole sample of the staged solve, sized when compiling for its stages (a transistor's two
// junctions each) and the form's rows: the form's begin with its rows in registers, the tangent start
// through the last sample's stage inverses, then Newton steps, each the junctions' exponentials four at
// a time, the whole circuit's residual, every stage's inverse at the new slopes and the stages' step;
// then the form's complete and advance. Part of StagedJunctions.cpp.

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

/** The stages' sizes (two unknowns each: a transistor's junctions), in the order of the signal. */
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
    template <typename Mask>
    [[gnu::always_inline]] static bool any (const Mask& m) noexcept
    {
        const Mask halves = m | __builtin_shufflevector (m, m, 2, 3, 0, 1);
        return (halves | __builtin_shufflevector (halves, halves, 1, 0, 3, 2))[0] != 0;
    }

    /** Stage k's inverse at these slopes; `probe` turns not a number where it is not finite. */
    template <typename L, std::size_t k>
    [[gnu::always_inline]] static void factor (StagedJunctions& s, const double* slope, double& probe) noexcept
    {
        static_assert (L::size[k] == 2, "a stage is a transistor's two junctions");
        constexpr std::size_t first = L::start (k);
        const double* own = s.own + L::inverseAt (k);
        double* inv = s.inverse + L::inverseAt (k);
        // The stage's own Jacobian: I + (its columns on its rows) x its slopes.
        const double a = 1.0 + own[0] * slope[first], b = own[1] * slope[first + 1], c = own[2] * slope[first],
                     d = 1.0 + own[3] * slope[first + 1];
        const double r = 1.0 / (a * d - b * c);
        inv[0] = d * r;
        inv[1] = -b * r;
        inv[2] = -c * r;
        inv[3] = a * r;
        probe += r * 0.0;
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
#pragma GCC unroll 2
        for (std::size_t i = 0; i < m; ++i)
        {
            double fed = 0.0;
#pragma GCC unroll 8
            for (std::size_t u = 0; u < first; ++u)
                fed += feed[i * first + u] * w[u];
            rhs[i] = -r[first + i] - fed;
        }
#pragma GCC unroll 2
        for (std::size_t i = 0; i < m; ++i)
        {
            double sum = 0.0;
#pragma GCC unroll 2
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
    template <std::size_t quads>
    [[gnu::always_inline]] static double limitedShare (const StagedJunctions& s, const Quad* x,
                                                       const double* step) noexcept
    {
        using stagedlaw::load;
        double share = 1.0;
#pragma GCC unroll 2
        for (std::size_t q = 0; q < quads; ++q)
        {
            const Quad dx = load (step + 4 * q), limit = load (s.stepLimit + 4 * q), knee = load (s.knee + 4 * q);
            const auto past = (dx > limit) & (x[q] + dx > knee);
            if (!any (past)) [[likely]]
                continue;
            const Quad ratio = past ? limit / dx : Quad {} + 1.0;
            for (std::size_t l = 0; l < 4; ++l)
                share = ratio[l] < share ? ratio[l] : share;
        }
        return share;
    }

    /** The whole sample (see StagedJunctions::sampleWhole). */
    template <typename L, std::size_t padded>
    [[gnu::always_inline]] static bool whole (StagedJunctions& s, ReducedForm& f, const CircuitStamps& stamps,
                                              std::span<const double> inputs, std::int64_t& steps,
                                              double& output) noexcept
    {
        using stagedlaw::load;
        using stagedlaw::store;
        constexpr std::size_t quads = L::quads, n = 4 * quads, count = L::unknowns;
        PortFormSample::Rows<padded> rows;
        rows.begin (f, stamps, inputs);
        // The open voltages straight from the rows, the padding 0.
        Quad o[quads];
        double* nextOpen = s.opens[s.openAt ^ 1];
#pragma GCC unroll 2
        for (std::size_t q = 0; q < quads; ++q)
        {
            o[q] = Quad { 4 * q < count ? rows[4 * q] : 0.0, 4 * q + 1 < count ? rows[4 * q + 1] : 0.0,
                          4 * q + 2 < count ? rows[4 * q + 2] : 0.0, 4 * q + 3 < count ? rows[4 * q + 3] : 0.0 };
            store (nextOpen + 4 * q, o[q]);
        }

        // The start: the newest sample moved along its tangent to these open voltages (a Newton step
        // from there through its stages' inverses), or the line through the last two.
        const double* last = s.voltages[s.lastAt];
        alignas (32) double step[n] {};
        Quad x[quads];
        if (s.slopesHeld) [[likely]]
        {
            const double* lastOpen = s.opens[s.openAt];
            alignas (32) double change[n];
#pragma GCC unroll 2
            for (std::size_t q = 0; q < quads; ++q)
            {
                x[q] = load (last + 4 * q);
                store (change + 4 * q, load (lastOpen + 4 * q) - o[q]);
            }
            applyAll<L> (s, change, s.slopes[s.slopeAt], step);
            const double share = limitedShare<quads> (s, x, step);
#pragma GCC unroll 2
            for (std::size_t q = 0; q < quads; ++q)
                x[q] += share * load (step + 4 * q);
        }
        else
        {
            const double* beforeLast = s.voltages[s.beforeAt];
#pragma GCC unroll 2
            for (std::size_t q = 0; q < quads; ++q)
                x[q] = 2.0 * load (last + 4 * q) - load (beforeLast + 4 * q);
        }

        double* slope = s.slopes[s.slopeAt ^ 1];
        alignas (32) double residual[n], current[n];
        Quad up[quads], upSlope[quads];
        for (int k = 0; k < stagedlaw::maxSteps; ++k)
        {
            ++steps;
            ++s.evaluations;
            // The junctions' currents and slopes, four at a time.
#pragma GCC unroll 2
            for (std::size_t q = 0; q < quads; ++q)
            {
                const Quad z = x[q] * load (s.inverseThermal + 4 * q);
                Quad clamped = z > stagedlaw::largestExponent ? Quad {} + stagedlaw::largestExponent : z;
                clamped = clamped < -stagedlaw::largestExponent ? Quad {} - stagedlaw::largestExponent : clamped;
                const Quad e = junctionlaw::expOfFour (clamped);
                const Quad over = z - clamped;
                up[q] = load (s.is + 4 * q) * (e * (1.0 + (over > 0.0 ? over : Quad {})) - 1.0);
                upSlope[q] = load (s.slopeScale + 4 * q) * e;
                store (current + 4 * q, up[q]);
                store (slope + 4 * q, upSlope[q]);
            }
            // The whole circuit's residual: v - open + gain i; a value not finite reaches the probe.
            Quad r[quads];
#pragma GCC unroll 2
            for (std::size_t q = 0; q < quads; ++q)
                r[q] = x[q] - o[q];
#pragma GCC unroll 8
            for (std::size_t u = 0; u < count; ++u)
            {
                const double c = current[u];
#pragma GCC unroll 2
                for (std::size_t q = 0; q < quads; ++q)
                    r[q] += load (s.column[u] + 4 * q) * c;
            }
            Quad probe = r[0] * 0.0;
#pragma GCC unroll 2
            for (std::size_t q = 0; q < quads; ++q)
            {
                store (residual + 4 * q, r[q]);
                probe += r[q] * 0.0;
            }
            double stageProbe = 0.0;
            ++s.factorisations;
            factorFrom<L> (s, slope, stageProbe);
            if (any (probe != probe) || stageProbe != 0.0) [[unlikely]]
                return false;
            applyAll<L> (s, residual, slope, step);
            const double share = limitedShare<quads> (s, x, step);
            bool small = share == 1.0;
            Quad dx[quads];
#pragma GCC unroll 2
            for (std::size_t q = 0; q < quads; ++q)
            {
                dx[q] = load (step + 4 * q);
                const Quad size = x[q] < 0.0 ? -x[q] : x[q], length = dx[q] < 0.0 ? -dx[q] : dx[q];
                small = small && !any (length > stagedlaw::stopAbsolute + stagedlaw::stopRelative * size);
                x[q] += share * dx[q];
            }
            if (!small)
                continue;
            // Along so short a step the currents follow their slopes; the rows take them.
            double* voltage = s.next();
            alignas (32) double currents[n];
#pragma GCC unroll 2
            for (std::size_t q = 0; q < quads; ++q)
            {
                store (voltage + 4 * q, x[q]);
                store (currents + 4 * q, up[q] + upSlope[q] * dx[q]);
            }
            if (!rows.template complete<count> (f, currents)) [[unlikely]]
                return false;
            output = rows.template advanceStates<count> (f);
            return true;
        }
        return false;
    }

    template <typename L, std::size_t padded>
    __attribute__ ((target ("avx2,fma"))) static bool
    wholeWide (StagedJunctions& s, ReducedForm& f, const CircuitStamps& stamps, std::span<const double> inputs,
               std::int64_t& steps, double& output) noexcept
    {
        return whole<L, padded> (s, f, stamps, inputs, steps, output);
    }
};
} // namespace nq::dsp::circuit
