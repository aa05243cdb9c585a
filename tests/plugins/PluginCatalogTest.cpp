#include "nq/plugins/PluginCatalog.h"

#include <gtest/gtest.h>

#include <set>

using nq::plugins::InternalPlugin;
using nq::plugins::PluginCatalog;

namespace
{

struct Row
{
    const char* name;
    int uniqueId;
    const char* category;
    bool instrument = false, sidechain = false;
    int outputs = 1;
    bool midiEffect = false;
};

// The table as users and saved projects know it: names, ids and kinds must never drift.
const Row expectedRows[] = {
    { "NQ Gain", 0x4E510001, "Utility" },
    { "NQ EQ", 0x4E510002, "EQ" },
    { "NQ Graphic EQ 10", 0x4E51000D, "EQ" },
    { "NQ Graphic EQ 30", 0x4E51000E, "EQ" },
    { "NQ Compressor", 0x4E510003, "Dynamik", false, true },
    { "NQ Tube Compressor", 0x4E51000A, "Dynamik", false, true },
    { "NQ Multiband Compressor", 0x4E51000B, "Dynamik", false, true },
    { "NQ Limiter", 0x4E510004, "Dynamik" },
    { "NQ Clipper", 0x4E510009, "Dynamik" },
    { "NQ Dizo", 0x4E51000C, "Dynamik" },
    { "NQ Distortion", 0x4E510005, "Verzerrung" },
    { "NQ Gate", 0x4E510008, "Dynamik", false, true },
    { "NQ Delay", 0x4E510007, "Raum" },
    { "NQ Tube Delay", 0x4E51000F, "Raum" },
    { "NQ Reverb", 0x4E510006, "Raum" },
    { "NQ Chorus", 0x4E510011, "Modulation" },
    { "NQ Flanger", 0x4E510012, "Modulation" },
    { "NQ Phaser", 0x4E510013, "Modulation" },
    { "NQ Tremolo", 0x4E510014, "Modulation" },
    { "NQ Auto Filter", 0x4E510015, "Filter" },
    { "NQ Bitcrusher", 0x4E510016, "Verzerrung" },
    { "NQ De-Esser", 0x4E510017, "Dynamik" },
    { "NQ Transient Shaper", 0x4E510018, "Dynamik" },
    { "NQ Tape", 0x4E510019, "Verzerrung" },
    { "NQ Tuner", 0x4E51001A, "Utility" },
    { "NQ Meter", 0x4E51001B, "Utility" },
    { "NQ Expander", 0x4E51001C, "Dynamik", false, true },
    { "NQ Dynamic EQ", 0x4E51001D, "EQ" },
    { "NQ Rotary", 0x4E51001E, "Modulation" },
    { "NQ Pitch Shifter", 0x4E51001F, "Modulation" },
    { "NQ Channel Strip", 0x4E510021, "Dynamik" },
    { "NQ Convolution Reverb", 0x4E510022, "Raum" },
    { "NQ Test Generator", 0x4E510020, "Utility" },
    { "NQ Stereo Enhancer", 0x4E510010, "Utility" },
    { "NQ Trim", 0x4E5100F0, "Kanal" },
    { "NQ Synth", 0x4E510101, "Instrument", true },
    { "Plendra", 0x4E510102, "Instrument", true, false, 8 },
    { "NQ Transpose", 0x4E510201, "MIDI-Effekt", false, false, 1, true },
    { "NQ Chord", 0x4E510202, "MIDI-Effekt", false, false, 1, true },
    { "NQ Arpeggiator", 0x4E510203, "MIDI-Effekt", false, false, 1, true },
};

juce::PluginDescription describe (const juce::String& format, int uniqueId, const juce::String& name = "Anything")
{
    juce::PluginDescription d;
    d.pluginFormatName = format;
    d.uniqueId = uniqueId;
    d.name = name;
    return d;
}

} // namespace

