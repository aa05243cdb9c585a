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

void FractionalDelayLine::pushBlock (const float* x, std::size_t count) noexcept
{
    std::size_t done = 0;
    while (done < count)
    {
        const std::size_t at = (writeIndex + 1) & mask;
        const std::size_t run = std::min (count - done, buffer.size() - at);
        std::copy_n (x + done, run, buffer.data() + at);
        writeIndex = (writeIndex + run) & mask;
        done += run;
    }
}

void FractionalDelayLine::readAhead (std::size_t k, std::size_t count, float* out) const noexcept
{
    std::size_t done = 0;
    while (done < count)
    {
        const std::size_t at = (writeIndex - k + done) & mask;
        const std::size_t run = std::min (count - done, buffer.size() - at);
        std::copy_n (buffer.data() + at, run, out + done);
        done += run;
    }
}

void FractionalDelayLine::readAhead (const FixedTap& t, std::size_t count, float* out) const noexcept
{
    // The i-th read will see the newest sample at writeIndex + i; `first` is where its
    // farthest point, at (whole + 2), lies for i = 0.
    const std::size_t first = (writeIndex - (t.whole + 2)) & mask;
    const float* b = buffer.data();
    if (first + count + 3 <= buffer.size())
    {
        const float* p = b + first;
        for (std::size_t i = 0; i < count; ++i)
            out[i] = t.w0 * p[i + 3] + t.w1 * p[i + 2] - t.w2 * p[i + 1] + t.w3 * p[i];
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::size_t q = first + i;
        out[i] = t.w0 * b[(q + 3) & mask] + t.w1 * b[(q + 2) & mask] - t.w2 * b[(q + 1) & mask] + t.w3 * b[q & mask];
    }
}

void FractionalDelayLine::readRecent (const FixedTap& t, std::size_t count, float* out) const noexcept
{
    // The i-th read saw the newest sample at writeIndex - (count - 1 - i); `first` is
    // where its farthest point, at (whole + 2), lay for i = 0.
    const std::size_t first = (writeIndex - (count - 1) - (t.whole + 2)) & mask;
    const float* b = buffer.data();
    if (first + count + 3 <= buffer.size())
    {
        // Contiguous: the same sum as read(), in the same order, for every i at once.
        const float* p = b + first;
        for (std::size_t i = 0; i < count; ++i)
            out[i] = t.w0 * p[i + 3] + t.w1 * p[i + 2] - t.w2 * p[i + 1] + t.w3 * p[i];
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::size_t q = first + i;
        out[i] = t.w0 * b[(q + 3) & mask] + t.w1 * b[(q + 2) & mask] - t.w2 * b[(q + 1) & mask] + t.w3 * b[q & mask];
    }
}
} // namespace nq::dsp::delay
