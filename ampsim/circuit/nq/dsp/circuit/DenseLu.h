#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace nq::dsp::circuit
{
/** LU factorisation with partial pivoting of a small dense square matrix,
    the linear solver inside each Newton step. `setSize` allocates; `factor`
    and `solve` do not. */
class DenseLu
{
public:
    /** Allocates room for an n x n matrix. A matrix known to be mostly nonzero (a Newton
        system of device ports) is best solved `dense`ly, whatever its size. */
    void setSize (std::size_t n, bool dense = false);

    /** Whether the small sizes run in AVX2's instructions where the processor has them (the same
        values); on after construction. Tests turn it off to compare. */
    void setWide (bool on) noexcept { wide = on && processorRunsAvx2; }
    std::size_t size() const noexcept { return n; }

    /** Factors a row-major n x n matrix (copied in). False when an entry is
        not finite or a pivot vanishes beside the largest entry of its column,
        which is how a floating node or a loop of voltage sources shows. */
    bool factor (std::span<const double> matrix) noexcept;

    /** Solves A x = b in place with the last successful factorisation. Only the factors' nonzero
        entries are visited (a circuit's factors are mostly zeros); the result is the dense one's. */
    void solve (std::span<double> rhs) const noexcept;

private:
    void indexNonzeros() noexcept;
    /** factor and the dense solve for two to eight unknowns, as the general ones compute them; once
        for any x86-64 and once in AVX2's instructions (the same operations, no fused multiply-add). */
    template <std::size_t size>
    bool factorSmall (const double* matrix) noexcept;
    template <std::size_t size>
    void solveSmall (double* rhs) const noexcept;
    template <std::size_t size>
    __attribute__ ((target ("avx2"))) bool factorSmallAvx2 (const double* matrix) noexcept;
    template <std::size_t size>
    __attribute__ ((target ("avx2"))) void solveSmallAvx2 (double* rhs) const noexcept;
    template <std::size_t size>
    bool factorInRegisters (const double* matrix) noexcept;
    template <std::size_t size>
    void solveInRegisters (double* rhs) const noexcept;

    // A matrix this small is solved densely: indexing its few zeros costs more than it saves.
    static constexpr std::size_t denseSize = 8;

    // The small path's factors live in the object itself, and its row swaps as the one permutation
    // they add up to: the solve then gathers its right-hand side in registers instead of swapping
    // entries of a stack array by index.
    double smallLu[denseSize * denseSize] {};
    double smallInverse[denseSize] {};
    std::uint32_t order[denseSize] {}; // the row of b that lands in each place

    std::size_t n = 0;
    bool dense = true; // whether solve runs over every entry
    static const bool processorRunsAvx2;
    bool wide = processorRunsAvx2;
    std::vector<double> lu;
    std::vector<double> byColumn; // the factors column-major, for the dense solve
    // Per row, the columns of its nonzero entries left of the diagonal (L), then right of it (U);
    // rowStart[r] .. lowerEnd[r] and lowerEnd[r] .. rowStart[r + 1] index `columns`.
    std::vector<std::uint32_t> columns, rowStart, lowerEnd;
    std::vector<std::size_t> pivot;
    std::vector<double> columnScale;
    std::vector<double> inversePivot; // 1 / each diagonal entry of U, for the dense solve
};

} // namespace nq::dsp::circuit
