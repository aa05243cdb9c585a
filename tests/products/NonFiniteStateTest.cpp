/*
 * Loads states whose values are not finite numbers into several audio processors and checks that
 * each parameter falls back to its default. For each processor the test takes a valid state as
 * XML, spoils its values and loads it, then saves and loads once more to see that the result is
 * stable. Two of the processors come from the plugin catalog by name, the others are constructed
 * directly.
 */
#include "LanguageFixture.h"

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/drums/DrumsProcessor.h"
#include "nq/piano/PianoProcessor.h"
#include "nq/plugins/PluginCatalog.h"
#include "nq/wave/WaveProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
struct Processor
{
    const char* name;
    // A factory and not an instance: the table is filled before the tests start, while the
    // processor is built in the test body, after the fixture's set-up.
    std::function<std::unique_ptr<juce::AudioProcessor>()> make;
};

std::unique_ptr<juce::AudioProcessor> builtIn (const juce::String& name)
{
    for (const auto& description : nq::plugins::PluginCatalog::getDescriptions())
        if (description.name == name)
            return nq::plugins::PluginCatalog::createInstance (description);
    // Null for an unknown name; the test's first assertion turns that into a failure.
    return nullptr;
}

const Processor processors[] = {
    { "Brasko", [] { return std::make_unique<nq::ampsim::AmpSimProcessor>(); } },
    { "Ondrel", [] { return std::make_unique<nq::wave::WaveProcessor>(); } },
    { "Kettavo", [] { return std::make_unique<nq::drums::DrumsProcessor>(); } },
    { "Sostavo", [] { return std::make_unique<nq::piano::PianoProcessor>(); } },
    { "NQ Gain", [] { return builtIn ("NQ Gain"); } },
    { "Plendra", [] { return builtIn ("Plendra"); } },
};

juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

juce::String textOf (const juce::MemoryBlock& state)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int)state.getSize());
    return xml != nullptr ? xml->toString() : juce::String();
}

class NonFiniteState
    : public nq::test::LanguageFixture
    , public testing::WithParamInterface<Processor>
{
};

TEST_P (NonFiniteState, EveryValueThatIsNotANumberTakesItsDefaultAndTheStateReadsBackTheSame)
{
    auto processor = GetParam().make();
    ASSERT_NE (processor, nullptr);
    const auto first = stateOf (*processor);
    const auto original = juce::AudioProcessor::getXmlFromBinary (first.getData(), (int)first.getSize());
    ASSERT_NE (original, nullptr);

    for (const char* spoiled : { "nan", "-nan", "inf", "-inf", "1e999" })
    {
        SCOPED_TRACE (spoiled);
        // Away from the defaults first, so that a value left as it was cannot pass for a default.
        for (auto* parameter : processor->getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 0.9f : 0.1f);

        // Copied afresh, so each round starts from the unspoiled state. 1e999 looks like a plain
        // number but overflows a double to infinity.
        juce::XmlElement hostile (*original);
        int spoilt = 0;
        for (auto* child : hostile.getChildWithTagNameIterator ("PARAM"))
        {
            child->setAttribute ("value", spoiled);
            ++spoilt;
        }
        // Proves that something was spoiled; with no PARAM elements the unchanged state would be
        // loaded instead.
        ASSERT_GT (spoilt, 0);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (hostile, block);
        processor->setStateInformation (block.getData(), (int)block.getSize());

        for (auto* parameter : processor->getParameters())
        {
            const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ASSERT_NE (ranged, nullptr);
            // Both values are normalised to the range 0 to 1. The cast above is there for the
            // parameter's id in the message.
            EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1.0e-6f) << ranged->getParameterID();
        }

        // The state saved here must survive being loaded and saved again without a change in its
        // text.
        const auto applied = stateOf (*processor);
        processor->setStateInformation (applied.getData(), (int)applied.getSize());
        EXPECT_EQ (textOf (stateOf (*processor)), textOf (applied));
        const auto written = juce::AudioProcessor::getXmlFromBinary (applied.getData(), (int)applied.getSize());
        ASSERT_NE (written, nullptr);
        for (auto* child : written->getChildWithTagNameIterator ("PARAM"))
            EXPECT_TRUE (std::isfinite (child->getDoubleAttribute ("value"))) << child->getStringAttribute ("id");
    }
}

// GoogleTest allows only letters, digits and underscores in these names, so NQ Gain becomes
// NQGain.
INSTANTIATE_TEST_SUITE_P (ProductsAndBuiltIns, NonFiniteState, testing::ValuesIn (processors),
                          [] (const testing::TestParamInfo<Processor>& param)
                          { return juce::String (param.param.name).removeCharacters (" ").toStdString(); });
} // namespace
