// The folded photocells: each a conductance beyond its dark one, taken into the reduced matrices as a
// small update of them instead of a new factorisation and solve of the nodes.
#include "nq/dsp/circuit/AllFinite.h"
#include "nq/dsp/circuit/ReducedForm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace nq::dsp::circuit
{
namespace
{
using FoldPair = double __attribute__ ((vector_size (16)));
using FoldQuad = double __attribute__ ((vector_size (32)));

/** One column of the folded matrices: its base less each cell's rows times the cell's weight, each row's
    sum in the order of the cells. For a number of rows known when compiling the sums stay in registers,
    `Lanes` rows at a time and a pair left over. */
template <std::size_t padded, typename Lanes>
[[gnu::always_inline]] inline void foldRowsBody (double* __restrict out, const double* __restrict base,
                                                 const double* __restrict cellRows, const double* weights,
                                                 std::size_t step, std::size_t cells) noexcept
{
    constexpr std::size_t width = sizeof (Lanes) / sizeof (double);
    constexpr std::size_t full = padded / width, covered = full * width;
    constexpr bool pairLeft = covered < padded;
    Lanes sum[full > 0 ? full : 1] {};
    FoldPair rest {};
#pragma GCC unroll 32
    for (std::size_t p = 0; p < full; ++p)
        std::memcpy (&sum[p], base + width * p, sizeof (sum[p]));
    if constexpr (pairLeft)
        std::memcpy (&rest, base + covered, sizeof (rest));
    for (std::size_t c = 0; c < cells; ++c)
    {
        const double w = weights[c * step];
        const double* col = cellRows + c * padded;
#pragma GCC unroll 32
        for (std::size_t p = 0; p < full; ++p)
        {
            Lanes v;
            std::memcpy (&v, col + width * p, sizeof (v));
            sum[p] -= v * w;
        }
        if constexpr (pairLeft)
        {
            FoldPair v;
            std::memcpy (&v, col + covered, sizeof (v));
            rest -= v * w;
        }
    }
#pragma GCC unroll 32
    for (std::size_t p = 0; p < full; ++p)
        std::memcpy (out + width * p, &sum[p], sizeof (sum[p]));
    if constexpr (pairLeft)
        std::memcpy (out + covered, &rest, sizeof (rest));
}

/** Any number of rows, in a loop. */
[[gnu::always_inline]] inline void foldColumnBody (double* __restrict out, const double* __restrict base,
                                                   const double* __restrict cellRows, const double* weights,
                                                   std::size_t step, std::size_t cells, std::size_t n) noexcept
{
    for (std::size_t r = 0; r < n; ++r)
        out[r] = base[r];
    for (std::size_t c = 0; c < cells; ++c)
    {
        const double w = weights[c * step];
        const double* __restrict col = cellRows + c * n;
        for (std::size_t r = 0; r < n; ++r)
            out[r] -= col[r] * w;
    }
}

using FoldColumn = void (*) (double*, const double*, const double*, const double*, std::size_t, std::size_t,
                             std::size_t) noexcept;

void foldColumnBaseline (double* out, const double* base, const double* cellRows, const double* weights,
                         std::size_t step, std::size_t cells, std::size_t n) noexcept
{
    foldColumnBody (out, base, cellRows, weights, step, cells, n);
}

// The same products lane by lane in AVX2 (no fused multiply-add): the same values.
__attribute__ ((target ("avx2"))) void foldColumnAvx2 (double* out, const double* base, const double* cellRows,
                                                       const double* weights, std::size_t step, std::size_t cells,
                                                       std::size_t n) noexcept
{
    foldColumnBody (out, base, cellRows, weights, step, cells, n);
}

template <std::size_t padded>
void foldRowsBaseline (double* out, const double* base, const double* cellRows, const double* weights, std::size_t step,
                       std::size_t cells, std::size_t) noexcept
{
    foldRowsBody<padded, FoldPair> (out, base, cellRows, weights, step, cells);
}

template <std::size_t padded>
__attribute__ ((target ("avx2"))) void foldRowsAvx2 (double* out, const double* base, const double* cellRows,
                                                     const double* weights, std::size_t step, std::size_t cells,
                                                     std::size_t) noexcept
{
    foldRowsBody<padded, FoldQuad> (out, base, cellRows, weights, step, cells);
}

/** The elimination's row operations, element by element (the same values at any width). */
struct FoldRowOps
{
    void (*scaled) (double*, const double*, double, std::size_t) noexcept; // out = g in
    void (*less) (double*, const double*, double, std::size_t) noexcept; // row -= f by
    void (*divided) (double*, double, std::size_t) noexcept; // row /= pivot
    bool (*finite) (const double*, std::size_t) noexcept;
};

[[gnu::always_inline]] inline void foldScaledBody (double* __restrict out, const double* __restrict in, double g,
                                                   std::size_t n) noexcept
{
    for (std::size_t k = 0; k < n; ++k)
        out[k] = g * in[k];
}

[[gnu::always_inline]] inline void foldLessBody (double* __restrict row, const double* __restrict by, double f,
                                                 std::size_t n) noexcept
{
    for (std::size_t k = 0; k < n; ++k)
        row[k] -= f * by[k];
}

[[gnu::always_inline]] inline void foldDividedBody (double* __restrict row, double pivot, std::size_t n) noexcept
{
    for (std::size_t k = 0; k < n; ++k)
        row[k] /= pivot;
}

void foldScaledBaseline (double* out, const double* in, double g, std::size_t n) noexcept
{
    foldScaledBody (out, in, g, n);
}
void foldLessBaseline (double* row, const double* by, double f, std::size_t n) noexcept
{
    foldLessBody (row, by, f, n);
}
void foldDividedBaseline (double* row, double pivot, std::size_t n) noexcept { foldDividedBody (row, pivot, n); }
bool foldFiniteBaseline (const double* values, std::size_t n) noexcept { return allFiniteLanes (values, n); }
__attribute__ ((target ("avx2"))) void foldScaledAvx2 (double* out, const double* in, double g, std::size_t n) noexcept
{
    foldScaledBody (out, in, g, n);
}
__attribute__ ((target ("avx2"))) void foldLessAvx2 (double* row, const double* by, double f, std::size_t n) noexcept
{
    foldLessBody (row, by, f, n);
}
__attribute__ ((target ("avx2"))) void foldDividedAvx2 (double* row, double pivot, std::size_t n) noexcept
{
    foldDividedBody (row, pivot, n);
}
__attribute__ ((target ("avx2"))) bool foldFiniteAvx2 (const double* values, std::size_t n) noexcept
{
    return allFiniteLanes (values, n);
}

const FoldRowOps& foldRowOps (bool wide) noexcept
{
    static const FoldRowOps baseline { &foldScaledBaseline, &foldLessBaseline, &foldDividedBaseline,
                                       &foldFiniteBaseline };
    static const FoldRowOps avx2 { &foldScaledAvx2, &foldLessAvx2, &foldDividedAvx2, &foldFiniteAvx2 };
    static const bool runsAvx2 = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();
    return runsAvx2 && wide ? avx2 : baseline;
}

// Rows up to this many (an even count) get a kernel of their own, as the sample's products do.
constexpr std::size_t foldKernelRows = 56;

FoldColumn foldKernel (std::size_t stride, bool wide) noexcept
{
    static const bool avx2 = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();
    static constexpr auto baseline = []<std::size_t... h> (std::index_sequence<h...>)
    {
        return std::array<FoldColumn, sizeof...(h)> { &foldRowsBaseline<2 * (h + 1)>... };
    }
    (std::make_index_sequence<foldKernelRows / 2> {});
    static constexpr auto wideKernels = []<std::size_t... h> (std::index_sequence<h...>)
    {
        return std::array<FoldColumn, sizeof...(h)> { &foldRowsAvx2<2 * (h + 1)>... };
    }
    (std::make_index_sequence<foldKernelRows / 2> {});
    const bool inWide = avx2 && wide;
    if (stride == 0 || stride > foldKernelRows || stride % 2 != 0)
        return inWide ? &foldColumnAvx2 : &foldColumnBaseline;
    return inWide ? wideKernels[stride / 2 - 1] : baseline[stride / 2 - 1];
}
} // namespace

bool ReducedForm::fold (const CircuitStamps& stamps) noexcept
{
    if (cells == 0)
        return true;
    // The last advanced sample's cell currents came through the fold before this one.
    if (keeping && !advancedCellsHeld)
    {
        for (std::size_t c = 0; c < cells; ++c)
            advancedCell[c] = cellCurrent (c, advancedSource(), advancedCurrent());
        advancedCellsHeld = true;
    }
    const std::size_t currents = active.size();
    const auto& ops = foldRowOps (wideFold);
    double* const bySource = foldSource.data();
    double* const byCurrent = foldCurrent.data();
    // The cells' voltages v = S s - P i - Z j (sources s, port currents i, cell currents j) and their
    // currents j = G v give (1 + G Z) j = G S s - G P i: solved here for j per source and port current.
    for (std::size_t e = 0; e < cells; ++e)
    {
        const double g = stamps.foldedCellExcess (e);
        for (std::size_t c = 0; c < cells; ++c)
            foldMatrix[e * cells + c] = (e == c ? 1.0 : 0.0) + g * cellByCell[e * cells + c];
        ops.scaled (bySource + e * sources, cellBySource.data() + e * sources, g, sources);
        ops.scaled (byCurrent + e * currents, cellByCurrent.data() + e * currents, g, currents);
    }
    // Gaussian elimination with partial pivoting: a handful of cells at most.
    for (std::size_t p = 0; p < cells; ++p)
    {
        std::size_t best = p;
        for (std::size_t e = p + 1; e < cells; ++e)
            if (std::abs (foldMatrix[e * cells + p]) > std::abs (foldMatrix[best * cells + p]))
                best = e;
        const double pivot = foldMatrix[best * cells + p];
        if (!(std::abs (pivot) > 1.0e-12) || !std::isfinite (pivot))
            return false;
        if (best != p)
        {
            for (std::size_t c = 0; c < cells; ++c)
                std::swap (foldMatrix[p * cells + c], foldMatrix[best * cells + c]);
            std::swap_ranges (bySource + p * sources, bySource + (p + 1) * sources, bySource + best * sources);
            std::swap_ranges (byCurrent + p * currents, byCurrent + (p + 1) * currents, byCurrent + best * currents);
        }
        for (std::size_t e = 0; e < cells; ++e)
        {
            if (e == p)
                continue;
            const double f = foldMatrix[e * cells + p] / pivot;
            if (f == 0.0)
                continue;
            for (std::size_t c = p; c < cells; ++c)
                foldMatrix[e * cells + c] -= f * foldMatrix[p * cells + c];
            ops.less (bySource + e * sources, bySource + p * sources, f, sources);
            ops.less (byCurrent + e * currents, byCurrent + p * currents, f, currents);
        }
    }
    for (std::size_t e = 0; e < cells; ++e)
    {
        const double pivot = foldMatrix[e * cells + e];
        ops.divided (bySource + e * sources, pivot, sources);
        ops.divided (byCurrent + e * currents, pivot, currents);
    }
    if (!ops.finite (bySource, foldSource.size()) || !ops.finite (byCurrent, foldCurrent.size()))
        return false;
    cellPerSource.swap (foldSource);
    cellPerCurrent.swap (foldCurrent);

    // Every row then answers the sources and port currents with the cells' part in it.
    const auto foldColumn = foldKernel (stride, wideFold);
    for (std::size_t k = 0; k < sources; ++k)
        foldColumn (sourceColumns.data() + k * stride, baseSourceColumns.data() + k * stride, cellColumns.data(),
                    cellPerSource.data() + k, sources, cells, stride);
    for (std::size_t a = 0; a < currents; ++a)
    {
        foldColumn (currentColumns.data() + a * stride, baseCurrentColumns.data() + a * stride, cellColumns.data(),
                    cellPerCurrent.data() + a, currents, cells, stride);
        for (std::size_t r = 0; r < ports; ++r)
            gain[r * ports + active[a]] = currentColumns[a * stride + r];
    }
    return true;
}

} // namespace nq::dsp::circuit
