/*
 * Delays the audio in two rings while the gain is worked out from the samples still to come. Each
 * input peak passes a sliding maximum, becomes a linear reduction (0 for none, 1 for silence), is
 * held by the release followers and smoothed by a moving average. The resulting gain meets the
 * delayed sample, where a last check enforces the ceiling. prepare() has to run before process(),
 * since it sizes the rings.
 */
#include "nq/dsp/dynamics/Limiter.h"
#include "nq/dsp/core/Preconditions.h"

#include "nq/dsp/core/Decibels.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::dynamics
{
void Limiter::prepare (double sampleRate, double lookaheadMs)
{
    // Rounded up so that the look-ahead is not shorter than asked: 5 ms at 44100 Hz is 220.5, so
    // 221 samples.
    latency = static_cast<std::size_t> (std::ceil (std::max (0.0, lookaheadMs) * 0.001 * sampleRate));
    ringLeft.assign (latency + 1, 0.0f);
    ringRight.assign (latency + 1, 0.0f);
    writePosition = 0;
    // The extra slot covers the current sample as well as the delay, so a peak still counts when
    // it leaves the ring.
    window.prepare (latency + 1);
    // Five samples shorter than the delay, so the average has filled with the full reduction
    // before the peak comes out. A latency of 221 gives 216; 6 or less gives 1, which means no
    // smoothing.
    averageRing.assign (std::max<std::size_t> (latency, 6) - 5, 0.0f);
    release.prepare (sampleRate);
    // The reduction has to jump up at once; the ramp down in gain comes from the average alone.
    release.setAttackMs (0.0);
    slowRelease.prepare (sampleRate);
    slowRelease.setAttackMs (80.0);
    slowRelease.setReleaseMs (800.0);
    reset();
}

void Limiter::reset() noexcept
{
    std::fill (ringLeft.begin(), ringLeft.end(), 0.0f);
    std::fill (ringRight.begin(), ringRight.end(), 0.0f);
    writePosition = 0;
    truePeakLeft.reset();
    truePeakRight.reset();
    window.reset();
    std::fill (averageRing.begin(), averageRing.end(), 0.0f);
    averageSum = 0.0;
    averagePosition = 0;
    release.reset();
    slowRelease.reset();
    currentReductionDb = 0.0f;
}

void Limiter::setCeilingDb (float dB) noexcept { ceiling = decibelsToGain (dB); }

void Limiter::process (std::span<float> left, std::span<float> right) noexcept
{
    const std::size_t n = left.size();
    NQ_DSP_EXPECTS (right.size() >= n);
    NQ_DSP_EXPECTS (!ringLeft.empty()); // prepared
    if (ringLeft.empty()) // not prepared: nothing to delay with
        return;
    if (n == 0)
    {
        currentReductionDb = 0.0f;
        return;
    }
    const std::size_t length = ringLeft.size();
    const std::size_t averageLength = averageRing.size();
    float g = 1.0f;
    for (std::size_t j = 0; j < n; ++j)
    {
        // The meters' history always moves on, so that it is current when true peak is switched on.
        truePeakRight.push (right[j]);
        truePeakLeft.push (left[j]);
        const float samplePeak = std::max (std::abs (right[j]), std::abs (left[j]));
        const float p =
            truePeak ? std::max ({ truePeakRight.currentPeak(), truePeakLeft.currentPeak(), samplePeak }) : samplePeak;

        const float m = window.push (p);
        // A peak of 2 against a ceiling of 1 gives 0.5. The test also keeps a zero peak out of the
        // division.
        const float r = m > ceiling ? 1.0f - ceiling / m : 0.0f;
        const float e1 = release.processSample (r);
        const float e2 = slowRelease.processSample (r);
        const float e = autoRelease ? std::max (e1, e2) : e1;

        averageSum += static_cast<double> (e) - averageRing[averagePosition];
        averageRing[averagePosition] = e;
        averagePosition = averagePosition + 1 == averageLength ? 0 : averagePosition + 1;
        // The running sum can end slightly below zero through rounding, which would push the gain
        // above 1.
        g = 1.0f - static_cast<float> (std::max (averageSum, 0.0) / static_cast<double> (averageLength));

        ringLeft[writePosition] = left[j];
        ringRight[writePosition] = right[j];
        // The slot after the one just written is the oldest. With latency 0 the ring has one slot,
        // so this reads the sample written above and nothing is delayed.
        const std::size_t readPosition =
            writePosition + 1 == length ? 0 : writePosition + 1; // written `latency` samples ago
        const float delayedLeft = ringLeft[readPosition];
        const float delayedRight = ringRight[readPosition];
        writePosition = writePosition + 1 == length ? 0 : writePosition + 1;

        const float q = std::max (std::abs (delayedRight), std::abs (delayedLeft));
        if (g * q > ceiling)
        {
            // With ceiling 1, g = 0.6 and a delayed peak of 2, the product 1.2 is too high and g
            // becomes 0.5. q cannot be 0 here, as the product exceeded a ceiling of at least 0.
            g = ceiling / q;
            if (g * q > ceiling) // rounding must never let a sample through above the ceiling
                g = std::nextafter (g, 0.0f);
        }
        left[j] = delayedLeft * g;
        right[j] = delayedRight * g;
    }
    currentReductionDb = gainToDecibels (g);
}
} // namespace nq::dsp::dynamics
