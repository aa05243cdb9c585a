/*
 * Turns key presses into display text and keeps the keys of each command in a map ordered by
 * command. reload fills the map from the command table and the service's overrides; find searches
 * it for a pressed key, and the text methods read it for menus. setKeys edits the map first and
 * then has store write each changed list, whereas the resets clear the service first and rebuild
 * the map from it. Both ways end in changed, so a listener sees the finished state.
 */
#include "nq/plugins/i18n/Format.h"
#include "nq/services/ShortcutService.h"
#include "nq/ui/window/Commands.h"

namespace nq::ui
{
namespace
{
juce::Array<juce::KeyPress> defaultKeys (const CommandInfo& row)
{
    juce::Array<juce::KeyPress> result;
    for (const auto* description : row.defaultKeyDescriptions)
        result.add (juce::KeyPress::createFromDescription (description));
    return result;
}

// Order counts as well as content, because the first key is the one shown: "backspace, delete"
// differs from "delete, backspace".
bool sameKeys (const juce::Array<juce::KeyPress>& a, const juce::Array<juce::KeyPress>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (!(a.getReference (i) == b.getReference (i)))
            return false;
    return true;
}

// An empty result means the key has no name here and describeKey goes on looking. JUCE defines
// these codes per platform and not as compile-time constants, so they are searched in a table; a
// switch could not use them.
juce::String namedKey (int keyCode)
{
    using K = juce::KeyPress;
    struct Named
    {
        int code;
        const char* name;
    };
    const Named names[] {
        { K::spaceKey, "Space" },
        { K::returnKey, "Enter" },
        { K::escapeKey, "Esc" },
        { K::backspaceKey, "Backspace" },
        { K::deleteKey, "Del" },
        { K::insertKey, "Insert" },
        { K::homeKey, "Home" },
        { K::endKey, "End" },
        { K::pageUpKey, "Page Up" },
        { K::pageDownKey, "Page Down" },
        { K::leftKey, "Left Arrow" },
        { K::rightKey, "Right Arrow" },
        { K::upKey, "Up Arrow" },
        { K::downKey, "Down Arrow" },
        { K::tabKey, "Tab" },
        { K::numberPadAdd, "Num +" },
        { K::numberPadSubtract, "Num -" },
        { K::numberPadMultiply, "Num *" },
        { K::numberPadDivide, "Num /" },
        { K::numberPadDecimalPoint, "Num ." },
    };
    for (const auto& named : names)
        if (named.code == keyCode)
            return TRANS (named.name);
    return {};
}
} // namespace

// This text is translated and only for display. store saves getTextDescription instead, which
// createFromDescription can read back.
juce::String describeKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    juce::String prefix;
    if (mods.isCtrlDown())
        prefix << TRANS ("Ctrl+");
    if (mods.isAltDown())
        prefix << TRANS ("Alt+");
    if (mods.isShiftDown())
        prefix << TRANS ("Shift+");

    const auto code = key.getKeyCode();
    if (const auto name = namedKey (code); name.isNotEmpty())
        return prefix + name;

    const int padDigits[] { juce::KeyPress::numberPad0, juce::KeyPress::numberPad1, juce::KeyPress::numberPad2,
                            juce::KeyPress::numberPad3, juce::KeyPress::numberPad4, juce::KeyPress::numberPad5,
                            juce::KeyPress::numberPad6, juce::KeyPress::numberPad7, juce::KeyPress::numberPad8,
                            juce::KeyPress::numberPad9 };
    for (int digit = 0; digit < 10; ++digit)
        if (padDigits[digit] == code)
            return prefix + plugins::i18n::format (TRANS ("Num {key}"), { { "key", juce::String (digit) } });

    // Listed one by one, so nothing depends on the platform numbering its function keys
    // consecutively. Index 4 gives "F5".
    const int functionKeys[] { juce::KeyPress::F1Key,  juce::KeyPress::F2Key,  juce::KeyPress::F3Key,
                               juce::KeyPress::F4Key,  juce::KeyPress::F5Key,  juce::KeyPress::F6Key,
                               juce::KeyPress::F7Key,  juce::KeyPress::F8Key,  juce::KeyPress::F9Key,
                               juce::KeyPress::F10Key, juce::KeyPress::F11Key, juce::KeyPress::F12Key };
    for (int i = 0; i < 12; ++i)
        if (functionKeys[i] == code)
            return prefix + "F" + juce::String (i + 1);

    if (code >= 33 && code <= 127)
        return prefix + juce::String::charToString (static_cast<juce::juce_wchar> (code)).toUpperCase();

