#include "nq/dsp/circuit/LoneJunctionForm.h"

#include "nq/dsp/circuit/LoneJunction.h"
#include "nq/dsp/circuit/ReducedForm.h"

#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

namespace nq::dsp::circuit
{
namespace
{
using LoneRowPair = double __attribute__ ((vector_size (16)));
using LoneRowQuad = double __attribute__ ((vector_size (32)));

bool loneFormProcessorRunsAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}

/** The sources' part of the rows from `row` on, `Lanes` of them at once: the supply's column (times its
    1), then the input's, then the states'. */
// Not a lambda: Clang gives a lambda no target of its own, and a wide vector returned outside AVX
// would change the calling convention.
template <std::size_t padded, typename Lanes>
__attribute__ ((target ("avx2"), always_inline)) inline Lanes
loneFormProducts (const double* columns, const double* source, double input, std::size_t count,
                  std::size_t row) noexcept
{
    Lanes c, d;
    std::memcpy (&c, columns + padded + row, sizeof (c));
    std::memcpy (&d, columns + row, sizeof (d));
    Lanes sum = c + d * input;
#pragma GCC unroll 16
    for (std::size_t k = 2; k < count; ++k)
    {
        std::memcpy (&c, columns + k * padded + row, sizeof (c));
        sum += c * source[k];
    }
    return sum;
}
} // namespace

template <std::size_t padded, std::size_t fixedSources>
__attribute__ ((target ("avx2"))) LoneJunctionForm::End
LoneJunctionForm::sampleAvx2 (ReducedForm& f, const CircuitStamps& stamps, LoneJunction& junction, const Limits& limits,
                              double input, std::int64_t& steps, double& output) noexcept
{
    constexpr std::size_t width = 4, full = padded / width, covered = full * width;
    constexpr bool pairLeft = covered < padded;
    // The sources' count known when compiling (the products unrolled, the states' copy fixed), or 0.
    const std::size_t count = fixedSources > 0 ? fixedSources : f.sources;
    if (!f.historyTaken || stamps.historyVersion() != f.historySeen) [[unlikely]]
        f.takeHistory (stamps);
    f.sourceAt = f.historyAt;
    double* source = f.sourceSlots.data() + f.sourceAt;
    source[0] = input;
    const double* columns = f.sourceColumns.data();

    // The sources' products as ReducedForm's gather has them, lane by lane: the input's, then the
    // supply's, then the states'. The supply's column times its 1 is the column itself, and a sum of
    // two terms is the same either way round, so the supply's column starts each sum. The first
    // lanes (the junction's open voltage in the first) come before the junction, the rest after it,
    // so that few sums wait in registers across its solve.
    LoneRowQuad sum[full > 0 ? full : 1] {};
    LoneRowPair rest {};
    double open = 0.0;
    if constexpr (full > 0)
    {
        sum[0] = loneFormProducts<padded, LoneRowQuad> (columns, source, input, count, 0);
        open = sum[0][0];
    }
    else
    {
        rest = loneFormProducts<padded, LoneRowPair> (columns, source, input, count, 0);
        open = rest[0];
    }
    const bool solved = junction.solve (open, limits.tolerance, limits.maxSteps, steps);
#pragma GCC unroll 4
    for (std::size_t p = 1; p < full; ++p)
        sum[p] = loneFormProducts<padded, LoneRowQuad> (columns, source, input, count, width * p);
    if constexpr (pairLeft && full > 0)
        rest = loneFormProducts<padded, LoneRowPair> (columns, source, input, count, covered);
    double* out = f.value.data();
    const auto store = [&]
    {
#pragma GCC unroll 4
        for (std::size_t p = 0; p < full; ++p)
            std::memcpy (out + width * p, &sum[p], sizeof (sum[p]));
        if constexpr (pairLeft)
            std::memcpy (out + covered, &rest, sizeof (rest));
    };
    if (!solved)
    {
        store();
        return End::refused;
    }

    // The junction's currents into every row, each kept as complete keeps it.
    f.currentAt = f.advancedCurrentAt == 0 ? f.ports : 0;
    double* kept = f.currentSlots.data() + f.currentAt;
    const double* currents = junction.currentsAtPorts().data();
    const double* currentColumns = f.currentColumns.data();
    for (std::size_t a = 0; a < f.active.size(); ++a)
    {
        const std::size_t j = f.active[a];
        const double i = currents[j];
        kept[j] = i;
        const double* col = currentColumns + a * padded;
#pragma GCC unroll 4
        for (std::size_t p = 0; p < full; ++p)
        {
            LoneRowQuad c;
            std::memcpy (&c, col + width * p, sizeof (c));
            sum[p] -= c * i;
        }
        if constexpr (pairLeft)
        {
            LoneRowPair c;
            std::memcpy (&c, col + covered, sizeof (c));
            rest -= c * i;
        }
    }
    store();
    // Every row finite: each times 0 stays 0 unless it is infinite or not a number.
    LoneRowQuad lanes {};
#pragma GCC unroll 4
    for (std::size_t p = 0; p < full; ++p)
        lanes += sum[p] * 0.0;
    const LoneRowPair restCheck = rest * 0.0;
    const double check = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]) + (restCheck[0] + restCheck[1]);
    if (!std::isfinite (check))
        return End::refused;
    // Written so that a value not a number is outside.
    if (limits.everyPair ? !f.fewPairsInside()
                         : !(std::abs (limits.transconductance * f.watchedValue (0)) <= limits.driveLimit &&
                             std::abs (f.watchedValue (1)) <= limits.outputLimit))
        return End::outside;

    // The states move on as advance moves them: the capacitors' rows into the other set of sources.
    f.historyAt = f.sourceAt == 0 ? f.slotStride : 0;
    double* next = f.sourceSlots.data() + f.historyAt + f.stateAt;
    const double* states = out + f.ports;
    const std::size_t n = fixedSources > 0 ? fixedSources - 2 : f.capacitorStates;
    if (n >= width)
    {
        // Four at a time, the last four ending at the last state (over some already copied).
        for (std::size_t k = 0; k + width < n; k += width)
            std::memcpy (next + k, states + k, width * sizeof (double));
        std::memcpy (next + n - width, states + n - width, width * sizeof (double));
    }
    else
        for (std::size_t k = 0; k < n; ++k)
            next[k] = states[k];
    f.advancedSinceTaken = true;
    f.advancedCurrentAt = f.currentAt;
    f.advancedCellsHeld = false;
    output = f.output < 0 ? 0.0 : out[f.rows - 1];
    return End::done;
}

