/*
 * Pins the plug-in catalogue against a table written out by hand and against the processors its
 * factories create. The tests go from the bare entries to the descriptions built from them, then
 * to createInstance, which turns a description back into a processor. Row order counts as well as
 * content, because entries, expected rows and descriptions are compared by index. A plug-in that
 * is added, moved or renamed therefore needs the same change in the table, in the count of 40 and
 * perhaps in the sidechain positions.
 */
#include "nq/plugins/PluginCatalog.h"

#include <gtest/gtest.h>

#include <set>

using nq::plugins::InternalPlugin;
using nq::plugins::PluginCatalog;

namespace
{

// What saved projects and users know each built-in plug-in by: its id and its name, in menu order.
// An id or a name that changes orphans every project that uses it.
struct Row
{
    const char* name;
    int uniqueId;
};

const Row expectedRows[] = {
    { "NQ Gain", 0x4E510001 },
    { "NQ EQ", 0x4E510002 },
    { "NQ Graphic EQ 10", 0x4E51000D },
    { "NQ Graphic EQ 30", 0x4E51000E },
    { "NQ Compressor", 0x4E510003 },
    { "NQ Tube Compressor", 0x4E51000A },
    { "NQ Multiband Compressor", 0x4E51000B },
    { "NQ Limiter", 0x4E510004 },
    { "NQ Clipper", 0x4E510009 },
    { "NQ Dizo", 0x4E51000C },
    { "NQ Distortion", 0x4E510005 },
    { "NQ Gate", 0x4E510008 },
    { "NQ Delay", 0x4E510007 },
    { "NQ Tube Delay", 0x4E51000F },
    { "NQ Reverb", 0x4E510006 },
    { "NQ Chorus", 0x4E510011 },
    { "NQ Flanger", 0x4E510012 },
    { "NQ Phaser", 0x4E510013 },
    { "NQ Tremolo", 0x4E510014 },
    { "NQ Auto Filter", 0x4E510015 },
    { "NQ Bitcrusher", 0x4E510016 },
    { "NQ De-Esser", 0x4E510017 },
    { "NQ Transient Shaper", 0x4E510018 },
    { "NQ Tape", 0x4E510019 },
    { "NQ Tuner", 0x4E51001A },
    { "NQ Meter", 0x4E51001B },
    { "NQ Expander", 0x4E51001C },
    { "NQ Dynamic EQ", 0x4E51001D },
    { "NQ Rotary", 0x4E51001E },
    { "NQ Pitch Shifter", 0x4E51001F },
    { "NQ Channel Strip", 0x4E510021 },
    { "NQ Convolution Reverb", 0x4E510022 },
    { "NQ Test Generator", 0x4E510020 },
    { "NQ Stereo Enhancer", 0x4E510010 },
    { "NQ Trim", 0x4E5100F0 },
    { "NQ Synth", 0x4E510101 },
    { "Plendra", 0x4E510102 },
    { "NQ Transpose", 0x4E510201 },
    { "NQ Chord", 0x4E510202 },
    { "NQ Arpeggiator", 0x4E510203 },
};

// Compares field by field. A field added to Info has to be added here too, or a row and its
// processor could differ in it unnoticed.
bool sameInfo (const InternalPlugin::Info& a, const InternalPlugin::Info& b)
{
    return a.name == b.name && a.category == b.category && a.uniqueId == b.uniqueId &&
           a.isInstrument == b.isInstrument && a.hasSidechain == b.hasSidechain &&
           a.outputBusCount == b.outputBusCount && a.isMidiEffect == b.isMidiEffect;
}

// Fills in just the three fields the lookup test varies and leaves the others at their defaults.
// The name defaults to a text that belongs to no row, so a lookup that relied on it would fail.
juce::PluginDescription describe (const juce::String& format, int uniqueId, const juce::String& name = "Anything")
{
    juce::PluginDescription d;
    d.pluginFormatName = format;
    d.uniqueId = uniqueId;
    d.name = name;
    return d;
}

} // namespace

