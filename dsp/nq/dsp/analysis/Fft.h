#pragma once

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace nq::dsp::analysis
{
/** In-place radix-2 transform of double-precision complex values; the size is
    fixed at construction and must be a power of two. */
class Fft
{
public:
    /** Builds the bit-reversal table and the twiddle factors of every pass. A size
        that is not a power of two (or below 2) is raised to the next one. */
    explicit Fft (std::size_t size);

    std::size_t size() const noexcept { return n; }
    /** X[k] = Σ x[n] e^(−2πikn/N), unscaled. Spans of another length are left untouched. */
    void forward (std::span<std::complex<double>> data) const noexcept;
    /** x[n] = (1/N) Σ X[k] e^(+2πikn/N). Spans of another length are left untouched. */
    void inverse (std::span<std::complex<double>> data) const noexcept;

private:
    void transform (std::span<std::complex<double>> data, bool conjugateTwiddles) const noexcept;

    std::size_t n;
    std::vector<std::size_t> bitReversed;
    std::vector<std::complex<double>> stageTwiddles; // each pass's twiddles in the order it reads them
};
} // namespace nq::dsp::analysis
