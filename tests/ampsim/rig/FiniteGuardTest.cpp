/*
 * Checks that clearNonFinite sets a NaN or infinite sample to zero, leaves its neighbours to the
 * bit and returns whether it found one, with one bad sample placed at the edges of the block's
 * groups of eight and then with extreme but finite values.
 */
#include "nq/ampsim/rig/FiniteGuard.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using nq::ampsim::clearNonFinite;

TEST (FiniteGuard, ClearsEveryNonFiniteSampleWhereverItLies)
{
    // In the vector part and in the remainder of a block that is no multiple of eight, on either channel.
    constexpr int length = 259;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        int channel, index;
        float value;
    };
    // 259 is 32 * 8 + 3, so samples 0 to 255 fill whole groups of eight and 256 to 258 are left
    // over. The cases take both ends of the first group, the start of the second, the end of the
    // last and both ends of the remainder.
    for (const auto c : { Case { 0, 0, nan }, Case { 0, 7, inf }, Case { 1, 8, -inf }, Case { 1, 255, nan },
                          Case { 0, 256, inf }, Case { 1, 258, nan } })
    {
        juce::AudioBuffer<float> buffer (2, length);
        // The ramps differ by channel, so a sample cleared or copied in the wrong place shows:
        // sample 5 is 0.005 on channel 0 and -0.095 on channel 1.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                buffer.setSample (ch, i, 0.001f * (float)(i - 100 * ch));
        buffer.setSample (c.channel, c.index, c.value);
        EXPECT_TRUE (clearNonFinite (buffer)) << c.channel << ", " << c.index;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (buffer.getSample (ch, i),
                           ch == c.channel && i == c.index ? 0.0f : 0.001f * (float)(i - 100 * ch))
                    << c.channel << ", " << c.index << ": " << ch << ", " << i;
    }
}

TEST (FiniteGuard, LeavesAFiniteBlockAsItIs)
{
    // The largest finite values times zero are still zero, so they count as finite.
    juce::AudioBuffer<float> buffer (2, 100);
    for (int i = 0; i < 100; ++i)
    {
        buffer.setSample (0, i, i % 2 == 0 ? std::numeric_limits<float>::max() : -0.5f);
        // The smallest subnormal stands at the other extreme from max and must come back as it is,
        // not rounded to zero.
        buffer.setSample (1, i,
                          i % 3 == 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::denorm_min());
    }
    // Taken before the call, which works on the buffer in place.
    juce::AudioBuffer<float> copy (buffer);
    EXPECT_FALSE (clearNonFinite (buffer));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), copy.getSample (ch, i)) << ch << ", " << i;
}
} // namespace
