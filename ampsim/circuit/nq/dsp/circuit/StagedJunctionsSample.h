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
#include <cstdint>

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
/** A layout and the kind of its law: whether a transistor leaks (its collector-base leakage read by
    both of its junctions' currents) and whether two transistors wired straight together solve as one
    stage (each through its own 2 x 2 Jacobian and the coupling between them in its Schur complement). */
template <typename Sizes, bool leaky, bool coupled>
struct Kind : Sizes
{
    static constexpr bool leaks = leaky, pair = coupled;
    static_assert (!coupled || Sizes::stages == 2, "a coupled pair is two transistors");
};
} // namespace stagedlaw

struct StagedJunctions::Laid
{
    using Quad = stagedlaw::Quad;

    /** Whether any lane of a comparison's mask is set: its lanes' signs in one step (the kernels run
        where the processor has AVX2). Clang (the fuzzing build) refuses the instruction in the helpers
        that are inlined into the kernels, so there the lanes' sign bits are gathered by hand. */
    template <typename Mask>
    [[gnu::always_inline]] static bool any (const Mask& m) noexcept
    {
#if defined(__clang__)
        std::int64_t lanes[4];
        __builtin_memcpy (lanes, &m, sizeof (lanes));
        return (lanes[0] | lanes[1] | lanes[2] | lanes[3]) < 0;
#else
        return __builtin_ia32_movmskpd256 (reinterpret_cast<Quad> (m)) != 0;
#endif
    }

    using Pair = double __attribute__ ((vector_size (16)));

    /** Stage k's lanes of v (two to a stage, two stages to a vector of four). */
    template <std::size_t k>
    [[gnu::always_inline]] static Pair pairOf (const Quad* v) noexcept
    {
        if constexpr (k % 2 == 0)
            return __builtin_shufflevector (v[k / 2], v[k / 2], 0, 1);
        else
            return __builtin_shufflevector (v[k / 2], v[k / 2], 2, 3);
    }

    [[gnu::always_inline]] static Pair loadPair (const double* p) noexcept
    {
        Pair q;
        std::memcpy (&q, p, sizeof (q));
        return q;
    }

    template <int i, int j>
    [[gnu::always_inline]] static Pair spread (const Pair& p) noexcept
    {
        return __builtin_shufflevector (p, p, i, j);
    }

    [[gnu::always_inline]] static Quad joined (const Pair& low, const Pair& high) noexcept
    {
        return __builtin_shufflevector (low, high, 0, 1, 2, 3);
    }

    /** Each stage's 2 x 2 matrix, its columns a = (p, r) and b = (t, u) for [p t; r u] two stages to a
        vector, inverted and negated, in the same columns; a matrix that cannot be inverted turns
        `probe` not a number. */
    [[gnu::always_inline]] static void invertStages (const Quad& a, const Quad& b, Quad& negA, Quad& negB,
                                                     Quad& probe) noexcept
    {
        // (p u, r t) less its swap: the determinant, and its negative beside it.
        const Quad swappedB = __builtin_shufflevector (b, b, 1, 0, 3, 2);
        const Quad products = a * swappedB;
        const Quad reciprocal = 1.0 / (products - __builtin_shufflevector (products, products, 1, 0, 3, 2));
        // The inverse's columns (u, -r) and (-t, p) over the determinant, negated.
        const Quad ur = __builtin_shufflevector (swappedB, a, 0, 5, 2, 7);
        const Quad tp = __builtin_shufflevector (b, __builtin_shufflevector (a, a, 1, 0, 3, 2), 0, 5, 2, 7);
        negA = ur * __builtin_shufflevector (reciprocal, reciprocal, 1, 0, 3, 2);
        negB = tp * reciprocal;
        probe += reciprocal * 0.0;
    }

