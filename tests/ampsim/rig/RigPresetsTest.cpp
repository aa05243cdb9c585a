/*
 * Holds the bundled presets against a table of what each should be. The table's order is the
 * preset index, so a test can load by number and compare with the row of that number. Some tests
 * read the bundled JSON directly and check it against the rig's parameters; others load through
 * the preset manager and look at what the processor then holds: parameter values, the stomps and
 * post lists, the routing document and the sound. Where one processor loads several presets in a
 * row, each has to replace what the one before it left.
 */
#include "RigProcessorSupport.h"

#include "nq/ampsim/BundledContent.h"
#include "nq/ampsim/routing/RoutingPlan.h"

#include <gtest/gtest.h>

namespace
{
using namespace nq::ampsim;
using namespace nq::ampsim::test;

// The id leads to the bundled JSON, while the name and category are what the preset manager
// reports.
struct PresetRow
{
    const char* id;
    const char* name;
    const char* category;
    // Both lists are compared as whole text with the processor's properties, so order and commas
    // count, and an empty string means an empty list.
    const char* stomps;
    const char* post;
};

// The position is the preset's index. Tests below load by number, 1 for Tweed Clean, 19 for
// American Metal and 0, 7, 8 and 21 for the Dual presets, so a row put in or moved shifts those
// numbers too.
const PresetRow factory[] = {
    { "dual-crystal-clean", "Dual Crystal Clean", "Clean", "gate,compressor,overdrive,chorus", "delay,reverb" },
    { "tweed-clean", "Tweed Clean", "Clean", "gate,reverb", "" },
    { "sparkle-chime", "Sparkle Chime", "Clean", "gate,reverb", "" },
    { "jazz-warm", "Jazz Warm", "Clean", "gate,reverb", "" },
    { "country-twang", "Country Twang", "Clean", "gate,compressor,delay", "" },
    { "ambient-wash", "Ambient Wash", "Clean", "gate", "delay,reverb" },
    { "nq-studio-clean", "NQ Studio Clean", "Clean", "compressor", "reverb" },
    { "dual-british-rock", "Dual British Rock", "Crunch", "gate,compressor,overdrive,chorus", "delay,reverb" },
    { "dual-british-crunch", "Dual British Crunch", "Crunch", "gate,compressor,overdrive,chorus", "delay,reverb" },
    { "tweed-crunch", "Tweed Crunch", "Crunch", "gate,reverb", "" },
    { "british-crunch", "British Crunch", "Crunch", "gate,reverb", "" },
    { "plexi-rock", "Plexi Rock", "Crunch", "gate", "" },
    { "blues-drive", "Blues Drive", "Crunch", "gate,overdrive,reverb", "" },
    { "edge-of-breakup", "Edge of Breakup", "Crunch", "gate,reverb", "" },
    { "nq-brit-hot-lead", "NQ Brit Hot Lead", "Crunch", "gate", "delay" },
    { "singing-lead", "Singing Lead", "Lead", "gate,overdrive,delay", "" },
    { "smooth-solo", "Smooth Solo", "Lead", "gate,compressor,delay,reverb", "" },
    { "fuzz-lead", "Fuzz Lead", "Lead", "gate,fuzz", "" },
    { "wah-lead", "Wah Lead", "Lead", "gate,wah,delay", "" },
    { "american-metal", "American Metal", "High Gain", "gate,reverb", "" },
    { "german-metal", "German Metal", "High Gain", "gate,reverb", "" },
    { "dual-tight-high-gain", "Dual Tight High Gain", "High Gain", "gate,compressor,overdrive,chorus", "delay,reverb" },
    { "rectified-rhythm", "Rectified Rhythm", "High Gain", "gate", "" },
    { "modern-metal", "Modern Metal", "High Gain", "gate,overdrive", "eq" },
    { "djent-tight", "Djent Tight", "High Gain", "gate,overdrive", "" },
    { "british-metal", "British Metal", "High Gain", "gate,overdrive", "" },
    { "nq-tight-modern", "NQ Tight Modern", "High Gain", "gate,overdrive", "" },
    { "nq-doom", "NQ Doom", "High Gain", "fuzz", "" },
    { "bass-clean", "Bass Clean", "Bass", "gate,compressor", "" },
    { "bass-grit", "Bass Grit", "Bass", "gate,overdrive", "" },
    { "phaser-swirl", "Phaser Swirl", "Effects", "gate,phaser", "" },
    { "chorus-clean", "Chorus Clean", "Effects", "gate", "chorus,reverb" },
    { "slapback-rockabilly", "Slapback Rockabilly", "Effects", "gate,delay", "" },
    { "spring-surf", "Spring Surf", "Effects", "gate,reverb", "" },
};

// Reads a preset's JSON from the bundled content without the preset manager. Gives a void var if
// the text is absent or does not parse, so callers test isObject first.
juce::var record (const juce::String& id)
{
    // Resource names have underscores for hyphens and for the dot: "tweed-clean" is looked up as
    // "presets_tweed_clean_json".
    const auto text = bundledText ("presets_" + id.replaceCharacter ('-', '_') + "_json");
    return text ? juce::JSON::parse (*text) : juce::var();
}

TEST (RigPresets, ThirtyFourInIndexOrderWithTheirNamesAndCategories)
{
    AmpSimProcessor processor;
    const auto& presets = processor.getPresetManager()->getPresets();
    // Stops the test on a mismatch, since the loop below indexes the table by the manager's count.
    ASSERT_EQ (presets.size(), std::size (factory));
    for (size_t i = 0; i < presets.size(); ++i)
    {
        EXPECT_EQ (presets[i].name, factory[i].name) << i;
        EXPECT_EQ (presets[i].category, factory[i].category) << i;
    }
}

// Looks at the records themselves, before any loading could skip an unknown name or clamp a value
// unnoticed.
TEST (RigPresets, EveryRecordNamesParametersOfTheRigWithValuesInRange)
{
    AmpSimProcessor processor;
    for (const auto& row : factory)
    {
        const auto preset = record (row.id);
        ASSERT_TRUE (preset.isObject()) << row.id;
        EXPECT_EQ (preset["name"].toString(), row.name);
        auto* parameters = preset["parameters"].getDynamicObject();
        ASSERT_NE (parameters, nullptr) << row.id;
        for (const auto& member : parameters->getProperties())
        {
            // Gives null for an id the rig does not have, which catches a misspelt or renamed
            // parameter.
            auto* parameter = processor.getParameterState().getParameter (member.name.toString());
            ASSERT_NE (parameter, nullptr) << row.id << " " << member.name.toString();
            const auto value = (float)member.value;
            // Records hold plain values in the parameter's own units, so they are held against the
            // range's ends, not against 0 and 1.
            const auto& range = parameter->getNormalisableRange();
            EXPECT_GE (value, range.start) << row.id << " " << member.name.toString();
            EXPECT_LE (value, range.end) << row.id << " " << member.name.toString();
        }
    }
}

// Goes through all the processor's parameters, not just those in the record, because a value left
// over from before the load is found only among those the preset does not name. With delay.time at
// 900 beforehand, a load that merely applied the named values would leave it there and fail.
TEST (RigPresets, TweedCleanSetsWhatItNamesAndLeavesTheRestAtDefault)
{
    AmpSimProcessor processor;
    auto& state = processor.getParameterState();
    const auto preset = record ("tweed-clean");
    setPlain (processor, "delay.time", 900.0f); // a value the preset does not name goes back to its default
    ASSERT_TRUE (processor.getPresetManager()->load (1).has_value());

    auto* named = preset["parameters"].getDynamicObject();
    for (auto* parameter : processor.getParameters())
    {
        // Every parameter of the processor is taken to be a ranged one; the conversion from the
        // default needs it.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto id = ranged->getParameterID();
        const auto plain = state.getRawParameterValue (id)->load();
        // The record's value is plain already, but getDefaultValue is normalised from 0 to 1 and
        // has to be converted before the two can be compared with the raw value.
        const auto expected = named->hasProperty (id) ? (float)named->getProperty (id)
                                                      : ranged->convertFrom0to1 (ranged->getDefaultValue());
        EXPECT_NEAR (plain, expected, 1.0e-4f) << id;
    }
    EXPECT_EQ (property (processor, "stomps"), "gate,reverb");
    EXPECT_EQ (property (processor, "post"), "");
    EXPECT_EQ (property (processor, "presetName"), "Tweed Clean");
    // The loop takes its expectations from the record and would follow any change to it; this
    // fixed number would not.
    EXPECT_FLOAT_EQ (plainValue (processor, "cab.highCut"), 9500.0f);
}

// Loads all presets one after another into a single prepared processor, so the changes from each
// routing to the next are tried as well as the routings.
TEST (RigPresets, EachCompilesItsRoutingKeepsItsListsAndPlaysFiniteAudio)
{
    AmpSimProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    for (int i = 0; i < (int)std::size (factory); ++i)
    {
        const auto& row = factory[i];
        ASSERT_TRUE (processor.getPresetManager()->load (i).has_value()) << row.id;
        auto& chain = *processor.getChain();
        EXPECT_TRUE (chain.getRoutingIssues().empty()) << row.id;
        EXPECT_FALSE (chain.hasRoutingCycle()) << row.id;
        // Read back after the load, so this also shows that compiling the routing did not reorder
        // or drop a module from the lists.
        EXPECT_EQ (property (processor, "stomps"), row.stomps) << row.id;
        EXPECT_EQ (property (processor, "post"), row.post) << row.id;
        EXPECT_TRUE (runBlocks (processor, 8, 256, 48000.0)) << row.id;
        // Asked for after eight blocks, 2048 samples, have been played, when a plan has to be
        // live.
        ASSERT_NE (chain.plans().getLivePlan(), nullptr) << row.id;
    }
}

// A document bearing the preset's own name shows that the routing came with the preset and was not
// kept from the last one. No audio is played, so the chain is looked at without prepareToPlay.
TEST (RigPresets, RecordsWithTheirOwnRoutingArriveAsRoutingText)
{
    AmpSimProcessor processor;
    auto& chain = *processor.getChain();

    ASSERT_TRUE (processor.getPresetManager()->load (19).has_value()); // American Metal: serial
    EXPECT_EQ (chain.getRoutingDocument().getName(), "American Metal");
    EXPECT_EQ (chain.getRoutingDocument().getNodes().size(), 6u);

    // The four Dual rows, with two amplifiers and two cabs.
    for (int index : { 0, 7, 8, 21 })
    {
        ASSERT_TRUE (processor.getPresetManager()->load (index).has_value()) << index;
        EXPECT_EQ (chain.getRoutingDocument().getName(), factory[index].name);
        // Two paths side by side cannot be told as one row of modules, so the chain must not
        // report itself as simple.
        EXPECT_FALSE (chain.isSimpleChain()) << index;
        // Each cab is fed by its own amplifier.
        EXPECT_EQ (chain.getAmpFor (*chain.findModule ("cab")), chain.findModule ("amp")) << index;
        EXPECT_EQ (chain.getAmpFor (*chain.findModule ("cab2")), chain.findModule ("amp2")) << index;
    }
}
} // namespace
