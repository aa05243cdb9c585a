/*
 * Checks how ShortcutService keeps its key overrides as JSON text in a property of the settings.
 * Tests either change overrides through the service and inspect the stored text, or plant a text
 * and see what the service reads from it. Both ways go through the same PropertyStorage, which is
 * backed by a file in a scratch folder.
 */
#include "nq/test/ScratchFolder.h"

#include "nq/services/ShortcutService.h"

#include "nq/te/core/PropertyStorage.h"

#include <gtest/gtest.h>

namespace
{
using nq::services::ShortcutService;
using nq::te::PropertyStorage;
using nq::te::SettingID;

class ShortcutStore : public testing::Test
{
protected:
    // The order of these members matters: the file lies in the folder, the storage opens the file,
    // and the service refers to the storage. They are destroyed in reverse, so the folder goes
    // last.
    nq::test::ScratchFolder temporary;
    juce::File settingsFile = temporary / "Settings.xml";
    PropertyStorage settings { settingsFile, temporary.get() };
    ShortcutService service { settings };

    // Reads the stored text past the service, as storeText() writes it, so that tests see the
    // exact form and can plant texts the service would not write.
    juce::String storedText() const { return settings.getPropertyItem (SettingID::invalid, "nqShortcuts").toString(); }
    void storeText (const juce::String& text) { settings.setPropertyItem (SettingID::invalid, "nqShortcuts", text); }

    static juce::StringArray propertyNames (const juce::String& json)
    {
        juce::StringArray names;
        const auto parsed = juce::JSON::parse (json);
        // The pointer is null for text that is not a JSON object, and the list of names then stays
        // empty. The names come in the order they have in the text.
        if (auto* object = parsed.getDynamicObject())
            for (const auto& property : object->getProperties())
                names.add (property.name.toString());
        return names;
    }
};

TEST_F (ShortcutStore, NothingStoredMeansNoOverridesAndClearAllStoresAnEmptyObject)
{
    EXPECT_TRUE (service.getOverrides().empty());
    service.clearAll();
    EXPECT_EQ (storedText().trim(), "{}");
    EXPECT_TRUE (service.getOverrides().empty());
}

TEST_F (ShortcutStore, OverridesRoundTripInIdOrderOnOneLineAndReachTheDisk)
{
    service.setOverride ("transport.play", { "Space", "Return" });
    service.setOverride ("edit.delete", {}); // every key removed
    service.setOverride ("Edit.cut", { "ctrl + X" });
    service.setOverride ("transport.play", { "Shift + Space" }); // replaces the earlier list

    // Ids are compared with regard to case, and the capital E sorts before the small one. The key
    // texts come back as they were given, spacing and case included.
    const ShortcutService::OverrideMap expected {
        { "Edit.cut", { "ctrl + X" } },
        { "edit.delete", {} },
        { "transport.play", { "Shift + Space" } },
    };
    EXPECT_EQ (service.getOverrides(), expected);

    const auto text = storedText();
    EXPECT_FALSE (text.containsAnyOf ("\r\n")) << text;
    EXPECT_EQ (propertyNames (text), juce::StringArray ({ "Edit.cut", "edit.delete", "transport.play" }));
    // A command with all its keys removed stays in the store as an empty array, which keeps it
    // apart from a command without an override.
    EXPECT_TRUE (juce::JSON::parse (text)["edit.delete"].isArray());

    // A fresh engine start reads the same overrides from the settings file.
    PropertyStorage reloaded (settingsFile, temporary.get());
    // The first storage is still open here, so the overrides have to be in the file already and
    // cannot wait for its destruction.
    EXPECT_EQ (ShortcutService (reloaded).getOverrides(), expected);
}

TEST_F (ShortcutStore, ClearOverrideRemovesOneEntryAndRewritesEvenWhenAbsent)
{
    service.store ({ { "a", { "A" } }, { "b", { "B" } } });
    service.clearOverride ("a");
    EXPECT_EQ (service.getOverrides(), (ShortcutService::OverrideMap { { "b", { "B" } } }));

    // Planted over several lines, so that a new write shows: the service writes one line, and the
    // line breaks vanish even though there was no entry to remove.
    storeText ("{\n  \"b\" : [ \"B\" ]\n}");
    service.clearOverride ("not-there");
    EXPECT_EQ (propertyNames (storedText()), juce::StringArray ("b"));
    EXPECT_FALSE (storedText().containsChar ('\n')) << "the map was written again, on one line";
}

TEST_F (ShortcutStore, StoredTextThatIsNotAnObjectReadsAsNoOverridesAndIsReplacedByTheNextWrite)
{
    // Some of these do not parse, others parse to an array, a number or a string. All of them read
    // as an empty map.
    for (const auto* bad : { "not json at all", "[[\"a\", [\"A\"]]]", "42", "\"text\"", "{\"a\": [\"A\"", "" })
    {
        storeText (bad);
        EXPECT_TRUE (service.getOverrides().empty()) << bad;
    }

    // The unusable text is still stored at this point. It must not block the write, and nothing of
    // it is kept.
    service.setOverride ("x", { "X" });
    EXPECT_EQ (service.getOverrides(), (ShortcutService::OverrideMap { { "x", { "X" } } }));
}

TEST_F (ShortcutStore, EntriesAreReadLeniently)
{
    struct Case
    {
        const char* stored;
        ShortcutService::OverrideMap expected;
    };
    // A value that is no array keeps its id but gets an empty list, so it reads like a command
    // with all keys removed. Inside an array, numbers and booleans turn into text, true becoming
    // "1". Ids come back sorted, and of an id given twice the later entry counts.
    const Case cases[] = {
        { R"({"a":"ctrl + A"})", { { "a", {} } } }, // a single string is no list
        { R"({"a":null,"b":{"k":1}})", { { "a", {} }, { "b", {} } } },
        { R"({"a":["K", 3, true]})", { { "a", { "K", "3", "1" } } } }, // elements become texts
        { R"({"z":["Z"],"a":["A"]})", { { "a", { "A" } }, { "z", { "Z" } } } },
        { R"({"a":["first"],"a":["second"]})", { { "a", { "second" } } } },
    };
    for (const auto& c : cases)
    {
        storeText (c.stored);
        EXPECT_EQ (service.getOverrides(), c.expected) << c.stored;
    }
}
} // namespace