    /** Each stage's 2 x 2 matrix as in invertStages, its adjugate negated in the same columns and
        its determinant in the first lane of its two: no division, for a caller that shares one. */
    [[gnu::always_inline]] static void adjugateStages (const Quad& a, const Quad& b, Quad& negA, Quad& negB,
                                                       Quad& determinant) noexcept
    {
        const Quad swappedB = __builtin_shufflevector (b, b, 1, 0, 3, 2);
        const Quad products = a * swappedB;
        determinant = products - __builtin_shufflevector (products, products, 1, 0, 3, 2);
        negA = __builtin_shufflevector (swappedB, a, 0, 5, 2, 7) * Quad { -1.0, 1.0, -1.0, 1.0 };
        negB = __builtin_shufflevector (b, __builtin_shufflevector (a, a, 1, 0, 3, 2), 0, 5, 2, 7) *
               Quad { 1.0, -1.0, 1.0, -1.0 };
    }

    /** Every stage's inverse at these slopes (`slope` each junction's own, `cross` a leaking
        transistor's forward current's along its reverse junction), negated, as its two columns, two
        stages to a vector: all in the vectors' lanes at once. A coupled pair's second stage is its
        Schur complement, and `coupling` takes the first stage's inverse times what the second feeds
        it, negated. A Jacobian that cannot be inverted turns `probe` not a number. */
    template <typename L>
    [[gnu::always_inline]] static void factor (const StagedJunctions& s, const Quad* slope, const Quad* cross,
                                               Quad* negA, Quad* negB, Quad& coupling, Quad& probe) noexcept
    {
        using stagedlaw::load;
#pragma GCC unroll 2
        for (std::size_t q = 0; q < L::quads; ++q)
        {
            // The stage's own Jacobian I + (its columns on its rows) x its junctions' slopes.
            const Quad first = __builtin_shufflevector (slope[q], slope[q], 0, 0, 2, 2),
                       second = __builtin_shufflevector (slope[q], slope[q], 1, 1, 3, 3);
            const Quad ownA = load (s.ownA + 4 * q);
            const Quad a = ownA * first + Quad { 1.0, 0.0, 1.0, 0.0 };
            Quad b = load (s.ownB + 4 * q) * second + Quad { 0.0, 1.0, 0.0, 1.0 };
            if constexpr (L::leaks)
                b += ownA * __builtin_shufflevector (cross[q], cross[q], 0, 0, 2, 2);
            if constexpr (!L::pair)
                invertStages (a, b, negA[q], negB[q], probe);
            else
            {
                // The first stage's adjugate in place of its inverse, so that the Schur complement
                // comes out times the first's determinant and one division serves both stages: the
                // reciprocal of the product of their determinants.
                Quad lowA, lowB, lowDeterminant;
                adjugateStages (a, b, lowA, lowB, lowDeterminant);
                const Pair nA = pairOf<0> (&lowA), nB = pairOf<0> (&lowB);
                const Pair determinantA = spread<0, 0> (pairOf<0> (&lowDeterminant));
                const Pair slope0 = pairOf<0> (slope), slope1 = pairOf<1> (slope);
                // What the second stage feeds the first (B) and the first the second (C), through
                // their slopes.
                const Pair g2 = loadPair (s.back), g3 = loadPair (s.back + 2);
                const Pair f0 = loadPair (s.feed), f1 = loadPair (s.feed + 2);
                const Pair feedsA = g2 * spread<0, 0> (slope1);
                Pair feedsB = g3 * spread<1, 1> (slope1);
                const Pair fedA = f0 * spread<0, 0> (slope0);
                Pair fedB = f1 * spread<1, 1> (slope0);
                if constexpr (L::leaks)
                {
                    feedsB += g2 * spread<0, 0> (pairOf<1> (cross));
                    fedB += f0 * spread<0, 0> (pairOf<0> (cross));
                }
                // -det(A) A^-1 B, and det(A) times the Schur complement D - C A^-1 B.
                const Pair pA = nA * spread<0, 0> (feedsA) + nB * spread<1, 1> (feedsA);
                const Pair pB = nA * spread<0, 0> (feedsB) + nB * spread<1, 1> (feedsB);
                const Pair schurA = pairOf<1> (&a) * determinantA + fedA * spread<0, 0> (pA) + fedB * spread<1, 1> (pA);
                const Pair schurB = pairOf<1> (&b) * determinantA + fedA * spread<0, 0> (pB) + fedB * spread<1, 1> (pB);
                Quad adjugateA, adjugateB, determinants;
                adjugateStages (joined (pairOf<0> (&a), schurA), joined (pairOf<0> (&b), schurB), adjugateA, adjugateB,
                                determinants);
                // 1 / (det(A) det(S')) for S' = det(A) S: 1 / det(A) is det(S') times it, and S's
                // inverse det(A)^2 times it times the adjugate of S'.
                const Quad spreadDeterminants = __builtin_shufflevector (determinants, determinants, 2, 2, 0, 0);
                const Quad reciprocal =
                    1.0 / (__builtin_shufflevector (determinants, determinants, 0, 0, 2, 2) * spreadDeterminants);
                const Quad scale =
                    spreadDeterminants * __builtin_shufflevector (Quad {} + 1.0, determinants, 0, 1, 4, 4) * reciprocal;
                negA[q] = adjugateA * scale;
                negB[q] = adjugateB * scale;
                probe += reciprocal * 0.0;
                coupling = joined (pA, pB) * __builtin_shufflevector (scale, scale, 0, 0, 0, 0);
            }
        }
    }

