/*
 * Checks the test tone sample by sample against a sine computed here, without an audio device. The
 * tests prepare a source, render blocks into a buffer through one helper and compare what was
 * written, and what was left alone. The source carries its phase from block to block, so the
 * expected values count from the first enabled sample and not from the start of a block. The last
 * test repeats the switching and retuning while heap use is counted.
 */
#include "nq/engine/TestToneSource.h"

#include "nq/test/RealTimeHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
using nq::engine::TestToneSource;

constexpr double sampleRate = 48000.0;

// The tone as it should sound: 0.2 * sin of the accumulated phase (in cycles).
float expectedSample (double phaseInCycles) { return 0.2f * (float)std::sin (2.0 * std::numbers::pi * phaseInCycles); }

void render (TestToneSource& source, juce::AudioBuffer<float>& buffer, int start, int count)
{
    source.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, start, count));
}

TEST (TestToneSource, DisabledClearsOnlyTheRequestedRegionOfEveryChannel)
{
    TestToneSource source;
    source.prepareToPlay (512, sampleRate);
    juce::AudioBuffer<float> buffer (3, 600);
    for (int channel = 0; channel < 3; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, 600);

    render (source, buffer, 100, 300);

    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < 600; ++i)
            ASSERT_EQ (buffer.getSample (channel, i), (i >= 100 && i < 400) ? 0.0f : 1.0f) << channel << ", " << i;
}

TEST (TestToneSource, EnabledPlaysA440HertzSineOfPeakPointTwoOnEveryChannelAcrossBlocks)
{
    // Ten blocks of 480 fill samples 16 to 4815. One block is 4.4 cycles, so a phase restarted at
    // a block border would miss the expected curve at once.
    TestToneSource source;
    source.prepareToPlay (512, sampleRate);
    source.setEnabled (true);

    juce::AudioBuffer<float> buffer (2, 4800 + 32);
    // A new AudioBuffer holds undefined samples; sample 15 can only be checked for silence after
    // this.
    buffer.clear();
    for (int start = 16; start < 4816; start += 480)
        render (source, buffer, start, 480);

    float peak = 0.0f;
    for (int i = 0; i < 4800; ++i)
    {
        const auto sample = buffer.getSample (0, 16 + i);
        ASSERT_NEAR (sample, expectedSample (i * 440.0 / sampleRate), 1.0e-5f) << i;
        peak = std::max (peak, std::abs (sample));
    }
    // The crest is really sampled: sample 300 lies at 300 * 440 / 48000 = 2.75 cycles, where the
    // sine is -1.
    EXPECT_NEAR (peak, 0.2f, 1.0e-4f);
    EXPECT_EQ (buffer.getSample (0, 15), 0.0f);
    EXPECT_EQ (std::memcmp (buffer.getReadPointer (0), buffer.getReadPointer (1),
                            sizeof (float) * (size_t)buffer.getNumSamples()),
               0);
}

TEST (TestToneSource, EmptyBlockChangesNothingAndFrequencyChangesKeepThePhase)
{
    TestToneSource source;
    source.prepareToPlay (256, sampleRate);
    source.setEnabled (true);

    juce::AudioBuffer<float> buffer (1, 300);
    render (source, buffer, 0, 300);

    juce::AudioBuffer<float> untouched (1, 8);
    juce::FloatVectorOperations::fill (untouched.getWritePointer (0), 0.5f, 8);
    render (source, untouched, 4, 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (untouched.getSample (0, i), 0.5f);

    source.setFrequency (880.0);
    render (source, buffer, 0, 300);

    // This is 2.75 cycles, so the first sample at 880 Hz must be -0.2; a restarted phase would
    // give 0. It also shows that the empty block did not advance the phase.
    const double phaseAtChange = 300 * 440.0 / sampleRate;
    for (int i = 0; i < 300; ++i)
        ASSERT_NEAR (buffer.getSample (0, i), expectedSample (phaseAtChange + i * 880.0 / sampleRate), 1.0e-5f) << i;
}

TEST (TestToneSource, SwitchingOffSilencesTheNextBlock)
{
    TestToneSource source;
    source.prepareToPlay (64, sampleRate);
    juce::AudioBuffer<float> buffer (2, 64);

    source.setEnabled (true);
    render (source, buffer, 0, 64);
    EXPECT_GT (buffer.getMagnitude (0, 64), 0.05f);

    source.setEnabled (false);
    render (source, buffer, 0, 64);
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
}
} // namespace

TEST (TestToneSource, PlayingSwitchingAndRetuningAllocatesNothing)
{
    TestToneSource source;
    source.prepareToPlay (256, sampleRate);
    juce::AudioBuffer<float> buffer (2, 256);
    // Source and buffer are set up beforehand, so only the switching, retuning and rendering are
    // counted. Blocks such as 3, 10 and 17 are rendered switched off.
    const auto traffic = nq::test::heapTrafficOf (
        [&] (int block)
        {
            source.setEnabled (block % 7 != 3);
            source.setFrequency (220.0 + block);
            render (source, buffer, 0, 256);
        },
        200);
    EXPECT_EQ (traffic, 0u);
    source.setEnabled (true);
    render (source, buffer, 0, 256);
    EXPECT_GT (buffer.getMagnitude (0, 256), 0.1f); // still a working tone after all the switching
}
