#pragma once

#include <vector>

namespace nq::drums
{
/** The recent past of one signal, for reads at a delay: a power-of-two ring that repeats its
    first block after its end, so that any block read at a delay is one stretch of memory.
    prepare() allocates; write and read run on the audio thread. */
class BleedRing
{
public:
    /** Sizes the ring to hold more than minimumLength samples, for blocks up to maximumBlock, and clears it. Allocates.
        */
    void prepare (int minimumLength, int maximumBlock);
    void clear() noexcept;
    /** Appends n ≤ maximumBlock samples. */
    void write (const float* samples, int n) noexcept;
    /** The n ≤ maximumBlock samples that ended delay samples before the end of the last write
        (delay 0: the last n written), as one stretch. delay + n ≤ length(). */
    const float* read (int delay, int n) const noexcept;
    int length() const noexcept { return ringLength; }

private:
    std::vector<float> memory;
    int ringLength = 1;
    int maximumBlock = 0;
    int writePosition = 0;
};
} // namespace nq::drums
