/*
 * Computes the strings, hammer and damper of any key from one model's short design row.
 * computeNote works in a chain: pitch gives length, length and tension give the wire, and the wire
 * gives inharmonicity, partial count and longitudinal frequency, so its steps cannot be reordered
 * freely. Quantities without a formula come from breakpoint tables through interpolate.
 * damperEfficiency later works on the finished parameters.
 */
#include "nq/piano/board/ScaleDesign.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <utility>

namespace nq::piano
{
namespace
{
// The rows stand in ModelKind order, because scaleDesign uses the enum value as the index.
constexpr std::array<ScaleDesign, 3> designs { {
    { "Small grand", 1.45, 720.0, 0.85, 1.0, 0.95, false },
    { "Upright", 1.15, 680.0, 0.7, 0.8, 0.8, true },
    { "Concert grand", 2.0, 780.0, 1.0, 1.0, 1.05, false },
} };

using Breakpoints = std::span<const std::pair<double, double>>;

constexpr std::pair<double, double> inharmonicityCorrection[] { { 21, 1.45 }, { 24, 1.4 },  { 27, 0.75 }, { 39, 0.8 },
                                                                { 42, 0.45 }, { 51, 0.45 }, { 57, 0.57 }, { 63, 0.65 },
                                                                { 69, 0.82 }, { 81, 0.85 }, { 87, 0.88 }, { 93, 0.9 },
                                                                { 108, 0.9 } };
// Unlike the other tables, this one runs over log2 of the frequency, not over the note; its values
// are decay times in seconds.
constexpr std::pair<double, double> fundamentalSustain[] { { 4.78, 45 }, { 5.78, 40 },  { 6.5, 22 }, { 7.78, 16 },
                                                           { 8.2, 22 },  { 10.03, 14 }, { 12.03, 7 } };
// Holds base-ten logarithms, so the stiffness is interpolated geometrically and stays smooth over
// several powers of ten.
constexpr std::pair<double, double> hammerStiffnessLog10[] { { 21, 8.0 },  { 36, 8.2 },  { 48, 8.525 },  { 60, 9.15 },
                                                             { 72, 9.85 }, { 84, 10.3 }, { 90, 11.275 }, { 93, 10.237 },
                                                             { 96, 9.0 },  { 108, 9.4 } };
constexpr std::pair<double, double> hammerExponent[] { { 21, 2.2 },  { 36, 2.3 }, { 60, 2.5 }, { 90, 2.875 },
                                                       { 93, 2.44 }, { 96, 2.0 }, { 108, 2.1 } };
constexpr std::pair<double, double> hammerDizoGrams[] { { 21, 6.0 },
                                                        { 36, 4.9 },
                                                        { 60, 2.97 },
                                                        { 96, 2.2 },
                                                        { 108, 2.0 } };
constexpr std::pair<double, double> damperSeconds[] { { 28, 0.5 }, { 40, 0.36 }, { 60, 0.13 }, { 84, 0.08 } };

/** Piecewise linear between neighbouring pairs, constant outside the first and last. */
double interpolate (Breakpoints table, double x) noexcept
{
    if (x <= table.front().first)
        return table.front().second;
    for (std::size_t i = 1; i < table.size(); ++i)
        if (x <= table[i].first)
        {
            const auto [x0, y0] = table[i - 1];
            const auto [x1, y1] = table[i];
            return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
        }
    return table.back().second;
}

constexpr double steelDensity = 7850.0;
// Equals density times cross-section, 7850 * pi / 4 * 0.00115 squared. It must be recomputed if
// the steel density or the limiting diameter changes; thinnestWireDensity depends on thinnestWire
// in the same way.
constexpr double plainWireLimit = 0.008153709208081034; // kg/m of a 1.15 mm steel wire
constexpr double thinnestWire = 0.000775;
constexpr double thinnestWireDensity = 0.0037030787093411495;
// Both products contain a Young's modulus of 2e11 Pa and must change together.
constexpr double piCubedTimesYoung = 6201255336059.963;
constexpr double youngTimesPi = 628318530717.9586;
} // namespace

const ScaleDesign& scaleDesign (ModelKind model) noexcept
{
    return designs[static_cast<std::size_t> (std::clamp (static_cast<int> (model), 0, 2))];
}

NoteParameters computeNote (const ScaleDesign& design, int note, double a4Hz) noexcept
{
    using std::numbers::pi;
    NoteParameters p;
    const int n = std::clamp (note, 21, 108);
    p.note = n;
    const double f = a4Hz * std::pow (2.0, (n - 69) / 12.0);
    p.frequency = f;

    // The tanh lets short strings follow the power law and bends long ones toward maxLength. On
    // the concert grand at 440 Hz tuning, key 108 gets about 5.1 cm and key 21 about 1.98 m,
    // instead of the 5.2 m the power law alone would ask for.
    const double length = design.maxLength * std::tanh (0.051 * std::pow (4186.01 / f, 0.92) / design.maxLength);
    p.length = length;
    double tension = design.tension;
    // Solves the string equation f = sqrt(T / density) / (2 L) for the mass per metre that reaches
    // the pitch at the design tension.
    double density = tension / (4.0 * length * length * f * f);
    double diameter = 0.0;

    if (density <= plainWireLimit)
    {
        diameter = std::sqrt (4.0 * density / (pi * steelDensity));
        p.strings = 3;
        p.wound = false;
        if (diameter < thinnestWire)
        {
            // Thinner wire than this is not made: the tension rises instead.
            diameter = thinnestWire;
            density = thinnestWireDensity;
            // The same equation solved for tension, so that the string still sounds at f with the
            // fixed wire.
            tension = density * 4.0 * length * length * f * f;
        }
    }
    else
    {
        p.wound = true;
        // Only the core is described here; the winding shows up as density. The core grows slowly
        // with the load, about 1.52 mm at ten times the limit, and stops at 1.7 mm.
        diameter = std::min (0.00115 * std::pow (density / plainWireLimit, 0.12), 0.0017);
        p.strings = 2;
    }
    p.tension = tension;
    p.linearDensity = density;
    p.diameter = diameter;

    const double d2 = diameter * diameter;
    const double b =
        piCubedTimesYoung * d2 * d2 / (64.0 * tension * length * length) * interpolate (inharmonicityCorrection, n);
    p.inharmonicity = b;

    // Has to follow the wire choice, since it overrides the count of two or three set there.
    if (n <= 28)
        p.strings = 1;

    int partials = 0;
    while (partials < 128)
    {
        const double k = partials + 1;
        // Dividing by 1 + b makes the first partial fall exactly on f. Stiffness pushes the higher
        // ones up, so fewer fit below 18 kHz than a harmonic series would allow.
        if (f * k * std::sqrt ((1.0 + b * k * k) / (1.0 + b)) >= 18000.0)
            break;
        ++partials;
    }
    // At least one partial remains, even if the tuning puts the fundamental itself at or above the
    // limit.
    p.partials = std::max (partials, 1);

    // The pieces meet without a jump: 0.12 up to note 72, 0.09125 at 84 and 0.0625 from 96 on.
    p.strikePosition = n <= 72 ? 0.12 : (n <= 96 ? 0.12 - 0.0575 * (n - 72) / 24.0 : 0.0625);
    p.hammerWidth = n <= 60 ? 0.028 - 0.01 * (n - 21) / 39.0 : 0.018 - 0.008 * (n - 60) / 48.0;
    // 6.91 is the natural logarithm of 1000, which turns a 60 dB decay time into a rate. At 440 Hz
    // the table gives about 19.5 s, hence 0.355 per second when sustain is 1.
    p.fundamentalDecay = 6.91 / (interpolate (fundamentalSustain, std::log2 (f)) * design.sustain);

    p.damperDecay = 6.91 / interpolate (damperSeconds, n) * design.damperStrength;
    // The damper fields are filled in for every key, so users must test this flag before applying
    // them.
    p.hasDamper = n <= 88;
    p.companionLevel = n <= 54 ? 0.1 : (n <= 60 ? 0.1 - 0.07 * (n - 54) / 6.0 : 0.03);
    p.damperPosition = std::min (1.6 * p.strikePosition, 0.3);
    // A fixed felt width in metres divided by the length gives a fraction, capped at a quarter so
    // that short strings are not covered almost entirely.
    p.damperWidth = std::min ((n < 48 ? 0.08 : 0.045) / length, 0.25);

    p.axialStiffness = youngTimesPi * d2 / 4.0;
    // Uses the core's stiffness but the full density, so a winding lowers the longitudinal
    // frequency.
    p.longitudinalFrequency = std::sqrt (p.axialStiffness / density) / (2.0 * length);

    p.hammer.dizo = interpolate (hammerDizoGrams, n) * 0.001 * design.hammerDizoScale;
    p.hammer.exponent = interpolate (hammerExponent, n);
    p.hammer.stiffness = std::pow (10.0, interpolate (hammerStiffnessLog10, n));
    p.hammer.hysteresis = 2.5e-5;
    p.highDamping = 3e-8;
    return p;
}

double damperEfficiency (const NoteParameters& note, int partial) noexcept
{
    using std::numbers::pi;
    const double p = note.damperPosition;
    const double w = note.damperWidth;
    const double a = std::max (p - w / 2.0, 0.0);
    const double b = std::min (p + w / 2.0, 1.0);
    // The mean of sin squared of k * pi * x over the felt from a to b, that is, how much partial k
    // moves under the damper. The felt must have a positive width, since b - a is a divisor.
    const auto meanSquare = [a, b] (double k)
    { return 0.5 - (std::sin (2.0 * pi * k * b) - std::sin (2.0 * pi * k * a)) / (4.0 * pi * k * (b - a)); };
    const double k = partial;
    // A partial with a node under the felt is still held at 0.45, and none exceeds 4 before the
    // second factor. That factor rises by 0.1 per partial and reaches 3 at partial 21.
    return std::clamp (meanSquare (k) / std::max (meanSquare (1.0), 1e-6), 0.45, 4.0) *
           std::min (1.0 + 0.1 * (k - 1.0), 3.0);
}
} // namespace nq::piano
