#pragma once

#include <cstddef>
#include <vector>

namespace nq::dsp::delay
{
/** A power-of-two ring buffer read at fractional delays with four-point
    Lagrange interpolation. The shortest readable delay is one sample: a sample
    pushed before a read of delay 1 comes back on the next sample. */
class FractionalDelayLine
{
public:
    /** Sizes the ring for delays up to maxDelaySamples and clears it. Allocates. */
    void prepare(std::size_t maxDelaySamples);
    void reset() noexcept;

    /** Appends the newest sample. */
    void push(float x) noexcept
    {
        writeIndex = (writeIndex + 1) & mask;
        buffer[writeIndex] = x;
    }

    /** The sample pushed k pushes ago (0 = the newest). */
    float at(std::size_t k) const noexcept { return buffer[(writeIndex - k) & mask]; }

    /** The interpolated sample at a delay clamped into 1 .. getMaximumDelay(). */
    float read(float delaySamples) const noexcept;

    float getMaximumDelay() const noexcept { return maximumDelay; }
    std::size_t capacity() const noexcept { return buffer.size(); }

private:
    std::vector<float> buffer = std::vector<float>(4, 0.0f);
    std::size_t mask = 3;
    std::size_t writeIndex = 0;
    float maximumDelay = 1.0f;
};
} // namespace nq::dsp::delay