    /** A junction pair's currents' steps for its voltages' steps: its own slopes and its leakage's. */
    template <typename L>
    [[gnu::always_inline]] static Pair throughSlopes (const Pair& slope, const Pair& cross, const Pair& step) noexcept
    {
        if constexpr (L::leaks)
            return slope * step + cross * spread<1, 1> (step);
        else
            return slope * step;
    }

    /** Stage k's step for the residual r less what the stages before it moved it by (their columns
        times their currents' steps `w`), through its negated inverse; its own currents' steps into w. */
    template <typename L, std::size_t k>
    [[gnu::always_inline]] static Pair stageStep (const StagedJunctions& s, const Quad* r, const Quad* slope,
                                                  const Quad* cross, const Quad* negA, const Quad* negB,
                                                  Pair* w) noexcept
    {
        Pair t = pairOf<k> (r);
        const double* feed = s.feed + 2 * k * (k - 1);
#pragma GCC unroll 8
        for (std::size_t j = 0; j < k; ++j)
        {
            t += loadPair (feed + 4 * j) * spread<0, 0> (w[j]);
            t += loadPair (feed + 4 * j + 2) * spread<1, 1> (w[j]);
        }
        const Pair step = pairOf<k> (negA) * spread<0, 0> (t) + pairOf<k> (negB) * spread<1, 1> (t);
        w[k] = throughSlopes<L> (pairOf<k> (slope), pairOf<k> (cross), step);
        return step;
    }

    /** Stage k's step and every later stage's, in the order of the signal, into `steps`. */
    template <typename L, std::size_t k = 0>
    [[gnu::always_inline]] static void stageStepsFrom (const StagedJunctions& s, const Quad* r, const Quad* slope,
                                                       const Quad* cross, const Quad* negA, const Quad* negB, Pair* w,
                                                       Pair* steps) noexcept
    {
        steps[k] = stageStep<L, k> (s, r, slope, cross, negA, negB, w);
        if constexpr (k + 1 < L::stages)
            stageStepsFrom<L, k + 1> (s, r, slope, cross, negA, negB, w, steps);
    }

    /** Every stage's step for the residual r, in the order of the signal, into `step`'s vectors; a
        coupled pair's first stage takes back what the second's step feeds it. */
    template <typename L>
    [[gnu::always_inline]] static void stagedStep (const StagedJunctions& s, const Quad* r, const Quad* slope,
                                                   const Quad* cross, const Quad* negA, const Quad* negB,
                                                   const Quad& coupling, Quad* step) noexcept
    {
        constexpr std::size_t stages = L::stages;
        Pair w[stages], steps[stages + 1];
        stageStepsFrom<L> (s, r, slope, cross, negA, negB, w, steps);
        if constexpr (L::pair)
            steps[0] +=
                pairOf<0> (&coupling) * spread<0, 0> (steps[1]) + pairOf<1> (&coupling) * spread<1, 1> (steps[1]);
        steps[stages] = Pair {};
#pragma GCC unroll 2
        for (std::size_t q = 0; q < L::quads; ++q)
            step[q] = __builtin_shufflevector (steps[2 * q], steps[2 * q + 1], 0, 1, 2, 3);
    }

