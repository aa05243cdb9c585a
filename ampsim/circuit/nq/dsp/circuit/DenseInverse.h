#pragma once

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
    bool invert (std::span<const double> matrix) noexcept;

    /** Replaces b by the last inverse times b. */
    void solve (std::span<double> b) noexcept;

private:
    // stride: n rounded up to whole vectors, width: 2n so (the padding stays 0)
    std::size_t n = 0, stride = 0, width = 0;
    std::vector<double> work; // n rows of [matrix | identity], each `width` long
    std::vector<double> columns; // the inverse column by column, each `stride` long
    std::vector<double> columnScale, scratch;
    // The rows in the order the last pivoting took them (sized kernels): the next matrix is tried in
    // that order first.
    std::vector<std::uint32_t> rowOrder;
};

} // namespace nq::dsp::circuit
