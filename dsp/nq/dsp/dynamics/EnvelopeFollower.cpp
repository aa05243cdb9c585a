/*
 * Turns smoothing times into one-pole coefficients and runs the smoother over a block. The
 * coefficients depend on the rate, so prepare() works both out again, while each time setter
 * changes one of them and keeps the running value.
 */
#include "nq/dsp/dynamics/EnvelopeFollower.h"

#include <xmmintrin.h>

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
    // With this factor the distance to a steady input shrinks to 1/e, about 37 %, in ms
    // milliseconds: 10 ms at 44100 Hz is 441 samples and gives about 0.9977.
    return static_cast<float> (std::exp (-1.0 / (ms * 0.001 * sampleRate)));
}
void EnvelopeFollower::process (std::span<float> values) noexcept
{
    // Both candidates are worked out and one is kept, which shortens the
    // chain from one sample to the next to a product, a sum and a select.
    const __m128 attack = _mm_set_ss (attackCoefficient), release = _mm_set_ss (releaseCoefficient);
    const __m128 attackRest = _mm_set_ss (1.0f - attackCoefficient),
                 releaseRest = _mm_set_ss (1.0f - releaseCoefficient);
    __m128 v = _mm_set_ss (value);
    for (auto& x : values)
    {
        const __m128 in = _mm_set_ss (x);
        const __m128 rising = _mm_cmpgt_ss (in, v);
        const __m128 up = _mm_add_ss (_mm_mul_ss (attackRest, in), _mm_mul_ss (attack, v));
        const __m128 down = _mm_add_ss (_mm_mul_ss (releaseRest, in), _mm_mul_ss (release, v));
        // The mask is all ones or all zeros, so exactly one candidate survives. An equal or NaN
        // input takes the falling side, as in processSample().
        v = _mm_or_ps (_mm_and_ps (rising, up), _mm_andnot_ps (rising, down));
        x = _mm_cvtss_f32 (v);
    }
    value = _mm_cvtss_f32 (v);
    recoverIfNotFinite();
}
} // namespace nq::dsp::dynamics
