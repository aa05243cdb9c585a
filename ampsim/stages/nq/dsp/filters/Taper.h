#pragma once

#include <algorithm>
#include <cmath>

namespace nq::dsp::filters
{
/** The pot tapers of the amp and its tone networks. */
enum class Taper : int
{
    linear = 0,
    audio = 1, // (81^x - 1) / 80
    reverseAudio = 2, // 1 - (81^(1-x) - 1) / 80
    toggle = 3 // 0 below 0.5, else 1
};

/** A control position from 0 to 1 through a taper; positions outside [0, 1] are clamped, not a number is 0. */
inline float applyTaper (int taper, float x) noexcept
{
    const float p = std::isnan (x) ? 0.0f : std::clamp (x, 0.0f, 1.0f);
    switch (taper)
    {
        case static_cast<int> (Taper::audio): return (std::pow (81.0f, p) - 1.0f) / 80.0f;
        case static_cast<int> (Taper::reverseAudio): return 1.0f - (std::pow (81.0f, 1.0f - p) - 1.0f) / 80.0f;
        case static_cast<int> (Taper::toggle): return p < 0.5f ? 0.0f : 1.0f;
        default: return p;
    }
}
} // namespace nq::dsp::filters
