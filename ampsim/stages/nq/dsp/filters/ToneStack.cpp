/*
 * Turns part values and three pot fractions into a third-order transfer function in s, maps that
 * to z by the bilinear transform, and evaluates either form in dB. Both prepare and setControls
 * end up in updateCoefficients, which reads the stored parts, rate and controls together, so knob
 * positions survive a prepare and parts survive a knob move. The analogue magnitude needs only the
 * ToneStackAnalog passed in, while magnitudeDb reads the digital coefficients computed last.
 */
#include "nq/dsp/filters/ToneStack.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace nq::dsp::filters
{
// l, m and t are the bass, middle and treble fractions, expected within 0 to 1 and not clamped
// here. No denominator term contains t, so the treble control moves the zeros and leaves the poles
// alone. The paired m and m * m terms in R3 * R3 combine to m * (1 - m): they vanish at both ends
// of the middle pot and peak at 0.5.
ToneStackAnalog ToneStack::makeAnalog (const ToneStackComponents& c, double l, double m, double t) noexcept
{
    const double R1 = c.r1, R2 = c.r2, R3 = c.r3, R4 = c.r4;
    const double C1 = c.c1, C2 = c.c2, C3 = c.c3;

    ToneStackAnalog h;
    h.b0 = 0.0;
    h.b1 = t * C1 * R1 + m * C3 * R3 + l * (C1 * R2 + C2 * R2) + (C1 * R3 + C2 * R3);
    h.b2 = t * (C1 * C2 * R1 * R4 + C1 * C3 * R1 * R4) - m * m * (C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3) +
           m * (C1 * C3 * R1 * R3 + C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3) +
           l * (C1 * C2 * R1 * R2 + C1 * C2 * R2 * R4 + C1 * C3 * R2 * R4) +
           l * m * (C1 * C3 * R2 * R3 + C2 * C3 * R2 * R3) +
           (C1 * C2 * R1 * R3 + C1 * C2 * R3 * R4 + C1 * C3 * R3 * R4);

    const double C123 = C1 * C2 * C3;
    h.b3 = l * m * (C123 * R1 * R2 * R3 + C123 * R2 * R3 * R4) - m * m * (C123 * R1 * R3 * R3 + C123 * R3 * R3 * R4) +
           m * (C123 * R1 * R3 * R3 + C123 * R3 * R3 * R4) + t * C123 * R1 * R3 * R4 - t * m * C123 * R1 * R3 * R4 +
           t * l * C123 * R1 * R2 * R4;

    h.a0 = 1.0;
    h.a1 = (C1 * R1 + C1 * R3 + C2 * R3 + C2 * R4 + C3 * R4) + m * C3 * R3 + l * (C1 * R2 + C2 * R2);
    h.a2 = m * (C1 * C3 * R1 * R3 - C2 * C3 * R3 * R4 + C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3) +
           l * m * (C1 * C3 * R2 * R3 + C2 * C3 * R2 * R3) - m * m * (C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3) +
           l * (C1 * C2 * R2 * R4 + C1 * C2 * R1 * R2 + C1 * C3 * R2 * R4 + C2 * C3 * R2 * R4) +
           (C1 * C2 * R1 * R4 + C1 * C3 * R1 * R4 + C1 * C2 * R3 * R4 + C1 * C2 * R1 * R3 + C1 * C3 * R3 * R4 +
            C2 * C3 * R3 * R4);
    h.a3 = l * m * (C123 * R1 * R2 * R3 + C123 * R2 * R3 * R4) - m * m * (C123 * R1 * R3 * R3 + C123 * R3 * R3 * R4) +
           m * (C123 * R3 * R3 * R4 + C123 * R1 * R3 * R3 - C123 * R1 * R3 * R4) + l * C123 * R1 * R2 * R4 +
           C123 * R1 * R3 * R4;
    return h;
}

double ToneStack::analogMagnitudeDb (const ToneStackAnalog& h, double hz) noexcept
{
    // With s = jw the even powers form the real part and the odd powers the imaginary part. b0 is
    // 0 and so is left out of n.
    const double w = 2.0 * std::numbers::pi * hz;
    const double w2 = w * w;
    const double n = (h.b2 * w2) * (h.b2 * w2) + (h.b1 * w - h.b3 * w2 * w) * (h.b1 * w - h.b3 * w2 * w);
    // The negated comparison also catches not a number, which n <= 0 would let through.
    if (!(n > 0.0))
        return -120.0;
    const double d = (h.a1 * w - h.a3 * w2 * w) * (h.a1 * w - h.a3 * w2 * w) + (h.a0 - h.a2 * w2) * (h.a0 - h.a2 * w2);
    if (!(d > 0.0))
        return -120.0;
    return 10.0 * std::log10 (n / d);
}

void ToneStack::prepare (double newSampleRate, const ToneStackComponents& newComponents) noexcept
{
    sampleRate = newSampleRate;
    components = newComponents;
    updateCoefficients();
    reset();
}

void ToneStack::setControls (float newBass, float newMiddle, float newTreble) noexcept
{
    // std::clamp would hand a not-a-number value through, so it is tested first.
    auto clamp = [] (float v) { return std::isnan (v) ? 0.0 : static_cast<double> (std::clamp (v, 0.0f, 1.0f)); };
    bass = clamp (newBass);
    middle = clamp (newMiddle);
    treble = clamp (newTreble);
    updateCoefficients();
}

void ToneStack::updateCoefficients() noexcept
{
    const auto h = makeAnalog (components, bass, middle, treble);
    // Substitutes s = c * (1 - z^-1) / (1 + z^-1) and multiplies through by (1 + z^-1)^3; the
    // factors 1 and 3 and the signs below come from that expansion. Dividing by a makes the
    // leading denominator coefficient 1, as processSample assumes.
    const double c = 2.0 * sampleRate;
    const double c2 = c * c;
    const double c3 = c2 * c;
    const double a = h.a0 + h.a1 * c + h.a2 * c2 + h.a3 * c3;
    b0 = (h.b0 + h.b1 * c + h.b2 * c2 + h.b3 * c3) / a;
    b1 = (3.0 * h.b0 + h.b1 * c - h.b2 * c2 - 3.0 * h.b3 * c3) / a;
    b2 = (3.0 * h.b0 - h.b1 * c - h.b2 * c2 + 3.0 * h.b3 * c3) / a;
    b3 = (h.b0 - h.b1 * c + h.b2 * c2 - h.b3 * c3) / a;
    a1 = (3.0 * h.a0 + h.a1 * c - h.a2 * c2 - 3.0 * h.a3 * c3) / a;
    a2 = (3.0 * h.a0 - h.a1 * c - h.a2 * c2 + 3.0 * h.a3 * c3) / a;
    a3 = (h.a0 - h.a1 * c + h.a2 * c2 - h.a3 * c3) / a;
}

void ToneStack::process (std::span<float> samples) noexcept
{
    for (auto& sample : samples)
        sample = processSample (sample);
}

double ToneStack::magnitudeDb (double hz) const noexcept
{
    const double w = 2.0 * std::numbers::pi * hz / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> z3 = z2 * z1;
    const auto numerator = b0 + b1 * z1 + b2 * z2 + b3 * z3;
    const auto denominator = 1.0 + a1 * z1 + a2 * z2 + a3 * z3;
    const double n = std::norm (numerator);
    const double d = std::norm (denominator);
    if (!(n > 0.0) || !(d > 0.0))
        return -120.0;
    return 10.0 * std::log10 (n / d);
}
} // namespace nq::dsp::filters
