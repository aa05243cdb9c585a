#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nq::dsp::convolution
{
/**
    In-place complex transform of single-precision values kept as separate real and imaginary arrays, for
    convolution. The three shortest spans run inside one vector of eight, every longer one eight butterflies
    at a time, on the kernel path in use. A convolution multiplies spectra bin by bin and never needs them in
    order, so the pair forwardToReversed and inverseFromReversed leaves the spectrum in bit-reversed order and
    skips the reordering; that inverse is also left unscaled, so a convolution folds 1/N into its responses'
    spectra instead of paying a pass over every block. Construction allocates; the transforms allocate nothing.
*/
class SplitFft
{
public:
    /** A size that is not a power of two (or below 16) is raised to the next one. Allocates. */
    explicit SplitFft (std::size_t size);

    std::size_t size() const noexcept { return n; }
    /** X[k] = sum of x[j] e^(-2 pi i k j / N), unscaled, on re[0..N) and im[0..N). */
    void forward (float* re, float* im) const noexcept;
    /** x[j] = (1/N) sum of X[k] e^(+2 pi i k j / N). */
    void inverse (float* re, float* im) const noexcept;
    /** forward, with X[k] left at the bit-reversed position of k. */
    void forwardToReversed (float* re, float* im) const noexcept;
    /** N x[j] = sum of X[k] e^(+2 pi i k j / N), from a spectrum whose X[k] lies at the bit-reversed position
        of k: unscaled, times N. */
    void inverseFromReversed (float* re, float* im) const noexcept;

    /** Where bit-reversed storage keeps bin k (and the reverse: the order is its own inverse). */
    std::size_t positionOf (std::size_t bin) const noexcept;
    /** Where bit-reversed storage keeps the bin N - k of the bin at position p (p itself for 0 and N/2). */
    static std::size_t mirrorOf (std::size_t p) noexcept;

private:
    void reorder (float* re, float* im) const noexcept;

    std::size_t n;
    std::vector<std::uint32_t> swaps; ///< pairs (i, bit-reversed i) with i below it, one after the other
    /// e^(-2 pi i j / 2h) for j < h of each butterfly span h from 8 on, stored from h - 8 on
    std::vector<float> twiddleRe, twiddleIm;
};
} // namespace nq::dsp::convolution
