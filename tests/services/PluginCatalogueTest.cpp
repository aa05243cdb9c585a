/*
 * Tests how PluginService turns the engine's list of known plugins into a catalogue with groups,
 * order and user preferences. Descriptions made up by describe() go straight into the known list,
 * and the results are read through getAllPlugins and the two available lists. That list and the
 * settings item "nqPluginPrefs" belong to the shared engine, so the fixture empties both for each
 * test and puts the list back afterwards. Preferences are stored as one JSON object with an entry
 * per plugin identifier.
 */
#include "ServicesFixture.h"

#include "nq/plugins/effects/tools/TrimProcessor.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/core/PropertyStorage.h"

using nq::services::PluginInfo;
using nq::services::PluginService;

namespace
{
juce::PluginDescription describe (const juce::String& name, const juce::String& category, const juce::String& maker,
                                  const juce::String& format = "VST3", bool instrument = false, int uniqueId = 0)
{
    // Runs on through all tests of the process, so descriptions without a given id get 1001, 1002
    // and so on. The id also goes into the path, which keeps two plugins of the same name apart.
    static int counter = 0;
    juce::PluginDescription d;
    d.name = name;
    d.category = category;
    d.manufacturerName = maker;
    d.pluginFormatName = format;
    d.isInstrument = instrument;
    d.uniqueId = uniqueId != 0 ? uniqueId : 1000 + ++counter;
    d.fileOrIdentifier = "/test/" + name + "-" + juce::String (d.uniqueId) + ".vst3";
    d.version = "1.0";
    return d;
}
} // namespace

/** A project whose engine knows only a list of test descriptions (nothing scanned). */
class PluginCatalogueServiceTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        auto& list = known();
        // Copied before the list is cleared, since TearDown refills it from this copy.
        saved = list.getTypes();
        list.clear();
        // Preferences left by an earlier run would change groups and flags, so they go before the
        // service is created.
        storage().removePropertyItem (nq::te::SettingID::invalid, "nqPluginPrefs");
        plugins = std::make_unique<PluginService> (*context, *projectService);
    }
    void TearDown() override
    {
        plugins.reset();
        storage().removePropertyItem (nq::te::SettingID::invalid, "nqPluginPrefs");
        // Emptied first, so that none of the test's descriptions stay among the restored ones.
        known().clear();
        for (const auto& d : saved)
            known().addType (d);
        ServicesTest::TearDown();
    }

    // Both helpers reach into the engine of the static context, so whatever a test changes through
    // them lasts beyond it until TearDown cleans up.
    static juce::KnownPluginList& known() { return context->getEngine().getPluginManager().knownPluginList; }
    static nq::te::PropertyStorage& storage() { return context->getEngine().getPropertyStorage(); }

    // Returns the identifier under which the service lists the plugin and stores its preferences.
    juce::String add (const juce::PluginDescription& d)
    {
        known().addType (d);
        return d.createIdentifierString();
    }

    const PluginInfo* find (const juce::Array<PluginInfo>& list, const juce::String& id)
    {
        for (const auto& info : list)
            if (info.identifier == id)
                return &info;
        return nullptr;
    }

    juce::Array<juce::PluginDescription> saved;
    std::unique_ptr<PluginService> plugins;
};

TEST_F (PluginCatalogueServiceTest, EmptyKnownListGivesEmptyCatalogueInEveryVariant)
{
    EXPECT_TRUE (plugins->getAllPlugins().isEmpty());
    EXPECT_TRUE (plugins->getAvailableEffects().isEmpty());
    EXPECT_TRUE (plugins->getAvailableInstruments().isEmpty());
}

