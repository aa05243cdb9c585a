#include "nq/dsp/delay/FractionalDelayLine.h"

#include <algorithm>
#include <bit>

namespace nq::dsp::delay
{
void FractionalDelayLine::prepare (std::size_t maxDelaySamples)
{
    const std::size_t size = std::bit_ceil (maxDelaySamples + 3);
    buffer.assign (size, 0.0f);
    mask = size - 1;
    writeIndex = 0;
    maximumDelay = maxDelaySamples == 0 ? 1.0f : static_cast<float> (maxDelaySamples);
}

void FractionalDelayLine::reset() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
}

} // namespace nq::dsp::delay
