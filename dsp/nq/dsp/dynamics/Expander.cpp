/*
 * Derives one gain for both channels from the louder key channel. The key level in dB goes through
 * the static curve, the follower smooths the resulting reduction as a positive number of dB, and
 * the smoothed value becomes a linear factor.
 */
#include "nq/dsp/dynamics/Expander.h"
#include "nq/dsp/core/Preconditions.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::dynamics
{
Expander::Expander()
{
    follower.setAttackMs (10.0);
    follower.setReleaseMs (100.0);
}

void Expander::prepare (double sampleRate) noexcept
{
    follower.prepare (sampleRate);
    reset();
}

void Expander::reset() noexcept
{
    follower.reset();
    currentReductionDb = 0.0f;
}

void Expander::setRatio (float newRatio) noexcept { ratio = std::clamp (newRatio, 1.0f, 10.0f); }

void Expander::setRangeDb (float dB) noexcept { rangeDb = std::max (dB, 0.0f); }

float Expander::computeGainReductionDb (float levelDb) const noexcept
{
    if (levelDb >= thresholdDb)
        return 0.0f;
    // With the threshold at -40 dB, a level of -50 dB gives -10 dB at ratio 2; ratio 10 would give
    // -90 dB, which a range of 40 holds at -40 dB.
    return std::max ((levelDb - thresholdDb) * (ratio - 1.0f), -rangeDb);
}

void Expander::process (std::span<float> left, std::span<float> right, std::span<const float> keyLeft,
                        std::span<const float> keyRight) noexcept
{
    NQ_DSP_EXPECTS (right.size() >= left.size() && keyLeft.size() >= left.size() && keyRight.size() >= left.size());
    for (std::size_t j = 0; j < left.size(); ++j)
    {
        const float p = std::max (std::abs (keyLeft[j]), std::abs (keyRight[j]));
        // Silence and a NaN peak both read as -100 dB, so a NaN key does not get into the
        // follower's state.
        const float level = p > 0.0f ? std::max (20.0f * std::log10 (p), -100.0f) : -100.0f;
        const float e = follower.processSample (-computeGainReductionDb (level));
        const float g = e < 100.0f ? std::pow (10.0f, -0.05f * e) : 0.0f;
        // The key at j has been read by now, so the audio may serve as its own key.
        left[j] *= g;
        right[j] *= g;
    }
    currentReductionDb = -follower.getCurrentValue();
}

void Expander::process (std::span<float> left, std::span<float> right) noexcept { process (left, right, left, right); }
} // namespace nq::dsp::dynamics