TEST_F (PluginCatalogueServiceTest, EntriesGetTheirAutomaticGroupAndTheTrimIsNeverListed)
{
    struct Case
    {
        juce::PluginDescription description;
        const char* group; // nullptr: not listed
    };
    // The entries pit the rules against each other. "Compressors" in the name is enough for a
    // group, but "Gates" is not. "Delay" in the category decides for Space, yet the instrument
    // flag beats it for Space Synth. A MIDI category beats the compressor in the name. The last
    // entry carries the unique id of the real trim and is left out.
    const Case cases[] {
        { describe ("Vintage Compressors", "Fx", "Old"), "Dynamik" },
        { describe ("Gates", "Fx", "Old"), "Sonstige" },
        { describe ("Space", "Fx|Delay", "Old"), "Hall und Delay" },
        { describe ("Space Synth", "Fx|Delay", "Old", "VST3", true), "Instrument" },
        { describe ("Arp Compressor", "MIDI Tools", "Old"), "MIDI-Effekte" },
        { describe ("NQ Trim", "Kanal", "Tolvane", "NQ", false, nq::plugins::TrimProcessor::info().uniqueId), nullptr },
    };
    for (const auto& c : cases)
        add (c.description);

    const auto all = plugins->getAllPlugins();
    // Six descriptions go in and five come out, because the trim is missing.
    EXPECT_EQ (all.size(), 5);
    for (const auto& c : cases)
    {
        const auto* info = find (all, c.description.createIdentifierString());
        if (c.group == nullptr)
        {
            EXPECT_EQ (info, nullptr) << c.description.name;
            continue;
        }
        ASSERT_NE (info, nullptr) << c.description.name;
        EXPECT_EQ (info->group, c.group) << c.description.name;
        EXPECT_EQ (info->isInstrument, c.description.isInstrument);
        EXPECT_EQ (info->version, "1.0");
    }
    EXPECT_EQ (plugins->getAvailableInstruments().size(), 1);
    // The MIDI effect counts as an effect here, so one instrument and four effects add up to the
    // five listed.
    EXPECT_EQ (plugins->getAvailableEffects().size(), 4);
}

TEST_F (PluginCatalogueServiceTest, BuiltInsComeFirstThenMakerAndNameIgnoringCase)
{
    // The makers "alpha" and "Alpha" must count as equal. With case respected, capitals would sort
    // first and the order would be Beta, Aaa, Zeta. The name "Aaa" comes last because the maker is
    // compared before the name.
    add (describe ("Zeta", "Fx", "alpha"));
    add (describe ("Beta", "Fx", "Alpha"));
    add (describe ("Aaa", "Fx", "Zed"));
    // The format "NQ" marks a built-in. Its maker "Zzz" would put it at the very end if built-ins
    // were not placed ahead of the rest; among themselves they follow the maker again.
    add (describe ("Late Built-in", "Fx", "Zzz", "NQ", false, 0x4E51FF01));
    add (describe ("Early Built-in", "Fx", "Aaa", "NQ", false, 0x4E51FF02));

    juce::StringArray names;
    for (const auto& info : plugins->getAllPlugins())
        names.add (info.name);
    EXPECT_EQ (names, juce::StringArray ({ "Early Built-in", "Late Built-in", "Beta", "Zeta", "Aaa" }));

    // Equal keys keep one order from call to call.
    add (describe ("Twin", "Fx", "Same", "VST3", false, 7001));
    add (describe ("Twin", "Fx", "same", "LV2", false, 7002));
    const auto first = plugins->getAllPlugins(), second = plugins->getAllPlugins();
    // Fatal, because the loop below uses the size of the first list to index the second.
    ASSERT_EQ (first.size(), second.size());
    for (int i = 0; i < first.size(); ++i)
        EXPECT_EQ (first[i].identifier, second[i].identifier);
}

TEST_F (PluginCatalogueServiceTest, PreferencesRoundTripAndKeepEachOther)
{
    const auto reverb = add (describe ("Big Reverb", "Fx", "Maker"));
    const auto synth = add (describe ("Keys", "Synth", "Maker", "VST3", true));

    // Three separate writes, two for one plugin and one for another. Each must keep what the
    // earlier ones stored.
    ASSERT_TRUE (plugins->setFavourite (reverb, true));
    ASSERT_TRUE (plugins->setGroup (reverb, "Dynamik"));
    ASSERT_TRUE (plugins->setHidden (synth, true));

    auto* info = find (plugins->getAllPlugins(), reverb);
    ASSERT_NE (info, nullptr);
    EXPECT_TRUE (info->favourite);
    EXPECT_EQ (info->group, "Dynamik"); // the stored group wins over the automatic one

    // A hidden instrument: listed with the flag by getAllPlugins, by no available list.
    auto* hidden = find (plugins->getAllPlugins(), synth);
    ASSERT_NE (hidden, nullptr);
    EXPECT_TRUE (hidden->hidden);
    EXPECT_EQ (find (plugins->getAvailableInstruments(), synth), nullptr);
    EXPECT_EQ (find (plugins->getAvailableEffects(), synth), nullptr);

    // An empty group removes the stored choice, so the automatic group applies again; the
    // favourite flag in the same entry stays.
    ASSERT_TRUE (plugins->setGroup (reverb, ""));
    info = find (plugins->getAllPlugins(), reverb);
    EXPECT_EQ (info->group, "Hall und Delay");
    EXPECT_TRUE (info->favourite);

    // Stored as one line of JSON under the identifier.
    const auto text = storage().getPropertyItem (nq::te::SettingID::invalid, "nqPluginPrefs").toString();
    EXPECT_FALSE (text.containsChar ('\n'));
    const auto parsed = juce::JSON::parse (text);
    EXPECT_TRUE ((bool)parsed[juce::Identifier (reverb)]["favourite"]);
    EXPECT_TRUE ((bool)parsed[juce::Identifier (synth)]["hidden"]);
}

