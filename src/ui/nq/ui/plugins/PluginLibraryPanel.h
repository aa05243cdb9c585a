#pragma once

#include "nq/core/Error.h"
#include "nq/services/plugins/PluginInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::services
{
class PluginService;
}

namespace nq::ui
{
/** "My Plugins": a searchable table of every known plug-in where the user marks favourites,
    hides plug-ins from the menus and picks the category a plug-in is listed under. Every change
    goes to the plug-in service and is followed by a refresh. Message thread only. */
class PluginLibraryPanel
    : public juce::Component
    , public juce::TableListBoxModel
{
public:
    /** Column ids. */
    enum Column
    {
        starColumn = 1,
        nameColumn,
        vendorColumn,
        formatColumn,
        categoryColumn,
        hiddenColumn
    };

    explicit PluginLibraryPanel (services::PluginService&);
    ~PluginLibraryPanel() override;

    /** Re-reads the catalogue, keeps what the search finds and redraws. */
    void refresh();
    /** Puts a text into the search box without notification and refreshes. */
    void setSearchText (const juce::String& text);

    const juce::Array<services::PluginInfo>& getRows() const noexcept { return rows; }
    juce::TableListBox& getTable() noexcept { return table; }
    juce::Label& getHint() noexcept { return hint; }
    juce::TextEditor& getSearchBox() noexcept { return search; }

    void visibilityChanged() override;
    void resized() override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    void cellClicked (int row, int column, const juce::MouseEvent&) override;
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;

private:
    class GroupBox;
    void report (const core::Result<void>& result);

    services::PluginService& pluginService;
    juce::Array<services::PluginInfo> rows;
    juce::TextEditor search;
    juce::TableListBox table;
    juce::Label hint;
};

} // namespace nq::ui
