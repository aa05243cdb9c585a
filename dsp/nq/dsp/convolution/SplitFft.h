#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nq::dsp::convolution
{
/**
    In-place complex transform of single-precision values kept as separate real and imaginary arrays, for the
    partitioned convolution: the first three passes run on groups of eight in registers, every later pass eight
    butterflies at a time on the kernel path. Construction allocates; the transforms allocate nothing.
*/
class SplitFft
{
public:
    /** The size must be a power of two of at least 16. Allocates. */
    explicit SplitFft (std::size_t size);

    std::size_t size() const noexcept { return n; }
    /** X[k] = sum of x[j] e^(-2 pi i k j / N), unscaled, on re[0..N) and im[0..N). */
    void forward (float* re, float* im) const noexcept;
    /** x[j] = (1/N) sum of X[k] e^(+2 pi i k j / N). */
    void inverse (float* re, float* im) const noexcept;

private:
    std::size_t n;
    std::vector<std::uint32_t> swaps; ///< pairs (i, bit-reversed i) with i below it, one after the other
    std::vector<float> twiddleRe, twiddleIm; ///< the pass of half length h reads from h - 1 on, for h >= 8
};
} // namespace nq::dsp::convolution
