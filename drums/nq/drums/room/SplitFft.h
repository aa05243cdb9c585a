#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nq::drums
{
/** Single-precision transform of split complex data (real parts in one array, imaginary parts in
    another) for convolution: the spectrum lies in bit-reversed order, which pointwise products do
    not mind, so neither direction sorts. forward takes natural order and leaves the spectrum
    bit-reversed; inverse takes it bit-reversed and leaves natural order, unscaled (times size).
    The size is a power of two, at least 16. Built with allocation; forward and inverse allocate
    nothing and run eight values to a vector, with AVX2 and FMA where the processor has them. */
class SplitFft
{
public:
    /** A size that is not a power of two (or below 16) is raised to the next one. */
    explicit SplitFft (std::size_t size);

    std::size_t size() const noexcept { return n; }
    void forward (float* re, float* im) const noexcept;
    void inverse (float* re, float* im) const noexcept;
    /** Where bin k of the natural order lies in the spectrum (and the reverse: the order is its own inverse). */
    std::size_t positionOf (std::size_t bin) const noexcept { return positions[bin]; }

private:
    using Pass = void (*) (const SplitFft&, float* re, float* im) noexcept;
    template <bool inverse>
    static void run (const SplitFft&, float* re, float* im) noexcept;
    static void forwardBaseline (const SplitFft&, float* re, float* im) noexcept;
    static void inverseBaseline (const SplitFft&, float* re, float* im) noexcept;
    static void forwardAvx2Fma (const SplitFft&, float* re, float* im) noexcept;
    static void inverseAvx2Fma (const SplitFft&, float* re, float* im) noexcept;

    std::size_t n;
    std::vector<std::uint32_t> positions;
    /// e^(−2πi j / 2h) for j < h of each butterfly span h from 8 on, stored from h − 8 on
    std::vector<float> twiddleRe, twiddleIm;
    Pass forwardPass = forwardBaseline, inversePass = inverseBaseline;
};
} // namespace nq::drums
