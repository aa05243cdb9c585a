/*
 * Compares SplitFft with a direct double-precision sum of the discrete Fourier transform, then
 * runs the inverse on the result and expects the input back. Real and imaginary parts lie in
 * separate arrays that are transformed in place, so copies of the input are kept for both
 * comparisons.
 */
#include "nq/drums/room/SplitFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace
{
using namespace nq::drums;

TEST (SplitFft, ForwardIsTheDiscreteTransformInBitReversedOrderAndInverseUndoesIt)
{
    for (const std::size_t n : { 16u, 32u, 128u, 1024u })
    {
        SCOPED_TRACE (n);
        const SplitFft fft (n);
        ASSERT_EQ (fft.size(), n);
        std::mt19937 random (static_cast<unsigned> (n));
        std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
        std::vector<float> re (n), im (n);
        for (std::size_t i = 0; i < n; ++i)
            re[i] = uniform (random), im[i] = uniform (random);
        const std::vector<float> inputRe = re, inputIm = im;

        fft.forward (re.data(), im.data());
        double worst = 0.0;
        for (std::size_t k = 0; k < n; ++k)
        {
            std::complex<double> expected;
            // The factor repeats every n steps, so k * i is reduced first to keep the angle within
            // one turn: 3 * 10 at n = 16 becomes 14.
            for (std::size_t i = 0; i < n; ++i)
                expected += std::complex<double> (inputRe[i], inputIm[i]) * std::polar (1.0, -2.0 * std::numbers::pi * static_cast<double> (k * i % n) / static_cast<double> (n));
            // The output is not in frequency order; positionOf says where bin k lies.
            const std::size_t at = fft.positionOf (k);
            worst = std::max (worst, std::abs (expected - std::complex<double> (re[at], im[at])));
        }
        // The sum has n terms, so the tolerance grows with n.
        EXPECT_LT (worst, 1e-5 * static_cast<double> (n));

        fft.inverse (re.data(), im.data());
        worst = 0.0;
        // The inverse does not scale, so its output is n times the input.
        for (std::size_t i = 0; i < n; ++i)
            worst = std::max ({ worst, std::abs (re[i] / static_cast<double> (n) - inputRe[i]), std::abs (im[i] / static_cast<double> (n) - inputIm[i]) });
        EXPECT_LT (worst, 1e-5);
    }
}

TEST (SplitFft, SizesRiseToAPowerOfTwoOfAtLeastSixteen)
{
    EXPECT_EQ (SplitFft (1).size(), 16u);
    EXPECT_EQ (SplitFft (100).size(), 128u);
    const SplitFft fft (64);
    // Reversing bits twice restores the index: with six bits, 1 goes to 32 and 32 back to 1.
    for (std::size_t k = 0; k < 64; ++k)
        EXPECT_EQ (fft.positionOf (fft.positionOf (k)), k);
}
} // namespace
