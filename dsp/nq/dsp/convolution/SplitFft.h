#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nq::dsp::convolution
{
/**
    In-place complex transform of single-precision values kept as separate real and imaginary arrays, for the
    partitioned convolution. The three passes on groups of eight run in registers, every other pass eight
    butterflies at a time on the kernel path. A convolution multiplies spectra bin by bin and never needs them
    in order, so the pair forwardToReversed and inverseFromReversed leaves the spectrum in bit-reversed order
    and skips the reordering. Construction allocates; the transforms allocate nothing.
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
    /** forward, with X[k] left at the bit-reversed position of k. */
    void forwardToReversed (float* re, float* im) const noexcept;
    /** inverse of a spectrum whose X[k] lies at the bit-reversed position of k. */
    void inverseFromReversed (float* re, float* im) const noexcept;

    /** Where bit-reversed storage keeps the bin N - k of the bin at position p (p itself for 0 and N/2). */
    static std::size_t mirrorOf (std::size_t p) noexcept;

private:
    void scale (float* re, float* im) const noexcept;

    std::size_t n;
    std::vector<std::uint32_t> swaps; ///< pairs (i, bit-reversed i) with i below it, one after the other
    std::vector<float> twiddleRe, twiddleIm; ///< the pass of half length h reads from h - 1 on, for h >= 8
};
} // namespace nq::dsp::convolution
