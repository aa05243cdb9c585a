/*
 * Checks the complex FFT, which keeps real and imaginary parts in two separate arrays, against a
 * direct double-precision sum. A made-up signal goes forward into both output orders, each bin is
 * compared with the sum, and only then are the spectra transformed back. The kernel path is chosen
 * through a free function before each transform is built, and the detected path is set again at
 * the end.
 */
#include "nq/dsp/convolution/PartitionedConvolution.h"
#include "nq/dsp/convolution/SplitFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

using namespace nq::dsp::convolution;

// Every size from the smallest on, on each kernel path, in order and in bit-reversed order: every bin of the
// forward transform matches the plain sum and the inverse brings the signal back (the one from bit-reversed
// order times N).
TEST (SplitFft, ForwardMatchesTheSumAndInverseReturnsTheSignal)
{
    const auto detected = detectedKernelPath();
    for (const auto path : { KernelPath::baseline, detected })
        for (const std::size_t n : { 16u, 32u, 128u, 512u, 4096u })
        {
            useKernelPath (path);
            SCOPED_TRACE (testing::Message() << "size " << n << " path " << (int)path);
            std::vector<float> re (n), im (n);
            for (std::size_t j = 0; j < n; ++j)
            {
                // Real and imaginary parts are unrelated, so bins k and N - k are not conjugates
                // and a swap of the two shows up.
                re[j] = (float)std::sin (0.37 * (double)j * (double)j + 0.2);
                im[j] = (float)std::cos (1.91 * (double)j) * 0.5f;
            }
            const auto signalRe = re, signalIm = im;
            const SplitFft fft (n);
            ASSERT_EQ (fft.size(), n);
            fft.forward (re.data(), im.data());
            auto reversedRe = signalRe, reversedIm = signalIm;
            fft.forwardToReversed (reversedRe.data(), reversedIm.data());

            std::vector<std::complex<double>> turn (n);
            for (std::size_t m = 0; m < n; ++m)
                turn[m] = std::polar (1.0, -2.0 * std::numbers::pi * (double)m / (double)n);
            double worst = 0.0, worstReversed = 0.0;
            for (std::size_t k = 0; k < n; ++k)
            {
                std::complex<double> sum;
                // The factor repeats every n steps, so the table index wraps: for n = 16, k = 5, j
                // = 7 it is 35 % 16 = 3.
                for (std::size_t j = 0; j < n; ++j)
                    sum += std::complex<double> (signalRe[j], signalIm[j]) * turn[k * j % n];
                const std::size_t p = fft.positionOf (k);
                worst = std::max (worst, std::abs (sum - std::complex<double> (re[k], im[k])));
                worstReversed =
                    std::max (worstReversed, std::abs (sum - std::complex<double> (reversedRe[p], reversedIm[p])));
                // Bit-reversed order is its own inverse, and the mirror position holds bin N - k.
                ASSERT_EQ (fft.positionOf (p), k);
                // For N = 16, bin 1 sits at position 8 and bin 15 at position 15, so mirrorOf (8)
                // is 15. The % n sends bin 0 to itself.
                ASSERT_EQ (SplitFft::mirrorOf (p), fft.positionOf ((n - k) % n)) << p;
            }
            // The bound grows with the square root of n, as the root-mean-square bin size does:
            // 8e-4 at 16, 0.0128 at 4096.
            EXPECT_LT (worst, 2e-4 * std::sqrt ((double)n));
            EXPECT_LT (worstReversed, 2e-4 * std::sqrt ((double)n));

            auto backRe = reversedRe, backIm = reversedIm;
            fft.inverseFromReversed (backRe.data(), backIm.data());
            fft.inverse (re.data(), im.data());
            for (std::size_t j = 0; j < n; ++j)
            {
                ASSERT_NEAR (re[j], signalRe[j], 2e-5) << j;
                ASSERT_NEAR (im[j], signalIm[j], 2e-5) << j;
                ASSERT_NEAR (backRe[j] / (double)n, signalRe[j], 2e-5) << j;
                ASSERT_NEAR (backIm[j] / (double)n, signalIm[j], 2e-5) << j;
            }
        }
    useKernelPath (detected);
}

TEST (SplitFft, SizesRiseToAPowerOfTwoOfAtLeastSixteen)
{
    EXPECT_EQ (SplitFft (1).size(), 16u);
    EXPECT_EQ (SplitFft (16).size(), 16u);
    EXPECT_EQ (SplitFft (100).size(), 128u);
    EXPECT_EQ (SplitFft (1024).size(), 1024u);
}
