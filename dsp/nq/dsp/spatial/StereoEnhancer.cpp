/*
 * Widens a stereo signal in place by scaling its side part, optionally high-passing it so the bass
 * becomes mono, and adding a delayed, high-passed copy of the mid. That sum goes to the left with
 * a plus and to the right with a minus, so it cancels in a mono mix. process also smooths the
 * products of its outputs, from which getCorrelation computes its result.
 */
#include "nq/dsp/spatial/StereoEnhancer.h"

#include "nq/dsp/filters/BiquadDesign.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::spatial
{
namespace
{
void designHighPass (filters::Biquad<float>& filter, double hz, double sampleRate)
{
    filter.setCoefficients (
        filters::toFloat (filters::designBiquad (filters::FilterType::highPass, sampleRate, hz, 0.707)));
}
} // namespace

void StereoEnhancer::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    delayLength = static_cast<std::size_t> (0.013 * sampleRate);
    // One slot more than the delay, so the newest sample and the one delayLength back fit
    // together.
    midDelay.assign (delayLength + 1, 0.0f);
    writeIndex = 0;
    designHighPass (enhanceFilter, 250.0, sampleRate);
    correlationSmoothing = static_cast<float> (std::exp (-1.0 / (0.3 * sampleRate)));
    if (bassMonoHz >= 20.0f)
        designHighPass (bassMono, std::min (static_cast<double> (bassMonoHz), 0.45 * sampleRate), sampleRate);
    reset();
}

void StereoEnhancer::reset() noexcept
{
    bassMono.reset();
    enhanceFilter.reset();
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
    // process bypasses the filter below 20 Hz, so its state is stale when it is switched on again.
    if (bassMonoHz < 20.0f)
        bassMono.reset();
    bassMonoHz = hz;
    if (hz >= 20.0f)
        designHighPass (bassMono, std::min (static_cast<double> (hz), 0.45 * sampleRate), sampleRate);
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
            side = bassMono.processSample (side);
        midDelay[writeIndex] = mid;
        // Adding size first keeps the unsigned difference from wrapping: size 5, delay 4 and index
        // 1 read slot 2.
        const float delayed = midDelay[(writeIndex + size - delayLength) % size];
        writeIndex = (writeIndex + 1) % size;
        const float e = side + enhance * enhanceFilter.processSample (delayed);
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
    // Near silence returns 0 instead of dividing by almost nothing. Identical channels tend to 1,
    // opposite ones to -1.
    return d > 1.0e-12f ? std::clamp (cross / d, -1.0f, 1.0f) : 0.0f;
}
} // namespace nq::dsp::spatial
