/*
 * Measures the gain and trim plug-ins sample by sample: buffers of ones make the output equal to
 * the applied gain, and noise shows the phase switch. At 48 kHz a change takes 20 ms, or 960
 * samples, which is where most of the expected indices come from. A plug-in keeps its ramp between
 * calls to gainsOver, so each call carries on where the one before stopped and the lengths of
 * successive calls add up.
 */
#include "EffectTesting.h"

#include "nq/plugins/effects/tools/GainProcessor.h"
#include "nq/plugins/effects/tools/TrimProcessor.h"

#include <gtest/gtest.h>

using namespace nq::test::effects;

namespace
{

constexpr juce::int32 gainId = 0x4E510001;
constexpr juce::int32 trimId = 0x4E5100F0;

/** Runs a buffer of ones through the plug-in, so the output is the gain applied to each sample. */
std::vector<float> gainsOver (nq::plugins::InternalPlugin& plugin, int length, int blockSize, int channels = 2)
{
    juce::AudioBuffer<float> ones (channels, length);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (ones.getWritePointer (c), 1.0f, length);
    // The blocks are processed in place, so from here on the buffer holds the output.
    runInBlocks (plugin, ones, blockSize);
    // Returns channel 0 alone; a test that cares about other channels has to run its own buffer.
    return { ones.getReadPointer (0), ones.getReadPointer (0) + length };
}

} // namespace

TEST (GainProcessor, FadesInAfterPreparingThenRampsEachChangeLinearlyOver20ms)
{
    auto plugin = create (gainId);
    ASSERT_NE (plugin, nullptr);
    prepare (*plugin, 48000.0, 64);

    const auto fadeIn = gainsOver (*plugin, 1024, 64);
    // Sample i of the fade-in has the gain (i + 1) / 960: the first is already one step above
    // zero, sample 479 is at 480 / 960 = 0.5 and sample 959 is exactly 1.
    EXPECT_FLOAT_EQ (fadeIn[0], 1.0f / 960.0f);
    EXPECT_NEAR (fadeIn[479], 0.5f, 1.0e-4f);
    EXPECT_EQ (fadeIn[959], 1.0f);
    EXPECT_EQ (fadeIn[1023], 1.0f);

    setPlain (*plugin, "gain", -6.0f);
    // Uses the value read back from the parameter, because storing -6 may round it and the last
    // check asks for exact equality.
    const auto target = std::pow (10.0f, 0.05f * plain (*plugin, "gain"));
    // 960 is not a multiple of 50, so the ramp ends inside a block and must not depend on block
    // borders.
    const auto ramp = gainsOver (*plugin, 1200, 50);
    for (int i = 0; i < 960; ++i)
        EXPECT_NEAR (ramp[static_cast<size_t> (i)], 1.0f + (target - 1.0f) * static_cast<float> (i + 1) / 960.0f,
                     1.0e-4f)
            << i;
    EXPECT_NEAR (ramp[959], 0.501f, 0.001f);
    EXPECT_EQ (ramp[1199], target);
}

TEST (GainProcessor, ScalesEveryChannelOfAnyBlock)
{
    auto plugin = create (gainId);
    setPlain (*plugin, "gain", 6.0f);
    prepare (*plugin, 48000.0, 512);
    // 2048 samples outlast the fade-in of 960, so the short buffers below meet a constant gain.
    gainsOver (*plugin, 2048, 512); // past the fade-in

    // The channel count changes without a new prepare, so the gain has to follow the buffer that
    // arrives. +6 dB is a factor of 1.9953.
    for (const int channels : { 1, 2, 5 })
    {
        juce::AudioBuffer<float> ones (channels, 16);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (ones.getWritePointer (c), 1.0f, 16);
        runInBlocks (*plugin, ones, 16);
        for (int c = 0; c < channels; ++c)
            EXPECT_NEAR (ones.getSample (c, 15), 1.9953f, 1.0e-3f) << channels << " channels";
    }
}

