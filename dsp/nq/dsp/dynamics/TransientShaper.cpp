/*
 * Derives a gain in dB from two envelope ratios and applies it equally to both channels. The
 * larger channel magnitude feeds the fast follower, whose output feeds the slow one, and also two
 * sustain followers that differ in fall time. prepare must set the coefficients for the sample
 * rate before process runs.
 */
#include "nq/dsp/dynamics/TransientShaper.h"

#include "nq/dsp/core/Decibels.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::dynamics
{
namespace
{
// One-pole coefficient: after the given time an envelope has covered about 63% of a step.
float coefficientFor (double seconds, double sampleRate) noexcept
{
    return static_cast<float> (1.0 - std::exp (-1.0 / (seconds * sampleRate)));
}
} // namespace

void TransientShaper::prepare (double sampleRate) noexcept
{
    fast.rise = coefficientFor (0.0003, sampleRate);
    fast.fall = coefficientFor (0.1, sampleRate);
    slow.rise = coefficientFor (0.02, sampleRate);
    // An instant fall keeps slow from staying above fast, so their ratio shows onsets only. The
    // sustain pair mirrors this: both rise at once, and the longer fall keeps longSustain on top
    // during a decay.
    slow.fall = 1.0f;
    longSustain.rise = 1.0f;
    longSustain.fall = coefficientFor (0.6, sampleRate);
    shortSustain.rise = 1.0f;
    shortSustain.fall = coefficientFor (0.06, sampleRate);
    gainRise = coefficientFor (0.001, sampleRate);
    reset();
}

void TransientShaper::reset() noexcept
{
    fast.value = slow.value = longSustain.value = shortSustain.value = 0.0f;
    currentGainDb = 0.0f;
}

void TransientShaper::setAttack (float amount) noexcept { attackAmount = std::clamp (amount, -1.0f, 1.0f); }

void TransientShaper::setSustain (float amount) noexcept { sustainAmount = std::clamp (amount, -1.0f, 1.0f); }

void TransientShaper::setOutputDb (float dB) noexcept { outputGain = decibelsToGain (dB); }

void TransientShaper::process (std::span<float> left, std::span<float> right) noexcept
{
    constexpr float floor = 1.0e-5f;
    const std::size_t n = std::min (left.size(), right.size());
    for (std::size_t j = 0; j < n; ++j)
    {
        const float x = std::max (std::abs (right[j]), std::abs (left[j]));
        const float f = fast.process (x);
        const float s = slow.process (f);
        const float l = longSustain.process (x);
        const float sh = shortSustain.process (x);

        float target = 0.0f;
        // Near silence the target stays 0 dB, so noise around the floor is not shaped.
        if (l > floor)
        {
            // With f at 0.1 and s at 0.05, a is about 6 dB; an attack amount of 0.5 then asks for
            // about 3 dB of lift.
            const float a = 20.0f * std::log10 (std::max (floor, f) / std::max (floor, s));
            const float u = 20.0f * std::log10 (l / std::max (floor, sh));
            target = (a > 0.0f ? a * attackAmount : 0.0f) + (u > 0.0f ? u * sustainAmount : 0.0f);
            if (a > 0.0f || u > 0.0f)
                target = std::clamp (target, -15.0f, 15.0f);
        }
        // Gain drops take effect at once, while rises are smoothed with a 1 ms time constant.
        if (target < currentGainDb)
            currentGainDb = target;
        else
            currentGainDb += (target - currentGainDb) * gainRise;

        const float g = (currentGainDb > -100.0f ? std::pow (10.0f, 0.05f * currentGainDb) : 0.0f) * outputGain;
        left[j] *= g;
        right[j] *= g;
    }
}
} // namespace nq::dsp::dynamics
