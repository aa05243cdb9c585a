#pragma once

#include "nq/dsp/dynamics/EnvelopeFollower.h"
#include "nq/dsp/dynamics/SlidingMaximum.h"
#include "nq/dsp/analysis/TruePeakMeter.h"

#include <cstddef>
#include <span>
#include <vector>

namespace nq::dsp::dynamics
{
/** Look-ahead brick-wall limiter for a stereo pair. The gain for each delayed sample comes
    from the largest peak in the look-ahead window (optionally the true
    peak), a release follower (optionally with a slow program-dependent one),
    a short moving average so that the gain ramps down before the peak, and a
    final guard so that no output sample exceeds the ceiling.
    PeakWindowLimiter is the plainer, cheaper variant. */
class Limiter
{
public:
    /** Latency = ceil(lookaheadMs 0.001 fs) samples; sizes the rings
        (allocates), prepares both followers, resets. The release time set
        before survives. */
    void prepare (double sampleRate, double lookaheadMs);
    void reset() noexcept;

    /** 10^(0.05 dB); -100 dB or less gives a ceiling of 0 (silence). */
    void setCeilingDb (float dB) noexcept;
    void setReleaseMs (double ms) noexcept { release.setReleaseMs (ms); }
    void setTruePeak (bool on) noexcept { truePeak = on; }
    /** The larger of the release follower and a slow 80 ms / 800 ms follower drives the gain. */
    void setAutoRelease (bool on) noexcept { autoRelease = on; }

    std::size_t getLatencySamples() const noexcept { return latency; }
    /** Gain applied to the last sample in dB, at least -100; 0 after an empty block. */
    float getCurrentGainReductionDb() const noexcept { return currentReductionDb; }

    /** Limits in place; the count is left's size (right at least as long). */
    void process (std::span<float> left, std::span<float> right) noexcept;

private:
    std::vector<float> ringLeft;
    std::vector<float> ringRight;
    std::size_t writePosition = 0;
    analysis::TruePeakMeter truePeakLeft;
    analysis::TruePeakMeter truePeakRight;
    SlidingMaximum window;
    std::vector<float> averageRing;
    double averageSum = 0.0;
    std::size_t averagePosition = 0;
    std::size_t latency = 0;
    EnvelopeFollower release;
    EnvelopeFollower slowRelease;
    float ceiling = 1.0f;
    float currentReductionDb = 0.0f;
    bool truePeak = false;
    bool autoRelease = false;
};
} // namespace nq::dsp::dynamics
