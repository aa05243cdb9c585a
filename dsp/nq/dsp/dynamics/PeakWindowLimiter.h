#pragma once

#include "nq/dsp/dynamics/EnvelopeFollower.h"
#include "nq/dsp/dynamics/SlidingMaximum.h"

#include <cstddef>
#include <span>
#include <vector>

namespace nq::dsp::dynamics
{
/** A plain look-ahead limiter: the gain comes straight from the largest
    per-sample peak in the look-ahead window through one release follower
    with an instant attack, without true peak, slow release or gain
    averaging (Limiter has those). The window of recent peaks can be read
    with peakInWindow. */
class PeakWindowLimiter
{
public:
    /** Latency = ceil(lookaheadMs 0.001 fs); rings and window of latency + 1
        (allocates); follower prepared with an instant attack; reset. */
    void prepare (double sampleRate, double lookaheadMs);
    void reset() noexcept;

    /** 10^(dB/20); -100 dB or less gives 0. */
    void setCeilingDb (float dB) noexcept;
    void setReleaseMs (double ms) noexcept { follower.setReleaseMs (ms); }

    std::size_t getLatencySamples() const noexcept { return latency; }
    /** 20 log10 of the last gain, at least -100 dB; 0 after reset. */
    float getCurrentGainReductionDb() const noexcept { return currentReductionDb; }
    /** Largest value in the window of recent per-sample peaks; 0 when empty. */
    float peakInWindow() const noexcept;

    /** Limits the pair in place (count = the shorter span), the audio delayed by the latency. */
    void process (std::span<float> left, std::span<float> right) noexcept;

private:
    std::vector<float> ringLeft;
    std::vector<float> ringRight;
    std::vector<float> peaks;
    std::size_t writePosition = 0;
    SlidingMaximum windowMaximum;
    std::size_t latency = 0;
    EnvelopeFollower follower;
    float ceiling = 1.0f;
    float currentReductionDb = 0.0f;
};
} // namespace nq::dsp::dynamics
