/*
 * Captures and quantises both channels whenever a phase accumulator reaches 1, then mixes the held
 * values with the dry signal until the next capture.
 */
#include "nq/dsp/nonlinear/Bitcrusher.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::nonlinear
{
void Bitcrusher::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void Bitcrusher::reset() noexcept
{
    heldLeft = 0.0f;
    heldRight = 0.0f;
    phase = 1.0;
}

void Bitcrusher::setBits (float bits) noexcept
{
    // 8 bits give 2 / 256 = 0.0078125; a step of 0 tells process to skip the rounding.
    step = bits >= 24.0f ? 0.0f : 2.0f / std::exp2 (std::max (bits, 1.0f));
}

void Bitcrusher::setRateHz (float hz) noexcept
{
    // Uses the rate from prepare, so call that first.
    fraction = std::clamp (static_cast<double> (hz) / sampleRate, 0.0005, 1.0);
}

void Bitcrusher::setMix (float newMix) noexcept { mix = std::clamp (newMix, 0.0f, 1.0f); }

void Bitcrusher::process (std::span<float> left, std::span<float> right) noexcept
{
    const std::size_t n = std::min (left.size(), right.size());
    for (std::size_t j = 0; j < n; ++j)
    {
        phase += fraction;
        if (phase >= 1.0)
        {
            // Keeping the remainder holds the average rate: at fraction 0.25, captures fall on
            // samples 0, 4, 8.
            phase -= 1.0;
            heldLeft = step > 0.0f ? std::round (left[j] / step) * step : left[j];
            heldRight = step > 0.0f ? std::round (right[j] / step) * step : right[j];
        }
        left[j] = (1.0f - mix) * left[j] + mix * heldLeft;
        right[j] = (1.0f - mix) * right[j] + mix * heldRight;
    }
}
} // namespace nq::dsp::nonlinear
