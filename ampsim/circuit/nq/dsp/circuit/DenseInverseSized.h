#pragma once

#include "nq/dsp/circuit/PortKernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace nq::dsp::circuit::inversekernels
{
/** DenseInverse's work for a size known when compiling: Gauss-Jordan in place, its rows whole
    vectors, the pivots those of the general form. In place, the elimination runs over n columns
    instead of the 2n of a matrix beside its identity, and every loop unrolls. Part of the
    simulator's inside. */
using Lanes = double __attribute__ ((vector_size (32)));
inline constexpr std::size_t lanes = 4;

template <std::size_t n>
inline constexpr std::size_t vectorsPerRow = (n + lanes - 1) / lanes;

using Bits = std::int64_t __attribute__ ((vector_size (32)));

/** The lanes of vector q that hold entry k: all ones there, else zeros. */
template <std::size_t k, std::size_t q>
inline constexpr Bits laneOf =
    Bits { k == 4 * q ? -1 : 0, k == 4 * q + 1 ? -1 : 0, k == 4 * q + 2 ? -1 : 0, k == 4 * q + 3 ? -1 : 0 };

template <std::size_t q, std::size_t n>
[[gnu::always_inline]] inline Lanes rowPart (const double* __restrict matrix, std::size_t r) noexcept
{
    const auto at = [&] (std::size_t c) noexcept { return c < n ? matrix[r * n + c] : 0.0; };
    return Lanes { at (4 * q), at (4 * q + 1), at (4 * q + 2), at (4 * q + 3) };
}

template <std::size_t n, std::size_t... q>
[[gnu::always_inline]] inline void loadRows (const double* __restrict matrix, Lanes (*w)[vectorsPerRow<n>],
                                             std::index_sequence<q...>) noexcept
{
    for (std::size_t r = 0; r < n; ++r)
        ((w[r][q] = rowPart<q, n> (matrix, r)), ...);
}

/** Each column's largest magnitude into `scale`, and into `check` 0 where every entry is finite, NaN
    where one is not. */
template <std::size_t n>
[[gnu::always_inline]] inline void scaleColumns (const Lanes (*w)[vectorsPerRow<n>], Lanes* scale,
                                                 Lanes& check) noexcept
{
    const Bits magnitude = Bits {} + 0x7fffffffffffffff;
    for (std::size_t r = 0; r < n; ++r)
#pragma GCC unroll 4
        for (std::size_t q = 0; q < vectorsPerRow<n>; ++q)
        {
            const Lanes a = reinterpret_cast<Lanes> (reinterpret_cast<Bits> (w[r][q]) & magnitude);
            scale[q] = a > scale[q] ? a : scale[q];
            check += w[r][q] - w[r][q]; // 0 where finite, NaN where not
        }
}

/** Scales the pivot row k and takes it from every other row. In place, the pivot's column holds what
    the identity's column would beside the matrix: the pivot row's entry becomes 1 before the row is
    scaled, the others' 0 before they take it. */
template <std::size_t n, std::size_t k, std::size_t... q>
[[gnu::always_inline]] inline void eliminateWithPivot (Lanes (*w)[vectorsPerRow<n>], std::index_sequence<q...>) noexcept
{
    constexpr std::size_t kq = k / lanes, kl = k % lanes;
    const Lanes one = Lanes {} + 1.0;
    const double inverse = 1.0 / w[k][kq][kl];
    ((w[k][q] = reinterpret_cast<Lanes> ((reinterpret_cast<Bits> (w[k][q]) & ~laneOf<k, q>) |
                                         (reinterpret_cast<Bits> (one) & laneOf<k, q>)) *
                inverse),
     ...);
#pragma GCC unroll 16
    for (std::size_t r = 0; r < n; ++r)
    {
        if (r == k)
            continue;
        const double f = w[r][kq][kl];
        ((w[r][q] = reinterpret_cast<Lanes> (reinterpret_cast<Bits> (w[r][q]) & ~laneOf<k, q>) - f * w[k][q]), ...);
    }
}

/** One step of the elimination, at pivot k (known when compiling, so the pivot's lane is a mask). */
template <std::size_t n, std::size_t k, std::size_t... q>
[[gnu::always_inline]] inline bool eliminateAt (Lanes (*w)[vectorsPerRow<n>], const Lanes* scale, double singularPivot,
                                                std::uint32_t* swapped, std::index_sequence<q...>) noexcept
{
    constexpr std::size_t kq = k / lanes, kl = k % lanes;
    // Choices, not branches: the hiss in a circuit's slopes sends every comparison either way.
    std::size_t best = k;
    double bestAbs = std::abs (w[k][kq][kl]);
#pragma GCC unroll 16
    for (std::size_t r = k + 1; r < n; ++r)
    {
        const double a = std::abs (w[r][kq][kl]);
        const bool larger = a > bestAbs;
        best = larger ? r : best;
        bestAbs = larger ? a : bestAbs;
    }
    if (!(bestAbs > singularPivot * scale[kq][kl]))
        return false;
    swapped[k] = static_cast<std::uint32_t> (best);
    ((std::swap (w[k][q], w[best][q])), ...); // with itself where the pivot stays
    eliminateWithPivot<n, k> (w, std::index_sequence<q...> {});
    return true;
}

template <std::size_t n, std::size_t... k>
[[gnu::always_inline]] inline bool eliminateAll (Lanes (*w)[vectorsPerRow<n>], const Lanes* scale, double singularPivot,
                                                 std::uint32_t* swapped, std::index_sequence<k...>) noexcept
{
    return (eliminateAt<n, k> (w, scale, singularPivot, swapped, std::make_index_sequence<vectorsPerRow<n>> {}) && ...);
}

/** Inverts the row-major n x n `matrix` into `columns` (column c at c * stride, the stride n rounded
    up to whole vectors, the padding 0); false (columns untouched) for an entry that is not finite
    or a pivot that vanishes beside the largest entry of its column. `rowOrder` gets the matrix's rows
    in the order its pivots took them, for invertInOrder. */
template <std::size_t n>
[[gnu::always_inline]] inline bool invert (const double* __restrict matrix, double* __restrict columns,
                                           double singularPivot, std::uint32_t* __restrict rowOrder) noexcept
{
    constexpr std::size_t v = vectorsPerRow<n>;
    Lanes w[n][v];
    loadRows<n> (matrix, w, std::make_index_sequence<v> {});
    Lanes scale[v] {}, check {};
    scaleColumns<n> (w, scale, check);
    const auto finite = [&check]() noexcept
    {
        bool all = true;
#pragma GCC unroll 4
        for (std::size_t l = 0; l < lanes; ++l)
            all = all && check[l] == 0.0;
        return all;
    };
    if (!finite())
        return false;
    std::uint32_t swapped[n];
    if (!eliminateAll<n> (w, scale, singularPivot, swapped, std::make_index_sequence<n> {}))
        return false;
    check = Lanes {};
    for (std::size_t r = 0; r < n; ++r)
#pragma GCC unroll 4
        for (std::size_t q = 0; q < v; ++q)
            check += w[r][q] - w[r][q];
    if (!finite())
        return false;
    // The row swaps taken stand for column swaps of the result, last first: each column is read
    // from where they leave it as the columns are written out.
    std::uint32_t order[n];
    for (std::size_t j = 0; j < n; ++j)
        order[j] = rowOrder[j] = static_cast<std::uint32_t> (j);
    for (std::size_t k = 0; k < n; ++k)
        std::swap (rowOrder[k], rowOrder[swapped[k]]);
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::size_t k = n - 1 - i;
        std::swap (order[k], order[swapped[k]]);
    }
    double rows[n][v * lanes];
    for (std::size_t r = 0; r < n; ++r)
#pragma GCC unroll 4
        for (std::size_t q = 0; q < v; ++q)
            __builtin_memcpy (rows[r] + q * lanes, &w[r][q], sizeof (Lanes));
    for (std::size_t j = 0; j < n; ++j)
    {
        const std::size_t from = order[j];
#pragma GCC unroll 16
        for (std::size_t r = 0; r < n; ++r)
            columns[j * v * lanes + r] = rows[r][from];
    }
    return true;
}

