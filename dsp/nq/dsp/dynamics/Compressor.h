#pragma once

#include "nq/dsp/dynamics/DetectorHighPass.h"
#include "nq/dsp/dynamics/EnvelopeFollower.h"
#include "nq/dsp/dynamics/GainComputer.h"

#include <cstddef>
#include <span>
#include <vector>

namespace nq::dsp::dynamics
{
/** Feed-forward, stereo-linked compressor: peak detector on the audio or a
    side-chain pair, optional detector high-pass, soft-knee gain computer,
    gain-reduction follower, look-ahead delay, manual and automatic make-up
    and a dry/wet mix of the gain change.

    Each extra stage is off by default: prepared with prepare(sampleRate)
    alone, without look-ahead, detector filter, mix or automatic make-up, the
    output is exactly that of a plain soft-knee compressor with make-up. */
class Compressor
{
public:
    Compressor();

    /** Sizes the look-ahead rings (allocates when the maximum grows), prepares
        the follower, recomputes the detector filter for the new rate, resets. */
    void prepare (double sampleRate, double maxLookaheadMs = 0.0);
    /** Clears follower, rings, detector filter states and the reported reduction. */
    void reset() noexcept;

    void setThresholdDb (float dB) noexcept { computer.setThresholdDb (dB); }
    void setRatio (float ratio) noexcept { computer.setRatio (ratio); }
    void setKneeDb (float dB) noexcept { computer.setKneeDb (dB); }
    /** Time while the reduction grows; 0 or less is instantaneous. */
    void setAttackMs (double ms) noexcept { follower.setAttackMs (ms); }
    /** Time while the reduction shrinks; 0 or less is instantaneous. */
    void setReleaseMs (double ms) noexcept { follower.setReleaseMs (ms); }
    void setMakeupGainDb (float dB) noexcept { makeupDb = dB; }
    void setAutoMakeup (bool on) noexcept { autoMakeup = on; }
    /** Second-order high-pass on the key; below 20 Hz the key is unfiltered.
        An unchanged frequency does nothing, and the filter states are kept. */
    void setDetectorHighPassHz (float hz) noexcept { detector.setFrequencyHz (hz); }
    /** Held at the prepared maximum; takes effect on the next sample. */
    void setLookaheadSamples (std::size_t samples) noexcept;
    void setMix (float mix) noexcept;

    /** Half the reduction a 0 dBFS level receives, as a positive gain; 0 when off. */
    float getAutoMakeupDb() const noexcept;
    std::size_t getLatencySamples() const noexcept { return lookahead; }
    /** Reduction after the last processed block, 0 or negative dB. */
    float getCurrentGainReductionDb() const noexcept { return currentReductionDb; }
    float computeGainReductionDb (float levelDb) const noexcept { return computer.computeGainReductionDb (levelDb); }

    /** Compresses the pair in place keyed by the key pair (which may be the
        audio itself); the count is left's size, the others at least as long. */
    void process (std::span<float> left, std::span<float> right, std::span<const float> keyLeft,
                  std::span<const float> keyRight) noexcept;
    void process (std::span<float> left, std::span<float> right) noexcept;

private:
    static constexpr std::size_t chunkLength = 64;

    /** The audio through the look-ahead ring, times one gain per sample. */
    void applyGains (std::span<float> left, std::span<float> right, std::span<const float> gains) noexcept;

    GainComputer computer;
    EnvelopeFollower follower;
    DetectorHighPass detector;
    std::vector<float> ringLeft;
    std::vector<float> ringRight;
    std::size_t writePosition = 0;
    double sampleRate = 44100.0;
    std::size_t maxLookahead = 0;
    std::size_t lookahead = 0;
    float makeupDb = 0.0f;
    float mix = 1.0f;
    float currentReductionDb = 0.0f;
    bool autoMakeup = false;
};
} // namespace nq::dsp::dynamics
