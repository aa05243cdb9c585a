/*
 * Computes the five biquad coefficients of a high or low shelf in double, keeping no state between
 * calls.
 */
#include "nq/dsp/filters/AmpShelf.h"

#include <cmath>
#include <numbers>

namespace nq::dsp::filters
{
BiquadCoefficients<float> ampShelf (bool high, double hz, double sampleRate, double gainDb) noexcept
{
    // a is the square root of the shelf's linear gain: 12 dB gives a = 1.995 and a plateau of a *
    // a = 3.98, while 0 dB gives a = 1 and equal numerator and denominator.
    const double a = std::pow (10.0, gainDb / 40.0), w0 = 2.0 * std::numbers::pi * hz / sampleRate;
    const double cw = std::cos (w0), alpha = std::sin (w0) / 1.414, root = 2.0 * std::sqrt (a) * alpha;
    double b0, b1, b2, a0, a1, a2;
    if (high)
    {
        b0 = a * ((a + 1.0) + (a - 1.0) * cw + root);
        b1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * cw);
        b2 = a * ((a + 1.0) + (a - 1.0) * cw - root);
        a0 = (a + 1.0) - (a - 1.0) * cw + root;
        a1 = 2.0 * ((a - 1.0) - (a + 1.0) * cw);
        a2 = (a + 1.0) - (a - 1.0) * cw - root;
    }
    else
    {
        b0 = a * ((a + 1.0) - (a - 1.0) * cw + root);
        b1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * cw);
        b2 = a * ((a + 1.0) - (a - 1.0) * cw - root);
        a0 = (a + 1.0) + (a - 1.0) * cw + root;
        a1 = -2.0 * ((a - 1.0) + (a + 1.0) * cw);
        a2 = (a + 1.0) + (a - 1.0) * cw - root;
    }
    // Dividing by a0 makes the leading feedback coefficient 1, so it isn't returned.
    return { (float)(b0 / a0), (float)(b1 / a0), (float)(b2 / a0), (float)(a1 / a0), (float)(a2 / a0) };
}
} // namespace nq::dsp::filters
