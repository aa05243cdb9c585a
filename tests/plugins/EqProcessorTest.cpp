/*
 * Tests the equaliser that the catalogue creates for eqId: its parameter order and names, its
 * German texts, its response curve, its effect on audio and its handling of older states. asEq
 * turns the catalogue's plug-in into an EqProcessor where a test needs calls that InternalPlugin
 * does not offer. The curve is checked through getMagnitudeDb without running audio, and the sound
 * separately by comparing the level of a sine before and after processing.
 */
#include "EffectTesting.h"

#include "nq/plugins/effects/filters/EqProcessor.h"
#include "nq/plugins/i18n/FoundationTranslations.h"
#include "nq/plugins/i18n/Translator.h"

#include <gtest/gtest.h>

using namespace nq::test::effects;
using nq::plugins::EqProcessor;

namespace
{
// EffectTableTest skips the parameter names of this id because they are composed from parts, so
// the names are checked here.
constexpr juce::int32 eqId = 0x4E510002;

// Throws instead of returning null, so callers can use the reference at once. The plug-in still
// belongs to the caller's unique_ptr, which must outlive the reference.
EqProcessor& asEq (nq::plugins::InternalPlugin& plugin)
{
    auto* eq = dynamic_cast<EqProcessor*> (&plugin);
    if (eq == nullptr)
        throw std::runtime_error ("the catalogue's \"NQ EQ\" is not the EqProcessor");
    return *eq;
}

// Measures from the given sample to the end of the buffer, so that the start, where filters are
// still settling, can be left out. The start must lie inside the buffer.
float rms (const juce::AudioBuffer<float>& buffer, int channel, int from)
{
    return buffer.getRMSLevel (channel, from, buffer.getNumSamples() - from);
}
} // namespace

