/*
 * Checks that the effects listed by effectRows() keep the same promises: identity, untouched
 * channels, reported latency, saved state, programs, no allocation while processing, finite output
 * and German texts. Most tests walk the rows, make a fresh plug-in for each through createRow, set
 * its parameters, prepare it, run a generated signal in place and compare the result with a copy
 * of the input or with the row's figures. Settings and noise come from fixed seeds, so a failure
 * can be repeated. The tests share no plug-in, but the translation test changes the process-wide
 * language mappings and has to put English back.
 */
#include "EffectRows.h"

#include "nq/plugins/i18n/FoundationTranslations.h"
#include "nq/plugins/i18n/Translator.h"
#include "nq/test/AllocationCounter.h"
#include "nq/test/OfflineAudio.h"

#include <gtest/gtest.h>

using namespace nq::test::effects;
using nq::plugins::InternalPlugin;

namespace
{

// ADD_FAILURE records the problem without ending the test, and the ASSERT macros cannot be used in
// a function that returns a value. The caller therefore still gets a null pointer and has to stop
// by itself, as the ASSERT_NE lines after most calls do.
std::unique_ptr<InternalPlugin> createRow (const EffectRow& row)
{
    auto plugin = create (row.uniqueId);
    if (plugin == nullptr)
        ADD_FAILURE() << "the catalogue does not create " << row.name;
    return plugin;
}

// Compares with exact float equality, so a difference in the last bit counts and a NaN sample
// makes the result false. The length comes from the first buffer, so the second must be at least
// as long. Two empty buffers count as the same.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
{
    for (int i = 0; i < a.getNumSamples(); ++i)
        if (a.getSample (channel, i) != b.getSample (channel, i))
            return false;
    return true;
}

/** Sets every ranged parameter to its lowest (0), highest (1) or a pseudo-random normalised value. */
void setAll (InternalPlugin& plugin, float normalised)
{
    for (auto* parameter : rangedParameters (plugin))
        parameter->setValueNotifyingHost (normalised);
}

// Draws one number per ranged parameter and advances the caller's generator. Successive rows and
// successive calls in a test thus get different values, while the seed at the top of the test
// fixes the whole sequence. Adding a row or a parameter shifts the values of everything drawn
// after it.
void setAllRandom (InternalPlugin& plugin, std::mt19937& random)
{
    std::uniform_real_distribution<float> uniform (0.0f, 1.0f);
    for (auto* parameter : rangedParameters (plugin))
        parameter->setValueNotifyingHost (uniform (random));
}

} // namespace

TEST (EffectTable, IdentityAndParameterCountsAsTheCatalogueListsThem)
{
    for (const auto& row : effectRows())
    {
        SCOPED_TRACE (row.name);
        auto plugin = createRow (row);
        ASSERT_NE (plugin, nullptr);

        const auto& info = plugin->getInfo();
        EXPECT_EQ (info.name, row.name);
        EXPECT_EQ (info.category, row.category);
        EXPECT_EQ (info.uniqueId, row.uniqueId);
        EXPECT_EQ (info.hasSidechain, row.sidechain);
        EXPECT_FALSE (info.isInstrument);
        EXPECT_FALSE (info.isMidiEffect);
        EXPECT_EQ (static_cast<int> (rangedParameters (*plugin).size()), row.parameterCount);
        // The tail is read from a plug-in that has been neither prepared nor fed audio, so the row
        // must hold the figure for that state and not one that a later prepare might give.
        EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), row.tailBeforeAudio);

        // Audio Unit hosts sort parameters by version hint first, so a parameter with another hint
        // could move in their list. The test pins the hint to 1 for each ranged parameter.
        for (auto* parameter : rangedParameters (*plugin))
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            {
                EXPECT_EQ (withId->getVersionHint(), 1) << withId->getParameterID();
            }

        const auto panel = plugin->describePanel();
        EXPECT_EQ (panel.title, row.name);
        EXPECT_FALSE (panel.sections.empty());
    }
}

