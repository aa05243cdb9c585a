/*
 * Keeps each signal's past in a ring whose first block is stored twice, so a delayed read is a
 * plain pointer and never has to handle a wrap.
 */
#include "nq/drums/engine/BleedRing.h"

#include <algorithm>

namespace nq::drums
{
void BleedRing::prepare (int minimumLength, int maximumBlockSize)
{
    ringLength = 1;
    // Strictly more than asked: a minimum of 4096 gives 8192. The power of two lets a mask do the
    // wrapping, even for negative positions.
    while (ringLength <= minimumLength)
        ringLength <<= 1;
    maximumBlock = maximumBlockSize;
    memory.assign (static_cast<std::size_t> (ringLength + maximumBlock), 0.0f);
    writePosition = 0;
}

void BleedRing::clear() noexcept
{
    std::fill (memory.begin(), memory.end(), 0.0f);
    writePosition = 0;
}

void BleedRing::write (const float* samples, int n) noexcept
{
    float* const ring = memory.data();
    // At most two stretches without a wrap, and what lands in the first block once more after the end.
    const int first = std::min (n, ringLength - writePosition);
    std::copy (samples, samples + first, ring + writePosition);
    std::copy (samples + first, samples + n, ring);
    if (writePosition < maximumBlock)
        std::copy (samples, samples + std::min (first, maximumBlock - writePosition),
                   ring + ringLength + writePosition);
    // With length 8, position 6 and n 4, samples land at 6, 7, 0, 1 and again at 8, 9, so read (0,
    // 4) starts at 6 and runs straight through.
    std::copy (samples + first, samples + n, ring + ringLength);
    writePosition = (writePosition + n) & (ringLength - 1);
}

const float* BleedRing::read (int delay, int n) const noexcept
{
    return memory.data() + ((writePosition - delay - n) & (ringLength - 1));
}
} // namespace nq::drums