TEST (PluginCatalog, IdsAndNamesStayWhatSavedProjectsKnow)
{
    const auto& entries = PluginCatalog::entries();
    // The loop below indexes both tables with the same i, so a length mismatch has to end the test
    // before it reads past the shorter one.
    ASSERT_EQ (entries.size(), std::size (expectedRows));

    std::set<int> ids;
    std::set<juce::String> names;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ (entries[i].info.name, expectedRows[i].name);
        EXPECT_EQ (entries[i].info.uniqueId, expectedRows[i].uniqueId) << expectedRows[i].name;
        ids.insert (entries[i].info.uniqueId);
        names.insert (entries[i].info.name);
    }
    // A set drops duplicates: two rows sharing an id would leave 39 ids for 40 entries.
    EXPECT_EQ (ids.size(), entries.size());
    EXPECT_EQ (names.size(), entries.size());
}

TEST (PluginCatalog, EachRowIsTheInfoOfTheProcessorItCreatesAndItsKindFollowsItsCategory)
{
    for (const auto& entry : PluginCatalog::entries())
    {
        SCOPED_TRACE (entry.info.name);
        const auto& info = entry.info;
        // Holds in both directions: an instrument in another category fails, and so does an effect
        // filed under "Instrument".
        EXPECT_EQ (info.isInstrument, info.category == "Instrument");
        EXPECT_EQ (info.isMidiEffect, info.category == "MIDI-Effekt");
        EXPECT_FALSE (info.isInstrument && info.hasSidechain);
        EXPECT_GE (info.outputBusCount, 1);

        auto instance = entry.factory();
        auto* own = dynamic_cast<InternalPlugin*> (instance.get());
        // own is null if the factory returns nothing or a processor that is not an InternalPlugin,
        // and the next check dereferences it.
        ASSERT_NE (own, nullptr);
        EXPECT_TRUE (sameInfo (own->getInfo(), info))
            << "the catalogue row and " << own->getInfo().name << "::info differ";
    }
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
        const auto& row = PluginCatalog::entries()[static_cast<size_t> (i)].info;
        SCOPED_TRACE (row.name);
        EXPECT_EQ (d.pluginFormatName, "NQ");
        // The identifier carries the id in decimal, not in hex: 0x4E510001 gives "nq:1313931265".
        EXPECT_EQ (d.fileOrIdentifier, "nq:" + juce::String (row.uniqueId));
        EXPECT_EQ (d.manufacturerName, "Tolvane");
        EXPECT_EQ (d.version, "1.0");
        EXPECT_EQ (d.uniqueId, row.uniqueId);
        EXPECT_EQ (d.category, row.category);
        EXPECT_EQ (d.isInstrument, row.isInstrument);
        // The description states the main stereo pair. A sidechain does not raise the input count,
        // so NQ Compressor is still described with 2 inputs.
        EXPECT_EQ (d.numInputChannels, row.isInstrument ? 0 : 2);
        EXPECT_EQ (d.numOutputChannels, 2);
    }

    std::vector<int> sidechainRows;
    for (int i = 0; i < 40; ++i)
        if (PluginCatalog::entries()[static_cast<size_t> (i)].info.hasSidechain)
            sidechainRows.push_back (i + 1);
    // Positions count from 1 in catalogue order: Compressor, Tube Compressor, Multiband
    // Compressor, Gate and Expander. Inserting a row before one of them shifts its number.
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
    // The first three rows resolve by id. The others miss for one reason each: the format differs
    // in case, the format is foreign, or the id belongs to no row.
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
        // isInternal looks at the format alone, so an unknown id under "NQ" still counts as
        // internal although createInstance returns null for it.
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
        // isDuplicateOf compares the identifier and the ids but not the name, which is why the
        // name gets a check of its own.
        EXPECT_TRUE (own.isDuplicateOf (description));
        EXPECT_EQ (own.name, description.name);
        EXPECT_EQ (instance->getTotalNumOutputChannels(), 2 * juce::jmax (1, instance->getBusCount (false)));

        // Processes a block without failing, whatever it does to the audio.
        instance->setRateAndBufferSizeDetails (48000.0, 64);
        instance->prepareToPlay (48000.0, 64);
        // processBlock works in place, so the buffer needs room for the larger side: a sidechain
        // can make the inputs outnumber the outputs, and an instrument has outputs without needing
        // inputs.
        juce::AudioBuffer<float> buffer (
            juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), 64);
        buffer.clear();
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);
        instance->releaseResources();
    }
}
