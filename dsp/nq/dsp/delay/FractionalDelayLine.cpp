#include "nq/dsp/delay/FractionalDelayLine.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace nq::dsp::delay
{
void FractionalDelayLine::prepare(std::size_t maxDelaySamples)
{
    const std::size_t size = std::bit_ceil(maxDelaySamples + 3);
    buffer.assign(size, 0.0f);
    mask = size - 1;
    writeIndex = 0;
    maximumDelay = maxDelaySamples == 0 ? 1.0f : static_cast<float>(maxDelaySamples);
}

void FractionalDelayLine::reset() noexcept
{
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
}

float FractionalDelayLine::read(float delaySamples) const noexcept
{
    // Written so that a NaN delay ends up at 1 instead of indexing anywhere.
    float d = delaySamples >= 1.0f ? delaySamples : 1.0f;
    d = std::min(d, maximumDelay);
    const auto i = static_cast<std::size_t>(d);
    const float f = d - static_cast<float>(i);
    const float a = at(i - 1);
    const float b = at(i);
    const float c = at(i + 1);
    const float e = at(i + 2);
    const float sixth = 0.16666667f;
    return -f * (f - 1.0f) * (f - 2.0f) * sixth * a + (f + 1.0f) * (f - 1.0f) * (f - 2.0f) * 0.5f * b
           - f * (f + 1.0f) * (f - 2.0f) * 0.5f * c + f * (f + 1.0f) * (f - 1.0f) * sixth * e;
}
} // namespace nq::dsp::delay
