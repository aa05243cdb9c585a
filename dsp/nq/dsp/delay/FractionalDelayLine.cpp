#include "nq/dsp/delay/FractionalDelayLine.h"
#include "nq/dsp/core/Avx2Clones.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace nq::dsp::delay
{
std::size_t FractionalDelayLine::samplesHeldFor (std::size_t maxDelaySamples) noexcept
{
    return std::bit_ceil (maxDelaySamples + 3);
}

void FractionalDelayLine::prepare (std::size_t maxDelaySamples)
{
    const std::size_t size = samplesHeldFor (maxDelaySamples);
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
    readFrom (t, (writeIndex - (t.whole + 2)) & mask, count, out);
}

NQ_AVX2_CLONES void FractionalDelayLine::readAhead (const float* delays, std::size_t count, float* out) const noexcept
{
    // The taps first, a short run at a time, in a loop the compiler turns into vector code; then
    // the reads. The sums are read()'s, in its order.
    constexpr std::size_t run = 64;
    std::int32_t whole[run];
    float w0[run], w1[run], w2[run], w3[run];
    const float* b = buffer.data();
    for (std::size_t start = 0; start < count; start += run)
    {
        const std::size_t n = std::min (run, count - start);
        for (std::size_t i = 0; i < n; ++i)
        {
            // As fixedTap: a NaN delay ends up at 1. Delays stay far below 2^31, so the whole part
            // fits an int32, which converts in vector registers.
            float d = delays[start + i] >= 1.0f ? delays[start + i] : 1.0f;
            d = std::min (d, maximumDelay);
            const auto k = static_cast<std::int32_t> (d);
            const float f = d - static_cast<float> (k);
            const float sixth = 0.16666667f;
            whole[i] = k;
            w0[i] = -f * (f - 1.0f) * (f - 2.0f) * sixth;
            w1[i] = (f + 1.0f) * (f - 1.0f) * (f - 2.0f) * 0.5f;
            w2[i] = f * (f + 1.0f) * (f - 2.0f) * 0.5f;
            w3[i] = f * (f + 1.0f) * (f - 1.0f) * sixth;
        }
        for (std::size_t i = 0; i < n; ++i)
        {
            const std::size_t q = writeIndex + start + i - static_cast<std::size_t> (whole[i]);
            out[start + i] =
                w0[i] * b[(q + 1) & mask] + w1[i] * b[q & mask] - w2[i] * b[(q - 1) & mask] + w3[i] * b[(q - 2) & mask];
        }
    }
}

void FractionalDelayLine::readRecent (const FixedTap& t, std::size_t count, float* out) const noexcept
{
    // The i-th read saw the newest sample at writeIndex - (count - 1 - i); `first` is
    // where its farthest point, at (whole + 2), lay for i = 0.
    readFrom (t, (writeIndex - (count - 1) - (t.whole + 2)) & mask, count, out);
}

NQ_AVX2_CLONES void FractionalDelayLine::readFrom (const FixedTap& t, std::size_t first, std::size_t count,
                                                   float* out) const noexcept
{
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
