#include "nq/ampsim/mixing/PanGains.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::ampsim
{
// A pan that is not finite counts as centre, since clamp would let a NaN through. In stereo only
// one angle leaves its rest position: at pan 0.5 the left channel splits into 0.707 and 0.707 of
// the gain while the right stays put.
PanGains PanGains::make (float gain, float pan, bool stereo) noexcept
{
    const float p = std::clamp (std::isfinite (pan) ? pan : 0.0f, -1.0f, 1.0f);
    constexpr float quarterPi = std::numbers::pi_v<float> * 0.25f;
    constexpr float halfPi = std::numbers::pi_v<float> * 0.5f;
    if (!stereo)
    {
        const float theta = (p + 1.0f) * quarterPi;
        return { gain * std::cos (theta), gain * std::sin (theta), 0.0f, 0.0f };
    }
    const float thetaA = std::max (p, 0.0f) * halfPi;
    const float thetaB = (1.0f + std::min (p, 0.0f)) * halfPi;
    return { gain * std::cos (thetaA), gain * std::sin (thetaA), gain * std::cos (thetaB), gain * std::sin (thetaB) };
}

float pathGain (float levelDb, bool muted) noexcept
{
    if (muted)
        return 0.0f;
    return levelDb <= -60.0f ? 0.0f : std::pow (10.0f, levelDb / 20.0f);
}

void PanRamp::begin (const PanGains& target, int numSamples) noexcept
{
    // The old target is the new start, which keeps the gains continuous between blocks. The count
    // of at least 1 protects the division in at.
    from = started ? to : target;
    to = target;
    started = true;
    count = static_cast<float> (std::max (numSamples, 1));
}
} // namespace nq::ampsim
