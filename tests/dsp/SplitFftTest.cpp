#include "nq/dsp/convolution/PartitionedConvolution.h"
#include "nq/dsp/convolution/SplitFft.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

using namespace nq::dsp::convolution;

// Every size from the smallest on, on each kernel path, in order and in bit-reversed order: the forward
// transform matches the plain sum and the inverse brings the signal back.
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
                re[j] = (float)std::sin (0.37 * (double)j * (double)j + 0.2);
                im[j] = (float)std::cos (1.91 * (double)j) * 0.5f;
            }
            const auto signalRe = re, signalIm = im;
            const SplitFft fft (n);
            ASSERT_EQ (fft.size(), n);
            fft.forward (re.data(), im.data());

            double worst = 0.0;
            for (const std::size_t k : { (std::size_t)0, (std::size_t)1, n / 2 - 1, n / 2, n - 3, (std::size_t)7 % n })
            {
                std::complex<double> sum;
                for (std::size_t j = 0; j < n; ++j)
                    sum += std::complex<double> (signalRe[j], signalIm[j]) * std::polar (1.0, -2.0 * std::numbers::pi * (double)(k * j % n) / (double)n);
                worst = std::max (worst, std::abs (sum - std::complex<double> (re[k], im[k])));
            }
            EXPECT_LT (worst, 2e-4 * std::sqrt ((double)n));

            // Left in bit-reversed order, and back from it.
            auto reversedRe = signalRe, reversedIm = signalIm;
            fft.forwardToReversed (reversedRe.data(), reversedIm.data());
            const int bits = std::countr_zero (n);
            for (std::size_t p = 0; p < n; ++p)
            {
                std::size_t k = 0;
                for (int b = 0; b < bits; ++b)
                    k |= ((p >> b) & 1u) << (bits - 1 - b);
                ASSERT_NEAR (reversedRe[p], re[k], 1e-4 * std::sqrt ((double)n)) << p;
                ASSERT_NEAR (reversedIm[p], im[k], 1e-4 * std::sqrt ((double)n)) << p;
                // The mirror position holds bin N - k.
                std::size_t mirrored = 0;
                for (int b = 0; b < bits; ++b)
                    mirrored |= ((SplitFft::mirrorOf (p) >> b) & 1u) << (bits - 1 - b);
                ASSERT_EQ (mirrored, (n - k) % n) << p;
            }
            auto backRe = reversedRe, backIm = reversedIm;
            fft.inverseFromReversed (backRe.data(), backIm.data());

            fft.inverse (re.data(), im.data());
            for (std::size_t j = 0; j < n; ++j)
            {
                ASSERT_NEAR (re[j], signalRe[j], 2e-5) << j;
                ASSERT_NEAR (im[j], signalIm[j], 2e-5) << j;
                ASSERT_NEAR (backRe[j], signalRe[j], 2e-5) << j;
                ASSERT_NEAR (backIm[j], signalIm[j], 2e-5) << j;
            }
        }
    useKernelPath (detected);
}
