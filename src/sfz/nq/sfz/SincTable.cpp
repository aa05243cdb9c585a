#include "nq/sfz/SincTable.h"

#include <numbers>

namespace nq::sfz
{
namespace
{
double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; term > 1.0e-14 * sum; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

double kernel (double x, int halfWidth, double beta, double cutoff)
{
    if (std::abs (x) >= halfWidth)
        return 0.0;
    const double y = 2.0 * cutoff * x;
    const double sinc = y == 0.0 ? 1.0 : std::sin (std::numbers::pi * y) / (std::numbers::pi * y);
    const double r = x / halfWidth;
    return sinc * besselI0 (beta * std::sqrt (1.0 - r * r)) / besselI0 (beta);
}
} // namespace

const SincTable& SincTable::forRate (double rate, bool imagesHeard)
{
    // Kaiser's beta for each length: the stop band's floor, traded against the width of the transition.
    // Where images are heard the cut-off sits below half the rate, 40 dB down by there.
    static const SincTable wide (22, 6.3, 0.5), narrow (13, 6.3, 0.5), wideBelow (maxHalfWidth, 6.3, 0.479),
        narrowBelow (26, 6.3, 0.465);
    if (imagesHeard)
        return rate >= 47999.0 ? narrowBelow : wideBelow;
    return rate >= 47999.0 ? narrow : wide;
}

SincTable::SincTable (int width, double beta, double cutoff) : halfWidth (width), taps ((2 * width + 3) / 4 * 4)
{
    const int flatSize = 2 * halfWidth * phases + 2 * padding + 2;
    flat.resize ((std::size_t)flatSize);
    for (int i = 0; i < flatSize; ++i)
        flat[(std::size_t)i] = static_cast<float> (
            kernel (static_cast<double> (i - padding) / phases - halfWidth, halfWidth, beta, cutoff));
    flatSlope.resize (flat.size());
    for (std::size_t i = 0; i + 1 < flat.size(); ++i)
        flatSlope[i] = flat[i + 1] - flat[i];

    // Row p holds the kernel for a point p / phases past frame 0, at frames -halfWidth + 1 onwards;
    // each row sums to exactly 1, so a constant passes unchanged whatever the fraction.
    std::vector<std::vector<double>> exact ((std::size_t)phases + 1, std::vector<double> ((std::size_t)taps));
    for (int p = 0; p <= phases; ++p)
    {
        auto& r = exact[(std::size_t)p];
        double sum = 0.0;
        for (int t = 0; t < taps; ++t)
            sum += r[(std::size_t)t] =
                kernel (t - halfWidth + 1 - static_cast<double> (p) / phases, halfWidth, beta, cutoff);
        for (auto& value : r)
            value /= sum;
    }
    rows.resize ((std::size_t) (phases * taps));
    slopes.resize (rows.size());
    for (std::size_t p = 0; p < (std::size_t)phases; ++p)
        for (std::size_t t = 0; t < (std::size_t)taps; ++t)
        {
            rows[p * (std::size_t)taps + t] = static_cast<float> (exact[p][t]);
            slopes[p * (std::size_t)taps + t] = static_cast<float> (exact[p + 1][t] - exact[p][t]);
        }
}
} // namespace nq::sfz
