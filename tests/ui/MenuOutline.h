#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::test
{
/** A pop-up menu as lines of text, submenus indented by two blanks: "text #id" for items (with
    " off" when disabled and " ticked" when ticked), "[text]" for section headers, "> text" for
    submenus and "---" for separators; easy to compare and to read in a failure. */
inline juce::StringArray outlineOf (const juce::PopupMenu& menu, const juce::String& indent = {})
{
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.add (indent + "---");
        else if (item.isSectionHeader)
            lines.add (indent + "[" + item.text + "]");
        else if (item.subMenu != nullptr)
        {
            lines.add (indent + "> " + item.text);
            lines.addArray (outlineOf (*item.subMenu, indent + "  "));
        }
        else
            lines.add (indent + item.text + " #" + juce::String (item.itemID) + (item.isEnabled ? "" : " off") +
                       (item.isTicked ? " ticked" : ""));
    }
    return lines;
}
} // namespace nq::test
