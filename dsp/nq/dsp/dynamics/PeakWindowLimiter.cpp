/*
 * Delays a stereo pair through two rings while one shared gain reacts to the undelayed peaks. Each
 * sample's larger channel magnitude enters the window, the window maximum becomes a reduction, and
 * the smoothed reduction scales the oldest stored sample. The peak and audio rings share one write
 * position. prepare must run before process, which needs rings that are not empty.
 */
#include "nq/dsp/dynamics/PeakWindowLimiter.h"
#include "nq/dsp/core/Avx2Clones.h"
#include "nq/dsp/core/Preconditions.h"

#include "nq/dsp/core/Decibels.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::dynamics
{
void PeakWindowLimiter::prepare (double sampleRate, double lookaheadMs)
{
    // Rounded up: 1.5 ms at 44100 Hz is 66.15 samples and gives 67. A negative time counts as 0.
    latency = static_cast<std::size_t> (std::ceil (std::max (0.0, lookaheadMs) * 0.001 * sampleRate));
    ringLeft.assign (latency + 1, 0.0f);
    ringRight.assign (latency + 1, 0.0f);
    peaks.assign (latency + 1, 0.0f);
    windowMaximum.prepare (latency + 1);
    follower.prepare (sampleRate);
    follower.setAttackMs (0.0);
    reset();
}

void PeakWindowLimiter::reset() noexcept
{
    std::fill (ringLeft.begin(), ringLeft.end(), 0.0f);
    std::fill (ringRight.begin(), ringRight.end(), 0.0f);
    std::fill (peaks.begin(), peaks.end(), 0.0f);
    writePosition = 0;
    windowMaximum.reset();
    follower.reset();
    currentReductionDb = 0.0f;
}

void PeakWindowLimiter::setCeilingDb (float dB) noexcept
{
    ceiling = dB > -100.0f ? std::pow (10.0f, dB / 20.0f) : 0.0f;
}

float PeakWindowLimiter::peakInWindow() const noexcept
{
    float largest = 0.0f;
    for (const float p : peaks)
        largest = std::max (largest, p);
    return largest;
}

NQ_AVX2_CLONES void PeakWindowLimiter::process (std::span<float> left, std::span<float> right) noexcept
{
    NQ_DSP_EXPECTS (!peaks.empty()); // prepared
    if (peaks.empty())
        return;
    const std::size_t n = std::min (left.size(), right.size());
    const std::size_t length = peaks.size();
    for (std::size_t j = 0; j < n; ++j)
    {
        const float p = std::max (std::abs (left[j]), std::abs (right[j]));
        peaks[writePosition] = p;
        // Same value as a scan of `peaks`, in amortised constant time.
        const float peak = windowMaximum.push (p);
        // With a ceiling of 0.5, a peak of 2 gives a reduction of 0.75, so the gain of 0.25 brings
        // it to 0.5. The strict compare also rules out a division by zero when the ceiling is 0.
        const float target = peak > ceiling ? 1.0f - ceiling / peak : 0.0f;
        const float r = follower.processSample (target);

        // Stored before the read below: at zero latency the ring has one slot, and the sample read
        // is the one just written.
        ringLeft[writePosition] = left[j];
        ringRight[writePosition] = right[j];
        // The oldest sample sits one past the newest; a compare wraps it without a division per sample.
        const std::size_t readPosition = writePosition + 1 == length ? 0 : writePosition + 1;
        left[j] = ringLeft[readPosition] * (1.0f - r);
        right[j] = ringRight[readPosition] * (1.0f - r);
        writePosition = readPosition;
    }
    // An empty block keeps the previous meter reading.
    if (n > 0)
        currentReductionDb = gainToDecibels (1.0f - follower.getCurrentValue());
}
} // namespace nq::dsp::dynamics
