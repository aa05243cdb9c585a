/*
 * Computes squared magnitude ratios in closed form and converts them with 10 * log10, which equals
 * 20 * log10 of the plain magnitude.
 */
#include "nq/plugins/ui/ResponseCurves.h"

#include <cmath>

namespace nq::plugins::ui
{

float bellDb (float frequency, float centre, float gainDb, float q) noexcept
{
    if (gainDb == 0.0f)
        return 0.0f;

    const auto w = frequency / centre;
    // At the centre `side` is 0 and num / den is a^4, so a 40th of the gain here yields exactly
    // `gainDb` there.
    const auto a = std::pow (10.0f, gainDb / 40.0f);
    const auto side = (1.0f - w * w) * (1.0f - w * w);
    const auto num = (w * a / q) * (w * a / q) + side;
    auto den = (w / (q * a)) * (w / (q * a)) + side;

    // Written negated so that NaN is caught as well as zero.
    if (!(den > 1.0e-12f))
        den = 1.0e-12f;

    return 10.0f * std::log10 (num / den);
}

float lowShelfDb (float frequency, float corner, float gainDb) noexcept
{
    const auto x = frequency / corner;
    const auto g = std::pow (10.0f, gainDb / 20.0f);
    return 10.0f * std::log10 ((g * g + x * x) / (x * x + 1.0f));
}

float highShelfDb (float frequency, float corner, float gainDb) noexcept
{
    const auto x = frequency / corner;
    const auto g = std::pow (10.0f, gainDb / 20.0f);
    return 10.0f * std::log10 ((g * g * x * x + 1.0f) / (x * x + 1.0f));
}

float highPassDb (float frequency, float cutoff) noexcept
{
    const auto x = frequency / cutoff;
    // One octave below the cutoff x4 is 0.0625, which gives about -12.3 dB.
    const auto x4 = x * x * x * x;
    auto ratio = x4 / (1.0f + x4);

    if (!(ratio > 1.0e-12f))
        ratio = 1.0e-12f;

    return 10.0f * std::log10 (ratio);
}

} // namespace nq::plugins::ui
