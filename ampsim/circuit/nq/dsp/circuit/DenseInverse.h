#pragma once

#include "nq/dsp/circuit/DenseInverseSized.h"
#include "nq/dsp/circuit/DenseInverseTwo.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace nq::dsp::circuit
{
/** The explicit inverse of a small dense square matrix, for a Jacobian that many solves share: each
    solve is then one product whose rows sum side by side, where the solve through triangular factors
    waits on every entry before the next. Gauss-Jordan elimination with partial pivoting; a matrix is
    refused as DenseLu refuses it (an entry not finite, or a pivot vanishing beside the largest entry
    of its column). `setSize` allocates; `invert` and `solve` do not. Part of the simulator's inside. */
class DenseInverse
{
public:
    void setSize (std::size_t n);

    /** Inverts a row-major n x n matrix; false (and the last inverse kept) when it is refused. */
    bool invert (std::span<const double> matrix) noexcept
    {
        // Two unknowns (a transistor's two junctions, a pair of diodes) written out, inline: their
        // elimination costs less than the call and the dispatch to the sized kernels.
        return n == 2 ? inversekernels::invertTwo (matrix.data(), columns.data(), singularPivot, rowOrder.data())
                      : invertAny (matrix);
    }

    /** Replaces b by the last inverse times b. */
    void solve (std::span<double> b) noexcept
    {
        if (n == 2)
            inversekernels::multiplyTwo (columns.data(), b.data());
        else if (sizedMultiply != nullptr)
            sizedMultiply (columns.data(), b.data());
        else
            solveAny (b);
    }

    /** solve for a size of two to sixteen known when compiling (the size set), inline in a caller
        sized alike: the same values. */
    template <std::size_t size>
    [[gnu::always_inline]] void solveSized (std::span<double> b) noexcept
    {
        static_assert (size >= 2 && size <= 16);
        if constexpr (size == 2)
            inversekernels::multiplyTwo (columns.data(), b.data());
        else
            inversekernels::multiply<size> (columns.data(), b.data());
    }

    /** The last inverse as solveSized reads it, column by column, each rounded up to whole vectors of
        four (the padding 0): for a caller that keeps b in registers. */
    const double* sizedColumns() const noexcept { return columns.data(); }

    /** As DenseLu's: a pivot this small beside its column's largest entry marks a singular matrix. */
    static constexpr double singularPivot = 1.0e-14;

private:
    bool invertAny (std::span<const double> matrix) noexcept;
    void solveAny (std::span<double> b) noexcept;

    // stride: n rounded up to whole vectors, width: 2n so (the padding stays 0)
    std::size_t n = 0, stride = 0, width = 0;
    std::vector<double> work; // n rows of [matrix | identity], each `width` long
    std::vector<double> columns; // the inverse column by column, each `stride` long
    std::vector<double> columnScale, scratch;
    // The rows in the order the last pivoting took them (sized kernels): the next matrix is tried in
    // that order first.
    std::vector<std::uint32_t> rowOrder;
    // The product sized to n when compiling, where there is one: picked once, not at every solve.
    using Multiply = void (*) (const double*, double*) noexcept;
    Multiply sizedMultiply = nullptr;
};

} // namespace nq::dsp::circuit
