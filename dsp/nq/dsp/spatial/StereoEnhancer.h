#pragma once

#include "nq/dsp/filters/Biquad.h"

#include <cstddef>
#include <span>
#include <vector>

namespace nq::dsp::spatial
{
/** Mid/side width (0..2), optional mono bass, a delayed and high-passed copy
    of the mid added to the side, and the output's left/right correlation. */
class StereoEnhancer
{
public:
    /** Allocates the 13 ms mid delay. */
    void prepare (double sampleRate);
    void reset() noexcept;
    void setWidth (float value) noexcept;
    void setEnhance (float value) noexcept;
    /** Below 20 Hz the bass stays stereo. */
    void setBassMonoHz (float hz) noexcept;
    /** In place over the length of the left span (the right must be as long). */
    void process (std::span<float> left, std::span<float> right) noexcept;
    /** Smoothed correlation of the output, −1..1; 0 for silence. */
    float getCorrelation() const noexcept;

private:
    using HighPass = filters::Biquad<float>;

    double sampleRate = 48000.0;
    float width = 1.0f;
    float bassMonoHz = 0.0f;
    float enhance = 0.0f;
    HighPass bassMono;
    HighPass enhanceFilter;
    std::vector<float> midDelay = std::vector<float> (1, 0.0f);
    std::size_t writeIndex = 0;
    std::size_t delayLength = 0;
    float correlationSmoothing = 0.0f;
    float cross = 0.0f, leftPower = 0.0f, rightPower = 0.0f;
};
} // namespace nq::dsp::spatial
