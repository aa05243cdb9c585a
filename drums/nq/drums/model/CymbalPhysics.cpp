/*
 * Turns a catalog row into plate dimensions in SI units and derives from them the coefficients of
 * the cymbal's sound. The functions keep no state: cymbalSpecFor builds the spec, and the others
 * read it, sharing the bending stiffness where the plate's mass and stiffness matter. Several
 * formulas are scaled around a 16 inch plate 0.9 mm thick.
 */
#include "nq/drums/model/CymbalPhysics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::drums
{
namespace
{
using std::numbers::pi;
constexpr std::array<double, 10> bellRatios { 1.0, 1.6, 2.3, 2.95, 3.6, 4.4, 5.2, 6.1, 7.2, 8.4 };

double plateTerm (const CymbalSpec& spec, double h) noexcept
{
    const double area = pi * spec.radius * spec.radius * 0.5;
    const double d = bendingStiffness (spec, h);
    // Stiffness grows with the cube of h, so the term goes as 1 / h: half the thickness doubles
    // the density. Zero thickness gives 0 instead of a division by zero.
    return d > 0.0 ? area * std::sqrt (alloyData (spec.alloy).density * h / d) : 0.0;
}
} // namespace

CymbalSpec cymbalSpecFor (const CymbalModel& row, double weight) noexcept
{
    CymbalSpec spec;
    // Diameter in inches to radius in metres: 16 gives 0.2032.
    spec.radius = 0.5 * row.diameter * 0.0254;
    spec.thickness = 0.001 * row.thickness * weight;
    spec.bottomThickness = row.shape == CymbalShape::hihat ? 0.001 * row.bottomThickness * weight : 0.0;
    spec.alloy = row.alloy;
    spec.modeDensity = row.brightness;
    spec.hammering = row.hammering;
    spec.highDamping = row.lathing;
    spec.bellSize = row.bellSize;
    spec.trash = row.trashiness;
    return spec;
}

double bendingStiffness (const CymbalSpec& spec, double h) noexcept
{
    return alloyData (spec.alloy).youngsModulus * h * h * h / 10.6932;
}

double plateImpedance (const CymbalSpec& spec) noexcept
{
    const double h = spec.thickness;
    return 8.0 * std::sqrt (bendingStiffness (spec, h) * alloyData (spec.alloy).density * h);
}

double plateModalDensity (const CymbalSpec& spec) noexcept
{
    double n = plateTerm (spec, spec.thickness);
    if (spec.bottomThickness > 0.0)
        n += plateTerm (spec, spec.bottomThickness);
    // A higher pitch spreads the same modes over a wider range, so fewer fall in each Hz.
    return (2.0 + 0.6 * spec.hammering + 0.4 * spec.modeDensity) * n / spec.pitch;
}

std::pair<double, double> cymbalDecay (const CymbalSpec& spec) noexcept
{
    const double inches = 2.0 * spec.radius / 0.0254;
    const double a = std::pow (inches / 16.0, 1.2);
    const double b = std::pow (spec.thickness / 0.0009, 0.6);
    double base = 4.5 * a * b;
    if (spec.alloy == Alloy::b8)
        base *= 1.25;
    else if (spec.alloy == Alloy::brass)
        base *= 0.55;
    const double low = base * (1.0 - 0.25 * spec.trash);
    // For undamped, unhammered b8 the later factor of 1.2 lifts this to 1.02 times the low time,
    // so high may exceed low.
    double high = low * 0.85 * (1.0 - 0.35 * spec.highDamping) * (1.0 - 0.2 * spec.hammering);
    if (spec.alloy == Alloy::b8)
        high *= 1.2;
    return { low * spec.decayFactor, high * spec.decayFactor };
}

double cascadeStrength (const CymbalSpec& spec, double bloom) noexcept
{
    const double thin = 0.0009 / spec.thickness;
    return bloom * 18.0 * thin * thin * (2.0 * spec.radius / 0.4064) * (1.0 + 1.5 * spec.trash) *
           (1.0 + 0.4 * spec.hammering);
}

double radiationCornerHz (const CymbalSpec& spec) noexcept
{
    return std::clamp (343.0 / (4.0 * spec.radius), 250.0, 900.0);
}

BellModes computeBellModes (const CymbalSpec& spec) noexcept
{
    BellModes result;
    // The constant is the formula's value at 0.15, so the curve has no step there and a zero bell
    // size never divides.
    const double base = spec.bellSize < 0.15 ? 1866.666666666667 : 700.0 * 0.4 / spec.bellSize;
    const double thicknessFactor = std::sqrt (spec.thickness / 0.001);
    for (const double r : bellRatios)
    {
        const double f = thicknessFactor * base * spec.pitch * r;
        // The ratios ascend, so once one mode passes 18 kHz the rest would too.
        if (f > 18000.0 || result.count == result.modes.size())
            break;
        // The decay rate grows with frequency; the floor of 0.05 keeps it finite at a zero decay
        // factor.
        result.modes[result.count++] = { f, pi * f / 900.0 / std::max (0.05, spec.decayFactor), 1.0 / std::sqrt (r),
                                         static_cast<float> (2.0 * pi * f), 0.0f };
    }
    return result;
}
} // namespace nq::drums
