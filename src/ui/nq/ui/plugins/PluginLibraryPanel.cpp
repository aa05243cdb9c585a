/*
 * Lists the plug-in catalogue as a table and writes the user's favourite, hidden and category
 * choices back to the plug-in service. refresh() copies the matching plug-ins into rows, which
 * painting, clicks and the category boxes then index. Clicks on the star and hidden cells change
 * the service and refresh at once, while a category box postpones its refresh. Service errors
 * replace the text of the hint below the table.
 */
#include "nq/ui/plugins/PluginLibraryPanel.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/ui/plugins/FavouriteStars.h"
#include "nq/services/plugins/PluginService.h"

namespace nq::ui
{
namespace theme = plugins::ui::theme;

/** The category choice of one row; knows the plug-in it stands for. */
class PluginLibraryPanel::GroupBox : public juce::ComboBox
{
public:
    // Id 1 is "automatic" and the group at index i has id i + 2. The change handler reads the
    // identifier member when it runs, so it acts on the plug-in that show() set last, even after
    // the table has reused the box for another row.
    explicit GroupBox (PluginLibraryPanel& owner) : panel (owner)
    {
        addItem (TRANS ("automatic"), 1);
        const auto& keys = services::PluginService::getGroupNames();
        for (int i = 0; i < keys.size(); ++i)
            addItem (services::PluginService::getGroupDisplayName (keys[i]), i + 2);
        setTooltip (TRANS ("Category in the plugin menu. \"automatic\" uses the vendor's own information."));
        onChange = [this]
        {
            const auto id = getSelectedId();
            const auto& groups = services::PluginService::getGroupNames();
            // Id 3, for example, is groups[1]; id 1 passes an empty group.
            const auto group = id >= 2 ? groups[id - 2] : juce::String();
            panel.report (panel.pluginService.setGroup (identifier, group));
            // the refresh may delete this box (its row may leave the search): not from inside it
            juce::MessageManager::callAsync (
                [safe = juce::Component::SafePointer<PluginLibraryPanel> (&panel)]
                {
                    if (safe != nullptr)
                        safe->refresh();
                });
        };
    }

    // Must be called each time the box is given to a row. Selecting without notification matters:
    // otherwise scrolling or refreshing would run onChange and write a category to the service.
    void show (const services::PluginInfo& plugin)
    {
        identifier = plugin.identifier;
        // A group that is not among the known names gives -1 and shows as "automatic".
        const auto position = services::PluginService::getGroupNames().indexOf (plugin.group);
        setSelectedId (position >= 0 ? position + 2 : 1, juce::dontSendNotification);
    }

    const juce::String& getIdentifier() const noexcept { return identifier; }

private:
    PluginLibraryPanel& panel;
    // The plug-in is held by identifier, not by row number, because a search or refresh moves the
    // rows.
    juce::String identifier;
};

PluginLibraryPanel::PluginLibraryPanel (services::PluginService& plugins) : pluginService (plugins)
{
    search.setTextToShowWhenEmpty (TRANS ("Search plugin, vendor or category"), theme::textSecondary);
    search.onTextChange = [this] { refresh(); };
    addAndMakeVisible (search);

    auto& header = table.getHeader();
    const int flags = juce::TableHeaderComponent::defaultFlags;
    // The star column is fixed at 32 pixels, so the resizable flag is taken out of the defaults
    // for it alone.
    header.addColumn (favouriteStar (true), starColumn, 32, 32, 32, flags & ~juce::TableHeaderComponent::resizable);
    header.addColumn (TRANS ("Name"), nameColumn, 220, 30, -1, flags);
    header.addColumn (TRANS ("Vendor"), vendorColumn, 150, 30, -1, flags);
    header.addColumn (TRANS ("Format"), formatColumn, 60, 30, -1, flags);
    header.addColumn (TRANS ("Category"), categoryColumn, 150, 30, -1, flags);
    header.addColumn (TRANS ("Hidden"), hiddenColumn, 90, 30, -1, flags);
    table.setModel (this);
    table.setRowHeight (26);
    table.setColour (juce::ListBox::backgroundColourId, theme::backgroundPanel);
    table.setTooltip (juce::translate (
        juce::String (juce::CharPointer_UTF8 ("Click \xe2\x98\x85: favorite (at the top of the plugin menu). Click "
                                              "Hidden: missing from the menus, but stays in projects that use it."))));
    addAndMakeVisible (table);

    hint.setText (TRANS ("Favorites are at the very top of the plugin menu, below them the "
                         "categories and all plugins by vendor. New plugins are found by the "
                         "\"Search and Scan\" tab."),
                  juce::dontSendNotification);
    hint.setColour (juce::Label::textColourId, theme::textSecondary);
    addAndMakeVisible (hint);

    refresh();
}

// The table outlives this body as a member; clearing the model keeps it from calling back into a
// panel that is being destroyed.
PluginLibraryPanel::~PluginLibraryPanel() { table.setModel (nullptr); }

void PluginLibraryPanel::refresh()
{
    const auto text = search.getText().trim();
    rows.clear();
    // An empty search keeps everything; otherwise one match in name, vendor, category key or
    // format is enough, ignoring case.
    for (const auto& plugin : pluginService.getAllPlugins())
        if (text.isEmpty() || plugin.name.containsIgnoreCase (text) || plugin.manufacturer.containsIgnoreCase (text) ||
            plugin.group.containsIgnoreCase (text) || plugin.format.containsIgnoreCase (text))
            rows.add (plugin);
    // Makes the table ask again for its row count and cell components, which points the category
    // boxes at the plug-ins now in their rows.
    table.updateContent();
    table.repaint();
}

void PluginLibraryPanel::setSearchText (const juce::String& text)
{
    search.setText (text, juce::dontSendNotification);
    refresh();
}

void PluginLibraryPanel::visibilityChanged()
{
    // The catalogue can change while another tab is in front, so it is read again each time the
    // panel appears.
    if (isVisible())
        refresh();
}

void PluginLibraryPanel::resized()
{
    auto area = getLocalBounds().reduced (8);
    search.setBounds (area.removeFromTop (juce::jmin (28, area.getHeight())));
    area.removeFromTop (juce::jmin (4, area.getHeight()));
    // The hint takes its height before the table, so a low panel costs the table first: of 84
    // pixels inside the margins, 28 go to the search, 4 to the gap, 36 to the hint and 16 to the
    // table.
    hint.setBounds (area.removeFromBottom (juce::jmin (36, area.getHeight())));
    table.setBounds (area);
}

int PluginLibraryPanel::getNumRows() { return rows.size(); }

void PluginLibraryPanel::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    // Selection takes precedence over the banding of the odd rows.
    if (selected)
        g.fillAll (theme::accentSoft);
    else if (row % 2 == 1)
        g.fillAll (theme::backgroundElevated.withAlpha (0.4f));
}