TEST (EffectTable, MonoBlocksPassUnchangedAndExtraChannelsAreLeftAlone)
{
    for (const auto& row : effectRows())
    {
        SCOPED_TRACE (row.name);
        auto plugin = createRow (row);
        ASSERT_NE (plugin, nullptr);
        // Rows that scale all channels get a gain of -6 dB, so that the mono block and the extra
        // channels have a visible change to show. At unity gain, scaled and untouched audio would
        // look the same.
        if (row.scalesAllChannels)
            setPlain (*plugin, "gain", -6.0f);
        prepare (*plugin, 48000.0, 512);

        // Loud audio first, so that the meters hold values a mono block could disturb.
        auto warm = noise (plugin->getTotalNumInputChannels(), 2048, 0.9f, 3);
        runInBlocks (*plugin, warm, 512);
        const auto meters = metersOf (*plugin);

        const auto mono = noise (1, 512, 0.9f, 4);
        auto monoOut = mono;
        runInBlocks (*plugin, monoOut, 512);
        // The comparison is turned round for rows that scale all channels: their mono block must
        // differ from the input, while for the other rows it must match it exactly. The meters
        // must stand still in both cases.
        EXPECT_EQ (sameSamples (mono, monoOut, 0), !row.scalesAllChannels) << "mono block";
        EXPECT_EQ (metersOf (*plugin), meters);

        for (const int channels : { 3, 4 })
        {
            // A side-chain processor's third and fourth channels are its key, read and never written.
            const auto in = noise (channels, 2048, 0.9f, 5);
            auto out = in;
            runInBlocks (*plugin, out, 512);
            // Starts at channel 2 because the first two carry the processed signal and may change.
            // With three channels only channel 2 is checked, with four both 2 and 3.
            for (int c = 2; c < channels; ++c)
            {
                if (!row.scalesAllChannels)
                {
                    EXPECT_TRUE (sameSamples (in, out, c)) << "channel " << c;
                    continue;
                }

                // A gain of -6 dB is a factor of 10^(-6/20), about 0.501187, so a sample of 0.8
                // should come out near 0.40095. Checking one sample in 97 keeps the number of
                // expectations small.
                for (int i = 0; i < in.getNumSamples(); i += 97)
                    EXPECT_NEAR (out.getSample (c, i), in.getSample (c, i) * 0.501187f, 1.0e-5f);
            }
        }
    }
}

TEST (EffectTable, NeutralSettingsGiveTheInputDelayedByTheReportedLatencyBitForBit)
{
    for (const double rate : { 44100.0, 48000.0 })
        for (const auto& row : effectRows())
        {
            SCOPED_TRACE (juce::String (row.name) + " at " + juce::String (rate));
            auto plugin = createRow (row);
            ASSERT_NE (plugin, nullptr);
            // The neutral settings go in before prepare, so preparation already starts from them
            // and no change of settings falls into the measured audio.
            row.makeNeutral (*plugin);
            prepare (*plugin, rate, 256);

            // The row gives its latency in samples at 48 kHz only, so the figure is not compared
            // at 44.1 kHz. There the plug-in's own report serves as the delay for the sample
            // comparison below.
            if (rate == 48000.0)
            {
                EXPECT_EQ (plugin->getLatencySamples(), row.latencyAt48k);
            }
            // An all-pass keeps levels but shifts phase, so its output cannot match a delayed
            // input sample by sample. These rows have had their latency checked above and skip the
            // rest.
            if (sumsToAllPass (row.uniqueId))
                continue;

            const auto latency = plugin->getLatencySamples();
            const auto in = noise (plugin->getTotalNumInputChannels(), 8192, 0.5f, 7);
            auto out = in;
            runInBlocks (*plugin, out, 256);

            // The settle length is stated for 48 kHz and scaled to keep the same duration: 480
            // samples would become 441 at 44.1 kHz.
            const auto settle = juce::roundToInt (row.settleSamples * rate / 48000.0);
            bool same = true;
            // Output sample i is held against input sample i - latency. Starting at the larger of
            // latency and settle keeps that index from going below zero and leaves out the samples
            // before the effect has settled. With a latency of 43 and no settling, output 43 is
            // compared with input 0. A row with a tolerance of 0 must match exactly. The loops end
            // at the first mismatch, so one expectation covers the whole buffer.
            for (int c = 0; c < 2 && same; ++c)
                for (int i = juce::jmax (latency, settle); i < out.getNumSamples() && same; ++i)
                    same = std::abs (out.getSample (c, i) - in.getSample (c, i - latency)) <= row.neutralTolerance;
            EXPECT_TRUE (same);
        }
}

