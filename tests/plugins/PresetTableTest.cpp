/*
 * Tests the built-in preset table through builtInPresetsFor, which looks a list up by plug-in
 * name, and through the programs of a live compressor. The lists are checked for their counts, for
 * exact curve values and for ids and ranges that the matching processor accepts. The table is
 * shared by its callers and built a single time, so one test races two threads for it and another
 * clears a returned list to show that the table stays whole.
 */
#include "EffectTesting.h"

#include "nq/plugins/PluginCatalog.h"
#include "nq/plugins/presets/BuiltInPresets.h"

#include <gtest/gtest.h>

#include <thread>

using nq::plugins::FactoryPreset;
using namespace nq::plugins::presets;
using namespace nq::test::effects;

namespace
{
// The counts add up to the 217 checked below, so adding or removing a preset changes two numbers.
// A plug-in without presets has no row here: its name belongs in the list of names that must
// return nothing.
const std::pair<const char*, int> presetCounts[] = {
    { "NQ Gain", 3 },
    { "NQ EQ", 12 },
    { "NQ Graphic EQ 10", 8 },
    { "NQ Graphic EQ 30", 8 },
    { "NQ Dynamic EQ", 6 },
    { "NQ Compressor", 10 },
    { "NQ Tube Compressor", 6 },
    { "NQ Multiband Compressor", 7 },
    { "NQ Limiter", 5 },
    { "NQ Clipper", 5 },
    { "NQ Dizo", 4 },
    { "NQ Distortion", 6 },
    { "NQ Gate", 6 },
    { "NQ Expander", 4 },
    { "NQ De-Esser", 5 },
    { "NQ Transient Shaper", 6 },
    { "NQ Channel Strip", 7 },
    { "NQ Tape", 6 },
    { "NQ Bitcrusher", 6 },
    { "NQ Delay", 9 },
    { "NQ Tube Delay", 6 },
    { "NQ Convolution Reverb", 4 },
    { "NQ Chorus", 6 },
    { "NQ Flanger", 5 },
    { "NQ Phaser", 5 },
    { "NQ Tremolo", 6 },
    { "NQ Rotary", 5 },
    { "NQ Pitch Shifter", 6 },
    { "NQ Auto Filter", 6 },
    { "NQ Stereo Enhancer", 6 },
    { "NQ Tuner", 3 },
    { "NQ Test Generator", 6 },
    { "NQ Synth", 8 },
    { "NQ Transpose", 5 },
    { "NQ Chord", 5 },
    { "NQ Arpeggiator", 6 },
};

// Turns a space-separated curve into floats so that it can be compared with the stored values as
// one vector, which checks length and order together.
std::vector<float> numbers (const char* text)
{
    std::vector<float> values;
    for (const auto& token : juce::StringArray::fromTokens (text, " ", ""))
        values.push_back (token.getFloatValue());
    return values;
}

// Drops the ids and keeps the stored order, so the comparison with a curve also proves that the
// bands are stored from lowest to highest position.
std::vector<float> valuesOf (const FactoryPreset& preset)
{
    std::vector<float> values;
    for (const auto& [id, value] : preset.values)
        values.push_back (value);
    return values;
}
} // namespace

