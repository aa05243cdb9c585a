#include "nq/sfz/SincTable.h"

#include <numbers>
#include <vector>

namespace nq::sfz
{
namespace
{
// Kaiser's beta for this length: the stop band's floor, traded against the width of the transition.
constexpr double beta = 6.3;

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

double kernel (double x)
{
    constexpr double width = SincTable::halfWidth;
    if (std::abs (x) >= width)
        return 0.0;
    const double sinc = x == 0.0 ? 1.0 : std::sin (std::numbers::pi * x) / (std::numbers::pi * x);
    const double r = x / width;
    return sinc * besselI0 (beta * std::sqrt (1.0 - r * r)) / besselI0 (beta);
}
} // namespace

const SincTable& SincTable::get()
{
    static const SincTable table;
    return table;
}

SincTable::SincTable()
{
    for (int i = 0; i < flatSize; ++i)
        flat[static_cast<std::size_t> (i)] = static_cast<float> (kernel (static_cast<double> (i - padding) / phases - halfWidth));
    // Row p holds the kernel for a point p / phases past frame 0, at frames -halfWidth + 1 .. halfWidth;
    // each row sums to exactly 1, so a constant passes unchanged whatever the fraction.
    std::vector<std::array<double, taps>> exact (phases + 1);
    for (int p = 0; p <= phases; ++p)
    {
        double sum = 0.0;
        for (int t = 0; t < taps; ++t)
            sum += exact[static_cast<std::size_t> (p)][static_cast<std::size_t> (t)] = kernel (t - halfWidth + 1 - static_cast<double> (p) / phases);
        for (auto& value : exact[static_cast<std::size_t> (p)])
            value /= sum;
    }
    for (std::size_t p = 0; p < static_cast<std::size_t> (phases); ++p)
        for (std::size_t t = 0; t < static_cast<std::size_t> (taps); ++t)
        {
            rows[p][t] = static_cast<float> (exact[p][t]);
            slopes[p][t] = static_cast<float> (exact[p + 1][t] - exact[p][t]);
        }
}
} // namespace nq::sfz
