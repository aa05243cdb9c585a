#pragma once

#include "nq/dsp/circuit/DeviceEquations.h"

#include <cstddef>
#include <span>
#include <vector>

namespace nq::dsp::circuit
{
/** An op-amp's output stage and its rail clamp on the inner node's voltage (evaluateOutputStage's two
    currents and their slopes) from a table of cubic pieces: Hermite's cubic through each cell's ends'
    currents and slopes, in cells of a 64th of a volt from below the clamp's low rail to above its high
    one, where the inner node sits while the op-amp plays (outside, the stage's own evaluation serves).
    Built at prepare for one stage's parts; a lookup allocates nothing. */
class OutputStageTable
{
public:
    /** Builds the table for these two devices (the stage, then its clamp), as evaluateOutputStage
        takes them, and measures its error. Allocates. */
    void build (std::span<const Device> stageAndClamp);

    /** The two currents and their slopes at `v`, within currentError() and slopeError() of
        evaluateOutputStage's; false (nothing written) outside the table or for a voltage not a number. */
    [[gnu::always_inline]] bool lookup (double v, double* currents, double* slopes) const noexcept
    {
        const double q = (v - start) * cellsPerVolt;
        if (!(q >= 0.0 && q < cellLimit))
            return false;
        const auto cell = static_cast<std::size_t> (q);
        const double f = q - static_cast<double> (cell);
        const Piece& p = pieces[cell];
        currents[0] = p.c[0] + f * (p.c[1] + f * (p.c[2] + f * p.c[3]));
        currents[1] = p.c[4] + f * (p.c[5] + f * (p.c[6] + f * p.c[7]));
        slopes[0] = (p.c[1] + f * (2.0 * p.c[2] + 3.0 * f * p.c[3])) * cellsPerVolt;
        slopes[1] = (p.c[5] + f * (2.0 * p.c[6] + 3.0 * f * p.c[7])) * cellsPerVolt;
        return true;
    }

    /** Whether the table was built (and so lookup may answer). */
    bool isReady() const noexcept { return !pieces.empty(); }

    /** The largest error of a current and of a slope, measured inside every cell when it was built. */
    double currentError() const noexcept { return worstCurrent; }
    double slopeError() const noexcept { return worstSlope; }

    static constexpr double cellsPerVolt = 64.0;
    static constexpr double margin = 2.0; // volts past each of the clamp's rails

private:
    struct Piece
    {
        double c[8]; // the stage's cubic, then the clamp's, in the cell's fraction
    };
    std::vector<Piece> pieces;
    double start = 0.0, cellLimit = 0.0;
    double worstCurrent = 0.0, worstSlope = 0.0;
};

} // namespace nq::dsp::circuit
