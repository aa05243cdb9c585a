#include "ServicesFixture.h"

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/PluginCatalog.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/model/AutomatableParameter.h"
#include "nq/te/model/PluginCache.h"
#include "nq/test/AllocationCounter.h"

#include <cmath>

namespace
{
constexpr double automationRate = 48000.0;
constexpr int automationBlock = 512;

/** The level of a processor's output over half a second of steady input: a held chord for an
    instrument, a quiet sine for an effect. */
float renderedLevel (juce::AudioPluginInstance& processor, bool instrument)
{
    processor.reset();
    juce::AudioBuffer<float> block (juce::jmax (2, processor.getTotalNumInputChannels()), automationBlock);
    double sumOfSquares = 0.0;
    for (int b = 0, sample = 0; b < 48; ++b)
    {
        juce::MidiBuffer midi;
        if (instrument && b == 0)
            for (int note : { 48, 55, 60 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), 0);
        block.clear();
        if (!instrument)
            for (int i = 0; i < automationBlock; ++i, ++sample)
                for (int ch = 0; ch < 2; ++ch)
                    block.setSample (ch, i, 0.25f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * sample / automationRate));
        processor.processBlock (block, midi);
        if (b >= 24)
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < automationBlock; ++i)
                    sumOfSquares += juce::square ((double)block.getSample (ch, i));
    }
    return (float)std::sqrt (sumOfSquares / (24.0 * automationBlock * 2));
}
} // namespace

class BuiltInAutomationTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        context->registerInternalPlugins();
    }

    nq::te::ExternalPlugin& insert (const juce::PluginDescription& description)
    {
        auto& track = addTrack (description.name);
        auto state = track.getPluginList().insertPlugin (nq::te::ExternalPlugin::create (context->getEngine(), description), -1);
        auto* plugin = dynamic_cast<nq::te::ExternalPlugin*> (edit().getPluginCache().getPluginFor (state).get());
        EXPECT_NE (plugin, nullptr);
        return *plugin;
    }
};

// Automation plays through the engine's hosted parameter, which sets the value the way a host does;
// each built-in's processing must read what the curve says, for every parameter of all forty.
TEST_F (BuiltInAutomationTest, EveryParameterOfEveryBuiltInFollowsAutomationOnTheAudioThread)
{
    const auto descriptions = nq::plugins::PluginCatalog::getDescriptions();
    ASSERT_EQ (descriptions.size(), 40);
    int parametersChecked = 0;
    for (const auto& description : descriptions)
    {
        SCOPED_TRACE (description.name.toStdString());
        auto& plugin = insert (description);
        auto* processor = dynamic_cast<nq::plugins::InternalPlugin*> (plugin.getAudioPluginInstance());
        ASSERT_NE (processor, nullptr);
        for (auto* parameter : plugin.getAutomatableParameters()) // a meter has none
        {
            ++parametersChecked;
            SCOPED_TRACE (parameter->paramID.toStdString());
            auto* ranged = processor->getParameterState().getParameter (parameter->paramID);
            ASSERT_NE (ranged, nullptr);
            const auto target = ranged->getDefaultValue() < 0.5f ? 0.9f : 0.1f;
            {
                nq::test::AllocationCounter counter;
                parameter->setAutomationValue (target);
                EXPECT_EQ (counter.count(), 0u);
            }
            const auto heard = processor->parameterValue (parameter->paramID).load();
            const auto played = ranged->convertFrom0to1 (ranged->getValue());
            EXPECT_NEAR (heard, played, 1e-4f * (1.0f + std::abs (played)));
            EXPECT_NE (ranged->getValue(), ranged->getDefaultValue()) << "the curve did not move the parameter";
        }
    }
    EXPECT_GT (parametersChecked, 200);
}

// The effect is heard: a falling curve on a level control makes the output quieter, as a knob does.
TEST_F (BuiltInAutomationTest, ACurveOnALevelControlIsHeard)
{
    struct Row
    {
        const char* plugin;
        const char* parameter;
        float high, low; // normalised
        float minimumDropDb;
    };
    const Row rows[] {
        { "NQ Synth", "masterGain", 0.643f, 0.071f, 20.0f },
        { "NQ Gain", "gain", 0.5f, 0.0f, 20.0f },
        { "NQ Trim", "trim", 0.75f, 0.25f, 6.0f },
        { "NQ Delay", "mix", 0.0f, 1.0f, -100.0f }, // only asks that the level changes; see below
    };
    const auto descriptions = nq::plugins::PluginCatalog::getDescriptions();
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.plugin);
        const auto* description = std::find_if (descriptions.begin(), descriptions.end(), [&] (auto& d)
                                                { return d.name == row.plugin; });
        ASSERT_NE (description, descriptions.end());
        auto& plugin = insert (*description);
        auto* parameter = plugin.getAutomatableParameterByID (row.parameter);
        ASSERT_NE (parameter, nullptr) << row.parameter;
        auto& processor = *plugin.getAudioPluginInstance();
        processor.prepareToPlay (automationRate, automationBlock);

        parameter->setAutomationValue (row.high);
        const auto loud = renderedLevel (processor, description->isInstrument);
        parameter->setAutomationValue (row.low);
        const auto quiet = renderedLevel (processor, description->isInstrument);
        ASSERT_GT (loud, 0.0f);
        const auto dropDb = juce::Decibels::gainToDecibels (loud) - juce::Decibels::gainToDecibels (quiet, -200.0f);
        EXPECT_GT (std::abs (dropDb), 0.5f) << "the curve changed nothing";
        EXPECT_GE (dropDb, row.minimumDropDb);
    }
}