TEST (EqProcessor, ParametersKeepTheIndicesOfTheFourBandLayout)
{
    auto plugin = create (eqId);
    ASSERT_NE (plugin, nullptr);
    const auto parameters = rangedParameters (*plugin);
    ASSERT_EQ (parameters.size(), 55u);

    struct Case
    {
        std::size_t index;
        const char* id;
        const char* name;
    };
    // The position in the list, the id and the shown number are three different things.
    // "band5Freq" sits at index 26, behind the older bands, yet is shown as Band 1, while
    // "lowFreq" at index 2 is shown as Band 2. New parameters have to go after the existing ones,
    // or everything that addresses a parameter by index would reach another one.
    const Case cases[] = {
        { 0, "hpOn", "HP On" },
        { 1, "hpFreq", "HP Freq" },
        { 2, "lowFreq", "Band 2 Freq" },
        { 5, "lowMidFreq", "Band 4 Freq" },
        { 14, "lowType", "Band 2 Type" },
        { 25, "highOn", "Band 8 On" },
        { 26, "band5Freq", "Band 1 Freq" },
        { 31, "band5On", "Band 1 On" },
        { 49, "band8On", "Band 7 On" },
        { 50, "hpSlope", "HP Slope" },
        { 53, "lpSlope", "LP Slope" },
        { 54, "output", "Output" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (parameters[c.index]->getParameterID(), c.id) << c.index;
        EXPECT_EQ (parameters[c.index]->getName (100), c.name) << c.index;
    }

    // Band defaults: types, frequencies and the skew that puts 630 Hz at the middle of the travel.
    EXPECT_EQ (plain (*plugin, "lowType"), 1.0f);
    EXPECT_EQ (plain (*plugin, "highType"), 2.0f);
    EXPECT_EQ (plain (*plugin, "band7Freq"), 1000.0f);
    EXPECT_NEAR (parameterOf (*plugin, "band6Freq").convertFrom0to1 (0.5f), 630.0f, 1.0f);
    EXPECT_EQ (parameterOf (*plugin, "hpSlope").getCurrentValueAsText(), "12 dB/Oct");
    EXPECT_EQ (parameterOf (*plugin, "band5Q").getCurrentValueAsText(), "0.71");

    // The bands come in display order: high-pass, the eight numbered bands, low-pass, ten in all.
    // "band5" therefore stands before "low". The high-pass has no gain, which is marked by an
    // empty gainId.
    const auto bands = EqProcessor::describeBands();
    ASSERT_EQ (bands.size(), 10u);
    EXPECT_EQ (bands[0].label, "HP");
    EXPECT_TRUE (bands[0].gainId.isEmpty());
    EXPECT_EQ (bands[1].frequencyId, "band5Freq");
    EXPECT_EQ (bands[2].gainId, "lowGain");
    EXPECT_EQ (bands[2].label, "2");
    EXPECT_EQ (bands[9].onId, "lpOn");
}

TEST (EqProcessor, BandNamesAndChoicesAreGermanInGerman)
{
    nq::plugins::i18n::Translator::apply (nq::plugins::i18n::Language::German,
                                          nq::plugins::i18n::foundationTranslations());
    auto plugin = create (eqId);
    ASSERT_NE (plugin, nullptr);
    const auto panel = plugin->describePanel();
    // English is back before the expectations run, so they show that names, choices and the
    // described panel keep the language in which they were made.
    nq::plugins::i18n::Translator::apply (nq::plugins::i18n::Language::English, {});

    EXPECT_EQ (parameterOf (*plugin, "lowGain").getName (100), "Band 2 Verstärkung");
    EXPECT_EQ (parameterOf (*plugin, "band5Freq").getName (100), "Band 1 Frequenz");
    EXPECT_EQ (parameterOf (*plugin, "hpFreq").getName (100), "HP Frequenz");
    EXPECT_EQ (parameterOf (*plugin, "lowType").getCurrentValueAsText(), "Tiefen-Shelf");
    EXPECT_EQ (parameterOf (*plugin, "highMode").getCurrentValueAsText(), "Stereo");
    EXPECT_EQ (parameterOf (*plugin, "lpSlope").getCurrentValueAsText(), "12 dB/Oct"); // slopes stay
    EXPECT_EQ (panel.sections[0].title, "Frequenzgang");
    EXPECT_EQ (panel.sections[2].title, "Hochpass");
}

TEST (EqProcessor, MagnitudeFollowsEveryParameterIncludingTheOutput)
{
    auto plugin = create (eqId);
    auto& eq = asEq (*plugin);
    prepare (eq, 48000.0, 256);

    for (const float hz : { 20.0f, 100.0f, 1000.0f, 15000.0f })
        EXPECT_NEAR (eq.getMagnitudeDb (hz), 0.0f, 1.0e-4f) << hz;

    // No block is processed between a parameter change and the next reading, so getMagnitudeDb has
    // to follow the parameters by itself. The output gain shifts the curve equally at each
    // frequency.
    setPlain (eq, "output", 6.0f);
    for (const float hz : { 20.0f, 100.0f, 1000.0f, 15000.0f })
        EXPECT_NEAR (eq.getMagnitudeDb (hz), 6.0f, 1.0e-4f) << hz;

    setPlain (eq, "output", 0.0f);
    // Band 7 sits at 1000 Hz by default, so a reading at 1 kHz meets the centre of the bell and
    // shows its full 12 dB.
    setPlain (eq, "band7Gain", 12.0f);
    EXPECT_NEAR (eq.getMagnitudeDb (1000.0f), 12.0f, 0.05f);
    setPlain (eq, "band7On", 0.0f);
    EXPECT_NEAR (eq.getMagnitudeDb (1000.0f), 0.0f, 1.0e-4f);

    setPlain (eq, "hpOn", 1.0f);
    setPlain (eq, "hpFreq", 500.0f);
    // 100 Hz lies about 2.3 octaves below the 500 Hz cutoff. The default 12 dB/Oct takes off
    // roughly 28 dB there and 48 dB/Oct nominally about 111 dB, so the margin of 20 dB is easily
    // met.
    const auto gentle = eq.getMagnitudeDb (100.0f);
    setPlain (eq, "hpSlope", 2.0f);
    EXPECT_LT (eq.getMagnitudeDb (100.0f), gentle - 20.0f) << "48 dB/Oct cuts far deeper";
}

TEST (EqProcessor, BandsShapeTheAudioByTypeAndMode)
{
    struct Case
    {
        const char* what;
        std::function<void (EqProcessor&)> set;
        float expectedDb; // level change of a 1 kHz sine on both channels
    };
    // The sine is the same on both channels, so its side signal, the difference between them, is
    // zero. A boost in side mode (2) thus changes nothing, while one in mid mode (1) raises both
    // channels by the full 12 dB.
    const Case cases[] = {
        { "defaults", [] (auto&) {}, 0.0f },
        { "bell +12", [] (auto& p) { setPlain (p, "band7Gain", 12.0f); }, 12.0f },
        { "bell +12 switched off",
          [] (auto& p)
          {
              setPlain (p, "band7Gain", 12.0f);
              setPlain (p, "band7On", 0.0f);
          },
          0.0f },
        { "bell +12 on the side of a centred signal",
          [] (auto& p)
          {
              setPlain (p, "band7Gain", 12.0f);
              setPlain (p, "band7Mode", 2.0f);
          },
          0.0f },
        { "bell +12 on the mid",
          [] (auto& p)
          {
              setPlain (p, "band7Gain", 12.0f);
              setPlain (p, "band7Mode", 1.0f);
          },
          12.0f },
        { "output -6", [] (auto& p) { setPlain (p, "output", -6.0f); }, -6.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto plugin = create (eqId);
        auto& eq = asEq (*plugin);
        c.set (eq);
        prepare (eq, 48000.0, 256);

        // The amplitude of 0.1 leaves room for the boost: +12 dB is a factor of about 3.98 and
        // gives a peak near 0.4. The level is taken over the last 12000 samples, a quarter of a
        // second or 250 whole cycles.
        const auto in = sine (2, 24000, 1000.0, 48000.0, 0.1f);
        auto out = in;
        runInBlocks (eq, out, 256);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_NEAR (juce::Decibels::gainToDecibels (rms (out, channel, 12000) / rms (in, channel, 12000)),
                         c.expectedDb, 0.1f);
    }
}

TEST (EqProcessor, AMonoBlockReachesNeitherTheAudioNorTheSpectrum)
{
    auto plugin = create (eqId);
    auto& eq = asEq (*plugin);
    // With the output at -12 dB, a block that was processed after all would come out at about a
    // quarter of its level, so the unchanged sample shows that it was passed by.
    setPlain (eq, "output", -12.0f);
    prepare (eq, 48000.0, 512);

    const auto mono = noise (1, 512, 0.5f, 3);
    auto out = mono;
    runInBlocks (eq, out, 512);
    EXPECT_EQ (out.getSample (0, 100), mono.getSample (0, 100));
    // The mono block has to run first, while the queue is still empty. The stereo block then adds
    // its 512 samples, which shows that the analyser does take input.
    EXPECT_EQ (eq.getSpectrumAnalyser().getNumQueued(), 0);

    auto stereo = noise (2, 512, 0.5f, 3);
    runInBlocks (eq, stereo, 512);
    EXPECT_EQ (eq.getSpectrumAnalyser().getNumQueued(), 512);
}

TEST (EqProcessor, AFourBandStateLeavesTheAddedBandsAtTheirDefaults)
{
    auto plugin = create (eqId);
    setPlain (*plugin, "lowGain", 4.0f);
    setPlain (*plugin, "highMidFreq", 3000.0f);

    // What the four-band layout saved: its own ids only.
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_NE (xml, nullptr);
    juce::XmlElement old (xml->getTagName());
    for (auto* child : xml->getChildIterator())
        if (!child->getStringAttribute ("id").startsWith ("band"))
            old.addChildElement (new juce::XmlElement (*child));
    juce::MemoryBlock oldState;
    juce::AudioProcessor::copyXmlToBinary (old, oldState);

    auto target = create (eqId);
    // These three values differ from the defaults on purpose. The old state does not mention them,
    // so loading it must set them back to 0 dB, type 0 and on, and not leave them as they were.
    setPlain (*target, "band5Gain", -9.0f);
    setPlain (*target, "band8Type", 3.0f);
    setPlain (*target, "band6On", 0.0f);
    target->setStateInformation (oldState.getData(), static_cast<int> (oldState.getSize()));

    EXPECT_EQ (plain (*target, "lowGain"), 4.0f);
    EXPECT_EQ (plain (*target, "highMidFreq"), 3000.0f);
    EXPECT_EQ (plain (*target, "band5Gain"), 0.0f);
    EXPECT_EQ (plain (*target, "band8Type"), 0.0f);
    EXPECT_EQ (plain (*target, "band6On"), 1.0f);
}