TEST (EffectTable, AnImpulseAtDefaultSettingsPeaksExactlyAtTheReportedLatency)
{
    struct Case
    {
        juce::int32 uniqueId;
        const char* id;
        float value;
        int latency;
    };
    // Each case is a plug-in id, one parameter with its plain value, and the latency expected at
    // 48 kHz. A look-ahead of 5 gives 240 samples, which is 5 ms, and 0.1 gives 4.8, rounded to 5.
    // The four oversampling choices must all report 43, so switching between them does not move
    // the audio in time.
    const Case cases[] = {
        { 0x4E510009, "oversampling", 0.0f, 43 }, { 0x4E510009, "oversampling", 1.0f, 43 },
        { 0x4E510009, "oversampling", 2.0f, 43 }, { 0x4E510009, "oversampling", 3.0f, 43 },
        { 0x4E51000A, "mix", 100.0f, 35 },        { 0x4E510003, "lookahead", 5.0f, 240 },
        { 0x4E510003, "lookahead", 0.1f, 5 },     { 0x4E510004, "input", 0.0f, 240 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        auto plugin = create (c.uniqueId);
        ASSERT_NE (plugin, nullptr);
        setPlain (*plugin, c.id, c.value);

        // The test does not prepare the plug-in itself but hands the rate and block size to
        // impulseLatency. The reported latency is read only after that run, and must agree with
        // both the table and the measured peak.
        const auto found = nq::test::impulseLatency (*plugin, { 48000.0, 512, 4 });
        EXPECT_EQ (plugin->getLatencySamples(), c.latency);
        ASSERT_TRUE (found.has_value());
        EXPECT_EQ (*found, c.latency);
    }
}

TEST (EffectTable, StateRestoresEveryParameterByIdWhateverTheOrder)
{
    std::mt19937 random (11);

    for (const auto& row : effectRows())
    {
        SCOPED_TRACE (row.name);
        auto source = createRow (row);
        ASSERT_NE (source, nullptr);
        // Leaving here also protects the steps below, which copy the first child of the saved
        // state: for a state without children, getChildElement (0) would be null.
        if (row.parameterCount == 0)
            continue; // nothing to restore
        setAllRandom (*source, random);

        juce::MemoryBlock state;
        source->getStateInformation (state);

        // Children reversed: restoring must go by id, not by position.
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
        ASSERT_NE (xml, nullptr);
        juce::XmlElement reversed (xml->getTagName());
        // Counts down from the last child, so three children are added as 2, 1, 0. Each one is
        // copied because addChildElement takes ownership and the original still belongs to xml,
        // which is used again further down.
        for (int i = xml->getNumChildElements(); --i >= 0;)
            reversed.addChildElement (new juce::XmlElement (*xml->getChildElement (i)));
        juce::MemoryBlock reversedState;
        juce::AudioProcessor::copyXmlToBinary (reversed, reversedState);

        for (const auto* data : { &state, &reversedState })
        {
            auto target = createRow (row);
            target->setStateInformation (data->getData(), static_cast<int> (data->getSize()));
            for (auto* parameter : rangedParameters (*source))
                EXPECT_EQ (plain (*target, parameter->getParameterID()), plain (*source, parameter->getParameterID()))
                    << parameter->getParameterID();
        }

        // A state that lacks ids gives them their defaults, even over other values.
        juce::XmlElement partial (xml->getTagName());
        partial.addChildElement (new juce::XmlElement (*xml->getChildElement (0)));
        juce::MemoryBlock partialState;
        juce::AudioProcessor::copyXmlToBinary (partial, partialState);
        auto target = createRow (row);
        // The target is moved away from its defaults first. On a fresh plug-in the missing ids
        // would already hold their defaults, and the check would pass even if loading ignored
        // them.
        setAllRandom (*target, random);
        target->setStateInformation (partialState.getData(), static_cast<int> (partialState.getSize()));
        const auto firstId = xml->getChildElement (0)->getStringAttribute ("id");
        for (auto* parameter : rangedParameters (*target))
        {
            if (parameter->getParameterID() == firstId)
                continue;

            // A reverb state without a room type predates them and goes on as "Classic".
            const auto upgraded = row.uniqueId == 0x4E510006 && parameter->getParameterID() == "profile";
            // A limiter state without "truepeak" predates it and goes on without true-peak detection.
            const auto olderLimiter = row.uniqueId == 0x4E510004 && parameter->getParameterID() == "truepeak";
            const auto expected =
                upgraded || olderLimiter ? 0.0f : parameter->convertFrom0to1 (parameter->getDefaultValue());
            // Plain values: a switch stores any value under 0.5 as off.
            EXPECT_EQ (plain (*target, parameter->getParameterID()), expected) << parameter->getParameterID();
        }

        // Foreign or random bytes change nothing.
        auto untouched = createRow (row);
        setAllRandom (*untouched, random);
        std::vector<float> before;
        for (auto* parameter : rangedParameters (*untouched))
            before.push_back (plain (*untouched, parameter->getParameterID()));

        // This block has a valid binary wrapper and readable XML, so only the root tag can tell
        // that it belongs to something else. The random bytes and the null pointer with size 0
        // cover data that cannot be read as XML at all. The values are compared once after all
        // three calls, so a failure does not say which of them caused it.
        juce::MemoryBlock foreign;
        juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SOMETHING_ELSE"), foreign);
        untouched->setStateInformation (foreign.getData(), static_cast<int> (foreign.getSize()));
        std::vector<char> bytes (300);
        for (auto& b : bytes)
            b = static_cast<char> (random());
        untouched->setStateInformation (bytes.data(), static_cast<int> (bytes.size()));
        untouched->setStateInformation (nullptr, 0);

        std::vector<float> after;
        for (auto* parameter : rangedParameters (*untouched))
            after.push_back (plain (*untouched, parameter->getParameterID()));
        EXPECT_EQ (before, after);
    }
}

TEST (EffectTable, ProgramZeroResetsEverythingButTheSidechainSwitch)
{
    std::mt19937 random (13);

    for (const auto& row : effectRows())
    {
        SCOPED_TRACE (row.name);
        auto plugin = createRow (row);
        ASSERT_NE (plugin, nullptr);
        setAllRandom (*plugin, random);
        // Set after the random values, since those may have left the switch off. It has to be on
        // for the last check to show that program 0 leaves it alone.
        if (row.sidechain)
            setPlain (*plugin, "sidechain", 1.0f);

        if (row.uniqueId == 0x4E510006)
            continue; // the reverb's own programs are tested with its other figures

        if (row.uniqueId == 0x4E5100F0 || row.uniqueId == 0x4E51001B)
        {
            // The trim and the meter have no presets: one unnamed program that changes nothing.
            EXPECT_EQ (plugin->getNumPrograms(), 1);
            EXPECT_EQ (plugin->getProgramName (0), "");
            if (row.uniqueId == 0x4E5100F0)
            {
                const auto trim = plain (*plugin, "trim");
                plugin->setCurrentProgram (0);
                EXPECT_EQ (plain (*plugin, "trim"), trim);
            }
            continue;
        }

        ASSERT_GT (plugin->getNumPrograms(), 1) << "the test preset table lists every effect with presets";
        // Loading program 1 first makes the return to 0 a real change of program. After it,
        // normalised values are compared exactly with the defaults.
        plugin->setCurrentProgram (1);
        plugin->setCurrentProgram (0);

        for (auto* parameter : rangedParameters (*plugin))
        {
            if (parameter->getParameterID() == "sidechain")
                EXPECT_EQ (parameter->getValue(), 1.0f);
            else
                EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getParameterID();
        }
    }
}

TEST (EffectTable, NothingIsAllocatedWhileProcessingWhateverTheBlockSize)
{
    std::mt19937 random (17);

    for (const auto& row : effectRows())
    {
        SCOPED_TRACE (row.name);
        auto plugin = createRow (row);
        ASSERT_NE (plugin, nullptr);
        if (row.sidechain)
            setPlain (*plugin, "sidechain", 1.0f);
        prepare (*plugin, 48000.0, 512);

        auto audio = noise (plugin->getTotalNumInputChannels(), 1536, 0.8f, 19);
        juce::MidiBuffer midi;
        std::size_t allocations = 0;

        // The sizes cover a single sample, blocks below and at the prepared 512, an empty block,
        // and one three times the prepared size. The closing 64 checks that a normal block after
        // the oversized one is still free of allocations. All blocks start at sample 0 of the same
        // buffer, so each works on what the previous one left.
        for (const int size : { 1, 64, 512, 0, 1536, 64 })
        {
            setAllRandom (*plugin, random);
            if (row.sidechain)
                setPlain (*plugin, "sidechain", 1.0f);

            // The block only refers to the memory of audio and is built before the counter, as are
            // the parameter changes. What is counted is thus the processBlock call alone.
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), 0, size);
            nq::test::AllocationCounter counter;
            plugin->processBlock (block, midi);
            allocations += counter.count();
        }

        EXPECT_EQ (allocations, 0u);
    }
}

