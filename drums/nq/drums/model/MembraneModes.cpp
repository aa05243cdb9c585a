/*
 * Turns a drum's geometry, tensions and losses into resonator modes with frequency, decay rate and
 * gains. For each Bessel shape the two heads are solved as a pair of coupled oscillators, which
 * yields two modes; a port adds one more, and the gains are then scaled together. Each mode keeps
 * its coupling and its pickups before the angle is applied, from which a later stroke derives new
 * gains without solving again. The solver and the stroke step read one shared table of shapes, and
 * each makes sure it is filled.
 */
#include "nq/drums/model/MembraneModes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

namespace nq::drums
{
namespace
{
using std::numbers::pi;
constexpr int orders = 8;
constexpr int zeros = 3;
constexpr int samples = 33;

// Row m, column n holds the (n+1)-th positive zero of the Bessel function J_m. Scaling a shape by
// its zero puts a node on the rim, as a clamped head needs.
constexpr double besselZeros[orders][zeros] = {
    { 2.4048, 5.5201, 8.6537 },   { 3.8317, 7.0156, 10.1735 },   { 5.1356, 8.4172, 11.6198 },
    { 6.3802, 9.761, 13.0152 },   { 7.5883, 11.0647, 14.3725 },  { 8.7715, 12.3386, 15.7002 },
    { 9.9361, 13.5893, 17.0038 }, { 11.0864, 14.8213, 18.2876 },
};

struct BesselTable
{
    float shapes[orders][zeros][samples];
    double norms[orders][zeros];
    double volume[zeros];
    std::atomic<bool> ready { false };
};

BesselTable table;

double shapeAt (int m, int n, double x) noexcept
{
    const float* s = table.shapes[m][n];
    if (x < 0.0)
        return s[0];
    if (x > 1.0)
        return s[samples - 1];
    // The 32 and 31 belong to the 33 samples and must change with them. At x = 0.3 the result lies
    // 0.6 of the way from sample 9 to 10; at x = 1 the cap gives i = 31 and t = 1 instead of a
    // read past the row.
    const int i = std::min (static_cast<int> (32.0 * x), 31);
    const double t = 32.0 * x - i;
    return static_cast<double> (s[i]) + (static_cast<double> (s[i + 1]) - static_cast<double> (s[i])) * t;
}

// The microphones sit 20 and 40 degrees around the head from the strike line.
constexpr double outputAngle = 0.3490658503988659;
constexpr double tapAngle = 0.6981317007977318;
} // namespace

void prepareBesselTable() noexcept
{
    if (table.ready.load (std::memory_order_acquire))
        return;
    for (int m = 0; m < orders; ++m)
    {
        for (int n = 0; n < zeros; ++n)
        {
            const double zero = besselZeros[m][n];
            for (int k = 0; k < samples; ++k)
                table.shapes[m][n][k] =
                    static_cast<float> (std::cyl_bessel_j (static_cast<double> (m), k * (1.0 / 32.0) * zero));
            const double j = std::cyl_bessel_j (static_cast<double> (m + 1), zero);
            // The integral of the squared shape over a head of radius 1; for m above 0 the cosine
            // around the head halves it. The first zero gives about 0.847 here and 1.356 for
            // volume, the integral of the shape itself.
            table.norms[m][n] = (m == 0 ? pi : 0.5 * pi) * j * j;
            if (m == 0)
                table.volume[n] = 2.0 * pi * std::cyl_bessel_j (1.0, zero) / zero;
        }
    }
    // Set last, so that a thread which sees ready as true also sees the finished entries.
    table.ready.exchange (true, std::memory_order_acq_rel);
}

MembraneModes computeMembraneModes (const MembraneSpec& spec) noexcept
{
    prepareBesselTable();
    MembraneModes result;

    const double a = spec.radius;
    const double area = pi * a * a;
    const double volume = std::max (0.02, spec.depth) * area;
    const double portFactor = spec.portRadius > 0.0 ? std::clamp (spec.portRadius * 1.8 / a, 0.0, 0.85) : 0.0;
    const double airMass = 1.2 * 0.9 * a * a * a;
    const double decayDivisor = std::max (0.05, spec.decay);
    double lowest = 1e9;
    double portCoupling = 0.0;

    for (int m = 0; m < orders; ++m)
    {
        for (int n = 0; n < zeros; ++n)
        {
            const double k = besselZeros[m][n] / a;
            const double norm = table.norms[m][n];
            const double m1 = norm * a * a * spec.batterDensity;
            const double m2 = norm * a * a * spec.resonantDensity;
            // The air moving with each head adds mass but no stiffness, which lowers the pitch;
            // the load shrinks for finer shapes.
            const double ma = airMass / std::pow (1.0 + m + 1.5 * n, 1.8);
            const double m1l = m1 + ma;
            const double m2l = m2 + ma;
            const double w1 = k * std::sqrt (spec.batterTension / spec.batterDensity);
            const double w2 = k * std::sqrt (spec.resonantTension / spec.resonantDensity);
            const double k1 = m1 * w1 * w1;
            const double k2 = m2 * w2 * w2;

            double s = 0.0;
            double b = 0.0;
            // Only shapes without nodal diameters displace net volume and so compress the air; a
            // port weakens that spring. The others get a weak link between the heads instead.
            if (m == 0)
            {
                s = a * a * table.volume[n];
                b = 141178.8 * s * s / volume * (1.0 - portFactor);
            }
            else
            {
                b = 0.03 * std::sqrt (k1 * k2);
            }

            const double a11 = (k1 + b) / m1l;
            const double a22 = (k2 + b) / m2l;
            const double a12 = -b / std::sqrt (m1l * m2l);
            const double mean = 0.5 * (a11 + a22);
            const double d = a11 - a22;
            const double r = std::sqrt (d * d / 4.0 + a12 * a12);
            // Rotates the symmetric 2x2 system to its own axes; x and y weight the batter and
            // resonant head, with squares that add up to 1. Equal heads give -45 degrees: they
            // move the same way in the lower mode, which the coupling b then leaves alone, and
            // against each other in the upper one.
            const double theta = std::atan2 (2.0 * a12, d) / 2.0;

            const double lambdas[2] = { mean - r, mean + r };
            const double xs[2] = { -std::sin (theta), std::cos (theta) };
            const double ys[2] = { std::cos (theta), std::sin (theta) };

            for (int which = 0; which < 2; ++which)
            {
                // Keeps the last of the 52 places for the port; the tables yield 8 x 3 x 2 = 48
                // modes.
                if (result.count >= 51)
                    break;
                const double lambda = lambdas[which];
                // The floor of 1 rad/s keeps the root real and the later division by frequency
                // finite.
                double omega = 1.0;
                double f = 0.15915494309189535;
                if (lambda >= 1.0)
                {
                    omega = std::sqrt (lambda);
                    f = omega / (2.0 * pi);
                }
                const double x = xs[which];
                const double y = ys[which];
                const double x1 = x / std::sqrt (m1l);
                const double x2 = y / std::sqrt (m2l);

                const double kf = f / 1000.0;
                const double z =
                    x * x * (pi * spec.batterLoss * f + spec.batterHighLoss * kf * kf) +
                    y * y * (pi * spec.resonantLoss * f + spec.resonantHighLoss * kf * kf + spec.wireDamping);
                double radiation = 0.0;
                if (m >= 1)
                {
                    radiation = 0.0002 * f + 0.5 + z;
                }
                else
                {
                    const double q = (x2 - x1) * s;
                    radiation = 25.0 * portFactor * y * y + 1.2 * omega * omega * q * q / 8620.530241450393 + z;
                }

                auto& mode = result.modes[result.count];
                mode.frequency = f;
                mode.decay =
                    ((5.0 + 3.0 * m + 0.003 * f) * spec.damping * (x * x + 0.5 * y * y) + radiation) / decayDivisor;
                mode.inputGain = x1 * shapeAt (m, n, spec.strikePosition);
                // The pickup fades with distance, faster for finer shapes: at radius 0.1778 and
                // distance 0.05 the factor is about 0.51 for the first shape and 0.006 for the
                // last.
                const auto g1 = static_cast<float> (omega * omega * x1 * shapeAt (m, n, spec.batterMicPosition) *
                                                    std::exp (-k * spec.batterMicDistance));
                const auto g2 = static_cast<float> (omega * omega * x2 * shapeAt (m, n, spec.resonantMicPosition) *
                                                    std::exp (-k * spec.resonantMicDistance));
                mode.gain = g1 * static_cast<float> (std::cos (m * outputAngle));
                mode.tapGain = g2 * static_cast<float> (std::cos (m * tapAngle));
                result.shapes[result.count] = { m, n, x1, g1, g2 };
                lowest = std::min (lowest, f);
                if (m == 0 && n == 0 && which == 0)
                {
                    result.fundamentalHz = f;
                    portCoupling = std::abs (s / std::sqrt (m1l));
                }
                ++result.count;
            }
        }
    }

    if (portFactor > 0.0 && result.count < maxMembraneModes)
    {
        const double p = spec.portRadius;
        // A Helmholtz resonance: the frequency grows with the root of the port radius, so a port
        // four times as wide sounds an octave higher in the same volume.
        const double fp = 54.5901454805201 * std::sqrt (pi * p * p / (1.7 * p * volume));
        const double wp = 2.0 * pi * fp;
        const double level = portCoupling / area * portFactor;
        auto& mode = result.modes[result.count];
        mode.frequency = fp;
        mode.decay = pi * fp / 6.0 / decayDivisor;
        mode.inputGain = level * shapeAt (0, 0, spec.strikePosition);
        mode.gain = static_cast<float> (0.15 * wp * wp * level);
        mode.tapGain = static_cast<float> (1.5 * wp * wp * level);
        result.shapes[result.count] = { -1, 0, level, mode.gain, mode.tapGain };
        result.portHz = fp;
        ++result.count;
    }

    if (result.count > 0)
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < result.count; ++i)
        {
            const auto& mode = result.modes[i];
            sum += std::abs (static_cast<double> (mode.gain) * mode.inputGain) / (2.0 * pi * mode.frequency);
        }
        const float scale = sum > 0.0 ? static_cast<float> (1.0 / sum) : 0.0f;
        for (std::size_t i = 0; i < result.count; ++i)
        {
            result.modes[i].gain *= scale;
            result.modes[i].tapGain *= scale;
            // orientStrike rebuilds the gains from these pickups, so they need the same scale, or
            // the first stroke would undo it.
            result.shapes[i].outputPickup *= scale;
            result.shapes[i].tapPickup *= scale;
        }
    }
    result.lowestHz = lowest;
    return result;
}