    /** The share of `step` (from x) that steps no junction further into conduction than its limit. */
    template <std::size_t quads>
    [[gnu::always_inline]] static double limitedShare (const StagedJunctions& s, const Quad* x,
                                                       const Quad* step) noexcept
    {
        using stagedlaw::load;
        double share = 1.0;
#pragma GCC unroll 2
        for (std::size_t q = 0; q < quads; ++q)
        {
            const Quad dx = step[q], limit = load (s.stepLimit + 4 * q), knee = load (s.knee + 4 * q);
            const auto past = (dx > limit) & (x[q] + dx > knee);
            if (!any (past)) [[likely]]
                continue;
            const Quad ratio = past ? limit / dx : Quad {} + 1.0;
            for (std::size_t l = 0; l < 4; ++l)
                share = ratio[l] < share ? ratio[l] : share;
        }
        return share;
    }

    /** Lane l of every vector of four of v, in each. */
    template <std::size_t u>
    [[gnu::always_inline]] static Quad laneOf (const Quad* v) noexcept
    {
        constexpr int l = u % 4;
        return __builtin_shufflevector (v[u / 4], v[u / 4], l, l, l, l);
    }

    /** Column u and every second one after it, each times its lane of v, added into r. */
    template <std::size_t quads, std::size_t count, std::size_t u>
    [[gnu::always_inline]] static void addColumns (const double (*columns)[maxUnknowns], const Quad* v,
                                                   Quad* r) noexcept
    {
        using stagedlaw::load;
        const Quad c = laneOf<u> (v);
#pragma GCC unroll 2
        for (std::size_t q = 0; q < quads; ++q)
            r[q] += load (columns[u] + 4 * q) * c;
        if constexpr (u + 2 < count)
            addColumns<quads, count, u + 2> (columns, v, r);
    }

    /** Every column times its lane of v, added into r: the even columns' products and the odd ones' in
        two sums, so that the chain of dependent products a step waits on is half as long. */
    template <std::size_t quads, std::size_t count>
    [[gnu::always_inline]] static void addColumnsInTwo (const double (*columns)[maxUnknowns], const Quad* v,
                                                        Quad* r) noexcept
    {
        using stagedlaw::load;
        static_assert (count >= 2, "a transistor's two junctions at least");
        Quad odd[quads];
        const Quad second = laneOf<1> (v);
#pragma GCC unroll 2
        for (std::size_t q = 0; q < quads; ++q)
            odd[q] = load (columns[1] + 4 * q) * second;
        addColumns<quads, count, 0> (columns, v, r);
        if constexpr (count > 3)
            addColumns<quads, count, 3> (columns, v, odd);
#pragma GCC unroll 2
        for (std::size_t q = 0; q < quads; ++q)
            r[q] += odd[q];
    }

    /** The whole circuit's residual v - open + gain i, four rows at a time. */
    template <std::size_t quads, std::size_t count>
    [[gnu::always_inline]] static void residualOf (const StagedJunctions& s, const Quad* x, const Quad* o,
                                                   const Quad* current, Quad* r) noexcept
    {
#pragma GCC unroll 2
        for (std::size_t q = 0; q < quads; ++q)
            r[q] = x[q] - o[q];
        addColumnsInTwo<quads, count> (s.column, current, r);
    }

    /** Each lane's magnitude: its sign bit cleared, one step. */
    [[gnu::always_inline]] static Quad magnitude (const Quad& v) noexcept
    {
        using Bits = std::int64_t __attribute__ ((vector_size (32)));
        return reinterpret_cast<Quad> (reinterpret_cast<Bits> (v) & (Bits {} + INT64_MAX));
    }

