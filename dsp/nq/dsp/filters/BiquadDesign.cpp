/*
 * Turns a filter type, frequency, q and gain into the five coefficients of a second-order section,
 * and evaluates such a section's response at a chosen frequency. The design works in double
 * throughout, and toFloat narrows the finished result for the sections that process samples. The
 * magnitude functions read coefficients only, so a curve can be drawn without running or
 * disturbing a filter. Nothing here holds state, so the calls need no order.
 */
#include "nq/dsp/filters/BiquadDesign.h"

#include <cmath>
#include <numbers>

namespace nq::dsp::filters
{
BiquadCoefficients<double> designBiquad (FilterType type, double sampleRate, double frequencyHz, double q,
                                         double gainDb)
{
    // The angle per sample: 12000 Hz at 48000 gives pi / 2, so c = 0 and s = 1. The frequency must
    // stay below half the rate, because beyond it s and alpha turn negative and the poles leave
    // the unit circle.
    const double w0 = 2.0 * std::numbers::pi * frequencyHz / sampleRate;
    const double c = std::cos (w0);
    const double s = std::sin (w0);
    const double alpha = s / (2.0 * q);
    // Dividing by 40 rather than 20 makes A the square root of the linear gain. A peak then
    // reaches (1 + alpha A) / (1 + alpha / A) = A^2 at its centre: 12 dB gives A = 1.995 and A^2 =
    // 3.98.
    const double A = std::pow (10.0, gainDb / 40.0);

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
    switch (type)
    {
        case FilterType::lowPass:
            b0 = (1.0 - c) / 2.0;
            b1 = 1.0 - c;
            b2 = (1.0 - c) / 2.0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha;
            break;
        case FilterType::highPass:
            b0 = (1.0 + c) / 2.0;
            b1 = -(1.0 + c);
            b2 = (1.0 + c) / 2.0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha;
            break;
        case FilterType::bandPass:
            // Using alpha itself as b0 gives a gain of 1 at the centre for any q, so q changes
            // only the width.
            b0 = alpha;
            b1 = 0.0;
            b2 = -alpha;
            a0 = 1.0 + alpha;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha;
            break;
        case FilterType::notch:
            b0 = 1.0;
            b1 = -2.0 * c;
            b2 = 1.0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha;
            break;
        case FilterType::peak:
            b0 = 1.0 + alpha * A;
            b1 = -2.0 * c;
            b2 = 1.0 - alpha * A;
            a0 = 1.0 + alpha / A;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha / A;
            break;
        case FilterType::lowShelf:
        {
            // The low shelf's gain is A^2 at 0 Hz and 1 at half the sample rate; the high shelf
            // mirrors this.
            const double S = 2.0 * std::sqrt (A) * alpha;
            b0 = A * ((A + 1.0) - (A - 1.0) * c + S);
            b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
            b2 = A * ((A + 1.0) - (A - 1.0) * c - S);
            a0 = (A + 1.0) + (A - 1.0) * c + S;
            a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
            a2 = (A + 1.0) + (A - 1.0) * c - S;
            break;
        }
        case FilterType::highShelf:
        {
            const double S = 2.0 * std::sqrt (A) * alpha;
            b0 = A * ((A + 1.0) + (A - 1.0) * c + S);
            b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
            b2 = A * ((A + 1.0) + (A - 1.0) * c - S);
            a0 = (A + 1.0) - (A - 1.0) * c + S;
            a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
            a2 = (A + 1.0) - (A - 1.0) * c - S;
            break;
        }
        case FilterType::allPass:
            // The numerator is the denominator in reverse order, so the magnitude is 1 at every
            // frequency and only the phase turns.
            b0 = 1.0 - alpha;
            b1 = -2.0 * c;
            b2 = 1.0 + alpha;
            a0 = 1.0 + alpha;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha;
            break;
    }
    // The recurrence in Biquad has no a0, so the other five must be divided by it here.
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

BiquadCoefficients<float> toFloat (const BiquadCoefficients<double>& c)
{
    return { static_cast<float> (c.b0), static_cast<float> (c.b1), static_cast<float> (c.b2), static_cast<float> (c.a1),
             static_cast<float> (c.a2) };
}

double magnitudeDb (const BiquadCoefficients<double>& c, double frequencyHz, double sampleRate)
{
    const double w = 2.0 * std::numbers::pi * frequencyHz / sampleRate;
    const double c1 = std::cos (w), s1 = std::sin (w);
    const double c2 = std::cos (2.0 * w), s2 = std::sin (2.0 * w);
    // B(e^jw) = b0 + b1 e^-jw + b2 e^-2jw, A likewise with a0 = 1.
    const double bRe = c.b0 + c.b1 * c1 + c.b2 * c2;
    const double bIm = -(c.b1 * s1 + c.b2 * s2);
    const double aRe = 1.0 + c.a1 * c1 + c.a2 * c2;
    const double aIm = -(c.a1 * s1 + c.a2 * s2);
    const double num = bRe * bRe + bIm * bIm;
    const double den = aRe * aRe + aIm * aIm;
    // A notch at its exact centre can give num = 0, whose logarithm would be minus infinity.
    if (num <= 0.0 || den <= 0.0)
        return -120.0;
    return 10.0 * std::log10 (num / den);
}

double magnitudeDb (const BiquadCoefficients<float>& c, double frequencyHz, double sampleRate)
{
    // Widening the floats is exact, so the result includes the rounding that toFloat introduced.
    return magnitudeDb (BiquadCoefficients<double> { c.b0, c.b1, c.b2, c.a1, c.a2 }, frequencyHz, sampleRate);
}
} // namespace nq::dsp::filters
