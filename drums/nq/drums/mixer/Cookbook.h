/*
 * Turns a frequency, an alpha and, for the peaking and shelf shapes, a gain in dB into biquad
 * coefficients. Callers first convert the frequency with omega, and every shape passes its six raw
 * terms through normalise.
 */
#pragma once

#include "nq/dsp/filters/Biquad.h"

#include <cmath>

namespace nq::drums::cookbook
{
/** The audio-EQ cookbook sections with the bandwidth given as alpha, designed in double and
    stored as float normalised to a0 = 1. The kit's filters each fix alpha their own way. */
using Coefficients = dsp::filters::BiquadCoefficients<float>;

// Radians per sample: 12000 Hz at 48000 Hz gives pi / 2.
inline double omega (double frequency, double sampleRate) noexcept
{
    return 2.0 * 3.14159265358979323846 * frequency / sampleRate;
}

// Dividing by a0 lets it be left out of the stored five values; it must not be zero.
inline Coefficients normalise (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    return { static_cast<float> (b0 / a0), static_cast<float> (b1 / a0), static_cast<float> (b2 / a0),
             static_cast<float> (a1 / a0), static_cast<float> (a2 / a0) };
}

// The numerator terms sum to zero, so a constant input is removed entirely.
inline Coefficients highPass (double w, double alpha) noexcept
{
    const double c = std::cos (w);
    return normalise ((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

// The numerator cancels at half the sample rate and the gain at 0 Hz is 1.
inline Coefficients lowPass (double w, double alpha) noexcept
{
    const double c = std::cos (w);
    return normalise ((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

// A is the square root of the linear gain, because the centre gain comes out as A * A: 12 dB gives
// A of about 2 and a gain of about 4.
inline Coefficients peaking (double w, double gainDb, double alpha) noexcept
{
    const double A = std::pow (10.0, gainDb / 40.0);
    const double c = std::cos (w);
    return normalise (1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A);
}

// The gain is A * A at 0 Hz and falls to 1 at half the sample rate.
inline Coefficients lowShelf (double w, double gainDb, double alpha) noexcept
{
    const double A = std::pow (10.0, gainDb / 40.0);
    const double c = std::cos (w);
    const double r = 2 * std::sqrt (A) * alpha;
    return normalise (A * ((A + 1) - (A - 1) * c + r), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - r),
                      (A + 1) + (A - 1) * c + r, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - r);
}

// Mirrors lowShelf by flipping the sign of the cosine terms, so the full gain lies at the top and
// 1 at 0 Hz.
inline Coefficients highShelf (double w, double gainDb, double alpha) noexcept
{
    const double A = std::pow (10.0, gainDb / 40.0);
    const double c = std::cos (w);
    const double r = 2 * std::sqrt (A) * alpha;
    return normalise (A * ((A + 1) + (A - 1) * c + r), -2 * A * ((A - 1) + (A + 1) * c),
                      A * ((A + 1) + (A - 1) * c - r), (A + 1) - (A - 1) * c + r, 2 * ((A - 1) - (A + 1) * c),
                      (A + 1) - (A - 1) * c - r);
}
} // namespace nq::drums::cookbook