TEST (EffectTable, ExtremeSettingsAndSignalsStayFinite)
{
    for (const auto& row : effectRows())
    {
        SCOPED_TRACE (row.name);
        for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        {
            auto plugin = createRow (row);
            ASSERT_NE (plugin, nullptr);
            prepare (*plugin, rate, 256);
            const auto channels = plugin->getTotalNumInputChannels();

            // Five signals: full-scale noise, silence, a constant 1.0, and sines at 20 Hz and 18
            // kHz, the latter still below half the lowest rate, 22.05 kHz. The silent buffer needs
            // the clear call because a new AudioBuffer has undefined contents.
            std::vector<juce::AudioBuffer<float>> signals;
            signals.push_back (noise (channels, 1024, 1.0f, 23));
            signals.emplace_back (channels, 1024);
            signals.back().clear();
            signals.emplace_back (channels, 1024);
            for (int c = 0; c < channels; ++c)
                juce::FloatVectorOperations::fill (signals.back().getWritePointer (c), 1.0f, 1024);
            signals.push_back (sine (channels, 1024, 20.0, rate, 1.0f));
            signals.push_back (sine (channels, 1024, 18000.0, rate, 1.0f));

            int step = 0;
            // One plug-in goes through lowest, highest, lowest, highest without being prepared
            // again, so filters and envelopes carry their state across the jumps. Four settings
            // with five signals give steps 0 to 19, and the step modulo 5 tells which signal
            // failed.
            for (const float setting : { 0.0f, 1.0f, 0.0f, 1.0f })
            {
                setAll (*plugin, setting);
                // Taken by value on purpose: runInBlocks writes in place, and a reference would
                // feed the output of one setting into the next.
                for (auto signal : signals)
                {
                    runInBlocks (*plugin, signal, 256);
                    EXPECT_TRUE (allFinite (signal)) << rate << " setting " << setting << " step " << step;
                    for (const auto value : metersOf (*plugin))
                        EXPECT_TRUE (std::isfinite (value));
                    // Gain reductions must be zero or negative. A NaN fails here as well, because
                    // it does not compare as less than or equal to anything.
                    for (const auto value : reductionsOf (*plugin))
                        EXPECT_LE (value, 0.0f);
                    ++step;
                }
            }
        }
    }
}

