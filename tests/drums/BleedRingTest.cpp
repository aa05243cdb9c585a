#include "nq/drums/engine/BleedRing.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
using namespace nq::drums;

TEST (BleedRing, ReadsEveryDelayAsOneStretchAcrossTheWrap)
{
    // Blocks of every size up to the largest end at every place of the ring, so writes wrap
    // inside a block and reads cross the ring's end; each read must match the signal's history.
    constexpr int maximumBlock = 96;
    BleedRing ring;
    ring.prepare (300, maximumBlock);
    ASSERT_EQ (ring.length(), 512);
    std::mt19937 random (3);
    std::uniform_int_distribution<int> size (1, maximumBlock), delay (0, ring.length() - maximumBlock);
    std::vector<float> history;
    int reads = 0;
    for (int block = 0; block < 400; ++block)
    {
        const int n = size (random);
        std::vector<float> samples (static_cast<std::size_t> (n));
        for (auto& x : samples)
            x = static_cast<float> (history.size() + (&x - samples.data())) + 1.0f;
        ring.write (samples.data(), n);
        history.insert (history.end(), samples.begin(), samples.end());
        for (int r = 0; r < 4; ++r)
        {
            const int d = r == 0 ? 0 : delay (random);
            const int m = r == 1 ? maximumBlock : size (random);
            const float* stretch = ring.read (d, m);
            for (int k = 0; k < m; ++k)
            {
                const auto at = static_cast<std::ptrdiff_t> (history.size()) - d - m + k;
                ASSERT_EQ (stretch[k], at >= 0 ? history[static_cast<std::size_t> (at)] : 0.0f)
                    << "block " << block << " delay " << d << " sample " << k;
            }
            ++reads;
        }
    }
    EXPECT_EQ (reads, 1600);
    ring.clear();
    EXPECT_EQ (ring.read (0, maximumBlock)[0], 0.0f);
}
} // namespace
