#include "nq/dsp/spatial/StereoEnhancer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::spatial
{
void StereoEnhancer::HighPass::design (double hz, double sampleRate) noexcept
{
    const double w = 2.0 * std::numbers::pi * hz / sampleRate;
    const double c = std::cos (w);
    const double alpha = std::sin (w) / 1.414;
    b0 = static_cast<float> (0.5 * (1.0 + c) / (1.0 + alpha));
    b1 = static_cast<float> (-(1.0 + c) / (1.0 + alpha));
    b2 = b0;
    a1 = static_cast<float> (-2.0 * c / (1.0 + alpha));
    a2 = static_cast<float> ((1.0 - alpha) / (1.0 + alpha));
}

void StereoEnhancer::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    delayLength = static_cast<std::size_t> (0.013 * sampleRate);
    midDelay.assign (delayLength + 1, 0.0f);
    writeIndex = 0;
    enhanceFilter.design (250.0, sampleRate);
    correlationSmoothing = static_cast<float> (std::exp (-1.0 / (0.3 * sampleRate)));
    if (bassMonoHz >= 20.0f)
        bassMono.design (std::min (static_cast<double> (bassMonoHz), 0.45 * sampleRate), sampleRate);
    reset();
}

void StereoEnhancer::reset() noexcept
{
    bassMono.z1 = bassMono.z2 = 0.0f;
    enhanceFilter.z1 = enhanceFilter.z2 = 0.0f;
    std::fill (midDelay.begin(), midDelay.end(), 0.0f);
    writeIndex = 0;
    cross = leftPower = rightPower = 0.0f;
}

void StereoEnhancer::setWidth (float value) noexcept { width = std::clamp (value, 0.0f, 2.0f); }
void StereoEnhancer::setEnhance (float value) noexcept { enhance = std::clamp (value, 0.0f, 1.0f); }

void StereoEnhancer::setBassMonoHz (float hz) noexcept
{
    if (hz == bassMonoHz)
        return;
    if (bassMonoHz < 20.0f)
        bassMono.z1 = bassMono.z2 = 0.0f;
    bassMonoHz = hz;
    if (hz >= 20.0f)
        bassMono.design (std::min (static_cast<double> (hz), 0.45 * sampleRate), sampleRate);
}

void StereoEnhancer::process (std::span<float> left, std::span<float> right) noexcept
{
    const std::size_t n = std::min (left.size(), right.size());
    const std::size_t size = midDelay.size();
    const float k = correlationSmoothing;
    const bool monoBass = bassMonoHz >= 20.0f;
    for (std::size_t i = 0; i < n; ++i)
    {
        const float mid = (left[i] + right[i]) * 0.5f;
        float side = (left[i] - right[i]) * 0.5f * width;
        if (monoBass)
            side = bassMono.process (side);
        midDelay[writeIndex] = mid;
        const float delayed = midDelay[(writeIndex + size - delayLength) % size];
        writeIndex = (writeIndex + 1) % size;
        const float e = side + enhance * enhanceFilter.process (delayed);
        const float l = mid + e;
        const float r = mid - e;
        left[i] = l;
        right[i] = r;
        cross = k * cross + (1.0f - k) * l * r;
        leftPower = k * leftPower + (1.0f - k) * l * l;
        rightPower = k * rightPower + (1.0f - k) * r * r;
    }
}

float StereoEnhancer::getCorrelation() const noexcept
{
    const float d = std::sqrt (leftPower * rightPower);
    return d > 1.0e-12f ? std::clamp (cross / d, -1.0f, 1.0f) : 0.0f;
}
} // namespace nq::dsp::spatial
