#include "nq/dsp/circuit/LoneJunctionTable.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::circuit
{
const LoneJunctionTable& LoneJunctionTable::instance()
{
    static const LoneJunctionTable table;
    return table;
}

double LoneJunctionTable::root (double z) noexcept
{
    // e^t + t - z rises and is convex, so Newton from above the root comes down to it without
    // overshooting: from z itself (up to 1), else from ln z.
    double t = z > 1.0 ? std::log (z) : z;
    for (int k = 0; k < 200; ++k)
    {
        const double e = std::exp (t);
        const double step = (e + t - z) / (e + 1.0);
        if (!(step > 1.0e-17 * std::max (1.0, std::abs (t))))
            break;
        t -= step;
    }
    return t;
}

LoneJunctionTable::LoneJunctionTable()
{
    const auto fill = [] (Piece& p, double start, double width)
    {
        // Hermite's cubic through both ends' values and slopes (1 over 1 + e^t), in the cell's
        // fraction f from 0 to 1.
        const double t0 = root (start), t1 = root (start + width);
        const double m0 = width / (1.0 + std::exp (t0)), m1 = width / (1.0 + std::exp (t1));
        p = { t0, m0, 3.0 * (t1 - t0) - 2.0 * m0 - m1, 2.0 * (t0 - t1) + m0 + m1 };
    };
    for (std::size_t k = 0; k < evenCells; ++k)
        fill (pieces[k], evenStart + static_cast<double> (k) / evenCellsPerUnit, 1.0 / evenCellsPerUnit);
    constexpr std::size_t perOctave = std::size_t { 1 } << octaveBits;
    for (std::size_t k = 0; k < octaveCells; ++k)
    {
        const double octave = std::ldexp (1.0, firstOctave + static_cast<int> (k / perOctave));
        const double width = octave / static_cast<double> (perOctave);
        fill (pieces[evenCells + k], octave + static_cast<double> (k % perOctave) * width, width);
    }
    // The error as measured inside every cell, where the cubic's departs most, with a margin.
    double worst = 0.0;
    for (std::size_t k = 0; k < evenCells + octaveCells; ++k)
    {
        const bool even = k < evenCells;
        const double octave =
            even ? 0.0 : std::ldexp (1.0, firstOctave + static_cast<int> ((k - evenCells) / perOctave));
        const double width = even ? 1.0 / evenCellsPerUnit : octave / static_cast<double> (perOctave);
        const double start = even ? evenStart + static_cast<double> (k) * width
                                  : octave + static_cast<double> ((k - evenCells) % perOctave) * width;
        for (double f : { 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875 })
        {
            double t = 0.0;
            lookup (start + f * width, t);
            worst = std::max (worst, std::abs (t - root (start + f * width)));
        }
    }
    error = 2.0 * worst + 1.0e-15 * lastOctave;
}

} // namespace nq::dsp::circuit
