#include "nq/dsp/dynamics/Compressor.h"
#include "nq/dsp/core/Preconditions.h"

#include <algorithm>
#include <array>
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

void Compressor::setLookaheadSamples (std::size_t samples) noexcept { lookahead = std::min (samples, maxLookahead); }

void Compressor::setMix (float newMix) noexcept { mix = std::clamp (newMix, 0.0f, 1.0f); }

float Compressor::getAutoMakeupDb() const noexcept
{
    return autoMakeup ? -0.5f * computer.computeGainReductionDb (0.0f) : 0.0f;
}

void Compressor::process (std::span<float> left, std::span<float> right, std::span<const float> keyLeft,
                          std::span<const float> keyRight) noexcept
{
    const float totalMakeupDb = makeupDb + getAutoMakeupDb();
    const float makeup = totalMakeupDb > -100.0f ? std::pow (10.0f, 0.05f * totalMakeupDb) : 0.0f;
    const bool filtered = detector.isOn();
    // A key clearly below the knee gets no reduction and needs no logarithm;
    // the margin covers the rounding of the level in dB.
    const float kneeStartDb = computer.getThresholdDb() - 0.5f * computer.getKneeDb();
    const float quietBelow = kneeStartDb > -99.0f ? std::pow (10.0f, 0.05f * kneeStartDb) * 0.999f : 0.0f;
    const std::size_t n = left.size();
    NQ_DSP_EXPECTS (right.size() >= n && keyLeft.size() >= n && keyRight.size() >= n);

    // A chunk at a time, in passes: the reductions the key asks for, the
    // follower over them, the gains, then the audio. Only the follower
    // carries from sample to sample, so the logarithms and powers of one
    // pass do not wait on each other.
    // Local copies: the library calls in the loops could (for all the compiler
    // knows) change the members, which would redo 1 / ratio on every sample.
    const GainComputer curve = computer;
    const float wetMix = mix;
    std::array<float, chunkLength> work;
    for (std::size_t start = 0; start < n; start += chunkLength)
    {
        const std::size_t m = std::min (chunkLength, n - start);
        for (std::size_t j = 0; j < m; ++j)
        {
            float kL = keyLeft[start + j];
            float kR = keyRight[start + j];
            if (filtered)
                detector.processSample (kL, kR);
            const float p = std::max (std::abs (kL), std::abs (kR));
            float reduction = -0.0f; // what the computer gives below the knee
            if (!(p < quietBelow))
            {
                const float levelDb = p > 0.0f ? std::max (20.0f * std::log10 (p), -100.0f) : -100.0f;
                reduction = -curve.computeGainReductionDb (levelDb);
            }
            work[j] = reduction;
        }
        follower.process (std::span (work.data(), m));
        for (std::size_t j = 0; j < m; ++j)
        {
            const float e = work[j];
            // pow(10, -0) is exactly 1: no reduction needs no pow.
            const float wet = e == 0.0f ? makeup : e < 100.0f ? std::pow (10.0f, -0.05f * e) * makeup : 0.0f;
            // At full mix the wet gain is used as it is, so the result is bit-exact
            // with a compressor that has no mix control.
            work[j] = wetMix >= 1.0f ? wet : (wet - 1.0f) * wetMix + 1.0f;
        }
        applyGains (left.subspan (start, m), right.subspan (start, m), std::span (work.data(), m));
    }
    currentReductionDb = -follower.getCurrentValue();
}

void Compressor::applyGains (std::span<float> left, std::span<float> right, std::span<const float> gains) noexcept
{
    const std::size_t m = gains.size();
    if (maxLookahead == 0)
    {
        // A one-sample ring is written and read at the same place: no delay.
        for (std::size_t j = 0; j < m; ++j)
        {
            left[j] *= gains[j];
            right[j] *= gains[j];
        }
        return;
    }
    const std::size_t length = ringLeft.size();
    if (lookahead == 0)
    {
        // Read where it writes: the ring only keeps the input for a later look-ahead, copied in runs.
        for (std::size_t done = 0; done < m;)
        {
            const std::size_t run = std::min (m - done, length - writePosition);
            std::copy_n (left.data() + done, run, ringLeft.data() + writePosition);
            std::copy_n (right.data() + done, run, ringRight.data() + writePosition);
            writePosition = writePosition + run == length ? 0 : writePosition + run;
            done += run;
        }
        for (std::size_t j = 0; j < m; ++j)
        {
            left[j] *= gains[j];
            right[j] *= gains[j];
        }
        return;
    }
    for (std::size_t j = 0; j < m; ++j)
    {
        ringLeft[writePosition] = left[j];
        ringRight[writePosition] = right[j];
        const std::size_t readPosition =
            writePosition >= lookahead ? writePosition - lookahead : writePosition + length - lookahead;
        left[j] = ringLeft[readPosition] * gains[j];
        right[j] = ringRight[readPosition] * gains[j];
        writePosition = writePosition + 1 == length ? 0 : writePosition + 1;
    }
}

void Compressor::process (std::span<float> left, std::span<float> right) noexcept
{
    process (left, right, left, right);
}
} // namespace nq::dsp::dynamics