TEST (FactoryPresetTable, HoldsTheListedCountsUnderExactNamesOnly)
{
    auto total = 0;
    for (const auto& [name, count] : presetCounts)
    {
        const auto list = builtInPresetsFor (name);
        EXPECT_EQ ((int)list.size(), count) << name;
        total += (int)list.size();

        juce::StringArray names;
        for (const auto& preset : list)
        {
            // Names must differ within one plug-in's list; two plug-ins may share a name, as the
            // two graphic equalisers do with "Smile".
            EXPECT_FALSE (names.contains (preset.name)) << name << ": " << preset.name;
            names.add (preset.name);
        }
    }
    EXPECT_EQ (total, 217);

    // Four catalogue plug-ins have no presets. The variants of "NQ Gain" show that neither case
    // nor a trailing space is forgiven.
    for (const auto* missing : { "NQ Reverb", "NQ Trim", "NQ Meter", "Plendra", "", "nq gain", "NQ Gain " })
        EXPECT_TRUE (builtInPresetsFor (missing).empty()) << missing;

    const auto gain = builtInPresetsFor ("NQ Gain");
    ASSERT_EQ (gain.size(), 3u);
    const std::pair<const char*, float> expected[] = { { "-6 dB", -6.0f }, { "-12 dB", -12.0f }, { "+6 dB", 6.0f } };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (gain[i].name, expected[i].first);
        ASSERT_EQ (gain[i].values.size(), 1u);
        EXPECT_EQ (gain[i].values[0].first, "gain");
        EXPECT_EQ (gain[i].values[0].second, expected[i].second);
    }

    auto copy = builtInPresetsFor ("NQ Gain");
    copy.clear();
    EXPECT_EQ (builtInPresetsFor ("NQ Gain").size(), 3u) << "a returned list is a copy";
}

TEST (FactoryPresetTable, GraphicCurvesReproduceBothBandTables)
{
    struct Curve
    {
        const char* name;
        const char* tenBands;
        const char* thirtyBands;
    };
    // The columns are the name, the 10-band curve and the 30-band curve. The values are whole or
    // half decibels, which floats hold exactly, so the vectors can be compared without a
    // tolerance.
    const Curve curves[] = {
        { "Smile", "4 2 0.5 -0.5 -1 -1 -0.5 0.5 2 4",
          "4 3.5 2.5 2 1.5 1 0.5 0.5 0 -0.5 -0.5 -0.5 -1 -1 -1 -1 -1 -1 -0.5 -0.5 -0.5 0 0.5 0.5 1 1.5 2 2.5 3.5 4" },
        { "Loudness", "6 4 1.5 0 0 0 0 0.5 2 4",
          "6 5.5 4.5 4 3 2.5 2 1 0.5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0.5 1 2 2.5 3 3.5 4" },
        { "Vocal Presence", "-6 -6 0 0 0.5 2 4 2.5 0.5 0",
          "-6 -6 -6 -6 -6 0 0 0 0 0 0 0 0 0.5 1 1.5 2 3 3.5 4 4 3.5 3 2.5 1.5 1 0.5 0.5 0 0" },
        { "Bass Boost", "6 4 2 0.5 0 0 0 0 0 0",
          "6 5.5 5 4 3.5 3 2.5 2 1.5 0.5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0" },
        { "Treble Boost", "0 0 0 0 0 0 1 2.5 4.5 6",
          "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0.5 1 1.5 2 2.5 3 3.5 4 4.5 5 5.5 6" },
        { "Mid Scoop", "0 -0.5 -1.5 -4.5 -6 -4.5 -2 -0.5 0 0",
          "0 0 0 -0.5 -0.5 -1 -1.5 -2 -3 -3.5 -4.5 -5.5 -6 -6 -6 -5.5 -4.5 -4 -3 -2 -1.5 -1 -0.5 -0.5 0 0 0 0 0 0" },
        { "Telephone", "-12 -12 -12 3 3 3 3 -12 -12 -12",
          "-12 -12 -12 -12 -12 -12 -12 -12 -12 3 3 3 3 3 3 3 3 3 3 3 3 3 -12 -12 -12 -12 -12 -12 -12 -12" },
        { "Rumble Cut", "-12 -12 0 0 0 0 0 0 0 0",
          "-12 -12 -12 -12 -4 -4 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0" },
    };

    const auto ten = builtInPresetsFor ("NQ Graphic EQ 10");
    const auto thirty = builtInPresetsFor ("NQ Graphic EQ 30");
    ASSERT_EQ (ten.size(), 8u);
    ASSERT_EQ (thirty.size(), 8u);

    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ (ten[i].name, curves[i].name);
        EXPECT_EQ (thirty[i].name, curves[i].name);
        EXPECT_EQ (valuesOf (ten[i]), numbers (curves[i].tenBands)) << curves[i].name;
        EXPECT_EQ (valuesOf (thirty[i]), numbers (curves[i].thirtyBands)) << curves[i].name;
        // The curves compare values alone, so these two checks tie the ends of the lists to their
        // ids: the first of ten is band1 and the last of thirty is band30.
        EXPECT_EQ (ten[i].values.front().first, "band1");
        EXPECT_EQ (thirty[i].values.back().first, "band30");
    }
}

