/*
 * Checks the four-band compressor by sending sines and noise through the whole plug-in and
 * measuring the level or the gain reduction of each band. gainAtDb is the main tool: it prepares
 * the plug-in, runs one second of a sine and compares output with input, so parameters have to be
 * set before it is called. Levels are kept low where no compression is wanted and high where it
 * is. The first test covers ids, parameter order and translated names instead of sound.
 */
#include "EffectTesting.h"

#include "nq/plugins/effects/dynamics/MultibandCompressorProcessor.h"
#include "nq/plugins/i18n/FoundationTranslations.h"
#include "nq/plugins/i18n/Translator.h"

#include <gtest/gtest.h>

using namespace nq::test::effects;
using nq::plugins::MultibandCompressorProcessor;

namespace
{
constexpr juce::int32 multibandId = 0x4E51000B;

MultibandCompressorProcessor& asMultiband (nq::plugins::InternalPlugin& plugin)
{
    auto* multiband = dynamic_cast<MultibandCompressorProcessor*> (&plugin);
    // An exception gives the test a readable failure, where a null reference would be undefined
    // behaviour.
    if (multiband == nullptr)
        throw std::runtime_error ("the catalogue's multiband compressor is another class");
    return *multiband;
}

/** The level change in dB of a sine through the plug-in, measured over the second half of a second. */
float gainAtDb (nq::plugins::InternalPlugin& plugin, double hz, float amplitude = 0.01f)
{
    // Prepares anew on every call, so one plug-in can be measured at several frequencies in turn.
    prepare (plugin, 48000.0, 512);
    const auto in = sine (2, 48000, hz, 48000.0, amplitude);
    auto out = in;
    runInBlocks (plugin, out, 512);
    // The first half second is skipped to let the filters and the compressor settle. The floor of
    // -200 dB gives silent output a finite value.
    return juce::Decibels::gainToDecibels (out.getRMSLevel (0, 24000, 24000) / in.getRMSLevel (0, 24000, 24000),
                                           -200.0f);
}
} // namespace

TEST (MultibandCompressorProcessor, IdsNamesAndDefaults)
{
    EXPECT_EQ (MultibandCompressorProcessor::crossoverParameterId (2), "xover3");
    EXPECT_EQ (MultibandCompressorProcessor::bandParameterId (1, "Ratio"), "lowMidRatio");
    // A band index past the last counts as the last one, so 9 gives the high band.
    EXPECT_EQ (MultibandCompressorProcessor::bandParameterId (9, "Gain"), "highGain");
    EXPECT_EQ (MultibandCompressorProcessor::bandName (2), "High Mid");

    auto plugin = create (multibandId);
    ASSERT_NE (plugin, nullptr);
    const auto parameters = rangedParameters (*plugin);
    // The order is three crossovers, seven parameters for each of the four bands, then sidechain
    // and output: the second band starts at 3 + 7 = 10, sidechain is at 3 + 28 = 31, and the total
    // is 33.
    ASSERT_EQ (parameters.size(), 33u);
    EXPECT_EQ (parameters[0]->getParameterID(), "xover1");
    EXPECT_EQ (parameters[0]->getName (100), "Crossover 1");
    EXPECT_EQ (parameters[10]->getParameterID(), "lowMidThreshold");
    EXPECT_EQ (parameters[10]->getName (100), "Low Mid Threshold");
    EXPECT_EQ (parameters[31]->getParameterID(), "sidechain");
    EXPECT_EQ (parameters[32]->getParameterID(), "output");
    EXPECT_EQ (plain (*plugin, "xover2"), 1000.0f);
    EXPECT_EQ (plain (*plugin, "highAttack"), 5.0f);
    EXPECT_EQ (plain (*plugin, "lowRelease"), 200.0f);

    // The language is global. The plug-in takes its parameter names when it is created, so it must
    // be created, and its panel described, while German is set. English comes back before the
    // first check, because a failed ASSERT leaves the test at once and would leave German set for
    // the tests that follow.
    nq::plugins::i18n::Translator::apply (nq::plugins::i18n::Language::German,
                                          nq::plugins::i18n::foundationTranslations());
    auto german = create (multibandId);
    const auto panel = german->describePanel();
    nq::plugins::i18n::Translator::apply (nq::plugins::i18n::Language::English, {});
    EXPECT_EQ (parameterOf (*german, "lowMidThreshold").getName (100), "Tiefe Mitten Schwelle");
    EXPECT_EQ (parameterOf (*german, "xover1").getName (100), "Übergang 1");
    ASSERT_EQ (panel.sections.size(), 6u);
    EXPECT_EQ (panel.sections[5].title, "Höhen");
    EXPECT_EQ (panel.sections[5].controls[6].text, "Umgehen");
}

TEST (MultibandCompressorProcessor, QuietSignalsComeOutFlatAndUncompressed)
{
    auto plugin = create (multibandId);
    auto& multiband = asMultiband (*plugin);
    EXPECT_EQ (plugin->getLatencySamples(), 0);

    for (const double hz : { 40.0, 120.0, 400.0, 1000.0, 3000.0, 6000.0, 12000.0 })
    {
        // A flat result shows that the four bands add up to the input again, also at 1000 Hz, the
        // default of the second crossover.
        EXPECT_NEAR (gainAtDb (*plugin, hz), 0.0f, 0.1f) << hz;
        // Exactly 0, because the sine at 0.01, or -40 dB, does not set off any compression.
        for (std::size_t b = 0; b < 4; ++b)
            EXPECT_EQ (multiband.getBandReductionDb (b), 0.0f) << hz;
    }
}