LoneJunctionForm::Kernel LoneJunctionForm::kernelFor (const ReducedForm& f) noexcept
{
    static const bool avx2 = loneFormProcessorRunsAvx2();
    // One input (the supply's 1 right after it), the capacitors' states alone, both watched values.
    const bool plain = f.wideFold && f.cells == 0 && f.probes == f.capacitorStates && f.inductorStates == 0 &&
                       f.inputCount == 1 && f.sources >= 2 && f.watchedRead.size() >= 2 && f.ports >= 1 &&
                       f.stride >= 2 && f.stride <= largestStride;
    if (!avx2 || !plain)
        return nullptr;
    // Per stride, the general kernel and those with the sources' count fixed: a form's sources are
    // its input, the supply and the states, most of them a row each, so from four under the stride
    // up to the stride itself.
    static constexpr auto kernels = []<std::size_t... h> (std::index_sequence<h...>)
    {
        const auto ofStride = []<std::size_t padded, std::size_t... c> (std::integral_constant<std::size_t, padded>,
                                                                        std::index_sequence<c...>)
        {
            // Under three sources (no state) the general kernel stands in.
            constexpr std::size_t lowest = padded > fixedCounts ? padded - fixedCounts + 1 : 1;
            return std::array<Kernel, fixedCounts + 1> { &sampleAvx2<padded, 0>,
                                                         &sampleAvx2<padded, (lowest + c >= 3 ? lowest + c : 0)>... };
        };
        return std::array<std::array<Kernel, fixedCounts + 1>, sizeof...(h)> { ofStride (
            std::integral_constant<std::size_t, 2 * (h + 1)> {}, std::make_index_sequence<fixedCounts> {})... };
    }
    (std::make_index_sequence<largestStride / 2> {});
    const auto& ofStride = kernels[f.stride / 2 - 1];
    const std::size_t lowest = f.stride > fixedCounts ? f.stride - fixedCounts + 1 : 1;
    // The states alone after the input and the supply: then the fixed count gives their number too.
    const bool statesFollow = f.stateAt == 2 && f.sources == f.stateAt + f.capacitorStates;
    if (statesFollow && f.sources >= lowest && f.sources >= 3 && f.sources <= f.stride)
        return ofStride[1 + f.sources - lowest];
    return ofStride[0];
}

} // namespace nq::dsp::circuit
