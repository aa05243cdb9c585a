// A whole sample of a form whose rows take no port current but may take folded photocells: the
// products, the finite check, every watched pair against its bounds and the states moved on, in one
// call with the rows in registers.
#include "nq/dsp/circuit/ReducedForm.h"
#include "nq/dsp/circuit/ReducedFormKernels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <utility>

namespace nq::dsp::circuit
{
namespace
{
using namespace formkernels;

using PairInside = long long __attribute__ ((vector_size (16)));
using QuadInside = long long __attribute__ ((vector_size (32)));

/** One register of rows held to their bounds: |((row + its own source) x scale) x gain| <= limit,
    the own source only for a state's row (`own` all ones), as watchedValue reads it and a bound
    scales it. A value not a number is outside. Clears `inside`'s lanes of rows outside. */
template <typename Lanes, typename Inside>
[[gnu::always_inline]] inline void holdRows (const Lanes& rows, std::size_t first, std::size_t states,
                                             const double* stateSource, const double* checks, std::size_t padded,
                                             Inside& inside) noexcept
{
    Lanes own {};
    if (first < states)
    {
        // The register's last rows may lie past the states: their lanes read the spill and are dropped.
        Inside held, mask;
        std::memcpy (&held, stateSource + first, sizeof (held));
        std::memcpy (&mask, checks + 3 * padded + first, sizeof (mask));
        own = std::bit_cast<Lanes> (held & mask);
    }
    Lanes scale, gain, limit;
    std::memcpy (&scale, checks + first, sizeof (scale));
    std::memcpy (&gain, checks + padded + first, sizeof (gain));
    std::memcpy (&limit, checks + 2 * padded + first, sizeof (limit));
    const Lanes t = ((rows + own) * scale) * gain;
    // |t| by its sign bit cleared: exact, and a value not a number stays one.
    const Lanes size = std::bit_cast<Lanes> (std::bit_cast<Inside> (t) & std::numeric_limits<long long>::max());
    inside &= size <= limit;
}

/** stepBody's rows, then every row held to its bounds (watchBounds), and only then the rows that are
    states stored from the registers into the next sources (a few rows past them fall into the spill). */
template <std::size_t padded, typename Lanes, typename Inside>
[[gnu::always_inline]] inline bool watchedBody (const double* __restrict columns, const double* __restrict source,
                                                std::size_t count, double* __restrict out, double* __restrict next,
                                                std::size_t stateAt, std::size_t states, const double* checks) noexcept
{
    constexpr std::size_t width = sizeof (Lanes) / sizeof (double);
    constexpr std::size_t full = padded / width, covered = full * width;
    Lanes sum[full > 0 ? full : 1] {};
    FormRowPair rest {};
    sumSources<padded> (columns, source, count, sum, rest);
    if (!storeFinite<padded> (sum, rest, out))
        return false;
    Inside inside = ~Inside {};
#pragma GCC unroll 32
    for (std::size_t p = 0; p < full; ++p)
        holdRows (sum[p], width * p, states, source + stateAt, checks, padded, inside);
    PairInside pairInside = ~PairInside {};
    if constexpr (covered < padded)
        holdRows (rest, covered, states, source + stateAt, checks, padded, pairInside);
    bool allInside = pairInside[0] != 0 && pairInside[1] != 0;
    for (std::size_t lane = 0; lane < sizeof (Inside) / sizeof (long long); ++lane)
        allInside = allInside && inside[lane] != 0;
    if (!allInside)
        return false;
#pragma GCC unroll 32
    for (std::size_t p = 0; p < full; ++p)
        if (width * p < states)
            storeRows (next + width * p, sum[p]);
    if constexpr (covered < padded)
        if (covered < states)
            storeRows (next + covered, rest);
    return true;
}

template <std::size_t padded>
bool watchedSample (const double* columns, const double* source, std::size_t count, double* out, double* next,
                    std::size_t stateAt, std::size_t states, const double* checks) noexcept
{
    return watchedBody<padded, FormRowPair, PairInside> (columns, source, count, out, next, stateAt, states, checks);
}

// The same products and sums lane by lane (no fused multiply-add): the same values.
template <std::size_t padded>
__attribute__ ((target ("avx2"))) bool
watchedSampleAvx2 (const double* columns, const double* source, std::size_t count, double* out, double* next,
                   std::size_t stateAt, std::size_t states, const double* checks) noexcept
{
    return watchedBody<padded, FormRowQuad, QuadInside> (columns, source, count, out, next, stateAt, states, checks);
}

// Rows up to this many (padded to an even count) get a kernel of their own, as the other products do.
constexpr std::size_t watchedKernelRows = 56;
} // namespace

void ReducedForm::chooseWatchedKernel (const CircuitStamps& stamps, bool wide)
{
    static constexpr auto baseline = []<std::size_t... h> (std::index_sequence<h...>)
    {
        return std::array<Watched, sizeof...(h)> { &watchedSample<2 * (h + 1)>... };
    }
    (std::make_index_sequence<watchedKernelRows / 2> {});
    static constexpr auto wideKernels = []<std::size_t... h> (std::index_sequence<h...>)
    {
        return std::array<Watched, sizeof...(h)> { &watchedSampleAvx2<2 * (h + 1)>... };
    }
    (std::make_index_sequence<watchedKernelRows / 2> {});
    static const bool avx2 = processorRunsAvx2();
    // No port and no inductor: every row is the sources' products (the folded cells' part is in the
    // columns), and past the states only the lamps' voltages move anything on. The states' last
    // register may reach a few rows past them, into the spill.
    static_assert (spill >= 4);
    const bool plain = ports == 0 && inductorStates == 0 && (probes == capacitorStates || stamps.foldedCellCount() > 0);
    const bool fits = stride <= watchedKernelRows && watchedRead.size() >= 2 && watchedRead.size() % 2 == 0;
    watchedRows = plain && fits ? (avx2 && wide ? wideKernels : baseline)[stride / 2 - 1] : nullptr;
    watchedChecks.assign (4 * stride, 0.0);
    // Which rows are states, whose watched value takes their own source: all ones, as a lane mask.
    for (std::size_t r = 0; r < std::min (capacitorStates, stride); ++r)
        watchedChecks[3 * stride + r] = std::bit_cast<double> (~std::uint64_t { 0 });
    boundsHeld = false;
}

bool ReducedForm::watchBounds (std::span<const WatchedBounds> bounds) noexcept
{
    boundsHeld = false;
    if (watchedRows == nullptr || 2 * bounds.size() != watchedRead.size())
        return false;
    double* scale = watchedChecks.data();
    double* gain = scale + stride;
    double* limit = gain + stride;
    // A row no bound holds passes whatever finite value it takes.
    std::fill (scale, scale + 2 * stride, 1.0);
    std::fill (limit, limit + stride, std::numeric_limits<double>::infinity());
    const auto hold = [&] (std::size_t index, double by, double most)
    {
        // A state's own source is the one beside its row; two bounds on one row take the general sample.
        const auto& w = watchedRead[index];
        for (std::size_t earlier = 0; earlier < index; ++earlier)
            if (watchedRead[earlier].row == w.row)
                return false;
        if (w.fromState && w.column != stateAt + w.row)
            return false;
        scale[w.row] = w.fromState ? w.scale : 1.0;
        gain[w.row] = by;
        limit[w.row] = most;
        return true;
    };
    for (std::size_t k = 0; k < bounds.size(); ++k)
        if (!hold (2 * k, bounds[k].driveScale, bounds[k].driveLimit) || !hold (2 * k + 1, 1.0, bounds[k].innerLimit))
            return false;
    boundsHeld = true;
    return true;
}

} // namespace nq::dsp::circuit