    // The key is rebuilt from its code alone, since its modifiers are already in the prefix and
    // would otherwise appear twice.
    return prefix + juce::KeyPress (code).getTextDescription();
}

KeyBindings::KeyBindings (services::ShortcutService& shortcutService) : service (shortcutService) { reload(); }

juce::Array<juce::KeyPress> KeyBindings::keysFor (Command command) const
{
    const auto it = keys.find (command);
    return it != keys.end() ? it->second : juce::Array<juce::KeyPress>();
}

// The exact pass covers all commands before the looser one starts, so a binding that includes
// Shift beats a plain punctuation binding.
std::optional<Command> KeyBindings::find (const juce::KeyPress& pressed) const
{
    for (const auto& [command, list] : keys)
        for (const auto& key : list)
            if (key == pressed)
                return command;

    // A punctuation character that needs Shift (or AltGr) on this layout still triggers its
    // plain binding, such as "*" for recording.
    const auto typed = pressed.getTextCharacter();
    // Where Shift+8 types "*", the character is 42 and matches record's plain "*" although Shift
    // is held. Letters and digits are left out, so Shift+H does not set off the plain "h" of
    // zoomIn.
    if (typed >= 33 && typed <= 127 && !juce::CharacterFunctions::isLetterOrDigit (typed))
    {
        const auto anyModifier =
            juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier;
        // testFlags is true if any one of the flags is set, so a binding with even a single
        // modifier is skipped.
        for (const auto& [command, list] : keys)
            for (const auto& key : list)
                if (!key.getModifiers().testFlags (anyModifier) && key.getKeyCode() == static_cast<int> (typed))
                    return command;
    }
    return std::nullopt;
}

juce::String KeyBindings::shortcutText (Command command) const
{
    const auto list = keysFor (command);
    return list.isEmpty() ? juce::String() : describeKey (list.getFirst());
}

juce::String KeyBindings::menuText (const juce::String& text, Command command) const
{
    const auto shortcut = shortcutText (command);
    return shortcut.isEmpty() ? text : text + "\t" + shortcut;
}

bool KeyBindings::isDefault (Command command) const
{
    return sameKeys (keysFor (command), defaultKeys (infoFor (command)));
}

// Reads the list from the map, so the map must be changed before this is called. A list equal to
// the defaults is stored as no override at all, which lets the command follow the table again.
void KeyBindings::store (Command command)
{
    const juce::String id (infoFor (command).id);
    if (isDefault (command))
    {
        service.clearOverride (id);
        return;
    }
    juce::StringArray descriptions;
    for (const auto& key : keysFor (command))
        descriptions.add (key.getTextDescription());
    service.setOverride (id, descriptions);
}

std::vector<Command> KeyBindings::setKeys (Command command, const juce::Array<juce::KeyPress>& newKeys)
{
    std::vector<Command> losers;
    for (auto& [other, list] : keys)
    {
        if (other == command)
            continue;
        const auto before = list.size();
        // Giving save the key "c" empties toggleMetronome's list, stores that loss and reports
        // toggleMetronome as a loser. The map's order makes the losers ascend.
        list.removeIf ([&newKeys] (const juce::KeyPress& key) { return newKeys.contains (key); });
        if (list.size() < before)
        {
            losers.push_back (other);
            store (other);
        }
    }
    keys[command] = newKeys;
    store (command);
    changed();
    return losers;
}

void KeyBindings::reload()
{
    keys.clear();
    const auto overrides = service.getOverrides();
    for (const auto& row : allCommands())
    {
        const auto stored = overrides.find (juce::String (row.id));
        // No override means the defaults; an override with an empty list means no keys at all.
        if (stored == overrides.end())
        {
            keys[row.command] = defaultKeys (row);
            continue;
        }
        juce::Array<juce::KeyPress> list;
        // A description that yields no key code is dropped and the others still count. Keys shared
        // by two commands are not sorted out here.
        for (const auto& description : stored->second)
            if (const auto key = juce::KeyPress::createFromDescription (description); key.getKeyCode() != 0)
                list.add (key);
        keys[row.command] = list;
    }
}

void KeyBindings::resetToDefault (Command command)
{
    // Must come before reload, which would otherwise read the old override back. If save had taken
    // "c", resetting toggleMetronome leaves both holding it, and find answers toggleMetronome, the
    // lower number.
    service.clearOverride (infoFor (command).id);
    reload();
    changed();
}

void KeyBindings::resetAll()
{
    service.clearAll();
    reload();
    changed();
}

void KeyBindings::changed()
{
    // Calling an empty std::function throws, so having no listener is allowed for here.
    if (onChange)
        onChange();
}
} // namespace nq::ui