TEST (EffectTable, BlocksBeforePreparationPassUnchanged)
{
    for (const auto& row : effectRows())
    {
        SCOPED_TRACE (row.name);
        auto plugin = createRow (row);
        ASSERT_NE (plugin, nullptr);
        const auto meters = metersOf (*plugin);

        const auto in = noise (plugin->getTotalNumInputChannels(), 512, 0.9f, 29);
        auto out = in;
        juce::MidiBuffer midi;
        // Calls processBlock directly, with no prepare before it. Each channel, a side-chain key
        // included, must come back bit for bit, and the meters must keep the values they had after
        // creation.
        plugin->processBlock (out, midi);

        for (int c = 0; c < in.getNumChannels(); ++c)
            EXPECT_TRUE (sameSamples (in, out, c)) << "channel " << c;
        EXPECT_EQ (metersOf (*plugin), meters);
    }
}

TEST (EffectTable, InGermanEveryParameterAndPanelTextIsTranslated)
{
    nq::plugins::i18n::Translator::apply (nq::plugins::i18n::Language::German,
                                          nq::plugins::i18n::foundationTranslations());
    ASSERT_NE (juce::LocalisedStrings::getCurrentMappings(), nullptr);

    // Asked while the German mappings are installed.
    auto expectTranslated = [] (const juce::String& english, const juce::String& shown)
    {
        // translate returns its argument when there is no entry, so comparing texts alone would
        // let a missing translation pass as long as both sides were English. The key is therefore
        // checked first. The ASSERT leaves only this lambda, not the test.
        const auto* german = juce::LocalisedStrings::getCurrentMappings();
        ASSERT_NE (german, nullptr);
        EXPECT_TRUE (german->getMappings().containsKey (english)) << "no German text for \"" << english << "\"";
        EXPECT_EQ (shown, german->translate (english)) << english;
    };

    for (const auto& row : effectRows())
    {
        SCOPED_TRACE (row.name);
        // The order matters: each plug-in is created, and its panel described, while its own
        // language is installed. The parameter names are read later, with German active, so the
        // comparison relies on the English plug-in keeping the names it was created with. German
        // must be back before the loops, because juce::translate uses the current mappings.
        auto germanPlugin = createRow (row);
        nq::plugins::i18n::Translator::apply (nq::plugins::i18n::Language::English, {});
        auto englishPlugin = createRow (row);
        const auto englishPanel = englishPlugin->describePanel();
        nq::plugins::i18n::Translator::apply (nq::plugins::i18n::Language::German,
                                              nq::plugins::i18n::foundationTranslations());
        const auto germanPanel = germanPlugin->describePanel();

        const auto englishParameters = rangedParameters (*englishPlugin);
        const auto germanParameters = rangedParameters (*germanPlugin);
        ASSERT_EQ (englishParameters.size(), germanParameters.size());

        // Parameters are paired by index, which the size check above makes possible. A composed
        // name such as "Band 2 Gain" splits into three words, of which the first and last are
        // translated and the number is kept.
        for (size_t i = 0; i < englishParameters.size(); ++i)
        {
            const auto englishName = englishParameters[i]->getName (100);
            // Names the EQs compose from translated parts ("Band 2 Gain", "Low Mid Threshold") are checked with their
            // plug-ins.
            if (row.uniqueId == 0x4E510002 || row.uniqueId == 0x4E51000B)
                continue;
            // Graphic EQ bands are named by their frequency in every language.
            if (englishName.endsWith (" Hz"))
                EXPECT_EQ (germanParameters[i]->getName (100), englishName);
            // Dynamic EQ names are composed: "Band", the number and the translated word ("Q" stays).
            else if (const auto words = juce::StringArray::fromTokens (englishName, " ", "");
                     words.size() == 3 && words[0] == "Band")
                EXPECT_EQ (germanParameters[i]->getName (100),
                           juce::translate ("Band") + " " + words[1] + " " +
                               (words[2] == "Q" ? "Q" : juce::translate (words[2])));
            else
                expectTranslated (englishName, germanParameters[i]->getName (100));
        }

        ASSERT_EQ (englishPanel.sections.size(), germanPanel.sections.size());
        // A title like "Band 3" has a trailing value of 3 and is rebuilt from the translated word
        // and the number. A title that starts with "Band " but has no number at its end gives 0
        // and is looked up as a whole.
        for (size_t s = 0; s < englishPanel.sections.size(); ++s)
        {
            // Band sections are titled "Band" and their number.
            if (const auto& title = englishPanel.sections[s].title;
                title.startsWith ("Band ") && title.getTrailingIntValue() > 0)
                EXPECT_EQ (germanPanel.sections[s].title,
                           juce::translate ("Band") + " " + juce::String (title.getTrailingIntValue()));
            else
                expectTranslated (title, germanPanel.sections[s].title);
            const auto& englishControls = englishPanel.sections[s].controls;
            const auto& germanControls = germanPanel.sections[s].controls;
            ASSERT_EQ (englishControls.size(), germanControls.size());
            for (size_t c = 0; c < englishControls.size(); ++c)
            {
                if (englishControls[c].tooltip.isNotEmpty())
                    expectTranslated (englishControls[c].tooltip, germanControls[c].tooltip);
                const auto& text = englishControls[c].text;
                if (englishControls[c].kind == nq::plugins::ui::Control::button ||
                    (englishControls[c].kind == nq::plugins::ui::Control::parameter && text.isNotEmpty() &&
                     text != "Q"))
                    expectTranslated (text, germanControls[c].text);
                else
                    EXPECT_EQ (germanControls[c].text, englishControls[c].text); // "GR" and empty texts stay
            }
        }
    }

    // The mappings are shared by the whole process, and other tests compare names with English
    // texts, so English is restored at the end.
    nq::plugins::i18n::Translator::apply (nq::plugins::i18n::Language::English, {});
}
