/*
 * Inverts a small dense matrix and multiplies right-hand sides by the stored inverse. setSize
 * comes first, since it shapes the buffers and picks the multiply kernel. Sizes 2 to 16 go to
 * kernels unrolled for that size; others run Gauss-Jordan on rows of matrix beside identity in
 * `work`, and the right half is then copied to `columns`. Kernels come in a plain and an AVX2
 * form, chosen by one flag.
 */
#include "nq/dsp/circuit/DenseInverse.h"

#include "nq/dsp/circuit/DenseInverseSized.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace nq::dsp::circuit
{
namespace
{
constexpr double inverseSingularPivot = DenseInverse::singularPivot;
constexpr std::size_t inverseLanes = 4;

using Lanes = double __attribute__ ((vector_size (32)));

// Copying with memcpy asks no 32-byte alignment of p, which the vectors' storage does not promise.
inline Lanes loadLanes (const double* p) noexcept
{
    Lanes x;
    __builtin_memcpy (&x, p, sizeof (x));
    return x;
}

inline void storeLanes (double* p, Lanes x) noexcept { __builtin_memcpy (p, &x, sizeof (x)); }

/** Scales the pivot row to a unit pivot and takes it from every other row, over whole vectors from
    the one holding the pivot: the pivot row's entries left of it are zeros already, so the wider
    span changes nothing there. */
[[gnu::always_inline]] inline void eliminateAll (double* __restrict work, std::size_t n, std::size_t width,
                                                 std::size_t k) noexcept
{
    double* __restrict pivotRow = work + k * width;
    // For k = 6 the span starts at column 4. As width is a multiple of four, the last vector ends
    // exactly at the row's end.
    const std::size_t first = k / inverseLanes * inverseLanes;
    const double inverse = 1.0 / pivotRow[k];
    for (std::size_t c = first; c < width; c += inverseLanes)
        storeLanes (pivotRow + c, loadLanes (pivotRow + c) * inverse);
    // The pivot times its rounded reciprocal can miss 1 by a bit, so the exact value is written.
    pivotRow[k] = 1.0;
    for (std::size_t r = 0; r < n; ++r)
    {
        if (r == k)
            continue;
        double* __restrict row = work + r * width;
        // Read before the loop, which overwrites row[k].
        const double f = row[k];
        if (f == 0.0)
            continue;
        for (std::size_t c = first; c < width; c += inverseLanes)
            storeLanes (row + c, loadLanes (row + c) - f * loadLanes (pivotRow + c));
        // An exact zero, not a rounding residue: later steps and row swaps count on the columns
        // left of their pivot being zero.
        row[k] = 0.0;
    }
}

// Sums the columns weighted by b. `out` needs room for stride entries, not n, and must not overlap
// b, because it is cleared before b is read.
[[gnu::always_inline]] inline void multiply (const double* __restrict columns, const double* __restrict b,
                                             double* __restrict out, std::size_t n, std::size_t stride) noexcept
{
    for (std::size_t r = 0; r < stride; ++r)
        out[r] = 0.0;
    for (std::size_t c = 0; c < n; ++c)
    {
        const double x = b[c];
        const double* __restrict col = columns + c * stride;
        for (std::size_t r = 0; r < stride; ++r)
            out[r] += col[r] * x;
    }
}

void eliminatePlain (double* work, std::size_t n, std::size_t width, std::size_t k) noexcept
{
    eliminateAll (work, n, width, k);
}

// The forced inlining compiles the shared body here with AVX2 enabled, so this may run only where
// inverseRunsAvx2 is true.
__attribute__ ((target ("avx2"))) void eliminateAvx2 (double* work, std::size_t n, std::size_t width,
                                                      std::size_t k) noexcept
{
    eliminateAll (work, n, width, k);
}

void multiplyPlain (const double* columns, const double* b, double* out, std::size_t n, std::size_t stride) noexcept
{
    multiply (columns, b, out, n, stride);
}

__attribute__ ((target ("avx2"))) void multiplyAvx2 (const double* columns, const double* b, double* out, std::size_t n,
                                                     std::size_t stride) noexcept
{
    multiply (columns, b, out, n, stride);
}

// Tries the last pivot order first. If a pivot is not kept there, the full search starts again
// from `matrix` and, on success, records a new order.
template <std::size_t size>
bool invertSizedPlain (const double* matrix, double* columns, std::uint32_t* rowOrder) noexcept
{
    return inversekernels::invertInOrder<size> (matrix, columns, inverseSingularPivot, rowOrder) ||
           inversekernels::invert<size> (matrix, columns, inverseSingularPivot, rowOrder);
}

template <std::size_t size>
__attribute__ ((target ("avx2"))) bool invertSizedAvx2 (const double* matrix, double* columns,
                                                        std::uint32_t* rowOrder) noexcept
{
    return inversekernels::invertInOrder<size> (matrix, columns, inverseSingularPivot, rowOrder) ||
           inversekernels::invert<size> (matrix, columns, inverseSingularPivot, rowOrder);
}

template <std::size_t size>
void multiplySizedPlain (const double* columns, double* b) noexcept
{
    inversekernels::multiply<size> (columns, b);
}

template <std::size_t size>
__attribute__ ((target ("avx2"))) void multiplySizedAvx2 (const double* columns, double* b) noexcept
{
    inversekernels::multiply<size> (columns, b);
}

// Settled once during static initialisation, so the calls below test a flag instead of querying
// the processor.
const bool inverseRunsAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();
} // namespace

void DenseInverse::setSize (std::size_t size)
{
    n = size;
    // Both round up to fours: n = 17 gives stride 20 and width 36.
    stride = (n + inverseLanes - 1) / inverseLanes * inverseLanes;
    width = (2 * n + inverseLanes - 1) / inverseLanes * inverseLanes;
    work.assign (n * width, 0.0);
    columns.assign (n * stride, 0.0);
    columnScale.assign (n, 0.0);
    scratch.assign (stride, 0.0);
    rowOrder.resize (n);
    // The kernels index matrix rows through rowOrder, so it must be a valid permutation even
    // before the first inversion.
    for (std::size_t r = 0; r < n; ++r)
        rowOrder[r] = static_cast<std::uint32_t> (r);
    // forSize leaves the lambda uncalled for a size without a kernel; without this reset the
    // pointer for an earlier size would stay.
    sizedMultiply = nullptr;
    const auto sized = [this]<std::size_t count>() noexcept
    { sizedMultiply = inverseRunsAvx2 ? multiplySizedAvx2<count> : multiplySizedPlain<count>; };
    inversekernels::forSize (n, sized);
}

bool DenseInverse::invertAny (std::span<const double> matrix) noexcept
{
    assert (matrix.size() == n * n);
    bool inverted = false;
    const auto sized = [&]<std::size_t size>() noexcept
    {
        inverted = (inverseRunsAvx2 ? invertSizedAvx2<size> : invertSizedPlain<size>)(matrix.data(), columns.data(),
                                                                                      rowOrder.data());
    };
    // The return value tells only that a kernel exists for n; whether the matrix was accepted is
    // in `inverted`.
    if (inversekernels::forSize (n, sized))
        return inverted;
    std::fill (columnScale.begin(), columnScale.end(), 0.0);
    bool finite = true;
    for (std::size_t r = 0; r < n; ++r)
    {
        double* row = work.data() + r * width;
        for (std::size_t c = 0; c < n; ++c)
        {
            const double entry = matrix[r * n + c];
            finite = finite && std::isfinite (entry);
            row[c] = entry;
            row[n + c] = r == c ? 1.0 : 0.0;
            // Taken from the entries before elimination changes them, so pivots are judged against
            // the matrix as given.
            columnScale[c] = std::max (columnScale[c], std::abs (entry));
        }
        std::fill (row + 2 * n, row + width, 0.0);
    }
    if (!finite)
        return false;

    for (std::size_t k = 0; k < n; ++k)
    {
        std::size_t best = k;
        double bestAbs = std::abs (work[k * width + k]);
        for (std::size_t r = k + 1; r < n; ++r)
            if (const double v = std::abs (work[r * width + k]); v > bestAbs)
            {
                bestAbs = v;
                best = r;
            }
        // With a largest column entry of 1000, the pivot must exceed 1e-11. The negated comparison
        // also refuses a NaN pivot and a column of zeros.
        if (!(bestAbs > inverseSingularPivot * columnScale[k]))
            return false;
        double* pivotRow = work.data() + k * width;
        // Columns left of k are already zero in both rows. The swap carries the identity half
        // along, so the result needs no reordering afterwards.
        if (best != k)
            std::swap_ranges (pivotRow + k, pivotRow + width, work.data() + best * width + k);
        (inverseRunsAvx2 ? eliminateAvx2 : eliminatePlain) (work.data(), n, width, k);
    }
    // Finite input can still overflow during elimination. Checking before the copy keeps the
    // previous inverse intact on refusal.
    for (std::size_t r = 0; r < n; ++r)
        for (std::size_t c = 0; c < n; ++c)
            if (!std::isfinite (work[r * width + n + c]))
                return false;
    // Transposes the right half into column order; the padding below each column keeps the zeros
    // from setSize.
    for (std::size_t c = 0; c < n; ++c)
        for (std::size_t r = 0; r < n; ++r)
            columns[c * stride + r] = work[r * width + n + c];
    return true;
}

void DenseInverse::solveAny (std::span<double> b) noexcept
{
    assert (b.size() == n);
    const auto sized = [&]<std::size_t size>() noexcept
    { (inverseRunsAvx2 ? multiplySizedAvx2<size> : multiplySizedPlain<size>)(columns.data(), b.data()); };
    if (inversekernels::forSize (n, sized))
        return;
    (inverseRunsAvx2 ? multiplyAvx2 : multiplyPlain) (columns.data(), b.data(), scratch.data(), n, stride);
    // The product is built in scratch because b is read throughout it; the padding entries past n
    // are dropped.
    std::copy_n (scratch.begin(), n, b.begin());
}

} // namespace nq::dsp::circuit
