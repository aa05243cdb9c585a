#include "nq/dsp/convolution/PartitionedConvolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using nq::dsp::convolution::PartitionedConvolution;
namespace convolution = nq::dsp::convolution;

namespace
{
std::vector<float> noise (std::size_t n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    std::vector<float> x (n);
    for (auto& v : x)
        v = d (random);
    return x;
}

std::vector<double> direct (const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<double> y (x.size(), 0.0);
    for (std::size_t t = 0; t < x.size(); ++t)
        for (std::size_t k = 0; k < h.size() && k <= t; ++k)
            y[t] += (double)h[k] * (double)x[t - k];
    return y;
}
} // namespace

// Against the textbook sum, with blocks of changing length that cross the partition edges: no latency, each
// channel its own response, the tail joining the head without a seam, and a long response over four levels.
TEST (PartitionedConvolution, MatchesDirectConvolutionWithoutLatency)
{
    const struct
    {
        int maximumBlock, headLength;
        std::size_t leftLength, rightLength;
    } cases[] { { 256, 0, 3000, 1700 },
                { 256, 1024, 5000, 4100 },
                { 300, 100, 2600, 700 },
                { 64, 2048, 2000, 2048 },
                { 64, 64, 8800, 5000 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "head " << c.headLength << " block " << c.maximumBlock);
        const auto hl = noise (c.leftLength, 1), hr = noise (c.rightLength, 2);
        const auto xl = noise (9000, 3), xr = noise (9000, 4);
        PartitionedConvolution convolution (hl, hr, c.maximumBlock, c.headLength);
        auto yl = xl, yr = xr;
        // Both kernel paths, one after the other, each after a reset: the last one is checked, and a reset
        // that left history behind shows in it.
        for (const auto path : { convolution::KernelPath::avx2, convolution::KernelPath::baseline })
        {
            convolution::useKernelPath (path);
            yl = xl;
            yr = xr;
            convolution.reset();
            std::size_t done = 0;
            for (int step = 0; done < xl.size(); ++step)
            {
                const auto n =
                    std::min<std::size_t> ((std::size_t) (1 + (step * 37) % c.maximumBlock), xl.size() - done);
                float* channels[] { yl.data() + done, yr.data() + done };
                convolution.process (channels, (int)n);
                done += n;
            }
        }
        convolution::useKernelPath (convolution::detectedKernelPath());
        const auto el = direct (xl, hl), er = direct (xr, hr);
        double worst = 0.0, scale = 0.0;
        for (std::size_t t = 0; t < xl.size(); ++t)
        {
            worst = std::max ({ worst, std::abs (yl[t] - el[t]), std::abs (yr[t] - er[t]) });
            scale = std::max ({ scale, std::abs (el[t]), std::abs (er[t]) });
        }
        EXPECT_LT (worst, 1e-5 * scale);
    }
}
