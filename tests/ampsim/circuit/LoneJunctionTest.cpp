// The lone junction's solve (a diode or a back-to-back pair behind a linear port) against a
// bisection to the last digit in long double, over open voltages, gains and diode laws.
#include "nq/dsp/circuit/LoneJunction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace nq::test::circuit
{
namespace
{
using nq::dsp::circuit::LoneJunction;
using nq::dsp::circuit::LoneJunctionTable;

struct JunctionLaw
{
    const char* name;
    double is, thermal;
    bool pair;
};

// Silicon, LED and germanium clippers (the drives' records), and a lone silicon diode.
const JunctionLaw junctionLaws[] = {
    { "silicon pair", 2.52e-9, 1.752 * 0.025852, true },
    { "LED pair", 9.32e-11, 3.73 * 0.025852, true },
    { "germanium pair", 2.0e-7, 1.3 * 0.025852, true },
    { "silicon diode", 2.52e-9, 1.752 * 0.025852, false },
};

/** Shockley's law continued straight past 80 thermal voltages, as the simulator has it (with
    `straight` false, not: the closed form's own law). */
long double referenceCurrent (const JunctionLaw& law, long double v, bool straight = true)
{
    const long double x = v / law.thermal;
    if (straight && x > 80.0L)
        return law.is * (std::exp (80.0L) * (1.0L + x - 80.0L) - 1.0L);
    return law.is * std::expm1 (std::max (x, -700.0L));
}

long double referenceResidual (const JunctionLaw& law, double own, double crossed, double open, long double v,
                               bool straight)
{
    return v - open + own * referenceCurrent (law, v, straight) +
           (law.pair ? crossed * referenceCurrent (law, -v, straight) : 0.0L);
}

/** The root by bisection between 0 and the open voltage, where it lies. */
double referenceRoot (const JunctionLaw& law, double own, double crossed, double open, bool straight = true)
{
    long double low = std::min (open, 0.0), high = std::max (open, 0.0);
    for (int k = 0; k < 400 && high - low > 0.0L; ++k)
    {
        const long double middle = 0.5L * (low + high);
        if (middle <= low || middle >= high)
            break;
        (referenceResidual (law, own, crossed, open, middle, straight) > 0.0L ? high : low) = middle;
    }
    return static_cast<double> (0.5L * (low + high));
}

/** A plucked note's open voltage at 96 kHz that swells from nothing to `peak`, with a jump to the
    far side half-way, then the extremes one after another. */
constexpr std::size_t noteLength = 960;

std::vector<double> openVoltages (double peak)
{
    std::vector<double> v;
    for (std::size_t n = 0; n < noteLength; ++n)
        v.push_back (peak * std::min (1.0, n / 400.0) * std::sin (2.0 * std::numbers::pi * 440.0 * n / 96000.0) *
                     (n < noteLength / 2 ? 1.0 : -1.0));
    for (double x : { 1.0e6, -1.0e6, 1.0e-12, -1.0e-12, 0.0, 3.0, -3.0, 1.0e-300, 40.0 })
        v.push_back (x);
    return v;
}
} // namespace

TEST (LoneJunction, TheDiodesClosedFormMatchesTheRootAcrossItsRange)
{
    // x + a (e^x - 1) = u: from a diode far from conducting to one carrying a megavolt's worth, behind a
    // resistance from next to nothing to vast; a = 0 lets no current through.
    for (double a : { 0.0, 1.0e-300, 1.0e-12, 1.0e-3, 0.5, 1.0, 30.0, 1.0e6 })
        for (double u : { -1.0e6, -50.0, -1.0, -1.0e-9, 0.0, 1.0e-9, 0.3, 1.0, 5.0, 50.0, 700.0, 1.0e6 })
        {
            const JunctionLaw unit { "unit", 1.0, 1.0, false };
            const double x = LoneJunction::diodeClosedForm (u, a);
            const double expected = referenceRoot (unit, a, 0.0, u, false);
            EXPECT_NEAR (x, expected, 1.0e-12 * std::max (1.0, std::abs (expected))) << "a " << a << ", u " << u;
        }
}

TEST (LoneJunction, TheTableGivesTheScaledDiodesRootWithinItsBoundAcrossItsRange)
{
    // The root of e^t + t = z by bisection in long double, against the table: below it, across its
    // even cells and its octaves (each cell's ends and inner points), to where it stops.
    const auto bisected = [] (long double z)
    {
        long double low = z - 1.0L - std::abs (z), high = z;
        for (int k = 0; k < 200; ++k)
        {
            const long double middle = 0.5L * (low + high);
            (std::exp (middle) + middle > z ? high : low) = middle;
        }
        return 0.5L * (low + high);
    };
    const auto& table = LoneJunctionTable::instance();
    // At a pedal's tolerance (some 1e-5 V against thermal voltages of 0.02 to 0.1 V) the table's
    // error must not count.
    EXPECT_LT (table.errorBound(), 1.0e-8);
    std::vector<double> zs { -1.0e300,
                             -1.0e6,
                             -45.0,
                             LoneJunctionTable::evenStart,
                             LoneJunctionTable::evenEnd,
                             std::ldexp (1.0, LoneJunctionTable::lastOctave) * (1.0 - 1.0e-16) };
    for (double z = -41.0; z < 40.0; z += 0.0123)
        zs.push_back (z);
    for (double z = 32.0; z < std::ldexp (1.0, LoneJunctionTable::lastOctave); z *= 1.0037)
        zs.push_back (z);
    for (double z : zs)
    {
        double t = 0.0;
        ASSERT_TRUE (table.lookup (z, t)) << z;
        const double expected = static_cast<double> (bisected (z));
        ASSERT_NEAR (t, expected, table.errorBound()) << "z " << z;
        ASSERT_NEAR (LoneJunctionTable::root (z), expected, 1.0e-14 * std::max (1.0, std::abs (expected))) << "z " << z;
    }
    for (double z : { std::ldexp (1.0, LoneJunctionTable::lastOctave), 1.0e300, std::numeric_limits<double>::infinity(),
                      std::numeric_limits<double>::quiet_NaN() })
    {
        double t = 7.0;
        EXPECT_FALSE (table.lookup (z, t)) << z;
        EXPECT_EQ (t, 7.0);
    }
}

TEST (LoneJunction, SolvesEachSampleToItsToleranceAcrossOpenVoltagesGainsAndLaws)
{
    struct Gains
    {
        double own, crossed;
    };
    // From no gain (the port is its open voltage) through the drives' feedback resistances to vast
    // ones, a pair's crossed gain equal and opposite or lopsided.
    const Gains gains[] = { { 0.0, 0.0 },      { 1.0, -1.0 },     { 1.0e3, -1.0e3 },  { 5.0e4, -5.0e4 },
                            { 5.5e5, -5.4e5 }, { 1.0e7, -2.0e6 }, { 1.0e12, -1.0e12 } };
    for (const auto& law : junctionLaws)
        for (const auto& g : gains)
            for (double tolerance : { 1.0e-5, 1.0e-8 })
                for (double peak : { 0.05, 5.0 })
                {
                    LoneJunction junction;
                    junction.setLaw (law.is, law.thermal, law.pair);
                    junction.setGain (g.own, g.crossed);
                    std::int64_t steps = 0, noteSteps = 0;
                    const auto opens = openVoltages (peak);
                    for (std::size_t n = 0; n < opens.size(); ++n)
                    {
                        if (n == noteLength)
                            noteSteps = steps;
                        const double open = opens[n];
                        ASSERT_TRUE (junction.solve (open, tolerance, 100, steps))
                            << law.name << ", gain " << g.own << ", sample " << n;
                        const double v = junction.voltage();
                        ASSERT_NEAR (v, referenceRoot (law, g.own, g.crossed, open), tolerance)
                            << law.name << ", gain " << g.own << ", tolerance " << tolerance << ", sample " << n
                            << ", open " << open;
                        // The currents are those of the port's linear surroundings at that voltage.
                        const double crossedCurrent = law.pair ? g.crossed * junction.reverseCurrent() : 0.0;
                        ASSERT_NEAR (v - open + g.own * junction.forwardCurrent() + crossedCurrent, 0.0,
                                     1.0e-9 * (1.0 + std::abs (open)))
                            << law.name << ", gain " << g.own << ", sample " << n;
                        ASSERT_TRUE (std::isfinite (junction.forwardCurrent()) &&
                                     std::isfinite (junction.reverseCurrent()));
                        if (!law.pair)
                        {
                            ASSERT_EQ (junction.reverseCurrent(), 0.0);
                        }
                    }
                    // Along the note each sample mostly ends on its first step at a pedal's tolerance.
                    if (tolerance >= 1.0e-5)
                    {
                        EXPECT_LT (static_cast<double> (noteSteps) / static_cast<double> (noteLength), 1.25)
                            << law.name << ", gain " << g.own << ", peak " << peak;
                    }
                }
}

TEST (LoneJunction, RefusesWhatItCannotSolveAndCarriesOnAfterwards)
{
    const auto& law = junctionLaws[0];
    constexpr double infinity = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Refused
    {
        const char* what;
        double open, own, crossed;
        int maxSteps;
    };
    const Refused cases[] = {
        { "open voltage not a number", nan, 5.0e4, -5.0e4, 100 },
        { "open voltage infinite", infinity, 5.0e4, -5.0e4, 100 },
        { "open voltage minus infinity", -infinity, 5.0e4, -5.0e4, 100 },
        { "own gain not a number", 1.0, nan, -5.0e4, 100 },
        { "own gain infinite", 1.0, infinity, -5.0e4, 100 },
        { "own gain negative", 1.0, -1.0, -5.0e4, 100 },
        { "crossed gain not a number", 1.0, 5.0e4, nan, 100 },
        { "crossed gain minus infinity", 1.0, 5.0e4, -infinity, 100 },
        { "crossed gain positive", 1.0, 5.0e4, 1.0, 100 },
        { "no steps allowed", 1.0, 5.0e4, -5.0e4, 0 },
    };
    for (const auto& c : cases)
    {
        LoneJunction junction;
        junction.setLaw (law.is, law.thermal, law.pair);
        junction.setGain (5.0e4, -5.0e4);
        std::int64_t steps = 0;
        ASSERT_TRUE (junction.solve (0.8, 1.0e-5, 100, steps));
        const double before = junction.voltage();
        junction.setGain (c.own, c.crossed);
        EXPECT_FALSE (junction.solve (c.open, 1.0e-5, c.maxSteps, steps)) << c.what;
        EXPECT_EQ (junction.voltage(), before) << c.what;
        EXPECT_TRUE (std::isfinite (junction.forwardCurrent()) && std::isfinite (junction.reverseCurrent())) << c.what;
        // The next sample with usable values is solved as if nothing had happened.
        junction.setGain (5.0e4, -5.0e4);
        ASSERT_TRUE (junction.solve (-0.6, 1.0e-5, 100, steps)) << c.what;
        EXPECT_NEAR (junction.voltage(), referenceRoot (law, 5.0e4, -5.0e4, -0.6), 1.0e-5) << c.what;
    }
}

} // namespace nq::test::circuit
