#include "nq/te/model/VolumeLaw.h"

#include <algorithm>
#include <cmath>

namespace nq::te
{
namespace
{
constexpr float span = maximumFaderDb - minimumDb;
}

float decibelsToVolumeFaderPosition (float dB) noexcept
{
    if (!std::isfinite (dB) || dB <= minimumDb)
        return 0.0f;
    auto share = std::min (dB - minimumDb, span) / span;
    return 1.0f - std::sqrt (1.0f - share);
}

float volumeFaderPositionToDB (float position) noexcept
{
    if (!std::isfinite (position) || position <= 0.0f)
        return minimumDb;
    auto rest = 1.0f - std::min (position, 1.0f);
    return minimumDb + span * (1.0f - rest * rest);
}

float dbToGain (float dB) noexcept
{
    if (!std::isfinite (dB) || dB <= minimumDb)
        return 0.0f;
    return std::pow (10.0f, dB / 20.0f);
}

float gainToDb (float gain) noexcept
{
    if (!std::isfinite (gain) || gain <= 0.0f)
        return minimumDb;
    return std::max (minimumDb, 20.0f * std::log10 (gain));
}

PanGains getPanGains (float pan) noexcept
{
    if (!std::isfinite (pan))
        return {};
    pan = std::clamp (pan, -1.0f, 1.0f);
    constexpr float halfPi = 1.57079632679f;
    auto far = std::cos (std::abs (pan) * halfPi);
    if (pan > 0.0f)
        return { far, 1.0f };
    if (pan < 0.0f)
        return { 1.0f, far };
    return {};
}
} // namespace nq::te