TEST_F (PluginCatalogueServiceTest, RefusalsAndADamagedItem)
{
    const auto reverb = add (describe ("Big Reverb", "Fx", "Maker"));

    // Groups are stored under fixed German keys. "Dynamics" is not one of them, so it is refused
    // as an invalid request, unlike the unknown plugin below, which counts as not found.
    auto unknownGroup = plugins->setGroup (reverb, "Dynamics");
    ASSERT_FALSE (unknownGroup);
    EXPECT_EQ (unknownGroup.error().code, nq::core::ErrorCode::invalidRequest);
    EXPECT_EQ (nq::test::messageOf (unknownGroup), "Unknown category: Dynamics");

    auto missing = plugins->setFavourite ("VST3-Nothing-1-2", true);
    ASSERT_FALSE (missing);
    EXPECT_EQ (missing.error().code, nq::core::ErrorCode::notFound);
    EXPECT_EQ (nq::test::messageOf (missing), "Plugin not found.");
    // The refused call must not leave an entry for a plugin that does not exist.
    EXPECT_FALSE (
        storage().getPropertyItem (nq::te::SettingID::invalid, "nqPluginPrefs").toString().contains ("Nothing"));

    // Text that cannot be parsed counts as no preferences: the plugin is still listed and nothing
    // fails.
    storage().setPropertyItem (nq::te::SettingID::invalid, "nqPluginPrefs", "{ broken");
    EXPECT_EQ (plugins->getAllPlugins().size(), 1);
    // Nested deeper than a stack holds (a hand-edited settings file): read as no preferences.
    storage().setPropertyItem (nq::te::SettingID::invalid, "nqPluginPrefs",
                               "{\"x\": " + juce::String::repeatedString ("[", 1000000) +
                                   juce::String::repeatedString ("]", 1000000) + "}");
    EXPECT_EQ (plugins->getAllPlugins().size(), 1);
    // The next write replaces the damaged text with a valid object, so the settings recover by
    // themselves.
    ASSERT_TRUE (plugins->setHidden (reverb, true));
    const auto parsed =
        juce::JSON::parse (storage().getPropertyItem (nq::te::SettingID::invalid, "nqPluginPrefs").toString());
    ASSERT_TRUE (parsed.isObject());
    EXPECT_TRUE ((bool)parsed[juce::Identifier (reverb)]["hidden"]);

    // A group that is no key (another program wrote it) is kept as it stands.
    storage().setPropertyItem (nq::te::SettingID::invalid, "nqPluginPrefs",
                               "{\"" + reverb + "\": {\"group\": \"Spezial\"}}");
    EXPECT_EQ (plugins->getAllPlugins()[0].group, "Spezial");
}

TEST_F (PluginCatalogueServiceTest, GroupDisplayNamesTranslateOnlyKeys)
{
    // Keys are turned into display names for the user, while a name that is no key comes back
    // unchanged.
    EXPECT_EQ (PluginService::getGroupDisplayName ("Hall und Delay"), "Reverb and delay");
    EXPECT_EQ (PluginService::getGroupDisplayName ("MIDI-Effekte"), "MIDI effects");
    EXPECT_EQ (PluginService::getGroupDisplayName ("Spezial"), "Spezial");
    EXPECT_EQ (PluginService::getGroupNames()[0], "MIDI-Effekte");
}