TEST (MultibandCompressorProcessor, SoloAndBypassChooseTheBandsThatSound)
{
    struct Case
    {
        std::vector<const char*> on;
        double hz;
        bool audible;
    };
    // As soon as one band is soloed, the bands without solo fall silent; with no solo all of them
    // sound. Bypass does not count as solo: in the last case the low band is bypassed but silent,
    // because another band is soloed.
    const Case cases[] = {
        { { "lowMidSolo" }, 400.0, true },
        { { "lowMidSolo" }, 50.0, false },
        { { "lowMidSolo" }, 3000.0, false },
        { { "lowMidSolo", "highSolo" }, 12000.0, true },
        { { "lowMidSolo", "highSolo" }, 400.0, true },
        { { "lowMidSolo", "highSolo" }, 2500.0, false },
        { {}, 50.0, true },
        { { "lowBypass" }, 50.0, true },
        { { "lowBypass", "highMidSolo" }, 50.0, false },
    };

    for (const auto& c : cases)
    {
        auto plugin = create (multibandId);
        juce::String what;
        for (const auto* id : c.on)
        {
            setPlain (*plugin, id, 1.0f);
            what << id << " ";
        }
        SCOPED_TRACE (what + juce::String (c.hz) + " Hz");
        const auto gain = gainAtDb (*plugin, c.hz);
        // The tolerance is wider than in the flat test, since a soloed band lacks the share its
        // neighbours add near the crossovers.
        if (c.audible)
            EXPECT_NEAR (gain, 0.0f, 1.0f);
        else
            EXPECT_LT (gain, -20.0f);
    }

    // A bypassed band passes uncompressed however hard its settings are.
    for (const bool bypass : { false, true })
    {
        auto plugin = create (multibandId);
        setPlain (*plugin, "lowThreshold", -60.0f);
        setPlain (*plugin, "lowRatio", 20.0f);
        setPlain (*plugin, "lowBypass", bypass ? 1.0f : 0.0f);
        // A peak of 0.5 is about -6 dB, some 54 dB above the threshold. At 20:1 that leaves less
        // than 3 dB of the excess, so a limit of -20 dB separates the two cases clearly.
        const auto gain = gainAtDb (*plugin, 50.0, 0.5f);
        if (bypass)
            EXPECT_NEAR (gain, 0.0f, 0.2f);
        else
            EXPECT_LT (gain, -20.0f);
    }
}

TEST (MultibandCompressorProcessor, OutputGainAndTheFirstBlockHandOver)
{
    auto flat = create (multibandId);
    auto loud = create (multibandId);
    setPlain (*loud, "output", 12.0f);
    prepare (*flat, 48000.0, 256);
    prepare (*loud, 48000.0, 256);
    auto a = noise (2, 2048, 0.01f, 3);
    // Copied before either plug-in runs, so both get the same noise.
    auto b = a;
    runInBlocks (*flat, a, 256);
    runInBlocks (*loud, b, 256);
    // 12 dB is a factor of 10^(12/20), about 3.98107. Every 97th sample is compared, as a spot
    // check.
    for (int i = 100; i < 2048; i += 97)
        EXPECT_NEAR (b.getSample (1, i), a.getSample (1, i) * 3.98107f, 1.0e-5f);

    // The crossover is moved before the first preparation: the first block must hand it over.
    auto moved = create (multibandId);
    setPlain (*moved, "xover1", 500.0f);
    // Solo makes the crossover audible: 250 Hz passes at full level if it lies well below the
    // crossover in effect.
    setPlain (*moved, "lowSolo", 1.0f);
    EXPECT_NEAR (gainAtDb (*moved, 250.0), 0.0f, 1.0f) << "250 Hz lies in the low band";

    // Below the first crossover is a value the knob may set; the splitters keep the bands apart.
    auto crossed = create (multibandId);
    setPlain (*crossed, "xover2", 30.0f);
    // The parameter keeps the value as set; it is not moved up to the first crossover.
    EXPECT_EQ (plain (*crossed, "xover2"), 30.0f);
    EXPECT_NEAR (gainAtDb (*crossed, 1000.0), 0.0f, 0.2f);
}

TEST (MultibandCompressorProcessor, ALowKeyCompressesOnlyTheLowBand)
{
    for (const bool keyed : { false, true })
    {
        auto plugin = create (multibandId);
        auto& multiband = asMultiband (*plugin);
        setPlain (multiband, "sidechain", keyed ? 1.0f : 0.0f);
        prepare (multiband, 48000.0, 512);

        // Channels 0 and 1 carry the quiet noise to be processed; channels 2 and 3 are the key
        // input, and the loud 50 Hz sine replaces their noise.
        auto audio = noise (4, 48000, 0.01f, 21);
        const auto key = sine (2, 48000, 50.0, 48000.0, 0.9f);
        audio.copyFrom (2, 0, key, 0, 0, 48000);
        audio.copyFrom (3, 0, key, 1, 0, 48000);
        runInBlocks (multiband, audio, 512);

        // Reduction is a negative number of dB. With the switch off, the loud key must have no
        // effect at all, hence the exact 0.
        if (keyed)
            EXPECT_LT (multiband.getBandReductionDb (0), -6.0f);
        else
            EXPECT_EQ (multiband.getBandReductionDb (0), 0.0f);
        // Allows a trace of reduction, as a little of the 50 Hz key may leak through the band
        // filters.
        for (std::size_t b = 1; b < 4; ++b)
            EXPECT_GT (multiband.getBandReductionDb (b), -0.1f) << b;
    }
}
