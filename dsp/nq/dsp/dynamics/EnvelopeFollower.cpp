#include "EnvelopeFollower.h"

#include <cmath>

namespace nq::dsp::dynamics
{
void EnvelopeFollower::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    attackCoefficient = coefficientForTime (attackMs);
    releaseCoefficient = coefficientForTime (releaseMs);
    reset();
}

void EnvelopeFollower::setAttackMs (double ms) noexcept
{
    attackMs = ms;
    attackCoefficient = coefficientForTime (ms);
}

void EnvelopeFollower::setReleaseMs (double ms) noexcept
{
    releaseMs = ms;
    releaseCoefficient = coefficientForTime (ms);
}

float EnvelopeFollower::coefficientForTime (double ms) const noexcept
{
    if (ms <= 0.0)
        return 0.0f;
    return static_cast<float> (std::exp (-1.0 / (ms * 0.001 * sampleRate)));
}
} // namespace nq::dsp::dynamics
