/*
 * Tests the table of commands and the key bindings built on it, from a key press to the stored
 * text. A KeyBindings object reads its overrides through the shortcut service when it is made,
 * answers find and shortcutText from them, and writes back what differs from the defaults. The
 * fixture keeps the settings in a scratch folder and looks at the stored JSON directly. Several
 * KeyBindings can share one service, which is how the tests check reading after writing.
 */
#include "nq/services/ShortcutService.h"
#include "nq/te/core/PropertyStorage.h"
#include "nq/test/ScratchFolder.h"
#include "nq/ui/window/Commands.h"

#include <gtest/gtest.h>

namespace keyBindingsTests
{
using nq::ui::Command;
using nq::ui::KeyBindings;
using juce::KeyPress;
using juce::ModifierKeys;

namespace
{
// The members build on each other: the settings file lies in the scratch folder and the service
// works on the settings. Their order is therefore the order of construction, and destruction runs
// backwards.
class KeyBindingsTest : public testing::Test
{
protected:
    nq::test::ScratchFolder temporary;
    nq::te::PropertyStorage settings { temporary / "Settings.xml", temporary.get() };
    nq::services::ShortcutService service { settings };

    // The raw text of the setting, without going through the service, so that tests can see and
    // plant values the service itself would not write.
    juce::String storedText() const
    {
        return settings.getPropertyItem (nq::te::SettingID::invalid, "nqShortcuts").toString();
    }
    void storeText (const juce::String& text)
    {
        settings.setPropertyItem (nq::te::SettingID::invalid, "nqShortcuts", text);
    }

    // The stored object read back as JSON: property name to the key descriptions.
    std::map<juce::String, juce::StringArray> stored() const
    {
        std::map<juce::String, juce::StringArray> result;
        const auto parsed = juce::JSON::parse (storedText());
        // Text that is no JSON object gives an empty map, and a value that is no array gives an
        // empty key list. An empty map can thus mean no overrides or unreadable text; the test
        // that cares also checks isObject.
        if (auto* object = parsed.getDynamicObject())
            for (const auto& property : object->getProperties())
            {
                juce::StringArray keys;
                if (auto* list = property.value.getArray())
                    for (const auto& key : *list)
                        keys.add (key.toString());
                result[property.name.toString()] = keys;
            }
        return result;
    }
};

KeyPress key (const char* description) { return KeyPress::createFromDescription (description); }

constexpr int ctrl = ModifierKeys::ctrlModifier;
constexpr int shift = ModifierKeys::shiftModifier;
constexpr int alt = ModifierKeys::altModifier;
} // namespace

TEST (CommandTable, RowsFollowTheCommandOrderAndEveryDefaultKeyParsesAndOccursOnce)
{
    const auto& rows = nq::ui::allCommands();
    ASSERT_EQ (rows.size(), 57u);
    juce::StringArray ids;
    juce::Array<KeyPress> seen;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // The enum value serves as the index into the table. A command inserted in one place and
        // not in the other shifts the rows, and this line reports the first row that is off.
        EXPECT_EQ (static_cast<size_t> (rows[i].command), i);
        // Compares addresses: infoFor hands out the table's own row, not a copy.
        EXPECT_EQ (&nq::ui::infoFor (rows[i].command), &rows[i]);
        // A repeated id is left out here, so the count of 57 after the loop proves that all ids
        // differ. Ids are the names in the stored JSON, where two equal ones would share an entry.
        ids.addIfNotAlreadyThere (rows[i].id);
        for (const auto* description : rows[i].defaultKeyDescriptions)
        {
            const auto parsed = key (description);
            // createFromDescription yields key code 0 for a text it can't read.
            EXPECT_NE (parsed.getKeyCode(), 0) << description;
            EXPECT_FALSE (seen.contains (parsed)) << description;
            seen.add (parsed);
        }
    }
    EXPECT_EQ (ids.size(), 57);
    EXPECT_EQ (nq::ui::commandName (Command::mixer), "MixConsole");
    EXPECT_EQ (nq::ui::commandName (Command::shortcutEditor), "Keyboard Commands");
    EXPECT_EQ (nq::ui::commandCategory (Command::zoomSelection), "Zoom");
    EXPECT_STREQ (nq::ui::infoFor (Command::retrospectiveRecord).id, "retrospectiveRecord");
    // The star on the number pad and the one on the main block are different keys, although both
    // type the same character.
    EXPECT_FALSE (key ("numpad *") == key ("*"));
}

