/*
 * Checks the dynamic equaliser on a 1 kHz sine: the gain it applies, the dynamic part it reports,
 * the panel's meter and the drawn response. onlyBandOne() leaves one band at work on the tone's
 * frequency, and gainDbAt1k() runs a second of audio and measures its settled end. The dynamic
 * gain comes from the processed audio, so meter and response are read after such a run.
 */
#include "EffectTesting.h"

#include "nq/plugins/effects/filters/DynamicEqProcessor.h"
#include "nq/test/OfflineAudio.h"

#include <gtest/gtest.h>

using namespace nq::test::effects;
using nq::plugins::DynamicEqProcessor;

namespace
{
constexpr double rate = 48000.0;

/** Output over input of a settled 1 kHz sine, in dB. */
float gainDbAt1k (DynamicEqProcessor& eq, float amplitude)
{
    // Knobs are set before this call, and a second call on the same processor prepares it anew.
    prepare (eq, rate, 256);
    auto audio = sine (2, 48000, 1000.0, rate, amplitude);
    runInBlocks (eq, audio, 256);
    const auto in = sine (2, 48000, 1000.0, rate, amplitude);
    // 9600 samples are 200 full periods of 1 kHz at this rate, so the RMS is not skewed by a cut
    // period.
    const auto tail = 9600;
    return juce::Decibels::gainToDecibels (
        nq::test::rms (std::span<const float> (audio.getReadPointer (1) + 48000 - tail, tail)) /
        nq::test::rms (std::span<const float> (in.getReadPointer (1) + 48000 - tail, tail)));
}

// Band 1's own switch keeps its default, which has to be on for the tests to see its gain.
void onlyBandOne (DynamicEqProcessor& eq)
{
    for (const auto* id : { "band2On", "band3On", "band4On" })
        setPlain (eq, id, 0.0f);
    setPlain (eq, "band1Freq", 1000.0f);
}
}

TEST (DynamicEq, ABandAppliesItsRangeWellAboveTheThresholdAndOnlyItsGainBelow)
{
    struct Case
    {
        float gain, threshold, range, amplitude, expectedDb, expectedDynamic;
    };
    // A 0.5 sine reads about -9 dB in the band (its RMS through the detector).
    const Case cases[] = {
        { 0.0f, -40.0f, -6.0f, 0.5f, -6.0f, -6.0f },
        { 3.0f, -40.0f, 6.0f, 0.5f, 9.0f, 6.0f },
        { 3.0f, 0.0f, 6.0f, 0.1f, 3.0f, 0.0f },
        { -4.0f, -12.0f, -12.0f, 0.001f, -4.0f, 0.0f },
    };

    // The full range is added to the fixed gain once the level is well over the threshold: -9 dB
    // is 31 dB above -40, so 3 + 6 = 9 dB. A 0.1 sine reads about -23 dB, under the threshold of
    // 0, and leaves the fixed 3 dB.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.gain) + " " + juce::String (c.threshold) + " " + juce::String (c.range));
        DynamicEqProcessor eq;
        onlyBandOne (eq);
        setPlain (eq, "band1Gain", c.gain);
        setPlain (eq, "band1Threshold", c.threshold);
        setPlain (eq, "band1Range", c.range);
        EXPECT_NEAR (gainDbAt1k (eq, c.amplitude), c.expectedDb, 0.1f);
        EXPECT_NEAR (eq.getDynamicGainDb (0), c.expectedDynamic, 0.05f);
        // An index past the last band must read the same as the last band.
        EXPECT_EQ (eq.getDynamicGainDb (7), eq.getDynamicGainDb (3));
    }
}

TEST (DynamicEq, TheMeterShowsHowFarABandMovedWhetherItCutsOrBoosts)
{
    std::vector<float> meters;
    for (const float range : { -6.0f, 6.0f })
    {
        DynamicEqProcessor eq;
        onlyBandOne (eq);
        setPlain (eq, "band1Threshold", -40.0f);
        setPlain (eq, "band1Range", range);
        gainDbAt1k (eq, 0.5f);
        // The meter is read while this pass's processor is alive; just the number outlives the
        // pass.
        const auto panel = eq.describePanel();
        ASSERT_EQ (panel.sections.size(), 5u);
        const auto& meter = panel.sections[1].controls.back();
        ASSERT_EQ (meter.kind, nq::plugins::ui::Control::reductionMeter);
        meters.push_back (meter.meterValue());
    }
    EXPECT_NEAR (meters[0], -6.0f, 0.05f);
    // A cut and a boost of 6 dB both show as -6, since the meter takes the size of the move and
    // not its direction.
    EXPECT_EQ (meters[0], meters[1]);
}

TEST (DynamicEq, TheCurveFollowsTheEnabledBandsAndTheirDynamicGain)
{
    DynamicEqProcessor eq;
    EXPECT_EQ (eq.responseDb (1000.0f), 0.0f) << "defaults: flat";

    onlyBandOne (eq);
    setPlain (eq, "band1Gain", 12.0f);
    EXPECT_NEAR (eq.responseDb (1000.0f), 12.0f, 0.01f);

    setPlain (eq, "band1Threshold", -40.0f);
    setPlain (eq, "band1Range", -6.0f);
    gainDbAt1k (eq, 0.5f);
    // The fixed 12 dB plus the -6 dB the band moved by during the run.
    EXPECT_NEAR (eq.responseDb (1000.0f), 6.0f, 0.05f);

    setPlain (eq, "band1On", 0.0f);
    // Switching the band off flattens the response at once, with no audio processed in between.
    EXPECT_EQ (eq.responseDb (1000.0f), 0.0f);
    EXPECT_NEAR (gainDbAt1k (eq, 0.5f), 0.0f, 1.0e-4f) << "a band switched off leaves the sound alone";
}
