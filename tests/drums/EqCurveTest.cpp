/*
 * Checks the equalizer curve component on a prepared processor: values set as parameters must come
 * out as header text, response and dimming. The component takes up changes in timerCallback, which
 * the tests call by hand after setting parameters, so no timer has to fire. The sample rate
 * reaches it through a callback that reads a member of the fixture. The expected response comes
 * from the same ChannelEffects functions that the curve is compared with.
 */
#include "EditorFixtures.h"

#include "nq/drums/processor/ParameterIds.h"
#include "nq/drums/ui/EqCurve.h"

namespace
{
using namespace nq::drums;

TEST (DrumEqText, FrequenciesReadInHertzOrKilohertz)
{
    // 999.6 lies below 1000, so it keeps the unit Hz although it rounds to 1000; 2500 gets two
    // decimals in kHz and 12000 one.
    const std::pair<float, const char*> cases[] = {
        { 100.0f, "100 Hz" }, { 999.6f, "1000 Hz" }, { 2500.0f, "2.50 kHz" }, { 12000.0f, "12.0 kHz" }
    };
    for (const auto& [hz, text] : cases)
        EXPECT_EQ (asHertz (hz), text) << hz;
}

class EqCurveTest : public nq::drums::test::PreparedProcessor
{
protected:
    void SetUp() override
    {
        PreparedProcessor::SetUp();
        curve = std::make_unique<EqCurve> (processor->getParameterState(), 2, [this] { return rate; });
        curve->setSize (500, 220);
    }
    void TearDown() override
    {
        // The curve was built on the processor's parameter state, so it must go before the base
        // class destroys the processor.
        curve.reset();
        PreparedProcessor::TearDown();
    }

    std::unique_ptr<EqCurve> curve;
    // The lambda given to the curve reads this member at each call, so a test reports a new rate
    // by assigning it.
    double rate = 0.0;
};

TEST_F (EqCurveTest, HeaderTextsAndCurveFollowTheParameters)
{
    const auto fx = [] (const char* name) { return parameterIds::effect (2, name); };
    setParameter (fx ("eq"), 1.0f);
    setParameter (fx ("eqLoMidFreq"), 400.0f);
    setParameter (fx ("eqLoMidGain"), 2.5f);
    setParameter (fx ("eqLoMidQ"), 1.0f);
    setParameter (fx ("eqHiMidGain"), -3.0f);
    setParameter (fx ("eqLowGain"), 0.0f);
    setParameter (fx ("eqLowCut"), 20.0f);
    setParameter (fx ("eqHighCut"), 20000.0f);
    curve->timerCallback();

    const auto texts = curve->headerTexts();
    EXPECT_EQ (texts[0], "HP off");
    // A gain of exactly 0 has a space where the sign would stand.
    EXPECT_TRUE (texts[1].contains (" 0.0 dB")) << texts[1];
    EXPECT_FALSE (texts[1].contains ("+")) << texts[1];
    EXPECT_EQ (texts[2], "LM 400 Hz +2.5 dB Q 1.00");
    EXPECT_TRUE (texts[3].contains ("-3.0 dB")) << texts[3];
    EXPECT_EQ (texts[5], "LP off");

    // A rate of 0 (not yet prepared) draws for 48 kHz; the response is the audio path's.
    EXPECT_EQ (curve->getCurrentSampleRate(), 48000.0);
    const auto settings = curve->readSettings();
    const auto sections = ChannelEffects::makeEqualizerCurve (settings, 48000.0);
    for (const float hz : { 30.0f, 400.0f, 2500.0f, 15000.0f })
        EXPECT_FLOAT_EQ (curve->getMagnitudeDb (hz),
                         ChannelEffects::equalizerMagnitudeDb (sections, settings, hz, 48000.0))
            << hz;
    // The tolerance leaves room for what the other bands add at 400 Hz.
    EXPECT_NEAR (curve->getMagnitudeDb (400.0f), 2.5f, 0.3f);

    // A rate reported later is taken at the next poll.
    rate = 96000.0;
    curve->timerCallback();
    EXPECT_EQ (curve->getCurrentSampleRate(), 96000.0);

    setParameter (fx ("eqLowCut"), 80.0f);
    curve->timerCallback();
    EXPECT_EQ (curve->headerTexts()[0], "HP 80 Hz");
}

TEST_F (EqCurveTest, SwitchingTheEqOffDimsWithinOnePoll)
{
    setParameter (parameterIds::effect (2, "eq"), 1.0f);
    curve->timerCallback();
    EXPECT_EQ (curve->getCurve().getAlpha(), 1.0f);
    EXPECT_EQ (curve->getHandles().getAlpha(), 1.0f);

    setParameter (parameterIds::effect (2, "eq"), 0.0f);
    curve->timerCallback();
    EXPECT_FLOAT_EQ (curve->getCurve().getAlpha(), 0.4f);
    EXPECT_FLOAT_EQ (curve->getHandles().getAlpha(), 0.6f);
    EXPECT_EQ (curve->getHandles().getNumHandles(), 6);
}
} // namespace