/** A pivot is kept in its row where it is at least this share of the largest entry below it in its
    column. A circuit's Jacobian keeps its pivots' order from one sample to the next, so its rows are
    read in the order the last pivoting left them and then no row moves: the rows stay in registers. */
inline constexpr double keptPivotShare = 0.5;

/** One step of the elimination at pivot k with no row swap; false where the pivot is not kept (see
    keptPivotShare) or vanishes as `invert` would refuse it. */
template <std::size_t n, std::size_t k, std::size_t... q>
[[gnu::always_inline]] inline bool eliminateInOrderAt (Lanes (*w)[vectorsPerRow<n>], const Lanes* scale,
                                                       double singularPivot, std::index_sequence<q...>) noexcept
{
    constexpr std::size_t kq = k / lanes, kl = k % lanes;
    double below = 0.0;
#pragma GCC unroll 16
    for (std::size_t r = k + 1; r < n; ++r)
        below = std::max (below, std::abs (w[r][kq][kl]));
    const double pivot = std::abs (w[k][kq][kl]);
    if (!(pivot >= keptPivotShare * below && pivot > singularPivot * scale[kq][kl]))
        return false;
    eliminateWithPivot<n, k> (w, std::index_sequence<q...> {});
    return true;
}

template <std::size_t n, std::size_t... k>
[[gnu::always_inline]] inline bool eliminateAllInOrder (Lanes (*w)[vectorsPerRow<n>], const Lanes* scale,
                                                        double singularPivot, std::index_sequence<k...>) noexcept
{
    return (eliminateInOrderAt<n, k> (w, scale, singularPivot, std::make_index_sequence<vectorsPerRow<n>> {}) && ...);
}