TEST (PluginCatalog, FortyRowsWithTheirExactInfo)
{
    const auto& entries = PluginCatalog::entries();
    ASSERT_EQ (entries.size(), std::size (expectedRows));

    std::set<int> ids;
    std::set<juce::String> names;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& info = entries[i].info;
        const auto& row = expectedRows[i];
        SCOPED_TRACE (row.name);

        EXPECT_EQ (info.name, row.name);
        EXPECT_EQ (info.uniqueId, row.uniqueId);
        EXPECT_EQ (info.category, row.category);
        EXPECT_EQ (info.isInstrument, row.instrument);
        EXPECT_EQ (info.hasSidechain, row.sidechain);
        EXPECT_EQ (info.outputBusCount, row.outputs);
        EXPECT_EQ (info.isMidiEffect, row.midiEffect);
        ids.insert (info.uniqueId);
        names.insert (info.name);
    }

    EXPECT_EQ (ids.size(), 40u);
    EXPECT_EQ (names.size(), 40u);
}

TEST (PluginCatalog, DescriptionsWithoutCreatingProcessors)
{
    const auto descriptions = PluginCatalog::getDescriptions();
    ASSERT_EQ (descriptions.size(), 40);
    EXPECT_EQ (descriptions.getFirst().name, "NQ Gain");
    EXPECT_EQ (descriptions.getLast().name, "NQ Arpeggiator");

    for (int i = 0; i < descriptions.size(); ++i)
    {
        const auto& d = descriptions.getReference (i);
        const auto& row = expectedRows[i];
        SCOPED_TRACE (row.name);
        EXPECT_EQ (d.pluginFormatName, "NQ");
        EXPECT_EQ (d.fileOrIdentifier, "nq:" + juce::String (row.uniqueId));
        EXPECT_EQ (d.manufacturerName, "Tolvane");
        EXPECT_EQ (d.version, "1.0");
        EXPECT_EQ (d.uniqueId, row.uniqueId);
        EXPECT_EQ (d.category, row.category);
        EXPECT_EQ (d.isInstrument, row.instrument);
        EXPECT_EQ (d.numInputChannels, row.instrument ? 0 : 2);
        EXPECT_EQ (d.numOutputChannels, 2);
    }

    std::vector<int> sidechainRows;
    for (int i = 0; i < 40; ++i)
        if (PluginCatalog::entries()[static_cast<size_t> (i)].info.hasSidechain)
            sidechainRows.push_back (i + 1);
    EXPECT_EQ (sidechainRows, (std::vector<int> { 5, 6, 7, 12, 27 }));
}

TEST (PluginCatalog, CreateInstanceMatchesFormatAndIdOnly)
{
    struct Case
    {
        const char* format;
        int uniqueId;
        const char* expectedName;
    };
    const Case cases[] = {
        { "NQ", 0x4E510102, "Plendra" },
        { "NQ", 0x4E510001, "NQ Gain" },
        { "NQ", 0x4E5100F0, "NQ Trim" },
        { "nq", 0x4E510102, nullptr },
        { "VST3", 0x4E510001, nullptr },
        { "NQ", 0x4E51FFFF, nullptr },
        { "NQ", 0, nullptr },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (PluginCatalog::isInternal (describe (c.format, c.uniqueId)), juce::String (c.format) == "NQ");
        auto instance = PluginCatalog::createInstance (describe (c.format, c.uniqueId, "Some other name"));
        if (c.expectedName == nullptr)
        {
            EXPECT_EQ (instance, nullptr) << c.format << " " << c.uniqueId;
            continue;
        }
        ASSERT_NE (instance, nullptr) << c.expectedName;
        EXPECT_EQ (instance->getName(), c.expectedName);
    }
}

TEST (PluginCatalog, EveryRowCreatesAProcessorThatDescribesItselfAsItsRow)
{
    for (const auto& description : PluginCatalog::getDescriptions())
    {
        SCOPED_TRACE (description.name);
        auto instance = PluginCatalog::createInstance (description);
        ASSERT_NE (instance, nullptr);

        juce::PluginDescription own;
        instance->fillInPluginDescription (own);
        EXPECT_TRUE (own.isDuplicateOf (description));
        EXPECT_EQ (own.name, description.name);
        EXPECT_EQ (instance->getTotalNumOutputChannels(), 2 * juce::jmax (1, instance->getBusCount (false)));

        // Processes a block without failing, whatever it does to the audio.
        instance->setRateAndBufferSizeDetails (48000.0, 64);
        instance->prepareToPlay (48000.0, 64);
        juce::AudioBuffer<float> buffer (juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), 64);
        buffer.clear();
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);
        instance->releaseResources();
    }
}
