/*
 * Solves a pair of triodes on a shared cathode numerically and keeps the result as a table. build
 * finds the rest point first, then the signal loads, because solve draws its load lines through
 * both. The tube currents come from sideCurrent, a root search nested inside the search for the
 * shared tail current, while lookup merely interpolates.
 */
#include "nq/dsp/nonlinear/PhaseInverter.h"

#include "nq/dsp/nonlinear/RootSearch.h"
#include "nq/dsp/nonlinear/TriodeStage.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::nonlinear
{
namespace
{
constexpr int tableSize = 1024;
}

double PhaseInverter::sideCurrent (double vg, double vk, double lineVolts, double lineAmps, double r) const noexcept
{
    double vgk = vg - vk;
    if (vgk > 0.0)
        vgk = conduction * std::tanh (vgk / conduction); // grid conduction limits it softly
    auto f = [&] (double i) { return TriodeStage::plateCurrent (vgk, lineVolts - r * (i - lineAmps) - vk, tube) - i; };
    // The upper bracket is the current at which the plate would fall to the cathode's voltage: a
    // 300 V line from zero current, 100 kohm and a cathode at 50 V give 2.5 mA.
    const double hi = r > 0.0 ? std::max ((lineVolts + r * lineAmps - vk) / r, 0.0) : 0.0;
    return solveBracketed (f, 0.0, hi, 1e-12);
}

double PhaseInverter::solve (double x) const noexcept
{
    const double rk = design.cathodeResistorOhms + design.tailResistorOhms;
    double s1 = 0.0, s2 = 0.0;
    // More tail current lifts the shared cathode and throttles both triodes, so the mismatch falls
    // as tail grows and crosses zero once.
    auto residual = [&] (double tail)
    {
        const double vk = tail * rk;
        s1 = sideCurrent (restGridVolts + x, vk, restVolts1, restAmps1, load1);
        s2 = sideCurrent (restGridVolts, vk, restVolts2, restAmps2, load2);
        return s1 + s2 - tail;
    };
    const double top = rk > 0.0 ? design.supplyVolts / rk : 0.0;
    const double tail = solveBracketed (residual, 0.0, top, 1e-12);
    residual (tail); // leaves s1 and s2 at the solution
    return 0.5 * ((s1 - restAmps1) * load1 - (s2 - restAmps2) * load2);
}

void PhaseInverter::build (const LongTailedPairDesign& newDesign, const TriodeParameters& newTube,
                           double gridConductionVolts)
{
    design = newDesign;
    tube = newTube;
    conduction = std::max (gridConductionVolts, 0.05);

    const double r1 = design.plateResistorOhms;
    const double r2 = design.otherPlateResistorOhms > 0.0 ? design.otherPlateResistorOhms : r1;
    const double rk = design.cathodeResistorOhms;
    const double rt = design.tailResistorOhms;

    // Both grids rest at the junction of the two resistors, so the bias is the drop over rk alone:
    // 2 mA through 1000 ohm puts the grids 2 V below the cathode.
    auto total = [&] (double h)
    {
        return sideCurrent (h * rt, h * (rk + rt), design.supplyVolts, 0.0, r1) +
               sideCurrent (h * rt, h * (rk + rt), design.supplyVolts, 0.0, r2) - h;
    };
    const double top = rk + rt > 0.0 ? design.supplyVolts / (rk + rt) : 0.0;
    const double h = solveBracketed (total, 0.0, top, 1e-14);

    restGridVolts = h * rt;
    restAmps1 = sideCurrent (restGridVolts, h * (rk + rt), design.supplyVolts, 0.0, r1);
    restAmps2 = sideCurrent (restGridVolts, h * (rk + rt), design.supplyVolts, 0.0, r2);
    restVolts1 = design.supplyVolts - r1 * restAmps1;
    restVolts2 = design.supplyVolts - r2 * restAmps2;
    // The external load shunts the plate resistor for signals but not at rest: 100 kohm with 220
    // kohm gives 68.75 kohm.
    auto loaded = [&] (double r) { return design.loadOhms > 0.0 ? r * design.loadOhms / (r + design.loadOhms) : r; };
    load1 = loaded (r1);
    load2 = loaded (r2);

    halfRange = static_cast<float> (design.supplyVolts * 0.6);
    step = 2.0f * halfRange / static_cast<float> (tableSize - 1);
    if (!(step > 0.0f))
    {
        halfRange = 1.0f;
        step = 2.0f / static_cast<float> (tableSize - 1);
    }
    table.assign (tableSize, 0.0f);
    const double zero = solve (0.0);
    for (int j = 0; j < tableSize; ++j)
        table[static_cast<std::size_t> (j)] =
            static_cast<float> (solve (static_cast<double> (static_cast<float> (j) * step - halfRange)) - zero);

    gain = (solve (0.01) - solve (-0.01)) / 0.02;
    maxSwing = (std::abs (table.front()) + std::abs (table.back())) / 2.0;
}

float PhaseInverter::lookup (float x, float& slope) const noexcept
{
    slope = 0.0f;
    if (table.empty())
        return 0.0f;
    const float u = (halfRange + x) / step;
    std::size_t i = 0;
    float fraction = 0.0f;
    // Stopping short of the last entry keeps i + 1 inside the table, so these literals must change
    // with tableSize. An input below the range, or NaN, keeps index 0 and yields the first entry.
    if (u > 1022.999f)
    {
        i = 1022;
        fraction = 1022.999f - 1022.0f;
    }
    else if (u >= 0.0f)
    {
        i = static_cast<std::size_t> (u);
        fraction = u - static_cast<float> (i);
    }
    if (std::abs (x) < halfRange)
        slope = (table[i + 1] - table[i]) / step;
    return table[i] + (table[i + 1] - table[i]) * fraction;
}
} // namespace nq::dsp::nonlinear
