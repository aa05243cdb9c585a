#pragma once

#include "nq/dsp/convolution/SplitFft.h"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace nq::dsp::convolution
{
/** The two builds of the spectral multiply: for AVX2 with FMA and for any x86-64 processor. */
enum class KernelPath
{
    baseline,
    avx2
};

/** The path picked at load from the processor's features. */
KernelPath detectedKernelPath() noexcept;
/** Forces a path (tests and benchmarks); AVX2 is refused on a processor without it. Returns the path in use. */
KernelPath useKernelPath (KernelPath path) noexcept;
KernelPath currentKernelPath() noexcept;

/**
    Stereo convolution without latency, each channel with its own response. The head runs in partitions of
    the block size, recomputing the current partial block on every call; an optional tail in larger
    partitions starts where the head ends. Each tail level runs one of its blocks late, which the response
    before it covers, and the next level's blocks are eight times longer, so a long response costs few
    partitions per sample.
    Both channels share every transform (left in the real part, right in the imaginary part).

    Construction allocates and transforms the response (any thread); reset and process allocate nothing.
*/
class PartitionedConvolution
{
public:
    /** headLength 0 partitions the whole response in blocks; otherwise the head covers headLength samples
        (raised to a power of two, at least the block), the first tail level partitions in blocks of that
        length up to eight times as far, and each further level in blocks eight times longer again. */
    PartitionedConvolution (std::span<const float> left, std::span<const float> right, int maximumBlockSize,
                            int headLength);

    /** Clears the signal history; the response stays. */
    void reset() noexcept;
    /** Convolves n <= maximumBlockSize samples of both channels in place. */
    void process (float* const* channels, int n) noexcept;

private:
    /** One uniformly partitioned stage: blocks of B samples, transforms of 2B. */
    struct Level
    {
        Level (std::span<const float> left, std::span<const float> right, std::size_t offset, std::size_t length,
               std::size_t block);

        void reset() noexcept;
        /** Takes m samples of input into the current block. */
        void take (const float* left, const float* right, std::size_t m) noexcept;
        /** The spectra of both channels of the input window into x (bins 0..B). */
        void transformWindow() noexcept;
        /** y = the sum over partitions from first on of history[newest - (p - first)] times partition p
            (y is written, not added to). */
        void accumulate (std::size_t first, float* yRe, float* yIm) noexcept;
        /** Both channels' output spectra back to time: the second half of the window lands in out. */
        void inverse (const float* yRe, const float* yIm) noexcept;
        /** Keeps the transformed full block in the history and starts the next block. */
        void push() noexcept;

        std::size_t B, N, K, partitions;
        SplitFft fft;
        std::vector<float> workRe, workIm; ///< N each: the transform's data
        /** K each: where the transform keeps the spectra's bins, and their mirrors N - k. */
        std::vector<std::uint32_t> binPosition, mirrorPosition;
        std::vector<float> window[2]; ///< previous block, then the current one (zero past its end)
        std::vector<float> hRe[2], hIm[2]; ///< partitions x K
        std::vector<float> xRe[2], xIm[2]; ///< history ring, partitions x K
        std::vector<float> sumRe[2], sumIm[2]; ///< K each: the older blocks' share, or the tail's output spectrum
        std::vector<float> out[2]; ///< B each: the time-domain result of the last inverse
        /** One channel's partition pointers for accumulate, partitions each. */
        std::vector<const float*> productXRe, productXIm, productHRe, productHIm;
        std::size_t newest = 0;
        std::size_t position = 0;
    };

    void headBlock (float* left, float* right, std::size_t m) noexcept;
    void tailBlock (Level& level, float* left, float* right, std::size_t m) noexcept;

    /** How much farther each tail level reaches than the one before. */
    static constexpr std::size_t tailGrowth = 8;

    std::vector<Level> levels; ///< head, then the tail levels from the nearest on
    std::size_t maximumBlock;
    std::vector<float> headRe, headIm, tailRe, tailIm; ///< output spectra, both channels' K bins in a row
};
} // namespace nq::dsp::convolution
