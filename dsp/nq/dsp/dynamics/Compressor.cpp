#include "Compressor.h"
#include "nq/dsp/core/Preconditions.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::dynamics
{
Compressor::Compressor()
    // Rings for no look-ahead, so that prepare(sampleRate) alone never allocates.
    : ringLeft (1, 0.0f), ringRight (1, 0.0f)
{
}

void Compressor::prepare (double newSampleRate, double maxLookaheadMs)
{
    sampleRate = newSampleRate;
    maxLookahead = static_cast<std::size_t> (std::ceil (std::max (0.0, maxLookaheadMs) * 0.001 * sampleRate));
    lookahead = std::min (lookahead, maxLookahead);
    ringLeft.assign (maxLookahead + 1, 0.0f);
    ringRight.assign (maxLookahead + 1, 0.0f);
    writePosition = 0;
    follower.prepare (sampleRate);
    detector.prepare (sampleRate);
    reset();
}

void Compressor::reset() noexcept
{
    follower.reset();
    std::fill (ringLeft.begin(), ringLeft.end(), 0.0f);
    std::fill (ringRight.begin(), ringRight.end(), 0.0f);
    writePosition = 0;
    detector.reset();
    currentReductionDb = 0.0f;
}

void Compressor::setLookaheadSamples (std::size_t samples) noexcept
{
    lookahead = std::min (samples, maxLookahead);
}

void Compressor::setMix (float newMix) noexcept
{
    mix = std::clamp (newMix, 0.0f, 1.0f);
}

float Compressor::getAutoMakeupDb() const noexcept
{
    return autoMakeup ? -0.5f * computer.computeGainReductionDb (0.0f) : 0.0f;
}

void Compressor::process (std::span<float> left, std::span<float> right,
                          std::span<const float> keyLeft, std::span<const float> keyRight) noexcept
{
    const float totalMakeupDb = makeupDb + getAutoMakeupDb();
    const float makeup = totalMakeupDb > -100.0f ? std::pow (10.0f, 0.05f * totalMakeupDb) : 0.0f;
    const bool filtered = detector.isOn();
    // A key clearly below the knee gets no reduction and needs no logarithm;
    // the margin covers the rounding of the level in dB.
    const float kneeStartDb = computer.getThresholdDb() - 0.5f * computer.getKneeDb();
    const float quietBelow = kneeStartDb > -99.0f ? std::pow (10.0f, 0.05f * kneeStartDb) * 0.999f : 0.0f;
    const std::size_t length = ringLeft.size();
    const std::size_t n = left.size();
    NQ_DSP_EXPECTS (right.size() >= n && keyLeft.size() >= n && keyRight.size() >= n);

    for (std::size_t j = 0; j < n; ++j)
    {
        float kL = keyLeft[j];
        float kR = keyRight[j];
        if (filtered)
            detector.processSample (kL, kR);
        const float p = std::max (std::abs (kL), std::abs (kR));
        float reduction = -0.0f; // what the computer gives below the knee
        if (!(p < quietBelow))
        {
            const float levelDb = p > 0.0f ? std::max (20.0f * std::log10 (p), -100.0f) : -100.0f;
            reduction = -computer.computeGainReductionDb (levelDb);
        }
        const float e = follower.processSample (reduction);

        ringLeft[writePosition] = left[j];
        ringRight[writePosition] = right[j];
        const std::size_t readPosition =
            writePosition >= lookahead ? writePosition - lookahead : writePosition + length - lookahead;
        const float delayedLeft = ringLeft[readPosition];
        const float delayedRight = ringRight[readPosition];
        writePosition = writePosition + 1 == length ? 0 : writePosition + 1;

        // pow(10, -0) is exactly 1: no reduction needs no pow.
        const float wet = e == 0.0f ? makeup : e < 100.0f ? std::pow (10.0f, -0.05f * e) * makeup
                                                          : 0.0f;
        // At full mix the wet gain is used as it is, so the result is bit-exact
        // with a compressor that has no mix control.
        const float g = mix >= 1.0f ? wet : (wet - 1.0f) * mix + 1.0f;
        left[j] = delayedLeft * g;
        right[j] = delayedRight * g;
    }
    currentReductionDb = -follower.getCurrentValue();
}

void Compressor::process (std::span<float> left, std::span<float> right) noexcept
{
    process (left, right, left, right);
}
} // namespace nq::dsp::dynamics
