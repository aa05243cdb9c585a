#pragma once

#include "nq/dsp/dynamics/EnvelopeFollower.h"

#include <span>

namespace nq::dsp::dynamics
{
/** Downward expansion of a stereo pair below a threshold, keyed like the
    compressor, with a ratio and a maximum range. */
class Expander
{
public:
    Expander();

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    void setThresholdDb (float dB) noexcept { thresholdDb = dB; }
    /** 1..10. */
    void setRatio (float ratio) noexcept;
    /** At least 0. */
    void setRangeDb (float dB) noexcept;
    /** How fast the gain opens (the reduction falls). */
    void setAttackMs (double ms) noexcept { follower.setReleaseMs (ms); }
    /** How fast the gain closes (the reduction grows). */
    void setReleaseMs (double ms) noexcept { follower.setAttackMs (ms); }

    /** 0 at or above the threshold, else max((level - threshold)(ratio - 1), -range). */
    float computeGainReductionDb (float levelDb) const noexcept;

    void process (std::span<float> left, std::span<float> right, std::span<const float> keyLeft,
                  std::span<const float> keyRight) noexcept;
    void process (std::span<float> left, std::span<float> right) noexcept;

    float getCurrentGainReductionDb() const noexcept { return currentReductionDb; }

private:
    EnvelopeFollower follower;
    float thresholdDb = -40.0f;
    float ratio = 2.0f;
    float rangeDb = 40.0f;
    float currentReductionDb = 0.0f;
};
} // namespace nq::dsp::dynamics