void orientStrike (MembraneModes& modes, double position, double angle) noexcept
{
    prepareBesselTable();
    for (std::size_t i = 0; i < modes.count; ++i)
    {
        const ModeShape& shape = modes.shapes[i];
        auto& mode = modes.modes[i];
        // The port's order of -1 must not reach shapeAt, where it would index before the table.
        // Its output and tap gains do not depend on the angle.
        if (shape.order < 0)
        {
            mode.inputGain = shape.coupling * shapeAt (0, 0, position);
            continue;
        }
        // Starts from the stored coupling and pickups, not from the last gains, so strokes do not
        // build on each other. Order 1 struck at 20 degrees gets an output factor of 1 and a tap
        // factor of 0.94.
        mode.inputGain = shape.coupling * shapeAt (shape.order, shape.zero, position);
        mode.gain = shape.outputPickup * static_cast<float> (std::cos (shape.order * (outputAngle - angle)));
        mode.tapGain = shape.tapPickup * static_cast<float> (std::cos (shape.order * (tapAngle - angle)));
    }
}

double tensionForFundamental (double fundamental, double radius, double density) noexcept
{
    // Inverts the frequency formula of an ideal head, so tension grows with the square of the
    // pitch: 100 Hz at radius 0.1778 and density 0.25 needs about 540 N/m. The air load moves the
    // coupled mode off this value.
    const double speed = 2.0 * pi * radius * fundamental / 2.4048;
    return density * speed * speed;
}

double batterDecayAt (const MembraneSpec& spec, double frequency) noexcept
{
    const double k = frequency / 1000.0;
    // Counts the batter alone, without resonant head or radiation: the default spec at 1000 Hz
    // gives 18.85 + 2 = 20.85 per second.
    return ((10.0 + 0.004 * frequency) * spec.damping + pi * spec.batterLoss * frequency +
            spec.batterHighLoss * k * k) /
           std::max (0.05, spec.decay);
}
} // namespace nq::drums