TEST (DescribeKey, WritesModifiersInAFixedOrderAndNamesSpecialKeys)
{
    // The flags are combined with |, which carries no order: shift | alt | ctrl still reads
    // Ctrl+Alt+Shift. Letters are written in upper case, so 'a' gives A.
    const struct
    {
        KeyPress pressed;
        const char* expected;
    } cases[] {
        { KeyPress ('S', ctrl | shift, 0), "Ctrl+Shift+S" },
        { KeyPress (KeyPress::numberPad1, ctrl, 0), "Ctrl+Num 1" },
        { KeyPress (KeyPress::numberPad1, ctrl | shift, 0), "Ctrl+Shift+Num 1" },
        { KeyPress (KeyPress::deleteKey, shift, 0), "Shift+Del" },
        { KeyPress ('X', shift | alt | ctrl, 0), "Ctrl+Alt+Shift+X" },
        { KeyPress (KeyPress::F10Key), "F10" },
        { KeyPress ('a'), "A" },
        { KeyPress (KeyPress::spaceKey), "Space" },
        { KeyPress (KeyPress::numberPadMultiply), "Num *" },
        { KeyPress ('*'), "*" },
        { KeyPress (KeyPress::leftKey, ctrl, 0), "Ctrl+Left Arrow" },
        { KeyPress (KeyPress::F12Key), "F12" },
        { key ("shift + backspace"), "Shift+Backspace" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (nq::ui::describeKey (c.pressed), c.expected);
}

// The first pass compares key and modifiers, the second the typed character. Shift+8 has no
// binding, but it types *, which leads to record. Shift with the number pad's star also types *,
// yet its exact binding wins and gives retrospectiveRecord.
TEST_F (KeyBindingsTest, FindsCommandsExactlyThenByTypedPunctuation)
{
    KeyBindings bindings { service };
    const struct
    {
        KeyPress pressed;
        std::optional<Command> expected;
    } cases[] {
        { KeyPress ('S', ctrl, 0), Command::save },
        { KeyPress (KeyPress::spaceKey), Command::play },
        { KeyPress (KeyPress::numberPadMultiply), Command::record },
        { KeyPress ('I', shift, 0), std::nullopt }, // letters take no part in the character pass
        { KeyPress ('8', shift, '*'), Command::record }, // "*" typed with Shift on the main block
        { KeyPress ('7', shift, '/'), Command::toggleLoop },
        { KeyPress (KeyPress::numberPadMultiply, shift, '*'), Command::retrospectiveRecord },
        { KeyPress ('S', ctrl | shift, 0), Command::saveAs },
        { KeyPress ('Q', ctrl, 0), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (bindings.find (c.pressed), c.expected) << nq::ui::describeKey (c.pressed);
}

TEST_F (KeyBindingsTest, SettingKeysTakesThemFromOthersStoresDifferencesAndResets)
{
    KeyBindings bindings { service };
    // Counts the notifications: a call that changes two commands, as the first setKeys does, still
    // reports once.
    int changes = 0;
    bindings.onChange = [&] { ++changes; };

    // Ctrl+Shift+S moves from saveAs to exportProject.
    EXPECT_EQ (bindings.setKeys (Command::exportProject, { KeyPress ('S', ctrl | shift, 0) }),
               std::vector<Command> { Command::saveAs });
    // The return value names the commands that lost a key, so a caller can tell the user about
    // them.
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (bindings.keysFor (Command::saveAs).isEmpty());
    EXPECT_EQ (bindings.shortcutText (Command::saveAs), "");
    EXPECT_EQ (bindings.menuText ("Save as...", Command::saveAs), "Save as...");
    EXPECT_EQ (bindings.menuText ("Save", Command::save), "Save\tCtrl+S");
    // saveAs is stored with an empty list. Leaving it out would mean its default, and Ctrl+Shift+S
    // would be back on both commands at the next start.
    EXPECT_EQ (stored(), (std::map<juce::String, juce::StringArray> { { "exportProject", { "ctrl + shift + S" } },
                                                                      { "saveAs", {} } }));

    // The defaults remove an override; the same keys in another order keep one.
    bindings.setKeys (Command::redo, { key ("ctrl + shift + Z"), key ("ctrl + Y") });
    // The default order is Ctrl+Y and then Ctrl+Shift+Z, so the reversed list counts as a
    // difference and is stored.
    EXPECT_EQ (stored().count ("redo"), 1u);
    bindings.setKeys (Command::redo, { key ("ctrl + Y"), key ("ctrl + shift + Z") });
    EXPECT_EQ (stored().count ("redo"), 0u);
    EXPECT_TRUE (bindings.isDefault (Command::redo));

    // Resetting saveAs leaves exportProject its key; the lower number wins.
    bindings.resetToDefault (Command::saveAs);
    EXPECT_EQ (bindings.shortcutText (Command::saveAs), "Ctrl+Shift+S");
    EXPECT_EQ (bindings.shortcutText (Command::exportProject), "Ctrl+Shift+S");
    // Unlike setKeys, a reset takes no key away from others, so two commands can hold the same one
    // and find has to decide between them.
    EXPECT_EQ (bindings.find (KeyPress ('S', ctrl | shift, 0)), Command::saveAs);
    EXPECT_EQ (stored(), (std::map<juce::String, juce::StringArray> { { "exportProject", { "ctrl + shift + S" } } }));

    // A fresh object reads the same state back.
    KeyBindings reread { service };
    EXPECT_EQ (reread.shortcutText (Command::exportProject), "Ctrl+Shift+S");

    changes = 0;
    bindings.resetAll();
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (stored().empty());
    // After the reset an empty object remains in the settings, not an empty text.
    EXPECT_TRUE (juce::JSON::parse (storedText()).isObject());
    for (const auto& row : nq::ui::allCommands())
        EXPECT_TRUE (bindings.isDefault (row.command)) << row.id;
}

// Damage is contained at its own level. A text that is no object leaves all defaults; a known
// command with an unusable value ends up without keys; an unreadable entry in a list is dropped
// and the others stay. Names match by case, so Play doesn't touch play, and unknown names are
// ignored.
TEST_F (KeyBindingsTest, StoredValuesThatAreMalformedFallBackSafely)
{
    const struct
    {
        juce::String text;
        juce::String playKey; // the shortcut text of play after reading
        juce::String saveKey;
    } cases[] {
        { "", "Space", "Ctrl+S" },
        { "not json at all {", "Space", "Ctrl+S" },
        { "[1, 2, 3]", "Space", "Ctrl+S" },
        { "\"text\"", "Space", "Ctrl+S" },
        { R"({"play": []})", "", "Ctrl+S" },
        { R"({"play": "spacebar"})", "", "Ctrl+S" }, // not an array: no keys
        { R"({"play": ["", "F5"]})", "F5", "Ctrl+S" },
        { R"({"play": [5]})", "5", "Ctrl+S" }, // used through its string form
        { R"({"Play": ["F5"], "unknownCommand": ["F6"]})", "Space", "Ctrl+S" },
        { R"({"save": [null, "ctrl + F1"]})", "Space", "Ctrl+F1" },
        { "{\"play\": " + juce::String::repeatedString ("[", 200000) + juce::String::repeatedString ("]", 200000) + "}",
          "Space", "Ctrl+S" },
    };
    for (const auto& c : cases)
    {
        // The text has to be in place before the object is made, since the constructor reads it.
        storeText (c.text);
        KeyBindings bindings { service };
        // The nested row is 400000 brackets long; 60 characters are enough to tell the rows apart
        // in a message.
        EXPECT_EQ (bindings.shortcutText (Command::play), c.playKey) << c.text.substring (0, 60);
        EXPECT_EQ (bindings.shortcutText (Command::save), c.saveKey) << c.text.substring (0, 60);
    }

    // An empty stored list for play: the space key triggers nothing.
    storeText (R"({"play": []})");
    KeyBindings bindings { service };
    EXPECT_FALSE (bindings.find (KeyPress (KeyPress::spaceKey)).has_value());

    // Writing over a malformed item replaces it with the change alone.
    storeText ("garbage");
    KeyBindings rewritten { service };
    rewritten.setKeys (Command::history, { KeyPress (KeyPress::F11Key) });
    // The unreadable text is not kept or merged: what is stored is built from the bindings in
    // memory, where history alone differs from its default.
    EXPECT_EQ (stored(), (std::map<juce::String, juce::StringArray> { { "history", { "F11" } } }));
}
} // namespace keyBindingsTests