TEST (FactoryPresetTable, EveryPresetNamesParametersOfItsProcessorWithinRange)
{
    int checked = 0;
    for (const auto& entry : nq::plugins::PluginCatalog::entries())
    {
        const auto list = builtInPresetsFor (entry.info.name);
        // Skipped before the factory runs, so no processor is built for a plug-in without presets.
        if (list.empty())
            continue;

        auto instance = entry.factory();
        ASSERT_NE (instance, nullptr);
        ++checked;

        // The cast to a reference throws if the processor is of another type, so plugin needs no
        // null check.
        auto& plugin = dynamic_cast<nq::plugins::InternalPlugin&> (*instance);
        for (const auto& preset : list)
            for (const auto& [id, value] : preset.values)
            {
                auto* parameter = plugin.getParameterState().getParameter (id);
                ASSERT_NE (parameter, nullptr) << entry.info.name << " / " << preset.name << ": " << id;
                const auto range = parameter->getNormalisableRange();
                EXPECT_TRUE (value >= range.start && value <= range.end)
                    << entry.info.name << " / " << preset.name << ": " << id << "=" << value;
            }
    }
    // Without this, lookups that returned nothing for each name would skip the whole loop and the
    // test would pass having checked nothing.
    EXPECT_GE (checked, 1);
}

TEST (FactoryPresetTable, RacingFirstCallsGetCompleteListsAndBuildOnce)
{
    std::vector<FactoryPreset> first, second;
    // The threads ask for different plug-ins, so a table built per name would count more than
    // once. Each writes its own vector, and both are read after the joins, so the test itself
    // needs no lock.
    std::thread a ([&] { first = builtInPresetsFor ("NQ EQ"); });
    std::thread b ([&] { second = builtInPresetsFor ("NQ Delay"); });
    a.join();
    b.join();
    EXPECT_EQ (first.size(), 12u);
    EXPECT_EQ (second.size(), 9u);
    // An earlier test in the same process may already have built the table. The count has to read
    // 1 in either case.
    EXPECT_EQ (presetTableBuilds(), 1);
}

TEST (FactoryPresetTable, ProgramSetsItsPairsResetsTheRestAndKeepsTheSidechain)
{
    auto plugin = create (0x4E510003);
    ASSERT_NE (plugin, nullptr);
    // Moves the parameters to 0.77 of their range first, so that one the program fails to set or
    // reset stands out from its expected value.
    for (auto* parameter : rangedParameters (*plugin))
        parameter->setValueNotifyingHost (0.77f);
    // Has to come after the loop, which would overwrite it. The program must leave this choice at
    // 1.
    setPlain (*plugin, "sidechain", 1.0f);

    EXPECT_EQ (plugin->getProgramName (3), "Drum Bus Glue");
    plugin->setCurrentProgram (3);

    // These are the values of the third NQ Compressor preset in PresetLayoutTest.cpp.
    const std::pair<const char*, float> set[] = { { "threshold", -16.0f }, { "ratio", 2.0f }, { "attack", 30.0f },
                                                  { "release", 150.0f },   { "knee", 8.0f },  { "schighpass", 90.0f },
                                                  { "makeup", 2.0f } };
    for (const auto& [id, value] : set)
        EXPECT_NEAR (plain (*plugin, id), value, 1.0e-3f) << id;

    // The preset does not name these three, so they must return to their defaults. Both sides of
    // the comparison are normalised values.
    for (const auto* id : { "automakeup", "mix", "lookahead" })
        EXPECT_EQ (parameterOf (*plugin, id).getValue(), parameterOf (*plugin, id).getDefaultValue()) << id;
    EXPECT_EQ (plain (*plugin, "sidechain"), 1.0f);
}
