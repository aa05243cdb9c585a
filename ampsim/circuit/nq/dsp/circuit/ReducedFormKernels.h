#pragma once

#include "nq/dsp/circuit/ReducedForm.h"

#include <cassert>
#include <cmath>
#include <emmintrin.h>
#include <cstddef>
#include <cstring>
#include <utility>

/** The reduced form's per-sample products, for a number of rows (and for a whole sample of a small form, of
    sources) known when compiling; ReducedForm::prepare picks them. Part of ReducedForm.cpp and of the one-pass
    samples built on the form's rows. */
namespace nq::dsp::circuit::formkernels
{
/** Rows' values in one register, two or (with AVX2) four; the kernels below are written on them, so that the
    compiler runs each source's column down the rows (left to itself it turned some row counts into shuffles
    across the sources). */
using FormRowPair = double __attribute__ ((vector_size (16)));
using FormRowQuad = double __attribute__ ((vector_size (32)));

/** Stores a register of rows at `to` (not aligned to it) as doubles, where a byte copy could be anything:
    a run of samples keeps what it read of its form in registers across the stores. */
template <typename Lanes>
[[gnu::always_inline]] inline void storeRows (double* to, const Lanes& rows) noexcept
{
    typedef Lanes Loose __attribute__ ((aligned (8)));
    *reinterpret_cast<Loose*> (to) = rows;
}

/** One source's column times its value, added into `Lanes` rows at a time and a pair left over (`rest`). */
template <std::size_t padded, typename Lanes, std::size_t held>
[[gnu::always_inline]] inline void addSource (const double* __restrict col, double w, Lanes (&sum)[held],
                                              FormRowPair& rest) noexcept
{
    constexpr std::size_t width = sizeof (Lanes) / sizeof (double);
    constexpr std::size_t full = padded / width, covered = full * width;
    if constexpr (width == 2 || covered == padded)
    {
#pragma GCC unroll 32
        for (std::size_t p = 0; p < full; ++p)
        {
            Lanes c;
            std::memcpy (&c, col + width * p, sizeof (c));
            sum[p] += c * w;
        }
        if constexpr (covered < padded)
        {
            FormRowPair c;
            std::memcpy (&c, col + covered, sizeof (c));
            rest += c * w;
        }
    }
    else
    {
        // Four lanes and a pair left: the value in every lane once (a copy: 0 + w would turn -0 into
        // +0), the pair's the lower half of the same register; left to itself, the compiler spread it
        // into a register of each width.
        Lanes lanes;
#pragma GCC unroll 4
        for (std::size_t k = 0; k < width; ++k)
            lanes[k] = w;
#pragma GCC unroll 32
        for (std::size_t p = 0; p < full; ++p)
        {
            Lanes c;
            std::memcpy (&c, col + width * p, sizeof (c));
            sum[p] += c * lanes;
        }
        FormRowPair c;
        std::memcpy (&c, col + covered, sizeof (c));
        rest += c * __builtin_shufflevector (lanes, lanes, 0, 1);
    }
}

/** Each source's column times its value, summed over the sources into `Lanes` rows at a time and a
    pair left over (`rest`). */
template <std::size_t padded, typename Lanes, std::size_t held>
[[gnu::always_inline]] inline void sumSources (const double* __restrict columns, const double* __restrict weights,
                                               std::size_t count, Lanes (&sum)[held], FormRowPair& rest) noexcept
{
    // Each source's step is a handful of instructions: unrolled, the loop's own count less of them.
#pragma GCC unroll 4
    for (std::size_t k = 0; k < count; ++k)
        addSource<padded> (columns + k * padded, weights[k], sum, rest);
}

/** The column itself added into the rows: a source whose value is 1 (the supplies'), whose products
    are the column's own values. */
template <std::size_t padded, typename Lanes, std::size_t held>
[[gnu::always_inline]] inline void addColumn (const double* __restrict col, Lanes (&sum)[held],
                                              FormRowPair& rest) noexcept
{
    constexpr std::size_t width = sizeof (Lanes) / sizeof (double);
    constexpr std::size_t full = padded / width, covered = full * width;
#pragma GCC unroll 32
    for (std::size_t p = 0; p < full; ++p)
    {
        Lanes c;
        std::memcpy (&c, col + width * p, sizeof (c));
        sum[p] += c;
    }
    if constexpr (covered < padded)
    {
        FormRowPair c;
        std::memcpy (&c, col + covered, sizeof (c));
        rest += c;
    }
}

/** No source known when compiling to be the supplies' 1. */
inline constexpr std::size_t noSupplyKnown = ~std::size_t { 0 };

/** sumSources over a count of sources known when compiling: no loop left, the same sums in the same order.
    The source at `supplyAt` (when known) holds the supplies' 1: its column goes in as it is, the same
    sums as times 1. */
template <std::size_t padded, std::size_t count, std::size_t supplyAt = noSupplyKnown, typename Lanes, std::size_t held>
[[gnu::always_inline]] inline void sumFixedSources (const double* __restrict columns, const double* __restrict weights,
                                                    Lanes (&sum)[held], FormRowPair& rest) noexcept
{
    // Unrolled whole, each source's test is decided when compiling.
#pragma GCC unroll 16
    for (std::size_t k = 0; k < count; ++k)
        if (k == supplyAt)
            addColumn<padded> (columns + k * padded, sum, rest);
        else
            addSource<padded> (columns + k * padded, weights[k], sum, rest);
}

/** Stores the rows summed in `sum` and `rest` into `out`; false when one is not finite, checked while
    the sums are still in the registers. */
template <std::size_t padded, typename Lanes, std::size_t held>
[[gnu::always_inline]] inline bool storeFinite (const Lanes (&sum)[held], const FormRowPair& rest,
                                                double* __restrict out) noexcept
{
    constexpr std::size_t width = sizeof (Lanes) / sizeof (double);
    constexpr std::size_t full = padded / width, covered = full * width;
    constexpr bool pairLeft = covered < padded;
    // Each row times 0 is 0, or not a number for a row not finite, and sums of those keep it: the
    // rows are finite while neither lane of the pair they fold to is not a number.
    FormRowPair check {};
    if constexpr (full > 0)
    {
        Lanes lanes = sum[0] * 0.0;
        storeRows (out, sum[0]);
#pragma GCC unroll 32
        for (std::size_t p = 1; p < full; ++p)
        {
            storeRows (out + width * p, sum[p]);
            lanes += sum[p] * 0.0;
        }
        // The lanes folded to a pair in the registers: fewer steps than lane by lane.
        if constexpr (width == 2)
            check = lanes;
        else
            check = __builtin_shufflevector (lanes, lanes, 0, 1) + __builtin_shufflevector (lanes, lanes, 2, 3);
    }
    if constexpr (pairLeft)
    {
        storeRows (out + covered, rest);
        check += rest * 0.0;
    }
    return _mm_movemask_pd (_mm_cmpunord_pd (static_cast<__m128d> (check), static_cast<__m128d> (check))) == 0;
}

/** The sources' part of every row: sum over the sources of each one's column times its value, `Lanes` rows at
    a time and a pair left over. The ports' open voltages come from the registers as well: a copy of the stored
    rows would read them wider than they were written, and wait for the stores. */
template <std::size_t padded, typename Lanes>
[[gnu::always_inline]] inline void gatherBody (const double* __restrict columns, const double* __restrict weights,
                                               std::size_t count, double* __restrict out, double* __restrict open,
                                               std::size_t ports) noexcept
{
    constexpr std::size_t width = sizeof (Lanes) / sizeof (double);
    constexpr std::size_t full = padded / width, covered = full * width;
    constexpr bool pairLeft = covered < padded;
    Lanes sum[full > 0 ? full : 1] {};
    FormRowPair rest {};
    sumSources<padded> (columns, weights, count, sum, rest);
#pragma GCC unroll 32
    for (std::size_t p = 0; p < full; ++p)
        storeRows (out + width * p, sum[p]);
    if constexpr (pairLeft)
        storeRows (out + covered, rest);
#pragma GCC unroll 56
    for (std::size_t r = 0; r < padded; ++r)
        if (r < ports)
            open[r] = r < covered ? sum[r / width][r % width] : rest[r - covered];
}

/** The active ports' currents taken from every row, each current kept (in `kept`) as it is read; whether
    every row is then finite, checked while the sums are in the registers (see allFiniteLanes). */
template <std::size_t padded, typename Lanes>
[[gnu::always_inline]] inline bool takeBody (const double* __restrict columns, const double* __restrict currents,
                                             const std::size_t* __restrict which, std::size_t count,
                                             double* __restrict out, double* __restrict kept) noexcept
{
    constexpr std::size_t width = sizeof (Lanes) / sizeof (double);
    constexpr std::size_t full = padded / width, covered = full * width;
    constexpr bool pairLeft = covered < padded;
    Lanes sum[full > 0 ? full : 1] {};
    FormRowPair rest {};
#pragma GCC unroll 32
    for (std::size_t p = 0; p < full; ++p)
        std::memcpy (&sum[p], out + width * p, sizeof (sum[p]));
    if constexpr (pairLeft)
        std::memcpy (&rest, out + covered, sizeof (rest));
    for (std::size_t a = 0; a < count; ++a)
    {
        const double i = currents[which[a]];
        kept[which[a]] = i;
        const double* col = columns + a * padded;
#pragma GCC unroll 32
        for (std::size_t p = 0; p < full; ++p)
        {
            Lanes c;
            std::memcpy (&c, col + width * p, sizeof (c));
            sum[p] -= c * i;
        }
        if constexpr (pairLeft)
        {
            FormRowPair c;
            std::memcpy (&c, col + covered, sizeof (c));
            rest -= c * i;
        }
    }
    return storeFinite<padded> (sum, rest, out);
}

/** A sample of a form whose rows take no port current: the sources' part of every row as gatherBody
    gives it, then the rows' finite check as takeBody makes it, while the sums are in the registers. */
template <std::size_t padded, typename Lanes>
[[gnu::always_inline]] inline bool stepBody (const double* __restrict columns, const double* __restrict weights,
                                             std::size_t count, double* __restrict out) noexcept
{
    constexpr std::size_t full = padded / (sizeof (Lanes) / sizeof (double));
    Lanes sum[full > 0 ? full : 1] {};
    FormRowPair rest {};
    sumSources<padded> (columns, weights, count, sum, rest);
    return storeFinite<padded> (sum, rest, out);
}

/** A watched voltage from the rows as ReducedForm::watchedValue reads it. */
template <typename Read>
[[gnu::always_inline]] inline double watchedRow (const Read& w, const double* out, const double* source) noexcept
{
    return w.fromState ? (out[w.row] + source[w.column]) * w.scale : out[w.row];
}

/** A whole sample of a form that runs alone, of `count` sources: stepBody's rows, then the two watched
    values against their bounds (as watchedValue reads them), and only then the next states stored
    from the registers into the other set of sources (past them the spill takes the other rows). */
template <std::size_t padded, std::size_t count, typename Lanes, std::size_t supplyAt = noSupplyKnown, typename Read>
[[gnu::always_inline]] inline bool sampleBody (const double* __restrict columns, const double* __restrict source,
                                               double* __restrict out, double* __restrict next, const Read* watched,
                                               const ReducedForm::WatchedBounds& bounds) noexcept
{
    constexpr std::size_t width = sizeof (Lanes) / sizeof (double);
    constexpr std::size_t full = padded / width, covered = full * width;
    Lanes sum[full > 0 ? full : 1] {};
    FormRowPair rest {};
    sumFixedSources<padded, count, supplyAt> (columns, source, sum, rest);
    if (!storeFinite<padded> (sum, rest, out))
        return false;
    if (!(std::abs (bounds.driveScale * watchedRow (watched[0], out, source)) <= bounds.driveLimit &&
          std::abs (watchedRow (watched[1], out, source)) <= bounds.innerLimit))
        return false;
#pragma GCC unroll 32
    for (std::size_t p = 0; p < full; ++p)
        storeRows (next + width * p, sum[p]);
    if constexpr (covered < padded)
        storeRows (next + covered, rest);
    return true;
}

template <std::size_t padded, std::size_t count, typename Read>
bool sample (const double* columns, const double* source, double* out, double* next, const Read* watched,
             const ReducedForm::WatchedBounds& bounds) noexcept
{
    return sampleBody<padded, count, FormRowPair> (columns, source, out, next, watched, bounds);
}

template <std::size_t padded, std::size_t count, typename Read>
__attribute__ ((target ("avx2"))) bool sampleAvx2 (const double* columns, const double* source, double* out,
                                                   double* next, const Read* watched,
                                                   const ReducedForm::WatchedBounds& bounds) noexcept
{
    return sampleBody<padded, count, FormRowQuad> (columns, source, out, next, watched, bounds);
}

/** Row `r` of the rows summed in `sum` and `rest`, read from the registers. */
template <std::size_t padded, std::size_t r, typename Lanes, std::size_t held>
[[gnu::always_inline]] inline double rowLane (const Lanes (&sum)[held], const FormRowPair& rest) noexcept
{
    constexpr std::size_t width = sizeof (Lanes) / sizeof (double), covered = padded / width * width;
    if constexpr (r < covered)
        return sum[r / width][r % width];
    else
        return rest[r - covered];
}

/** sumFixedSources for a form of `given` inputs, the supplies' 1 after them and its states after
    that, each state taken from the last sample's rows in the registers (`last`, `lastRest`) where
    the stored next sources hold the same values: the same sums in the same order, and no sample
    waiting on its last one's stores to read them back. */
template <std::size_t padded, std::size_t count, std::size_t given, typename Lanes, std::size_t held, std::size_t... k>
[[gnu::always_inline]] inline void
sumCarriedSources (const double* __restrict columns, const double (&input)[given > 0 ? given : 1],
                   const Lanes (&last)[held], const FormRowPair& lastRest, Lanes (&sum)[held], FormRowPair& rest,
                   std::index_sequence<k...>) noexcept
{
    const auto add = [&]<std::size_t s>()
    {
        if constexpr (s < given)
            addSource<padded> (columns + s * padded, input[s], sum, rest);
        else if constexpr (s == given)
            addColumn<padded> (columns + s * padded, sum, rest);
        else
            addSource<padded> (columns + s * padded, rowLane<padded, s - given - 1> (last, lastRest), sum, rest);
    };
    (add.template operator()<k>(), ...);
}

/** How many inputs runLoop reads from the frame rather than knowing them when compiling. */
inline constexpr std::size_t framesInputCount = ~std::size_t { 0 };

/** sampleBody over a run of samples (input k of sample i at inputs[k][i]), up to the first one it
    refuses: the two sets of sources take turns as sampleAlone turns them (`at` the set of the sample
    to begin). `given` inputs a sample (framesInputCount: the frame's count). Returns how many samples
    it took, their outputs in `outputs`. */
template <std::size_t padded, std::size_t count, typename Lanes, std::size_t given, typename Frame>
[[gnu::always_inline]] inline std::size_t runLoop (const Frame& f, std::size_t& at, const double* const* inputs,
                                                   std::size_t samples, const ReducedForm::WatchedBounds& bounds,
                                                   double* outputs) noexcept
{
    // The frame in locals, so that no store of a sample makes the next one read it again.
    const double* const columns = f.columns;
    double* const slots = f.slots;
    double* const value = f.value;
    const auto* const watched = f.watched;
    const std::size_t slotStride = f.slotStride, stateAt = f.stateAt,
                      inputCount = given == framesInputCount ? f.inputCount : given, outputRow = f.outputRow;
    const ReducedForm::WatchedBounds held = bounds;
    // A known count's inputs in locals as well.
    const double* plane[given == framesInputCount ? 1 : given + 1] {};
    if constexpr (given != framesInputCount)
        for (std::size_t k = 0; k < given; ++k)
            plane[k] = inputs[k];
    // The source after the inputs is the supplies' 1 in both sets (see sumFixedSources).
    assert (given == framesInputCount || (slots[given] == 1.0 && slots[slotStride + given] == 1.0));
    // The two sets of sources as two pointers that swap: fewer registers than an index and its stride.
    double* source = slots + at;
    double* other = slots + (slotStride - at);
    std::size_t i = 0;
    for (; i < samples; ++i)
    {
        if constexpr (given == framesInputCount)
        {
            for (std::size_t k = 0; k < inputCount; ++k)
                source[k] = inputs[k][i];
        }
        else
        {
#pragma GCC unroll 4
            for (std::size_t k = 0; k < given; ++k)
                source[k] = plane[k][i];
        }
        if (!sampleBody < padded, count, Lanes,
            given == framesInputCount ? noSupplyKnown
                                      : given > (columns, source, value, other + stateAt, watched, held))
            break;
        outputs[i] = value[outputRow];
        std::swap (source, other);
    }
    at = static_cast<std::size_t> (source - slots);
    return i;
}

/** runLoop for a known count of inputs (`given`, the states after them and the supplies' 1): each
    sample's states go into the next one's sums from the registers, so that the chain from one sample
    to the next runs through its products alone. The stores stay as sampleBody makes them, for the
    watched values, the output and whoever reads the sources after the run. */
template <std::size_t padded, std::size_t count, typename Lanes, std::size_t given, typename Frame>
[[gnu::always_inline]] inline std::size_t runCarried (const Frame& f, std::size_t& at, const double* const* inputs,
                                                      std::size_t samples, const ReducedForm::WatchedBounds& bounds,
                                                      double* outputs) noexcept
{
    constexpr std::size_t width = sizeof (Lanes) / sizeof (double);
    constexpr std::size_t full = padded / width, covered = full * width, stateAt = given + 1;
    const double* const columns = f.columns;
    double* const slots = f.slots;
    double* const value = f.value;
    const auto* const watched = f.watched;
    const std::size_t slotStride = f.slotStride, outputRow = f.outputRow;
    const ReducedForm::WatchedBounds held = bounds;
    const double* plane[given] {};
    for (std::size_t k = 0; k < given; ++k)
        plane[k] = inputs[k];
    assert (f.stateAt == stateAt && slots[given] == 1.0 && slots[slotStride + given] == 1.0);
    double* source = slots + at;
    double* other = slots + (slotStride - at);
    // The first sample's states as its sources hold them (the spill past them makes room for whole rows).
    Lanes last[full > 0 ? full : 1] {};
    FormRowPair lastRest {};
#pragma GCC unroll 32
    for (std::size_t p = 0; p < full; ++p)
        std::memcpy (&last[p], source + stateAt + width * p, sizeof (last[p]));
    if constexpr (covered < padded)
        std::memcpy (&lastRest, source + stateAt + covered, sizeof (lastRest));
    std::size_t i = 0;
    for (; i < samples; ++i)
    {
        double input[given];
#pragma GCC unroll 4
        for (std::size_t k = 0; k < given; ++k)
            source[k] = input[k] = plane[k][i];
        Lanes sum[full > 0 ? full : 1] {};
        FormRowPair rest {};
        sumCarriedSources<padded, count, given> (columns, input, last, lastRest, sum, rest,
                                                 std::make_index_sequence<count> {});
        if (!storeFinite<padded> (sum, rest, value))
            break;
        if (!(std::abs (held.driveScale * watchedRow (watched[0], value, source)) <= held.driveLimit &&
              std::abs (watchedRow (watched[1], value, source)) <= held.innerLimit))
            break;
        double* const next = other + stateAt;
#pragma GCC unroll 32
        for (std::size_t p = 0; p < full; ++p)
            storeRows (next + width * p, sum[p]);
        if constexpr (covered < padded)
            storeRows (next + covered, rest);
        outputs[i] = value[outputRow];
#pragma GCC unroll 32
        for (std::size_t p = 0; p < full; ++p)
            last[p] = sum[p];
        lastRest = rest;
        std::swap (source, other);
    }
    at = static_cast<std::size_t> (source - slots);
    return i;
}

/** runCarried where the form has the inputs, the supplies' 1 and a state at least, each state a row
    (as prepare chooses them); runLoop otherwise. */
template <std::size_t padded, std::size_t count, typename Lanes, std::size_t given, typename Frame>
[[gnu::always_inline]] inline std::size_t runGiven (const Frame& f, std::size_t& at, const double* const* inputs,
                                                    std::size_t samples, const ReducedForm::WatchedBounds& bounds,
                                                    double* outputs) noexcept
{
    if constexpr (count > given + 1 && count - given - 1 <= padded)
        return runCarried<padded, count, Lanes, given> (f, at, inputs, samples, bounds, outputs);
    else
        return runLoop<padded, count, Lanes, given> (f, at, inputs, samples, bounds, outputs);
}

// Each kernel twice: for any x86-64, and four lanes wide where the processor has AVX2. The same
// products and sums lane by lane (no fused multiply-add), so both give the same values.
/** runLoop for the frame's count of inputs: a delay path's circuits take three at most, each count
    with a loop of its own, so that no sample asks how many. */
template <std::size_t padded, std::size_t count, typename Lanes, typename Frame>
[[gnu::always_inline]] inline std::size_t runBody (const Frame& f, std::size_t& at, const double* const* inputs,
                                                   std::size_t samples, const ReducedForm::WatchedBounds& bounds,
                                                   double* outputs) noexcept
{
    switch (f.inputCount)
    {
        case 1: return runGiven<padded, count, Lanes, 1> (f, at, inputs, samples, bounds, outputs);
        case 2: return runGiven<padded, count, Lanes, 2> (f, at, inputs, samples, bounds, outputs);
        case 3: return runGiven<padded, count, Lanes, 3> (f, at, inputs, samples, bounds, outputs);
        default: return runLoop<padded, count, Lanes, framesInputCount> (f, at, inputs, samples, bounds, outputs);
    }
}

template <std::size_t padded, std::size_t count, typename Frame>
std::size_t run (const Frame& f, std::size_t& at, const double* const* inputs, std::size_t samples,
                 const ReducedForm::WatchedBounds& bounds, double* outputs) noexcept
{
    return runBody<padded, count, FormRowPair> (f, at, inputs, samples, bounds, outputs);
}

template <std::size_t padded, std::size_t count, typename Frame>
__attribute__ ((target ("avx2"))) std::size_t runAvx2 (const Frame& f, std::size_t& at, const double* const* inputs,
                                                       std::size_t samples, const ReducedForm::WatchedBounds& bounds,
                                                       double* outputs) noexcept
{
    return runBody<padded, count, FormRowQuad> (f, at, inputs, samples, bounds, outputs);
}

template <std::size_t padded>
void gather (const double* columns, const double* weights, std::size_t count, double* out, double* open,
             std::size_t ports) noexcept
{
    gatherBody<padded, FormRowPair> (columns, weights, count, out, open, ports);
}

template <std::size_t padded>
__attribute__ ((target ("avx2"))) void gatherAvx2 (const double* columns, const double* weights, std::size_t count,
                                                   double* out, double* open, std::size_t ports) noexcept
{
    gatherBody<padded, FormRowQuad> (columns, weights, count, out, open, ports);
}

template <std::size_t padded>
bool take (const double* columns, const double* currents, const std::size_t* which, std::size_t count, double* out,
           double* kept) noexcept
{
    return takeBody<padded, FormRowPair> (columns, currents, which, count, out, kept);
}

template <std::size_t padded>
__attribute__ ((target ("avx2"))) bool takeAvx2 (const double* columns, const double* currents,
                                                 const std::size_t* which, std::size_t count, double* out,
                                                 double* kept) noexcept
{
    return takeBody<padded, FormRowQuad> (columns, currents, which, count, out, kept);
}

template <std::size_t padded>
bool step (const double* columns, const double* weights, std::size_t count, double* out) noexcept
{
    return stepBody<padded, FormRowPair> (columns, weights, count, out);
}

template <std::size_t padded>
__attribute__ ((target ("avx2"))) bool stepAvx2 (const double* columns, const double* weights, std::size_t count,
                                                 double* out) noexcept
{
    return stepBody<padded, FormRowQuad> (columns, weights, count, out);
}

inline bool processorRunsAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}
} // namespace nq::dsp::circuit::formkernels
