#include "nq/plugins/analysis/SpectrumAnalyser.h"
#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

using nq::plugins::analysis::SpectrumAnalyser;

namespace
{
juce::AudioBuffer<float> constantBlock (int samples, std::initializer_list<float> channelValues)
{
    juce::AudioBuffer<float> block ((int)channelValues.size(), samples);
    auto ch = 0;
    for (auto v : channelValues)
        juce::FloatVectorOperations::fill (block.getWritePointer (ch++), v, samples);
    return block;
}

/** A mono sine whose frequency is the centre of the given bin, continuous across calls through `phase`. */
juce::AudioBuffer<float> binSine (int bin, float amplitude, int samples, int& phase)
{
    juce::AudioBuffer<float> block (1, samples);
    for (int i = 0; i < samples; ++i, ++phase)
        block.setSample (0, i,
                         amplitude * (float)std::sin (2.0 * juce::MathConstants<double>::pi * bin * phase / 2048.0));
    return block;
}
} // namespace

TEST (SpectrumAnalyser, StartsAtTheFloorWith44100HzBinFrequencies)
{
    SpectrumAnalyser analyser;
    const auto magnitudes = analyser.getMagnitudesDb();
    ASSERT_EQ (magnitudes.size(), 1024u);
    for (auto m : magnitudes)
        ASSERT_EQ (m, -100.0f);

    EXPECT_EQ (analyser.getSampleRate(), 44100.0);
    EXPECT_EQ (analyser.getFrequencyForBin (0), 0.0f);
    EXPECT_EQ (analyser.getFrequencyForBin (1), 21.533203125f);

    analyser.prepare (48000.0);
    EXPECT_EQ (analyser.getFrequencyForBin (1), 23.4375f);
    analyser.prepare (0.0);
    EXPECT_EQ (analyser.getFrequencyForBin (100), 0.0f);
}

TEST (SpectrumAnalyser, QueuesTheChannelMeanAndDropsWhatFindsNoRoom)
{
    SpectrumAnalyser analyser;

    analyser.push (juce::AudioBuffer<float>());
    analyser.push (juce::AudioBuffer<float> (2, 0));
    EXPECT_EQ (analyser.getNumQueued(), 0);

    // mean of 1.0 and 0.0: a DC level of 0.5 lands in bin 0 at -6.02 dB less than 1.0 would
    analyser.push (constantBlock (2048, { 1.0f, 0.0f }));
    EXPECT_EQ (analyser.getNumQueued(), 2048);
    ASSERT_TRUE (analyser.update());
    const auto halfDc = analyser.getMagnitudesDb()[0];

    SpectrumAnalyser full;
    full.push (constantBlock (2048, { 1.0f, 1.0f }));
    ASSERT_TRUE (full.update());
    EXPECT_NEAR (full.getMagnitudesDb()[0] - halfDc, 20.0f * std::log10 (2.0f), 1.0e-3f);

    // 8000 waiting: 191 of the next 512 fit; once full, nothing more enters
    SpectrumAnalyser filling;
    filling.push (constantBlock (8000, { 0.1f }));
    filling.push (constantBlock (512, { 0.1f }));
    EXPECT_EQ (filling.getNumQueued(), 8191);
    filling.push (constantBlock (64, { 0.1f }));
    EXPECT_EQ (filling.getNumQueued(), 8191);

    // a long absence of the view: the first update drains all, analyses once and keeps nothing
    EXPECT_TRUE (filling.update());
    EXPECT_EQ (filling.getNumQueued(), 0);
    EXPECT_EQ (filling.getNumCollected(), 0);
    EXPECT_FALSE (filling.update());
}

TEST (SpectrumAnalyser, AnalysesOnlyOnceAFullFrameHasArrived)
{
    SpectrumAnalyser analyser;
    analyser.push (constantBlock (2047, { 0.5f }));
    EXPECT_FALSE (analyser.update());
    EXPECT_EQ (analyser.getNumCollected(), 2047);
    EXPECT_EQ (analyser.getMagnitudesDb()[0], -100.0f);

    analyser.push (constantBlock (1, { 0.5f }));
    EXPECT_TRUE (analyser.update());
    EXPECT_GT (analyser.getMagnitudesDb()[0], -100.0f);
}

TEST (SpectrumAnalyser, ReadsFullScaleSineAtZeroDbAndHalfAtMinusSix)
{
    struct Case
    {
        float amplitude;
        float expectedDb;
    };
    for (const auto c : { Case { 1.0f, 0.0f }, Case { 0.5f, -6.0206f } })
    {
        SpectrumAnalyser analyser;
        int phase = 0;
        analyser.push (binSine (100, c.amplitude, 2048, phase));
        ASSERT_TRUE (analyser.update());
        const auto m = analyser.getMagnitudesDb();
        EXPECT_NEAR (m[100], c.expectedDb, 0.01f) << c.amplitude;
        EXPECT_LT (m[300], c.expectedDb - 60.0f) << "far bins stay low";
    }
}

TEST (SpectrumAnalyser, FallsTwoDbPerFrameInSilenceUntilTheFloor)
{
    SpectrumAnalyser analyser;
    int phase = 0;
    analyser.push (binSine (100, 1.0f, 2048, phase));
    ASSERT_TRUE (analyser.update());
    const auto peak = analyser.getMagnitudesDb()[100];

    for (int frame = 1; frame <= 3; ++frame)
    {
        analyser.push (constantBlock (2048, { 0.0f }));
        ASSERT_TRUE (analyser.update());
        EXPECT_FLOAT_EQ (analyser.getMagnitudesDb()[100], peak - 2.0f * (float)frame);
    }

    for (int frame = 0; frame < 60; ++frame)
    {
        analyser.push (constantBlock (2048, { 0.0f }));
        analyser.update();
    }
    for (auto m : analyser.getMagnitudesDb())
        ASSERT_EQ (m, -100.0f);
}

TEST (SpectrumAnalyser, PrepareDropsEverythingAndStartsFromTheFloor)
{
    SpectrumAnalyser analyser;
    int phase = 0;
    analyser.push (binSine (40, 1.0f, 4096, phase));
    ASSERT_TRUE (analyser.update());
    analyser.push (binSine (40, 1.0f, 1000, phase));

    analyser.prepare (48000.0);
    EXPECT_EQ (analyser.getSampleRate(), 48000.0);
    EXPECT_EQ (analyser.getNumQueued(), 0);
    for (auto m : analyser.getMagnitudesDb())
        ASSERT_EQ (m, -100.0f);

    analyser.push (binSine (40, 1.0f, 1500, phase));
    EXPECT_FALSE (analyser.update()) << "samples from before prepare do not count towards a frame";
}

TEST (SpectrumAnalyser, PushAllocatesNothing)
{
    SpectrumAnalyser analyser;
    const auto block = constantBlock (512, { 0.3f, 0.1f });
    nq::test::AllocationCounter counter;
    analyser.push (block);
    EXPECT_EQ (counter.count(), 0u);
}
