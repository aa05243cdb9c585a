/*
 * Scales three clamped normal draws per tube by the matching grade's spreads; all draws advance
 * one state, so a longer set begins with the shorter one's tubes.
 */
#include "nq/dsp/nonlinear/TubeSet.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::nonlinear
{
std::vector<TubeDeviation> makeTubeSet (std::uint64_t seed, int count, TubeMatching matching)
{
    if (count <= 0)
        return {};

    // These spreads hold for any grade other than matched or unmatched.
    double currentSpread = 0.05, biasSpread = 1.0, muSpread = 0.02;
    if (matching == TubeMatching::matched)
        currentSpread = 0.02, biasSpread = 0.3, muSpread = 0.01;
    else if (matching == TubeMatching::unmatched)
        currentSpread = 0.12, biasSpread = 3.0, muSpread = 0.05;

    std::uint64_t state = seed;
    auto uniform = [&state]
    {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The added half keeps the result at 2^-54 or more, so the logarithm below stays finite.
        return (static_cast<double> (z >> 11) + 0.5) * 0x1.0p-53;
    };
    auto normal = [&]
    {
        // Separate statements fix the order of the two draws, which a single expression would
        // leave unspecified.
        const double a = uniform();
        const double b = uniform();
        // The clamp bounds the outliers: an unmatched current factor stays within 1 ± 2.5 * 0.12,
        // or 0.7 to 1.3.
        return std::clamp (std::sqrt (-2.0 * std::log (a)) * std::cos (2.0 * std::numbers::pi * b), -2.5, 2.5);
    };

    std::vector<TubeDeviation> set;
    set.reserve (static_cast<std::size_t> (count));
    for (int i = 0; i < count; ++i)
    {
        const double gA = normal();
        const double gB = normal();
        const double gC = normal();
        set.push_back ({ 1.0 + gA * currentSpread, gB * biasSpread, 1.0 + gC * muSpread });
    }
    return set;
}
} // namespace nq::dsp::nonlinear
