/*
 * Drives the clipper through its parameters and checks the audio and meter that come out. Each
 * test builds a fresh plug-in by id, sets plain parameter values, prepares it and then runs a
 * buffer through in blocks. The parameters are set before preparing, so the run starts with them
 * in place.
 */
#include "EffectTesting.h"

#include "nq/plugins/effects/dynamics/ClipperProcessor.h"

#include <gtest/gtest.h>

using namespace nq::test::effects;
using nq::plugins::ClipperProcessor;

namespace
{

constexpr juce::int32 clipperId = 0x4E510009;

// The reference cast throws when the plug-in is of another type, so a wrong id fails the test at
// once.
ClipperProcessor& clipperOf (nq::plugins::InternalPlugin& plugin) { return dynamic_cast<ClipperProcessor&> (plugin); }

} // namespace

TEST (ClipperProcessor, HardClippingWithoutOversamplingNeverExceedsCeilingTimesOutput)
{
    struct Case
    {
        float input, ceiling, output;
    };
    // The third case drives 24 dB into a -24 dB ceiling and adds 12 dB after it, so its limit is
    // -12 dB, about 0.251.
    const Case cases[] = {
        { 0.0f, -0.3f, 0.0f }, { 12.0f, -6.0f, 0.0f }, { 24.0f, -24.0f, 12.0f }, { 6.0f, -3.0f, -10.0f }
    };

    for (const auto& c : cases)
    {
        auto plugin = create (clipperId);
        setPlain (*plugin, "oversampling", 0.0f);
        setPlain (*plugin, "softness", 0.0f);
        setPlain (*plugin, "input", c.input);
        setPlain (*plugin, "ceiling", c.ceiling);
        setPlain (*plugin, "output", c.output);
        prepare (*plugin, 48000.0, 256);

        // The limit comes from the values read back from the parameters, not from the table.
        const auto limit =
            std::pow (10.0f, plain (*plugin, "ceiling") / 20.0f) * std::pow (10.0f, plain (*plugin, "output") / 20.0f);
        auto audio = noise (2, 8192, 1.0f, 61);
        runInBlocks (*plugin, audio, 256);
        EXPECT_LE (audio.getMagnitude (0, 8192), limit * (1.0f + 1.0e-6f))
            << c.input << " " << c.ceiling << " " << c.output;
        // Silence would also pass the upper bound; this one proves that the peaks do reach the
        // clipping level.
        EXPECT_GT (audio.getMagnitude (0, 8192), 0.9f * limit);
    }
}

TEST (ClipperProcessor, TheMeterReadsHowFarThePeakWentAboveTheCeiling)
{
    auto plugin = create (clipperId);
    setPlain (*plugin, "ceiling", -6.0f);
    prepare (*plugin, 48000.0, 512);

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    // The peak is negative and on the second channel, so the meter has to take absolute values
    // over both channels. Full scale is 0 dB, 6 dB above the ceiling, hence -6.
    block.setSample (1, 100, -1.0f);
    runInBlocks (*plugin, block, 512);
    EXPECT_NEAR (clipperOf (*plugin).getGainReductionDb(), -6.0f, 1.0e-5f);

    block.clear();
    // 0.25 is about -12 dB. The reading has to drop to exactly zero, so the meter may not hold the
    // previous block's peak.
    block.setSample (0, 10, 0.25f); // below the ceiling
    runInBlocks (*plugin, block, 512);
    EXPECT_EQ (clipperOf (*plugin).getGainReductionDb(), 0.0f);

    block.clear();
    runInBlocks (*plugin, block, 512);
    EXPECT_EQ (clipperOf (*plugin).getGainReductionDb(), 0.0f);
}

TEST (ClipperProcessor, FullSoftnessShapesEvenSmallSignals)
{
    auto plugin = create (clipperId);
    setPlain (*plugin, "softness", 100.0f);
    setPlain (*plugin, "oversampling", 0.0f);
    prepare (*plugin, 48000.0, 256);

    auto audio = sine (2, 2048, 100.0, 48000.0, 0.1f);
    const auto in = audio;
    runInBlocks (*plugin, audio, 256);
    // A 100 Hz period is 480 samples, so both windows of 2000 hold several peaks, whatever the
    // offset of 43.
    EXPECT_LT (audio.getMagnitude (0, 43, 2000), in.getMagnitude (0, 0, 2000));
}

TEST (ClipperProcessor, OneLongBlockSoundsTheSameAsPiecesAtEveryOversampling)
{
    for (const float choice : { 0.0f, 1.0f, 2.0f, 3.0f })
    {
        // The block is 3000 samples long in both renders and just the prepared size differs, so at
        // 100 the processor gets far more than it was prepared for.
        auto render = [choice] (int preparedSize)
        {
            auto plugin = create (clipperId);
            setPlain (*plugin, "oversampling", choice);
            setPlain (*plugin, "input", 12.0f);
            prepare (*plugin, 48000.0, preparedSize);
            auto audio = noise (2, 3000, 0.9f, 67);
            runInBlocks (*plugin, audio, 3000);
            return audio;
        };

        const auto whole = render (3000);
        const auto pieces = render (100);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 3000; ++i)
                ASSERT_EQ (whole.getSample (c, i), pieces.getSample (c, i)) << choice << " " << c << " " << i;
    }
}