    /** Whether every lane of the comparison's masks is clear. */
    template <std::size_t quads, typename Mask>
    [[gnu::always_inline]] static bool none (const Mask* m) noexcept
    {
        Mask all = m[0];
#pragma GCC unroll 2
        for (std::size_t q = 1; q < quads; ++q)
            all |= m[q];
        return !any (all);
    }

    /** The form's begin for a form of one input, the supplies' 1 after it and its states after that,
        as many sources as the rows past the ports (`padded` less the unknowns): no loop left, the
        supplies' column added as it is. */
    template <std::size_t padded, std::size_t unknowns>
    [[gnu::always_inline]] static void beginFixed (PortFormSample::Rows<padded>& rows, ReducedForm& f,
                                                   const CircuitStamps& stamps, std::span<const double> inputs) noexcept
    {
        if (!f.historyTaken || stamps.historyVersion() != f.historySeen) [[unlikely]]
            f.takeHistory (stamps);
        f.sourceAt = f.historyAt;
        double* source = f.sourceSlots.data() + f.sourceAt;
        source[0] = inputs.empty() ? 0.0 : inputs[0];
        formkernels::sumFixedSources<padded, padded - unknowns, 1> (f.sourceColumns.data(), source, rows.sum,
                                                                    rows.rest);
        double* out = f.value.data();
#pragma GCC unroll 4
        for (std::size_t p = 0; p < rows.full; ++p)
            formkernels::storeRows (out + rows.width * p, rows.sum[p]);
        if constexpr (PortFormSample::Rows<padded>::pairLeft)
            formkernels::storeRows (out + rows.covered, rows.rest);
    }

