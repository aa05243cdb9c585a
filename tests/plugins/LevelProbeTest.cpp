/*
 * Pushes small buffers with known peaks into a probe and compares the decibel value it reads back.
 * Reading also resets the held peak, so a probe is not shared between tests or table cases. One
 * helper builds the blocks, except for the default-constructed empty buffer.
 */
#include "nq/plugins/ui/LevelProbe.h"
#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

using nq::plugins::ui::LevelProbe;

namespace
{
juce::AudioBuffer<float> blockWith (int channels, std::initializer_list<float> peaksPerChannel)
{
    juce::AudioBuffer<float> block (channels, 64);
    // A new AudioBuffer holds uninitialised samples, so the silence around the peaks has to be
    // written first.
    block.clear();
    auto channel = 0;
    for (auto p : peaksPerChannel)
    {
        // a sign-alternating peak in the middle, so a min-only or max-only scan misses it
        block.setSample (channel, 17, channel % 2 == 0 ? -p : p);
        // The later half-size sample shows up a probe that keeps the last value instead of the
        // largest.
        block.setSample (channel, 30, p * 0.5f);
        ++channel;
    }
    return block;
}
} // namespace

TEST (LevelProbe, ReadsFloorWhenNothingWasPushedSinceTheLastRead)
{
    LevelProbe probe;
    EXPECT_EQ (probe.readDb(), -100.0f);

    probe.push (blockWith (2, { 1.0f, 0.25f }));
    EXPECT_FLOAT_EQ (probe.readDb(), 0.0f);
    EXPECT_EQ (probe.readDb(), -100.0f) << "a read resets the held peak";
}

TEST (LevelProbe, HoldsTheLargestPeakOfTheFirstTwoChannelsBetweenReads)
{
    struct Case
    {
        const char* what;
        int channels;
        std::initializer_list<float> peaks;
        float expectedDb;
    };
    // 0.00001 is exactly -100 dB, while 1.0e-7 would be -140 dB and has to stop at -100.
    const Case cases[] = {
        { "mono uses channel 0", 1, { 0.5f }, 20.0f * std::log10 (0.5f) },
        { "louder right channel", 2, { 0.1f, 0.5f }, 20.0f * std::log10 (0.5f) },
        { "third channel ignored", 3, { 0.1f, 0.2f, 1.0f }, 20.0f * std::log10 (0.2f) },
        { "above full scale has no ceiling", 2, { 2.0f, 0.0f }, 20.0f * std::log10 (2.0f) },
        { "at the floor", 1, { 0.00001f }, -100.0f },
        { "below the floor", 1, { 1.0e-7f }, -100.0f },
    };

    for (const auto& c : cases)
    {
        LevelProbe probe;
        probe.push (blockWith (c.channels, c.peaks));
        EXPECT_NEAR (probe.readDb(), c.expectedDb, 1.0e-4f) << c.what;
    }

    LevelProbe probe;
    probe.push (blockWith (2, { 0.5f, 0.0f }));
    probe.push (blockWith (2, { 0.1f, 0.0f }));
    EXPECT_NEAR (probe.readDb(), 20.0f * std::log10 (0.5f), 1.0e-4f) << "a quieter later block keeps the held peak";
}

TEST (LevelProbe, ClearBlocksAndEmptyBuffersLeaveThePeakUnchanged)
{
    LevelProbe probe;
    probe.push (blockWith (2, { 0.5f, 0.5f }));

    auto cleared = blockWith (2, { 1.0f, 1.0f });
    cleared.clear(); // marks it clear
    probe.push (cleared);
    probe.push (juce::AudioBuffer<float>());

    EXPECT_NEAR (probe.readDb(), 20.0f * std::log10 (0.5f), 1.0e-4f);
}

TEST (LevelProbe, PushAllocatesNothing)
{
    LevelProbe probe;
    const auto block = blockWith (2, { 0.5f, 0.25f });
    // Counting starts after the block is built, because the block's own sample memory is an
    // allocation too.
    nq::test::AllocationCounter counter;
    probe.push (block);
    EXPECT_EQ (counter.count(), 0u);
}
