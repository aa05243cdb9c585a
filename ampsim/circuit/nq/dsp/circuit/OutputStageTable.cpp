/*
 * Tabulates an output stage's and its clamp's currents as cubics on a uniform voltage grid, then
 * replays the finished table through lookup against evaluateOutputStage to measure its error. The
 * grid has to be complete before that second pass, which reads start, cellLimit and pieces.
 */
#include "nq/dsp/circuit/OutputStageTable.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::circuit
{
void OutputStageTable::build (std::span<const Device> stageAndClamp)
{
    pieces.clear();
    worstCurrent = worstSlope = 0.0;
    const double high = stageAndClamp[1].p[0], low = stageAndClamp[1].p[1];
    if (!(std::isfinite (high) && std::isfinite (low) && high > low))
        return;
    // Snapped down to the 1/64 V grid: rails of ±4.5 V give a start of -6.5 V and 13 * 64 = 832
    // cells.
    start = std::floor ((low - margin) * cellsPerVolt) / cellsPerVolt;
    const auto cells = static_cast<std::size_t> (std::ceil ((high + margin - start) * cellsPerVolt));
    cellLimit = static_cast<double> (cells);
    pieces.resize (cells);
    const double width = 1.0 / cellsPerVolt;
    double i0[2], s0[2], i1[2], s1[2];
    evaluateOutputStage (stageAndClamp, start, i0, s0);
    for (std::size_t k = 0; k < cells; ++k)
    {
        // Worked out from k rather than summed, so no rounding builds up along the grid.
        const double to = start + static_cast<double> (k + 1) * width;
        evaluateOutputStage (stageAndClamp, to, i1, s1);
        auto& c = pieces[k].c;
        for (int d = 0; d < 2; ++d)
        {
            // Hermite's cubic through both ends' values and slopes, in the fraction from 0 to 1.
            const double m0 = s0[d] * width, m1 = s1[d] * width;
            // At fraction 1 the four coefficients sum to i1[d]; lookup's slopes multiply by
            // cellsPerVolt to undo the width in m0 and m1.
            c[4 * d] = i0[d];
            c[4 * d + 1] = m0;
            c[4 * d + 2] = 3.0 * (i1[d] - i0[d]) - 2.0 * m0 - m1;
            c[4 * d + 3] = 2.0 * (i0[d] - i1[d]) + m0 + m1;
        }
        // This cell's end is the next one's start, so neighbours meet in value and slope.
        std::copy_n (i1, 2, i0);
        std::copy_n (s1, 2, s0);
    }
    // The error as measured inside every cell, with a margin.
    for (std::size_t k = 0; k < cells; ++k)
        for (double f : { 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875 })
        {
            const double v = start + (static_cast<double> (k) + f) * width;
            double exact[2], exactSlopes[2], tabled[2], tabledSlopes[2];
            evaluateOutputStage (stageAndClamp, v, exact, exactSlopes);
            lookup (v, tabled, tabledSlopes);
            for (int d = 0; d < 2; ++d)
            {
                worstCurrent = std::max (worstCurrent, std::abs (tabled[d] - exact[d]));
                worstSlope = std::max (worstSlope, std::abs (tabledSlopes[d] - exactSlopes[d]));
            }
        }
    worstCurrent *= 2.0;
    worstSlope *= 2.0;
    // Emptying pieces turns isReady false; lookup tests only cellLimit, so isReady must be asked
    // first.
    if (!(std::isfinite (worstCurrent) && std::isfinite (worstSlope)))
        pieces.clear();
}

} // namespace nq::dsp::circuit
