// The folded photocells: each a conductance beyond its dark one, taken into the reduced matrices as a
// small update of them instead of a new factorisation and solve of the nodes.
#include "nq/dsp/circuit/ReducedForm.h"

#include <cmath>
#include <utility>

namespace nq::dsp::circuit
{
namespace
{
/** One column of the folded matrices: its base less each cell's rows times the cell's weight. */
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

const bool foldRunsAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();
} // namespace

bool ReducedForm::fold (const CircuitStamps& stamps) noexcept
{
    if (cells == 0)
        return true;
    // The last advanced sample's cell currents came through the fold before this one.
    if (keeping && !advancedCellsHeld)
    {
        for (std::size_t c = 0; c < cells; ++c)
            advancedCell[c] = cellCurrent (c, advancedSource.data(), advancedCurrent.data());
        advancedCellsHeld = true;
    }
    const std::size_t currents = active.size();
    // The cells' voltages v = S s - P i - Z j (sources s, port currents i, cell currents j) and their
    // currents j = G v give (1 + G Z) j = G S s - G P i: solved here for j per source and port current.
    for (std::size_t e = 0; e < cells; ++e)
    {
        const double g = stamps.foldedCellExcess (e);
        for (std::size_t c = 0; c < cells; ++c)
            foldMatrix[e * cells + c] = (e == c ? 1.0 : 0.0) + g * cellByCell[e * cells + c];
        for (std::size_t k = 0; k < sources; ++k)
            foldSource[e * sources + k] = g * cellBySource[e * sources + k];
        for (std::size_t a = 0; a < currents; ++a)
            foldCurrent[e * currents + a] = g * cellByCurrent[e * currents + a];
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
            for (std::size_t k = 0; k < sources; ++k)
                std::swap (foldSource[p * sources + k], foldSource[best * sources + k]);
            for (std::size_t a = 0; a < currents; ++a)
                std::swap (foldCurrent[p * currents + a], foldCurrent[best * currents + a]);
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
            for (std::size_t k = 0; k < sources; ++k)
                foldSource[e * sources + k] -= f * foldSource[p * sources + k];
            for (std::size_t a = 0; a < currents; ++a)
                foldCurrent[e * currents + a] -= f * foldCurrent[p * currents + a];
        }
    }
    for (std::size_t e = 0; e < cells; ++e)
    {
        const double pivot = foldMatrix[e * cells + e];
        for (std::size_t k = 0; k < sources; ++k)
            foldSource[e * sources + k] /= pivot;
        for (std::size_t a = 0; a < currents; ++a)
            foldCurrent[e * currents + a] /= pivot;
    }
    for (const double x : foldSource)
        if (!std::isfinite (x))
            return false;
    for (const double x : foldCurrent)
        if (!std::isfinite (x))
            return false;
    cellPerSource.swap (foldSource);
    cellPerCurrent.swap (foldCurrent);

    // Every row then answers the sources and port currents with the cells' part in it.
    const auto foldColumn = foldRunsAvx2 && wideFold ? &foldColumnAvx2 : &foldColumnBaseline;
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
