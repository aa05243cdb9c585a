#include "nq/dsp/circuit/DenseLu.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <emmintrin.h>
#include <utility>

namespace nq::dsp::circuit
{
namespace
{
// Rounding leaves a singular matrix with pivots near 1e-16 of its column's
// scale; real circuits stay far above this (a 10 GOhm leak beside a 1 S stamp is 1e-10).
constexpr double singularPivot = 1.0e-14;

/** The larger of the two, and not a number when `entry` is not one (std::max would keep `scale`),
    so that a column holding one is refused. */
double largerOf (double scale, double entry) noexcept { return entry <= scale ? scale : entry; }

// Two entries of a row at once, for the large matrices' loops: the same operations entry by entry,
// so the factors are those of the plain loops.
using Pair = double __attribute__ ((vector_size (16)));

inline Pair load (const double* p) noexcept
{
    Pair x;
    __builtin_memcpy (&x, p, sizeof (x));
    return x;
}

inline void store (double* p, Pair x) noexcept { __builtin_memcpy (p, &x, sizeof (x)); }

/** Each column's largest size so far, as largerOf gives it, over one more row. */
void widenScales (double* __restrict scale, const double* __restrict row, std::size_t n) noexcept
{
    std::size_t c = 0;
    for (; c + 2 <= n; c += 2)
    {
        const Pair entry = load (row + c);
        const Pair size = entry < 0.0 ? -entry : entry;
        const Pair kept = load (scale + c);
        store (scale + c, size <= kept ? kept : size);
    }
    for (; c < n; ++c)
        scale[c] = largerOf (scale[c], std::abs (row[c]));
}

/** row[c] -= f * pivotRow[c] over the columns from `first` on. */
void eliminate (double* __restrict row, const double* __restrict pivotRow, double f, std::size_t first,
                std::size_t n) noexcept
{
    std::size_t c = first;
    for (; c + 2 <= n; c += 2)
        store (row + c, load (row + c) - f * load (pivotRow + c));
    for (; c < n; ++c)
        row[c] -= f * pivotRow[c];
}
/** The dense solve column by column (see solve): every entry's update is its own, in the same order
    whatever the vector width, so the plain and the AVX2 forms give the same answer to the bit. */
[[gnu::always_inline]] inline void solveByColumns (double* __restrict b, const double* __restrict byColumn,
                                                   const double* __restrict inverse, std::size_t n) noexcept
{
    for (std::size_t c = 0; c + 1 < n; ++c)
    {
        const double x = b[c];
        const double* col = byColumn + c * n;
        for (std::size_t r = c + 1; r < n; ++r)
            b[r] -= col[r] * x;
    }
    for (std::size_t c = n; c-- > 0;)
    {
        const double x = b[c] * inverse[c];
        b[c] = x;
        const double* col = byColumn + c * n;
        for (std::size_t r = 0; r < c; ++r)
            b[r] -= col[r] * x;
    }
}

void solveByColumnsPlain (double* b, const double* byColumn, const double* inverse, std::size_t n) noexcept
{
    solveByColumns (b, byColumn, inverse, n);
}

__attribute__ ((target ("avx2"))) void solveByColumnsAvx2 (double* b, const double* byColumn, const double* inverse,
                                                           std::size_t n) noexcept
{
    solveByColumns (b, byColumn, inverse, n);
}
} // namespace

void DenseLu::setSize (std::size_t newSize, bool denseAlways)
{
    n = newSize;
    dense = denseAlways || n <= denseSize;
    lu.assign (n * n, 0.0);
    byColumn.assign (dense ? n * n : 0, 0.0);
    pivot.assign (n, 0);
    columnScale.assign (n, 0.0);
    inversePivot.assign (n, 0.0);
    columns.assign (n * n, 0);
    rowStart.assign (n + 1, 0);
    lowerEnd.assign (n, 0);
}

void DenseLu::indexNonzeros() noexcept
{
    std::uint32_t count = 0;
    for (std::size_t r = 0; r < n; ++r)
    {
        const double* row = lu.data() + r * n;
        rowStart[r] = count;
        for (std::size_t c = 0; c < r; ++c)
            if (row[c] != 0.0)
                columns[count++] = static_cast<std::uint32_t> (c);
        lowerEnd[r] = count;
        for (std::size_t c = r + 1; c < n; ++c)
            if (row[c] != 0.0)
                columns[count++] = static_cast<std::uint32_t> (c);
    }
    rowStart[n] = count;
}

const bool DenseLu::processorRunsAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();

template <std::size_t size>
bool DenseLu::factorSmall (const double* matrix) noexcept
{
    return factorInRegisters<size> (matrix);
}

template <std::size_t size>
bool DenseLu::factorSmallAvx2 (const double* matrix) noexcept
{
    return factorInRegisters<size> (matrix);
}

template <std::size_t size>
[[gnu::always_inline]] inline bool DenseLu::factorInRegisters (const double* matrix) noexcept
{
    // The general factorisation's operations in the same order, in registers: a Newton system of a
    // few port unknowns is factored on nearly every sample, where the general loops' trips through
    // memory cost more than the arithmetic. Every index is known when compiling (a row swap is a
    // choice per candidate row), so the matrix never leaves its registers.
    double a[size * size];
    double scale[size] {};
    std::uint32_t rows[size];
    // Whole copies in and out, entry by entry: as a loop the compiler would make them a string move,
    // whose start-up costs more than the copy.
#pragma GCC unroll 64
    for (std::size_t i = 0; i < size * size; ++i)
        a[i] = matrix[i];
    // The column scales two columns at a time: maxpd keeps its second operand where either is not a
    // number, as largerOf does.
    constexpr std::size_t pairs = size / 2;
    __m128d pairScale[pairs > 0 ? pairs : 1] {};
    const __m128d sign = _mm_set1_pd (-0.0);
#pragma GCC unroll 8
    for (std::size_t r = 0; r < size; ++r)
    {
        rows[r] = static_cast<std::uint32_t> (r);
#pragma GCC unroll 8
        for (std::size_t h = 0; h < pairs; ++h)
        {
            const __m128d entry = _mm_set_pd (a[r * size + 2 * h + 1], a[r * size + 2 * h]);
            pairScale[h] = _mm_max_pd (pairScale[h], _mm_andnot_pd (sign, entry));
        }
        if constexpr (size % 2 != 0)
            scale[size - 1] = largerOf (scale[size - 1], std::abs (a[r * size + size - 1]));
    }
#pragma GCC unroll 8
    for (std::size_t h = 0; h < pairs; ++h)
    {
        scale[2 * h] = _mm_cvtsd_f64 (pairScale[h]);
        scale[2 * h + 1] = _mm_cvtsd_f64 (_mm_unpackhi_pd (pairScale[h], pairScale[h]));
    }
#pragma GCC unroll 8
    for (std::size_t c = 0; c < size; ++c)
    {
        if (!std::isfinite (scale[c]))
            return false;
        scale[c] *= singularPivot;
    }
#pragma GCC unroll 8
    for (std::size_t k = 0; k < size; ++k)
    {
        std::size_t best = k;
        double bestAbs = std::abs (a[k * size + k]);
#pragma GCC unroll 8
        for (std::size_t r = k + 1; r < size; ++r)
        {
            const double v = std::abs (a[r * size + k]);
            if (v > bestAbs)
            {
                bestAbs = v;
                best = r;
            }
        }
        if (!(bestAbs > scale[k]))
            return false;
#pragma GCC unroll 8
        for (std::size_t r = k + 1; r < size; ++r)
        {
            const bool swap = best == r;
            const std::uint32_t kept = rows[k];
            rows[k] = swap ? rows[r] : kept;
            rows[r] = swap ? kept : rows[r];
#pragma GCC unroll 8
            for (std::size_t c = 0; c < size; ++c)
            {
                const double top = a[k * size + c];
                a[k * size + c] = swap ? a[r * size + c] : top;
                a[r * size + c] = swap ? top : a[r * size + c];
            }
        }
        const double inverse = 1.0 / a[k * size + k];
        smallInverse[k] = inverse;
#pragma GCC unroll 8
        for (std::size_t r = k + 1; r < size; ++r)
        {
            // An exact zero below the pivot leaves its row as it is (the general loop skips it).
            const double f = a[r * size + k] * inverse;
            a[r * size + k] = f;
#pragma GCC unroll 8
            for (std::size_t c = k + 1; c < size; ++c)
                a[r * size + c] -= f * a[k * size + c];
        }
    }
#pragma GCC unroll 64
    for (std::size_t i = 0; i < size * size; ++i)
        smallLu[i] = a[i];
#pragma GCC unroll 8
    for (std::size_t k = 0; k < size; ++k)
        order[k] = rows[k];
    return true;
}

bool DenseLu::factor (std::span<const double> matrix) noexcept
{
    assert (matrix.size() == n * n);
    switch (n)
    {
        case 2: return wide ? factorSmallAvx2<2> (matrix.data()) : factorSmall<2> (matrix.data());
        case 3: return wide ? factorSmallAvx2<3> (matrix.data()) : factorSmall<3> (matrix.data());
        case 4: return wide ? factorSmallAvx2<4> (matrix.data()) : factorSmall<4> (matrix.data());
        case 5: return wide ? factorSmallAvx2<5> (matrix.data()) : factorSmall<5> (matrix.data());
        case 6: return wide ? factorSmallAvx2<6> (matrix.data()) : factorSmall<6> (matrix.data());
        case 7: return wide ? factorSmallAvx2<7> (matrix.data()) : factorSmall<7> (matrix.data());
        case 8: return wide ? factorSmallAvx2<8> (matrix.data()) : factorSmall<8> (matrix.data());
        default: break;
    }
    std::copy (matrix.begin(), matrix.end(), lu.begin());

    // Each pivot is judged against its own column: a diode deep in conduction
    // puts huge and ordinary slopes side by side in a perfectly solvable matrix.
    std::fill (columnScale.begin(), columnScale.end(), 0.0);
    for (std::size_t r = 0; r < n; ++r)
        widenScales (columnScale.data(), lu.data() + r * n, n);
    for (double& scale : columnScale)
    {
        if (!std::isfinite (scale))
            return false;
        scale *= singularPivot;
    }

    for (std::size_t k = 0; k < n; ++k)
    {
        std::size_t best = k;
        double bestAbs = std::abs (lu[k * n + k]);
        for (std::size_t r = k + 1; r < n; ++r)
        {
            const double v = std::abs (lu[r * n + k]);
            if (v > bestAbs)
            {
                bestAbs = v;
                best = r;
            }
        }
        if (!(bestAbs > columnScale[k]))
            return false;
        pivot[k] = best;
        if (best != k)
            std::swap_ranges (lu.begin() + static_cast<std::ptrdiff_t> (k * n),
                              lu.begin() + static_cast<std::ptrdiff_t> ((k + 1) * n),
                              lu.begin() + static_cast<std::ptrdiff_t> (best * n));

        const double* rowK = lu.data() + k * n;
        const double inverse = 1.0 / rowK[k];
        inversePivot[k] = inverse;
        for (std::size_t r = k + 1; r < n; ++r)
        {
            double* row = lu.data() + r * n;
            if (row[k] == 0.0)
                continue; // circuit matrices are sparse; most rows have nothing to eliminate
            const double f = row[k] * inverse;
            row[k] = f;
            eliminate (row, rowK, f, k + 1, n);
        }
    }
    if (dense)
        for (std::size_t r = 0; r < n; ++r)
            for (std::size_t c = 0; c < n; ++c)
                byColumn[c * n + r] = lu[r * n + c];
    else
        indexNonzeros();
    return true;
}

template <std::size_t size>
void DenseLu::solveSmall (double* b) const noexcept
{
    solveInRegisters<size> (b);
}

template <std::size_t size>
void DenseLu::solveSmallAvx2 (double* b) const noexcept
{
    solveInRegisters<size> (b);
}

template <std::size_t size>
[[gnu::always_inline]] inline void DenseLu::solveInRegisters (double* b) const noexcept
{
    double x[size];
#pragma GCC unroll 8
    for (std::size_t k = 0; k < size; ++k)
        x[k] = b[order[k]];
#pragma GCC unroll 8
    for (std::size_t r = 1; r < size; ++r)
    {
        double sum = x[r];
#pragma GCC unroll 8
        for (std::size_t c = 0; c < r; ++c)
            sum -= smallLu[r * size + c] * x[c];
        x[r] = sum;
    }
#pragma GCC unroll 8
    for (std::size_t i = 0; i < size; ++i)
    {
        const std::size_t r = size - 1 - i;
        double sum = x[r];
#pragma GCC unroll 8
        for (std::size_t c = r + 1; c < size; ++c)
            sum -= smallLu[r * size + c] * x[c];
        x[r] = sum * smallInverse[r];
    }
#pragma GCC unroll 8
    for (std::size_t k = 0; k < size; ++k)
        b[k] = x[k];
}

void DenseLu::solve (std::span<double> b) const noexcept
{
    assert (b.size() == n);
    switch (n)
    {
        case 2: return wide ? solveSmallAvx2<2> (b.data()) : solveSmall<2> (b.data());
        case 3: return wide ? solveSmallAvx2<3> (b.data()) : solveSmall<3> (b.data());
        case 4: return wide ? solveSmallAvx2<4> (b.data()) : solveSmall<4> (b.data());
        case 5: return wide ? solveSmallAvx2<5> (b.data()) : solveSmall<5> (b.data());
        case 6: return wide ? solveSmallAvx2<6> (b.data()) : solveSmall<6> (b.data());
        case 7: return wide ? solveSmallAvx2<7> (b.data()) : solveSmall<7> (b.data());
        case 8: return wide ? solveSmallAvx2<8> (b.data()) : solveSmall<8> (b.data());
        default: break;
    }
    for (std::size_t k = 0; k < n; ++k)
        if (pivot[k] != k)
            std::swap (b[k], b[pivot[k]]);
    if (dense)
    {
        // Column by column, from the factors' transposed copy: each step updates the entries below
        // (or above) at once, instead of a row's sum waiting on its every product.
        (wide ? solveByColumnsAvx2 : solveByColumnsPlain) (b.data(), byColumn.data(), inversePivot.data(), n);
        return;
    }
    // Skipping the zeros leaves every sum as it was: each product left out is an exact zero.
    const std::uint32_t* cols = columns.data();
    for (std::size_t r = 1; r < n; ++r)
    {
        const double* row = lu.data() + r * n;
        double sum = b[r];
        for (std::uint32_t i = rowStart[r]; i < lowerEnd[r]; ++i)
            sum -= row[cols[i]] * b[cols[i]];
        b[r] = sum;
    }
    for (std::size_t r = n; r-- > 0;)
    {
        const double* row = lu.data() + r * n;
        double sum = b[r];
        for (std::uint32_t i = lowerEnd[r]; i < rowStart[r + 1]; ++i)
            sum -= row[cols[i]] * b[cols[i]];
        b[r] = sum / row[r];
    }
}

} // namespace nq::dsp::circuit
