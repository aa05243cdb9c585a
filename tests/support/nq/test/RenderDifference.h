#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

namespace nq::test
{
/** How far a render is from its reference: difference power over reference power, in dB, over the
    reference's length (the render must be at least as long). */
inline double renderDifferenceDb (std::span<const float> render, std::span<const float> reference)
{
    double difference = 0.0, power = 0.0;
    for (std::size_t i = 0; i < reference.size(); ++i)
    {
        const double d = static_cast<double> (render[i]) - static_cast<double> (reference[i]);
        difference += d * d;
        power += static_cast<double> (reference[i]) * static_cast<double> (reference[i]);
    }
    return 10.0 * std::log10 (std::max (difference, 1.0e-30) / std::max (power, 1.0e-30));
}
} // namespace nq::test
