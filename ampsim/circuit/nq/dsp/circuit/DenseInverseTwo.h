#pragma once

#include <cmath>
#include <cstdint>

namespace nq::dsp::circuit::inversekernels
{
/** DenseInverse's work for two unknowns, written out: the sized kernels' Gauss-Jordan steps one
    operation each, in their order, so the inverse is theirs to the bit (the rows first tried in the
    order the last pivoting took them, then pivoted afresh) at a fraction of the cost of their
    vectors, masks and shuffles. The same matrices are refused: an entry not finite, a pivot
    vanishing beside the largest entry of its column, a result not finite. Part of the simulator's
    inside. */
inline constexpr double twoKeptPivotShare = 0.5; // as the sized kernels' keptPivotShare

/** The elimination of the rows (p q) over (s t) into the inverse of the matrix they were taken
    from (row-major w); false where the second pivot vanishes beside `scale1` or a result is not
    finite. */
[[gnu::always_inline]] inline bool eliminateTwo (double p, double q, double s, double t, double scale1,
                                                 double singularPivot, double* __restrict w) noexcept
{
    const double inverse = 1.0 / p;
    const double rowTwo = q * inverse; // the pivot row, scaled: (inverse rowTwo)
    const double lower = 0.0 - s * inverse, pivot = t - s * rowTwo; // the other row, eliminated
    if (!(std::abs (pivot) > singularPivot * scale1))
        return false;
    const double inverseTwo = 1.0 / pivot;
    w[2] = lower * inverseTwo;
    w[3] = inverseTwo;
    w[0] = inverse - rowTwo * w[2];
    w[1] = 0.0 - rowTwo * inverseTwo;
    return (w[0] - w[0]) + (w[1] - w[1]) + (w[2] - w[2]) + (w[3] - w[3]) == 0.0;
}

/** Inverts the row-major 2 x 2 `matrix` into `columns` (column c at c * 4) as invertInOrder<2> and
    then invert<2> would; `rowOrder` as they keep it. */
[[gnu::always_inline]] inline bool invertTwo (const double* __restrict matrix, double* __restrict columns,
                                              double singularPivot, std::uint32_t* __restrict rowOrder) noexcept
{
    const double a = matrix[0], b = matrix[1], c = matrix[2], d = matrix[3];
    if (!((a - a) + (b - b) + (c - c) + (d - d) == 0.0))
        return false;
    const double scale0 = std::abs (c) > std::abs (a) ? std::abs (c) : std::abs (a);
    const double scale1 = std::abs (d) > std::abs (b) ? std::abs (d) : std::abs (b);
    double w[4];
    // The last order first: its first pivot kept where it holds half its column's other entry.
    const bool swappedBefore = rowOrder[0] != 0;
    const double p = swappedBefore ? c : a, s = swappedBefore ? a : c;
    bool inverted = std::abs (p) >= twoKeptPivotShare * std::abs (s) && std::abs (p) > singularPivot * scale0 &&
                    eliminateTwo (p, swappedBefore ? d : b, s, swappedBefore ? b : d, scale1, singularPivot, w);
    bool swapped = swappedBefore;
    if (!inverted)
    {
        swapped = std::abs (c) > std::abs (a);
        if (!((swapped ? std::abs (c) : std::abs (a)) > singularPivot * scale0))
            return false;
        inverted = swapped ? eliminateTwo (c, d, a, b, scale1, singularPivot, w)
                           : eliminateTwo (a, b, c, d, scale1, singularPivot, w);
        if (!inverted)
            return false;
    }
    // The inverse of the rows so taken is the inverse with its columns taken alike.
    double* first = columns + (swapped ? 4 : 0);
    double* second = columns + (swapped ? 0 : 4);
    first[0] = w[0];
    first[1] = w[2];
    second[0] = w[1];
    second[1] = w[3];
    rowOrder[0] = swapped ? 1u : 0u;
    rowOrder[1] = swapped ? 0u : 1u;
    return true;
}

/** b = the inverse (as invertTwo stored it) times b, each sum in multiply<2>'s order. */
[[gnu::always_inline]] inline void multiplyTwo (const double* __restrict columns, double* __restrict b) noexcept
{
    const double x = b[0], y = b[1];
    b[0] = (0.0 + columns[0] * x) + columns[4] * y;
    b[1] = (0.0 + columns[1] * x) + columns[5] * y;
}
} // namespace nq::dsp::circuit::inversekernels
