/*
 * Tests how plug-ins are sorted into groups and how stored preferences change the catalogue. The
 * first test feeds the grouping rule with made-up categories and names. The second builds engine,
 * project and plug-in service in that order, takes the lists with no preferences stored, then
 * writes preferences straight into the property storage and asks the same service again.
 */
#include "nq/engine/EngineContext.h"
#include "nq/services/plugins/PluginGroups.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/te/core/PropertyStorage.h"

#include <gtest/gtest.h>

using nq::services::automaticGroup;

TEST (PluginGroups, AutomaticGroupFollowsTheFirstMatchingRule)
{
    struct Case
    {
        bool instrument;
        const char* category;
        const char* name;
        const char* group;
    };
    // The rows set rules against each other. An instrument stays one whatever its category says,
    // and the MIDI category beats "Compressor" in the name. "Gate" counts as a whole word, so
    // "Gates" falls through to "Sonstige", while "Compressors" still matches.
    const Case cases[] {
        { false, "Fx", "Vintage Compressors", "Dynamik" },
        { false, "Fx", "Gates", "Sonstige" },
        { false, "Fx", "Gate", "Dynamik" },
        { false, "Fx|Delay", "Space", "Hall und Delay" },
        { true, "Fx|Delay", "Space", "Instrument" },
        { false, "MIDI Tools", "Arp Compressor", "MIDI-Effekte" },
        { false, "Fx", "Tape--Echo", "Hall und Delay" },
        { false, "Fx", "Guitar Amp (EQ)", "EQ" },
        { false, "Fx", "Bass Amplifier", "Sonstige" },
        { false, "Tools", "Spectrum", "Werkzeuge" },
        { false, "", "Flanger/Chorus", "Modulation" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (automaticGroup (c.instrument, c.category, c.name), c.group) << c.category << " " << c.name;

    EXPECT_EQ (nq::services::PluginService::getGroupNames().size(), 10);
}

TEST (PluginCatalogue, BuiltInEffectsAreSortedWithoutTheTrimAndHiddenOnesLeftOut)
{
    nq::engine::EngineContext context ("Tolvane");
    context.registerInternalPlugins();
    nq::services::ProjectService project (context);
    nq::services::PluginService plugins (context, project);

    auto& storage = context.getEngine().getPropertyStorage();
    // Preferences left in the storage could hide plug-ins or move them and upset the counts below.
    storage.removePropertyItem (nq::te::SettingID::invalid, "nqPluginPrefs");

    const auto effects = plugins.getAvailableEffects();
    const auto instruments = plugins.getAvailableInstruments();
    const auto all = plugins.getAllPlugins();
    // A fixed count of the built-in plug-ins: adding or removing one means changing this number.
    EXPECT_EQ (all.size(), 39);
    EXPECT_EQ (effects.size() + instruments.size(), all.size());
    for (const auto& info : all)
        EXPECT_NE (info.name, "NQ Trim");
    // Written as i + 1 < size, so an empty list or a single entry makes no comparison.
    for (int i = 0; i + 1 < effects.size(); ++i)
        EXPECT_LE (effects[i].name.compareIgnoreCase (effects[i + 1].name), 0) << effects[i].name;
    for (const auto& info : instruments)
        EXPECT_EQ (info.group, "Instrument");

    const auto hiddenOne = effects[0];
    // The preferences are one JSON object with an entry per plug-in identifier, here holding
    // `hidden` and `group`.
    auto prefs = juce::DynamicObject::Ptr (new juce::DynamicObject());
    auto entry = juce::DynamicObject::Ptr (new juce::DynamicObject());
    entry->setProperty ("hidden", true);
    entry->setProperty ("group", "Dynamik");
    prefs->setProperty (juce::Identifier (hiddenOne.identifier), juce::var (entry.get()));
    storage.setPropertyItem (nq::te::SettingID::invalid, "nqPluginPrefs",
                             juce::JSON::toString (juce::var (prefs.get()), true));

    // The service was not told of the change, so this also shows that it takes the stored
    // preferences into account at each request.
    EXPECT_EQ (plugins.getAvailableEffects().size(), effects.size() - 1);
    bool seen = false;
    for (const auto& info : plugins.getAllPlugins())
        if (info.identifier == hiddenOne.identifier)
        {
            seen = true;
            EXPECT_TRUE (info.hidden);
            EXPECT_EQ (info.group, "Dynamik");
        }
    // Without this the loop would pass unnoticed if the hidden plug-in were missing from the full
    // list.
    EXPECT_TRUE (seen);

    // Unreadable preferences count as none: the hidden effect is back and the list has its first
    // size again.
    storage.setPropertyItem (nq::te::SettingID::invalid, "nqPluginPrefs", "{ broken");
    EXPECT_EQ (plugins.getAvailableEffects().size(), effects.size());
    // Leaves no broken text behind for whatever reads this storage next.
    storage.removePropertyItem (nq::te::SettingID::invalid, "nqPluginPrefs");
}