    /** The whole sample (see StagedJunctions::sampleWhole); `fixedSources`: a form beginFixed takes. */
    template <typename L, std::size_t padded, bool fixedSources>
    [[gnu::always_inline]] static bool whole (StagedJunctions& s, ReducedForm& f, const CircuitStamps& stamps,
                                              std::span<const double> inputs, std::int64_t& steps,
                                              double& output) noexcept
    {
        using stagedlaw::load;
        using stagedlaw::store;
        constexpr std::size_t quads = L::quads, count = L::unknowns;
        using Mask = decltype (Quad {} < Quad {});
        PortFormSample::Rows<padded> rows;
        if constexpr (fixedSources)
            beginFixed<padded, count> (rows, f, stamps, inputs);
        else
            rows.begin (f, stamps, inputs);
        // The open voltages straight from the rows, the padding 0.
        Quad o[quads];
#pragma GCC unroll 2
        for (std::size_t q = 0; q < quads; ++q)
            o[q] = Quad { 4 * q < count ? rows[4 * q] : 0.0, 4 * q + 1 < count ? rows[4 * q + 1] : 0.0,
                          4 * q + 2 < count ? rows[4 * q + 2] : 0.0, 4 * q + 3 < count ? rows[4 * q + 3] : 0.0 };

        // The start: the newest sample moved along its tangent to these open voltages (a Newton step
        // from there through its stages' inverses), or the line through the last two.
        const double* last = s.newest;
        Quad x[quads], step[quads], negA[quads], negB[quads], slope[quads], cross[quads] {}, coupling {};
        if (s.slopesHeld) [[likely]]
        {
            const double* lastOpen = s.newestOpen;
            const double* lastSlope = s.newestSlope;
            Quad change[quads];
#pragma GCC unroll 2
            for (std::size_t q = 0; q < quads; ++q)
            {
                x[q] = load (last + 4 * q);
                change[q] = load (lastOpen + 4 * q) - o[q];
                slope[q] = load (lastSlope + 4 * q);
                if constexpr (L::leaks)
                    cross[q] = load (s.newestCross + 4 * q);
                negA[q] = load (s.inverseA + 4 * q);
                negB[q] = load (s.inverseB + 4 * q);
            }
            if constexpr (L::pair)
                coupling = load (s.coupling);
            stagedStep<L> (s, change, slope, cross, negA, negB, coupling, step);
            const double share = limitedShare<quads> (s, x, step);
#pragma GCC unroll 2
            for (std::size_t q = 0; q < quads; ++q)
                x[q] += share * step[q];
        }
        else
        {
            const double* beforeLast = s.before;
#pragma GCC unroll 2
            for (std::size_t q = 0; q < quads; ++q)
                x[q] = 2.0 * load (last + 4 * q) - load (beforeLast + 4 * q);
        }

        Quad current[quads];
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
                const Quad up = load (s.is + 4 * q) * (e * (1.0 + (over > 0.0 ? over : Quad {})) - 1.0);
                const Quad own = load (s.slopeScale + 4 * q) * e;
                if constexpr (L::leaks)
                {
                    // The leakage follows the reverse junction: a share of it in each junction's current.
                    const Quad forward = load (s.leakForward + 4 * q), reverse = load (s.leakReverse + 4 * q);
                    current[q] = up + (forward + reverse) * __builtin_shufflevector (up, up, 1, 1, 3, 3);
                    slope[q] = own + reverse * own;
                    cross[q] = forward * __builtin_shufflevector (own, own, 1, 1, 3, 3);
                }
                else
                {
                    current[q] = up;
                    slope[q] = own;
                }
            }
            // The whole circuit's residual; a value not finite reaches the probe, as does a stage
            // whose Jacobian cannot be inverted.
            Quad r[quads];
            residualOf<quads, count> (s, x, o, current, r);
            Quad probe = r[0] * 0.0;
#pragma GCC unroll 2
            for (std::size_t q = 1; q < quads; ++q)
                probe += r[q] * 0.0;
            ++s.factorisations;
            factor<L> (s, slope, cross, negA, negB, coupling, probe);
            if (any (probe != probe)) [[unlikely]]
                return false;
            stagedStep<L> (s, r, slope, cross, negA, negB, coupling, step);
            const double share = limitedShare<quads> (s, x, step);
            Mask large[quads];
#pragma GCC unroll 2
            for (std::size_t q = 0; q < quads; ++q)
            {
                const Quad size = magnitude (x[q]), length = magnitude (step[q]);
                large[q] = length > stagedlaw::stopAbsolute + stagedlaw::stopRelative * size;
                x[q] += share * step[q];
            }
            if (share != 1.0 || !none<quads> (large))
                continue;
            // Along so short a step the currents follow their slopes; the rows take them, and the
            // next sample's start takes this one's voltages, slopes and inverses.
            alignas (32) double currents[4 * quads];
#pragma GCC unroll 2
            for (std::size_t q = 0; q < quads; ++q)
            {
                Quad followed = current[q] + slope[q] * step[q];
                if constexpr (L::leaks)
                    followed += cross[q] * __builtin_shufflevector (step[q], step[q], 1, 1, 3, 3);
                store (currents + 4 * q, followed);
            }
            if (!rows.template complete<count> (f, currents)) [[unlikely]]
                return false;
#pragma GCC unroll 2
            for (std::size_t q = 0; q < quads; ++q)
            {
                store (s.before + 4 * q, load (s.newest + 4 * q));
                store (s.newest + 4 * q, x[q]);
                store (s.newestOpen + 4 * q, o[q]);
                store (s.newestSlope + 4 * q, slope[q]);
                if constexpr (L::leaks)
                    store (s.newestCross + 4 * q, cross[q]);
                store (s.inverseA + 4 * q, negA[q]);
                store (s.inverseB + 4 * q, negB[q]);
            }
            if constexpr (L::pair)
                store (s.coupling, coupling);
            s.slopesHeld = true;
            output = rows.template advanceStates<count> (f);
            return true;
        }
        return false;
    }

    template <typename L, std::size_t padded, bool fixedSources>
    __attribute__ ((target ("avx2,fma"))) static bool
    wholeWide (StagedJunctions& s, ReducedForm& f, const CircuitStamps& stamps, std::span<const double> inputs,
               std::int64_t& steps, double& output) noexcept
    {
        return whole<L, padded, fixedSources> (s, f, stamps, inputs, steps, output);
    }
};
} // namespace nq::dsp::circuit