/** invert's answer with the matrix's rows taken in `rowOrder` (a permutation, as invert gives it) and
    every pivot kept (see keptPivotShare); false (columns untouched) where one is not, or where invert
    would refuse the matrix: invert then decides. */
template <std::size_t n>
[[gnu::always_inline]] inline bool invertInOrder (const double* __restrict matrix, double* __restrict columns,
                                                  double singularPivot,
                                                  const std::uint32_t* __restrict rowOrder) noexcept
{
    constexpr std::size_t v = vectorsPerRow<n>;
    Lanes w[n][v];
    const auto load = [&]<std::size_t... q> (std::index_sequence<q...>) noexcept
    {
#pragma GCC unroll 16
        for (std::size_t r = 0; r < n; ++r)
            ((w[r][q] = rowPart<q, n> (matrix, rowOrder[r])), ...);
    };
    load (std::make_index_sequence<v> {});
    Lanes scale[v] {}, check {};
    scaleColumns<n> (w, scale, check);
    if (!eliminateAllInOrder<n> (w, scale, singularPivot, std::make_index_sequence<n> {}))
        return false;
#pragma GCC unroll 16
    for (std::size_t r = 0; r < n; ++r)
#pragma GCC unroll 4
        for (std::size_t q = 0; q < v; ++q)
            check += w[r][q] - w[r][q];
    bool finite = true;
#pragma GCC unroll 4
    for (std::size_t l = 0; l < lanes; ++l)
        finite = finite && check[l] == 0.0;
    if (!finite)
        return false;
    // The inverse of the reordered matrix is the inverse with its columns reordered alike.
    double rows[n][v * lanes];
#pragma GCC unroll 16
    for (std::size_t r = 0; r < n; ++r)
#pragma GCC unroll 4
        for (std::size_t q = 0; q < v; ++q)
            __builtin_memcpy (rows[r] + q * lanes, &w[r][q], sizeof (Lanes));
#pragma GCC unroll 16
    for (std::size_t j = 0; j < n; ++j)
    {
        double* __restrict column = columns + rowOrder[j] * v * lanes;
#pragma GCC unroll 16
        for (std::size_t r = 0; r < n; ++r)
            column[r] = rows[r][j];
    }
    return true;
}

/** b = the inverse (as `invert` stored it) times b. */
template <std::size_t n>
[[gnu::always_inline]] inline void multiply (const double* __restrict columns, double* __restrict b) noexcept
{
    constexpr std::size_t v = vectorsPerRow<n>;
    Lanes sum[v] {};
#pragma GCC unroll 16
    for (std::size_t c = 0; c < n; ++c)
    {
        const double x = b[c];
#pragma GCC unroll 4
        for (std::size_t q = 0; q < v; ++q)
        {
            Lanes col;
            __builtin_memcpy (&col, columns + c * v * lanes + q * lanes, sizeof (Lanes));
            sum[q] += col * x;
        }
    }
    double out[v * lanes];
#pragma GCC unroll 4
    for (std::size_t q = 0; q < v; ++q)
        __builtin_memcpy (out + q * lanes, &sum[q], sizeof (Lanes));
#pragma GCC unroll 16
    for (std::size_t r = 0; r < n; ++r)
        b[r] = out[r];
}

/** Calls f's operator()<n> for the sizes with kernels of their own (2 to 16) and returns true; false
    for the others. */
template <typename Sized>
[[gnu::always_inline]] inline bool forSize (std::size_t n, const Sized& f) noexcept
{
    return portkernels::forSize<2> (n, f);
}
} // namespace nq::dsp::circuit::inversekernels
