#pragma once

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
    struct HighPass
    {
        float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
        void design (double hz, double sampleRate) noexcept;
        float process (float x) noexcept
        {
            const float y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };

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
