#pragma once

#include <algorithm>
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
    void prepare (std::size_t maxDelaySamples);
    /** The samples prepare holds for that delay, for owners that bound their memory first. */
    static std::size_t samplesHeldFor (std::size_t maxDelaySamples) noexcept;
    void reset() noexcept;

    /** Appends the newest sample. */
    void push (float x) noexcept
    {
        writeIndex = (writeIndex + 1) & mask;
        buffer[writeIndex] = x;
    }

    /** The sample pushed k pushes ago (0 = the newest). */
    float at (std::size_t k) const noexcept { return buffer[(writeIndex - k) & mask]; }

    /** Appends `count` samples, oldest first: the same as pushing them one by one. */
    void pushBlock (const float* x, std::size_t count) noexcept;

    /** What at (k) will give over the next `count` pushes, read before them:
        out[i] = the sample k - i pushes back now. Needs count <= k + 1. */
    void readAhead (std::size_t k, std::size_t count, float* out) const noexcept;

    /** A delay that stays put, with its interpolation weights worked out once. */
    struct FixedTap
    {
        std::size_t whole = 1;
        float w0 = 0.0f, w1 = 1.0f, w2 = 0.0f, w3 = 0.0f;
    };

    /** The tap for a delay clamped into 1 .. getMaximumDelay(), as read() clamps it. */
    FixedTap fixedTap (float delaySamples) const noexcept
    {
        // Written so that a NaN delay ends up at 1 instead of indexing anywhere.
        float d = delaySamples >= 1.0f ? delaySamples : 1.0f;
        d = std::min (d, maximumDelay);
        const auto i = static_cast<std::size_t> (d);
        const float f = d - static_cast<float> (i);
        const float sixth = 0.16666667f;
        return { i, -f * (f - 1.0f) * (f - 2.0f) * sixth, (f + 1.0f) * (f - 1.0f) * (f - 2.0f) * 0.5f,
                 f * (f + 1.0f) * (f - 2.0f) * 0.5f, f * (f + 1.0f) * (f - 1.0f) * sixth };
    }

    /** The sample at a fixed tap; the same value read() gives for its delay. */
    float read (const FixedTap& t) const noexcept
    {
        return t.w0 * at (t.whole - 1) + t.w1 * at (t.whole) - t.w2 * at (t.whole + 1) + t.w3 * at (t.whole + 2);
    }

    /** What read (t) will give after `ahead` more pushes, read now; needs ahead < t.whole. */
    float readAhead (const FixedTap& t, std::size_t ahead) const noexcept
    {
        const std::size_t q = writeIndex + ahead - t.whole;
        return t.w0 * buffer[(q + 1) & mask] + t.w1 * buffer[q & mask] - t.w2 * buffer[(q - 1) & mask] +
               t.w3 * buffer[(q - 2) & mask];
    }

    /** What read (t) will give before each of the next `count` pushes, read now: a block's
        reads at a fixed tap in one pass when none of them reaches what the block pushes.
        Needs count <= t.whole. */
    void readAhead (const FixedTap& t, std::size_t count, float* out) const noexcept;

    /** What read (delays[i]) will give before each of the next `count` pushes, read now: a block's
        reads at a delay that moves. Needs every delay, clamped as read() clamps it, to reach
        beyond the block: delays[i] >= i + 1. */
    void readAhead (const float* delays, std::size_t count, float* out) const noexcept;

    /** What read (t) gave right after each of the last `count` pushes, oldest first:
        a block's reads at a fixed tap in one pass, once the block has been pushed.
        The ring must still hold them: count + t.whole + 3 <= capacity(). */
    void readRecent (const FixedTap& t, std::size_t count, float* out) const noexcept;

    /** The interpolated sample at a delay clamped into 1 .. getMaximumDelay()
        (four-point Lagrange). */
    float read (float delaySamples) const noexcept { return read (fixedTap (delaySamples)); }

    float getMaximumDelay() const noexcept { return maximumDelay; }
    std::size_t capacity() const noexcept { return buffer.size(); }

private:
    /** The four-point reads of `t` for count samples whose farthest points start at `first`. */
    void readFrom (const FixedTap& t, std::size_t first, std::size_t count, float* out) const noexcept;

    std::vector<float> buffer = std::vector<float> (4, 0.0f);
    std::size_t mask = 3;
    std::size_t writeIndex = 0;
    float maximumDelay = 1.0f;
};
} // namespace nq::dsp::delay
