/*
 * Reduces a diode chain to one unknown, the first diode's voltage w at a chain voltage u. The
 * constructor solves w at each cell edge and fits cubics between them; a lookup then reads w and
 * puts it through that diode's law, and falls back to the solver outside the table. Tables are
 * shared between callers through a locked list of weak pointers.
 */
#include "nq/dsp/circuit/DiodeChainTable.h"

#include "nq/dsp/circuit/JunctionEquations.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace nq::dsp::circuit
{
namespace
{
constexpr std::size_t chainCells =
    static_cast<std::size_t> ((DiodeChainTable::end - DiodeChainTable::start) * DiodeChainTable::cellsPerVolt);
}

DiodeChainTable::DiodeChainTable (const DiodeChainLaw& law) : chainLaw (law), inverseThermal (1.0 / law.thermal)
{
    pieces.resize (chainCells);
    constexpr double width = 1.0 / cellsPerVolt;
    double m0 = 0.0;
    double w0 = innerVolts (start, m0);
    for (std::size_t k = 0; k < chainCells; ++k)
    {
        double m1 = 0.0;
        const double w1 = innerVolts (start + static_cast<double> (k + 1) * width, m1);
        const double s0 = m0 * width, s1 = m1 * width;
        // Slopes are scaled to volts per cell because f runs from 0 to 1. At f = 1 the four
        // coefficients add up to w1 and the derivative is s1, so neighbouring cells meet in both
        // value and slope.
        pieces[k] = { w0, s0, 3.0 * (w1 - w0) - 2.0 * s0 - s1, 2.0 * (w0 - w1) + s0 + s1 };
        w0 = w1;
        m0 = m1;
    }
    double worst = 0.0;
    for (std::size_t k = 0; k < chainCells; ++k)
        for (double f : { 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875 })
        {
            const Piece& p = pieces[k];
            double exactSlope = 0.0;
            const double exact = innerVolts (start + (static_cast<double> (k) + f) * width, exactSlope);
            worst = std::max (worst, std::abs (p.c0 + f * (p.c1 + f * (p.c2 + f * p.c3)) - exact));
        }
    // Doubled because the seven points tried in each cell can miss the true peak; the small
    // constant covers rounding.
    error = 2.0 * worst + 1.0e-15;
}

std::shared_ptr<const DiodeChainTable> DiodeChainTable::shared (const DiodeChainLaw& law)
{
    static std::mutex lock;
    static std::vector<std::weak_ptr<const DiodeChainTable>> tables;
    // Held through the build too, so two callers with the same new law cannot each make a table.
    const std::scoped_lock held (lock);
    std::erase_if (tables, [] (const auto& t) { return t.expired(); });
    for (const auto& t : tables)
        if (auto table = t.lock(); table != nullptr && table->law() == law)
            return table;
    auto table = std::make_shared<const DiodeChainTable> (law);
    tables.push_back (table);
    return table;
}

double DiodeChainTable::innerVolts (double u, double& slope) const noexcept
{
    // The inner node's current balance, f(w) = i1(w) + g1 w - i2(u - w) - g2 (u - w), rises with w and
    // changes sign between 0 and u: Newton inside that bracket, halving it where a step would leave.
    const auto& c = chainLaw;
    double low = std::min (0.0, u), high = std::max (0.0, u);
    double w = 0.5 * u, s1 = 0.0, s2 = 0.0;
    if (!std::isfinite (u))
    {
        // Gives not a number for an infinite u as well, so the loop never starts with an infinite
        // bracket.
        slope = u - u;
        return slope;
    }
    for (int k = 0; k < 400; ++k)
    {
        const double i1 = junctionlaw::junction (c.is, inverseThermal, w, s1);
        const double i2 = junctionlaw::junction (c.is, inverseThermal, u - w, s2);
        const double f = i1 + c.firstSiemens * w - i2 - c.secondSiemens * (u - w);
        const double d = s1 + c.firstSiemens + s2 + c.secondSiemens;
        if (f > 0.0)
            high = w;
        else if (f < 0.0)
            low = w;
        else
            break;
        double next = w - f / d;
        // Written negated so that a step that is not a number is also replaced by the midpoint.
        if (!(next > low && next < high))
            next = 0.5 * (low + high);
        const bool settled = std::abs (next - w) <= 1.0e-16 * std::max (1.0, std::abs (w)) || !(high > low);
        w = next;
        if (settled)
            break;
    }
    // The loop's slopes belong to the voltage before the last step, so both are worked out again
    // at the final w.
    junctionlaw::junction (c.is, inverseThermal, w, s1);
    junctionlaw::junction (c.is, inverseThermal, u - w, s2);
    // From differentiating the balance by u: with no resistors and u = 0 both diodes have equal
    // slopes, which gives 1/2.
    slope = (s2 + c.secondSiemens) / (s1 + c.firstSiemens + s2 + c.secondSiemens);
    return w;
}

double DiodeChainTable::currentAt (double w, double slopeOfW, double& slope) const noexcept
{
    double s1 = 0.0;
    const double i1 = junctionlaw::junction (chainLaw.is, inverseThermal, w, s1);
    // The chain rule: the first diode's and its resistors' slope to w, times w's slope to u.
    slope = (s1 + chainLaw.firstSiemens) * slopeOfW;
    return i1 + chainLaw.firstSiemens * w;
}

double DiodeChainTable::solvedCurrent (double u, double& slope) const noexcept
{
    double slopeOfW = 0.0;
    const double w = innerVolts (u, slopeOfW);
    return currentAt (w, slopeOfW, slope);
}

double DiodeChainTable::current (double u, double& slope) const noexcept
{
    double w = 0.0, slopeOfW = 0.0;
    // The table's upper end is excluded: u = 3.5 gives q = 2500, one past the last cell, and is
    // solved instead.
    if (!innerFromTable (u, w, slopeOfW)) [[unlikely]]
        return solvedCurrent (u, slope);
    return currentAt (w, slopeOfW, slope);
}

} // namespace nq::dsp::circuit
