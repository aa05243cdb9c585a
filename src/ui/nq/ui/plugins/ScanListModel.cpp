/*
 * Fills JUCE's plug-in list table from a KnownPluginList: the known types take the first rows and
 * the blacklisted files follow them. No copy of the rows is kept, so each call works from the live
 * list, and comparing the row with getNumTypes() tells the two kinds apart. paintCell draws what
 * getCellText returns, while menus and deletion go to the owning component and sorting goes to the
 * list.
 */
#include "nq/ui/plugins/ScanListModel.h"

#include "nq/services/plugins/PluginService.h"

namespace nq::ui
{
ScanListModel::ScanListModel (juce::PluginListComponent& listOwner, juce::KnownPluginList& known)
    : owner (listOwner), list (known)
{
}

int ScanListModel::getNumRows() { return list.getNumTypes() + list.getBlacklistedFiles().size(); }

juce::String ScanListModel::getCellText (int row, int columnId) const
{
    // With 10 types and 2 blacklisted files, row 11 reads blacklisted entry 1.
    if (row >= list.getNumTypes())
    {
        // a file that failed its scan: its path, and why it is left out
        if (columnId == nameColumn)
            return list.getBlacklistedFiles()[row - list.getNumTypes()];
        return columnId == versionColumn ? TRANS ("Deactivated after failing to initialise correctly") : juce::String();
    }

    const auto description = list.getTypes()[row];
    switch (columnId)
    {
        case nameColumn: return description.name;
        case formatColumn: return description.pluginFormatName;
        case categoryColumn:
            return description.category.isNotEmpty()
                       ? services::PluginService::getCategoryDisplayName (description.category)
                       : juce::String ("-");
        case manufacturerColumn: return description.manufacturerName;
        case versionColumn:
        {
            // The descriptive name is added only where it differs from the name column: "Foo
            // Synth" with version "1.2" gives "Foo Synth - 1.2". Empty parts are removed before
            // joining, so no stray separator is left.
            juce::StringArray items;
            if (description.descriptiveName != description.name)
                items.add (description.descriptiveName);
            items.add (description.version);
            items.removeEmptyStrings();
            return items.joinIntoString (" - ");
        }
        default: return {};
    }
}

void ScanListModel::paintRowBackground (juce::Graphics& g, int, int, int, bool selected)
{
    const auto background = owner.findColour (juce::ListBox::backgroundColourId);
    g.fillAll (selected ? background.interpolatedWith (owner.findColour (juce::ListBox::textColourId), 0.5f)
                        : background);
}

void ScanListModel::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    const auto text = getCellText (row, columnId);
    if (text.isEmpty())
        return;

    const bool failed = row >= list.getNumTypes();
    const auto textColour = owner.findColour (juce::ListBox::textColourId);
    g.setColour (failed                   ? juce::Colours::red
                 : columnId == nameColumn ? textColour
                                          : textColour.interpolatedWith (juce::Colours::transparentBlack, 0.3f));
    // A row 20 pixels high gets 14 pixel text, kept on one line and squeezed to no less than 90%
    // of its width.
    g.setFont (juce::Font ((float)height * 0.7f, juce::Font::bold));
    g.drawFittedText (text, 4, 0, width - 6, height, juce::Justification::centredLeft, 1, 0.9f);
}

void ScanListModel::cellClicked (int row, int columnId, const juce::MouseEvent& event)
{
    juce::TableListBoxModel::cellClicked (row, columnId, event);
    // The menu outlives this call, so the deletion check dismisses it if the owner is destroyed
    // meanwhile.
    if (row >= 0 && row < getNumRows() && event.mods.isPopupMenu())
        owner.createMenuForRow (row).showMenuAsync (juce::PopupMenu::Options().withDeletionCheck (owner));
}

void ScanListModel::deleteKeyPressed (int) { owner.removeSelectedPlugins(); }

// Reorders the shared list itself, not a view of it. Blacklisted rows stay below the types, and
// the version column changes nothing.
void ScanListModel::sortOrderChanged (int columnId, bool forwards)
{
    switch (columnId)
    {
        case nameColumn: list.sort (juce::KnownPluginList::sortAlphabetically, forwards); break;
        case formatColumn: list.sort (juce::KnownPluginList::sortByFormat, forwards); break;
        case categoryColumn: list.sort (juce::KnownPluginList::sortByCategory, forwards); break;
        case manufacturerColumn: list.sort (juce::KnownPluginList::sortByManufacturer, forwards); break;
        default: break;
    }
}
} // namespace nq::ui