void PluginLibraryPanel::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    // The category cell is covered by its combo box, so nothing is painted there.
    if (!juce::isPositiveAndBelow (row, rows.size()) || column == categoryColumn)
        return;
    const auto& plugin = rows.getReference (row);
    if (column == starColumn)
    {
        g.setFont (16.0f);
        g.setColour (plugin.favourite ? theme::solo : theme::textDisabled);
        g.drawText (favouriteStar (plugin.favourite), 0, 0, width, height, juce::Justification::centred, false);
        return;
    }
    juce::String text;
    switch (column)
    {
        case nameColumn: text = plugin.name; break;
        case vendorColumn: text = plugin.manufacturer; break;
        case formatColumn: text = plugin.format; break;
        case hiddenColumn: text = plugin.hidden ? TRANS ("hidden") : TRANS ("visible"); break;
        default: return;
    }
    g.setFont (13.0f);
    // A hidden plug-in is dimmed in all its text cells, not just in the "Hidden" column.
    g.setColour (plugin.hidden ? theme::textDisabled : theme::textPrimary);
    g.drawText (text, 6, 0, width - 8, height, juce::Justification::centredLeft, true);
}

void PluginLibraryPanel::cellClicked (int row, int column, const juce::MouseEvent&)
{
    if (!juce::isPositiveAndBelow (row, rows.size()))
        return;
    // A copy, since refresh() below empties and refills rows.
    const auto plugin = rows[row];
    if (column == starColumn)
        report (pluginService.setFavourite (plugin.identifier, !plugin.favourite));
    else if (column == hiddenColumn)
        report (pluginService.setHidden (plugin.identifier, !plugin.hidden));
    else
        return;
    // Reached only after a star or hidden click. It also runs when the service refused the change,
    // so the table shows what the service holds; the error stays readable because refresh() leaves
    // the hint alone.
    refresh();
}

// The table hands over the cell's old component, and this method must either return it or delete
// it. Returning null after the delete leaves the cell to paintCell().
juce::Component* PluginLibraryPanel::refreshComponentForCell (int row, int column, bool, juce::Component* existing)
{
    if (column != categoryColumn || !juce::isPositiveAndBelow (row, rows.size()))
    {
        delete existing;
        return nullptr;
    }
    // A null or foreign component gives null here; deleting null is harmless, so both cases share
    // the branch below.
    auto* box = dynamic_cast<GroupBox*> (existing);
    if (box == nullptr)
    {
        delete existing;
        box = new GroupBox (*this);
    }
    // Done for reused boxes too, as the box may have stood for another plug-in until now.
    box->show (rows.getReference (row));
    return box;
}

void PluginLibraryPanel::report (const core::Result<void>& result)
{
    if (!result)
        hint.setText (juce::String::fromUTF8 (result.error().message.c_str()), juce::dontSendNotification);
}
} // namespace nq::ui