TEST (TrimProcessor, ReachesTheTargetExactlyOnThe960thSample)
{
    auto plugin = create (trimId);
    prepare (*plugin, 48000.0, 100);
    setPlain (*plugin, "trim", -6.0f);
    const auto target = std::pow (10.0f, plain (*plugin, "trim") / 20.0f);

    const auto gains = gainsOver (*plugin, 1500, 100);
    // Both neighbours matter: sample 958 must still be short of the target and sample 959 must
    // equal it without rounding error.
    EXPECT_NE (gains[958], target);
    EXPECT_EQ (gains[959], target);
    EXPECT_EQ (gains[1499], target);
}

TEST (TrimProcessor, AChangeDuringARampStartsANewFullRampAndANearlyEqualOneDoesNot)
{
    auto plugin = create (trimId);
    prepare (*plugin, 48000.0, 480);
    setPlain (*plugin, "trim", -12.0f);
    const auto first = gainsOver (*plugin, 480, 480); // 10 ms into the ramp
    // The gain in the middle of the first ramp. The second ramp has to start here, not at the -12
    // dB the first was heading for.
    const auto reached = first.back();

    setPlain (*plugin, "trim", 6.0f);
    const auto target = std::pow (10.0f, plain (*plugin, "trim") / 20.0f);
    const auto second = gainsOver (*plugin, 1200, 480);
    EXPECT_NEAR (second[0], reached + (target - reached) / 960.0f, 1.0e-5f);
    EXPECT_NE (second[958], target);
    EXPECT_EQ (second[959], target);

    // A target one float step away from the present one leaves a running ramp alone.
    setPlain (*plugin, "trim", 0.0f);
    // Uses up 100 samples of the ramp down to 1, which leaves 860 for the last call.
    const auto start = gainsOver (*plugin, 100, 100);
    EXPECT_GT (start[0], 1.0f);

    // Searches for a decibel value whose gain is the first float above 1. Steps of 10 percent are
    // fine enough not to jump past it, and the assertion below confirms that.
    auto nearDb = 1.0e-8f;
    while (std::pow (10.0f, nearDb / 20.0f) == 1.0f)
        nearDb *= 1.1f;
    ASSERT_EQ (std::pow (10.0f, nearDb / 20.0f), std::nextafter (1.0f, 2.0f));
    // Written straight into the raw value, so no conversion to the normalised range can round away
    // so small a number.
    plugin->getParameterState().getRawParameterValue ("trim")->store (nearDb);

    const auto rest = gainsOver (*plugin, 860, 860);
    EXPECT_NE (rest[858], 1.0f);
    EXPECT_EQ (rest[859], 1.0f) << "the ramp still ends on the 960th sample, on its own target";
}

TEST (TrimProcessor, BelowFiftyHertzChangesJump)
{
    auto plugin = create (trimId);
    // At 40 Hz, 20 ms is 0.8 of a sample. With less than one whole sample there is no ramp, and
    // the first output already has the new gain.
    prepare (*plugin, 40.0, 16);
    setPlain (*plugin, "trim", -6.0f);
    const auto gains = gainsOver (*plugin, 4, 4);
    EXPECT_EQ (gains[0], std::pow (10.0f, plain (*plugin, "trim") / 20.0f));
}

TEST (TrimProcessor, PhaseFlipsExactlyAndMonoIsScaledOnItsOneChannel)
{
    auto plugin = create (trimId);
    prepare (*plugin, 48000.0, 64);
    setPlain (*plugin, "phase", 1.0f);

    const auto in = noise (4, 256, 0.7f, 31);
    auto out = in;
    runInBlocks (*plugin, out, 64);
    // The flip covers the first two channels, and further channels pass through unchanged. Exact
    // equality from sample 0 also means that the flip is not faded.
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ (out.getSample (0, i), -in.getSample (0, i));
        EXPECT_EQ (out.getSample (1, i), -in.getSample (1, i));
        EXPECT_EQ (out.getSample (2, i), in.getSample (2, i));
        EXPECT_EQ (out.getSample (3, i), in.getSample (3, i));
    }

    auto mono = noise (1, 64, 0.7f, 37);
    const auto monoIn = mono;
    runInBlocks (*plugin, mono, 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (mono.getSample (0, i), -monoIn.getSample (0, i));
}
