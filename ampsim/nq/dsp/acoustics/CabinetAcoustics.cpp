/*
 * Computes the gain of a close-miked speaker at one frequency as a product of independent factors,
 * then turns that function into an impulse response. The constructor settles the geometry and the
 * reference level; after that the methods here only read the members. renderCloseMic cleans the
 * placement, works out the travel time and passes closeMagnitude to minimumPhaseResponse, which
 * calls it for many frequencies. Bad parameters are mostly replaced or clamped where they are
 * used, not rejected.
 */
#include "nq/dsp/acoustics/CabinetAcoustics.h"

#include "nq/dsp/acoustics/MinimumPhase.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::acoustics
{
namespace
{
constexpr double grilleGap = 0.015; // m from the grille cloth to the cone's rim

// Tests for finite first, because std::clamp would let a NaN through.
double clamp01 (double v) { return std::isfinite (v) ? std::clamp (v, 0.0, 1.0) : 0.0; }

double positiveOr (double v, double fallback) { return std::isfinite (v) && v > 0.0 ? v : fallback; }

// The limits keep the gain between 0.001 and about 31.6, whatever a curve contains.
double fromDb (double db) { return std::pow (10.0, std::clamp (db, -60.0, 30.0) / 20.0); }
} // namespace

double interpolateCurve (const std::vector<ResponsePoint>& curve, double hz, double fallback)
{
    if (curve.empty())
        return fallback;
    if (hz <= curve.front().frequency)
        return curve.front().value;
    if (hz >= curve.back().frequency)
        return curve.back().value;
    // With the ends handled above, a frequency inside the curve has a point on both sides, so
    // upper - 1 exists. This relies on the curve being sorted.
    const auto upper = std::upper_bound (curve.begin(), curve.end(), hz,
                                         [] (double f, const ResponsePoint& p) { return f < p.frequency; });
    const auto& b = *upper;
    const auto& a = *(upper - 1);
    // A lower point at 0 Hz has no logarithm, so the upper point's value is used instead.
    if (!(a.frequency > 0.0) || !(b.frequency > a.frequency))
        return b.value;
    // Halfway is meant in octaves: between 100 and 400 Hz, 200 Hz gives t = 0.5.
    const double t = std::log (hz / a.frequency) / std::log (b.frequency / a.frequency);
    return a.value + (b.value - a.value) * t;
}

CabinetAcoustics::CabinetAcoustics (SpeakerSpec s, CabinetSpec c, RoomSpec r)
    : speaker (std::move (s)), cabinet (std::move (c)), room (std::move (r))
{
    room.rearWallToFront = std::max (room.rearWallToFront, cabinet.depth + 0.05);
    if (cabinet.drivers.empty())
        cabinet.drivers.push_back ({ 0.0, 0.0 });

    // The curve's own level in the middle band is the reference, so every speaker plays near unity gain.
    if (!speaker.response.empty())
    {
        double sum = 0.0;
        int count = 0;
        // Steps of a constant ratio weigh each octave alike. From 300 Hz this takes 25 points, and
        // the first is always counted, so the division below is never by zero.
        for (double f = 300.0; f <= 3000.0; f *= 1.1, ++count)
            sum += interpolateCurve (speaker.response, f, 0.0);
        speakerReferenceDb = sum / count;
    }
}

ampsim::SpeakerLoadSpec CabinetAcoustics::electricalLoad() const
{
    ampsim::SpeakerLoadSpec load;
    load.reOhms = speaker.reOhms;
    load.leHenry = speaker.leHenry;
    load.resonanceHz = speaker.resonanceHz;
    load.mechanicalQ = speaker.mechanicalQ;
    // Total damping is the sum of the electrical and mechanical parts, as reciprocals of Q. A
    // total Q of 1 and a mechanical Q of 5 leave 0.8, so the electrical Q is 1.25. The cut at
    // 0.001 matches the fallback of 1000, so there is no jump between the two.
    const double inverse = 1.0 / speaker.totalQ - 1.0 / speaker.mechanicalQ;
    load.electricalQ = std::isfinite (inverse) && inverse > 1.0e-3 ? std::max (0.05, 1.0 / inverse) : 1000.0;

    const double nominals[] { 2.0, 4.0, 8.0, 16.0, 32.0 };
    // 6.7 ohms gives 8.375 and selects 8. Comparing logarithms measures the ratio, so 12.5 goes to
    // 16 rather than 8.
    const double target = std::max (speaker.reOhms, 0.1) / 0.8;
    load.nominalOhms = *std::min_element (
        std::begin (nominals), std::end (nominals),
        [target] (double a, double b) { return std::abs (std::log (a / target)) < std::abs (std::log (b / target)); });
    return load;
}

double CabinetAcoustics::speakerCurve (double hz) const
{
    if (speaker.response.empty())
        return 1.0;
    return fromDb (interpolateCurve (speaker.response, hz, speakerReferenceDb) - speakerReferenceDb);
}

// Second-order high-pass of the speaker in its box, times the losses and the resonance of the
// cabinet. At the resonance itself the high-pass gain equals q, so whatever raises q raises the
// bass there.
double CabinetAcoustics::boxResponse (double hz, double sourceImpedanceRatio) const
{
    const double qms = positiveOr (speaker.mechanicalQ, 5.0);
    const double qts = positiveOr (speaker.totalQ, 1.0);
    const double inverseQes = 1.0 / qts - 1.0 / qms;
    const double qes = inverseQes > 1.0e-9 ? 1.0 / inverseQes : 1000.0;
    // A source impedance in series with the voice coil weakens its electrical damping.
    const double qesDriven = qes * (1.0 + std::max (0.0, sourceImpedanceRatio));
    // With an electrical Q of 1.25 and a mechanical Q of 5, a ratio of 0 gives 1, while a ratio of
    // 1 doubles the electrical Q and gives about 1.67.
    double q = 1.0 / (1.0 / qms + 1.0 / qesDriven);
    double fc = positiveOr (speaker.resonanceHz, 75.0);

    const double open = cabinet.openBack ? clamp01 (cabinet.openFraction) : 0.0;
    const double boxLitres = std::max (5.0, cabinet.width * cabinet.height * cabinet.depth * 800.0);
    // The enclosed air acts as an extra spring that raises frequency and Q by the same factor. A
    // closed box of 0.6 x 0.5 x 0.28 m counts as 67.2 litres; with a Vas of 40 the factor is about
    // 1.26, moving 75 Hz to about 95 Hz. A fully open back gives 1.
    const double stiffening = std::sqrt (1.0 + (1.0 - open) * std::max (0.0, speaker.vasLitres) / boxLitres);
    fc *= stiffening;
    q *= stiffening;

    const double x = hz / fc;
    double gain = x * x / std::sqrt ((1.0 - x * x) * (1.0 - x * x) + (x / q) * (x / q));

    // The open back lets the rear wave cancel the bass below the baffle's cancellation frequency.
    if (open > 0.0)
    {
        const double cancellation = speedOfSound / (4.0 * (cabinet.depth + 0.2));
        const double y = hz / cancellation;
        gain *= (1.0 - open) + open * y / std::sqrt (1.0 + y * y);
    }

    // A standing wave across the box, weaker the better damped.
    const double standing = speedOfSound / (2.0 * std::max ({ cabinet.width, cabinet.height, 0.1 }));
    // Zero at the standing wave and growing to both sides in proportion to the frequency ratio, so
    // the boost peaks there, at 1.25 dB for a damping of 0.5.
    const double detune = 4.0 * (hz / standing - standing / hz);
    gain *= fromDb ((1.0 - clamp01 (cabinet.damping)) * 2.5 / (1.0 + detune * detune));

    // The voice coil's inductance takes the top off gently.
    const double coil =
        2.0 * std::numbers::pi * hz * std::max (0.0, speaker.leHenry) / positiveOr (speaker.reOhms, 6.7);
    // The exponent gives half the slope of a plain first-order low-pass, about 3 dB per octave far
    // up.
    return gain * std::pow (1.0 + coil * coil, -0.25);
}

// Adds up small patches of the cone with the phase of their distance to the microphone, then
// divides by the same sum without phase or breakup. The result is near 1 at low frequencies and
// never above it, so position changes the tone here but not the level.
double CabinetAcoustics::coneSum (const MicPlacement& placement, const RenderSettings& settings, double hz) const
{
    const double radius = positiveOr (speaker.coneRadius, 0.122);
    const double cap = std::clamp (speaker.dustCapRadius, 0.0, radius);
    const double depth = std::max (0.0, speaker.coneDepth);
    const int rings = std::clamp (settings.coneRings, 1, 64);
    const int outer = std::clamp (settings.outerRingSegments, 1, 256);
    const double micZ = std::max (0.0, placement.distance) + grilleGap;
    const double k = 2.0 * std::numbers::pi * hz / speedOfSound;
    const double breakup = hz > speaker.decouplingHz ? hz / positiveOr (speaker.decouplingHz, 1200.0) - 1.0 : 0.0;

    double re = 0.0, im = 0.0, still = 0.0;
    for (int ring = 0; ring < rings; ++ring)
    {
        const double rho = radius * (ring + 0.5) / rings;
        // Outer rings get more segments so that patches stay comparable in size: with 10 rings and
        // 20 outer segments the count runs from 2 to 20.
        const int segments = std::max (1, (int)std::lround ((double)outer * (ring + 1) / rings));
        const double area = 2.0 * std::numbers::pi * rho * (radius / rings) / segments;
        // The dust cap lies at full depth, and the cone rises in a straight line from its edge to
        // zero at the rim.
        const double sink = rho <= cap ? depth : depth * (1.0 - (rho - cap) / std::max (radius - cap, 1.0e-6));
        // Above the decoupling frequency the outer cone stops radiating; the dust cap keeps going.
        const double weight = area * std::exp (-2.0 * breakup * (rho / radius) * (rho / radius));
        for (int segment = 0; segment < segments; ++segment)
        {
            // Every other ring is turned by half a segment so that patches do not line up along
            // the same radii.
            const double phi = 2.0 * std::numbers::pi * (segment + 0.5 * (ring % 2)) / segments;
            const double dx = placement.lateralOffset - rho * std::cos (phi);
            const double dy = rho * std::sin (phi);
            // At least the grille gap, so r cannot be zero in the divisions below.
            const double dz = micZ + sink;
            const double r = std::sqrt (dx * dx + dy * dy + dz * dz);
            re += weight * std::cos (k * r) / r;
            im -= weight * std::sin (k * r) / r;
            still += area / r;
        }
    }
    return still > 0.0 ? std::sqrt (re * re + im * im) / still : 1.0;
}

double CabinetAcoustics::closeMagnitude (const MicSpec& mic, const MicPlacement& placement,
                                         const RenderSettings& settings, double hz) const
{
    const double k = 2.0 * std::numbers::pi * hz / speedOfSound;
    const double pattern = clamp01 (interpolateCurve (mic.pattern, hz, 0.5));
    const double theta =
        std::clamp (std::isfinite (placement.angle) ? placement.angle : 0.0, -90.0, 90.0) * std::numbers::pi / 180.0;

    // The gradient part of a directional microphone rises towards the bass close to the source.
    const double reach = std::max (0.0, placement.distance) + 0.02;
    const double proximity = std::max (0.0, mic.proximity) / std::max (k * reach, 1.0e-6);
    // Limits the rise to 20 dB, as proximity grows without bound towards 0 Hz. At 3 cm and 1 kHz
    // the gradient is about 1.48, which a pattern of 0.5 turns into 1.24 on axis.
    const double gradient = std::min (10.0, std::sqrt (1.0 + proximity * proximity));
    const double directional = std::abs (pattern + (1.0 - pattern) * std::cos (theta) * gradient);

    const double ka = k * std::max (0.0, mic.diaphragmRadius) * std::sin (std::abs (theta));
    const double offAxis = 1.0 / std::sqrt (1.0 + 4.0 * ka * ka);
    const double micResponse = fromDb (interpolateCurve (mic.response, hz, 0.0));

    return speakerCurve (hz) * boxResponse (hz, settings.sourceImpedanceRatio) * coneSum (placement, settings, hz) *
           directional * offAxis * micResponse;
}

std::vector<float> CabinetAcoustics::renderCloseMic (const MicSpec& mic, const MicPlacement& placement,
                                                     const RenderSettings& settings) const
{
    const double rate = positiveOr (settings.sampleRate, 48000.0);
    const auto length = (std::size_t)std::max (0L, std::lround (std::max (0.0, settings.closeLength) * rate));
    const double lateral = std::isfinite (placement.lateralOffset) ? placement.lateralOffset : 0.0;
    const double distance = std::isfinite (placement.distance) ? std::max (0.0, placement.distance) : 0.0;
    MicPlacement safe = placement;
    safe.lateralOffset = lateral;
    safe.distance = distance;

    // The path runs to the bottom of the cone: 3 cm from the grille on axis makes 0.085 m, or
    // about 11.9 samples at 48 kHz.
    const double path = std::sqrt (lateral * lateral + std::pow (distance + grilleGap + speaker.coneDepth, 2.0));
    const double delaySamples = path / speedOfSound * rate;
    return minimumPhaseResponse ([&] (double hz) { return closeMagnitude (mic, safe, settings, hz); }, rate,
                                 delaySamples, length);
}
} // namespace nq::dsp::acoustics
