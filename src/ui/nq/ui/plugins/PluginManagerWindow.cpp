/*
 * Puts the plug-in library panel and the framework's scan list into two tabs of one window, both
 * working on the same plug-in service. The constructor adapts the scan list by giving it another
 * table model, column title and options menu. It finds the framework's options button by its text,
 * so that text has to be set first. Closing is passed on to the owner through onClose.
 */
#include "nq/ui/plugins/PluginManagerWindow.h"

#include "nq/ui/plugins/ScanListModel.h"
#include "nq/plugins/i18n/Format.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/services/plugins/PluginService.h"

namespace nq::ui
{
namespace theme = plugins::ui::theme;

PluginManagerWindow::PluginManagerWindow (services::PluginService& plugins)
    : juce::DocumentWindow (TRANS ("Plugin Manager"), theme::backgroundPanel, juce::DocumentWindow::closeButton),
      library (plugins), scanList (plugins.getFormatManager(), plugins.getKnownPluginList(),
                                   plugins.getDeadMansPedalFile(), nullptr, false)
{
    scanList.setNumberOfThreadsForScanning (1);
    // The framework's last column holds a plug-in's version (with its long name when it has one).
    scanList.getTableListBox().getHeader().setColumnName (ScanListModel::versionColumn, TRANS ("Version"));
    // The scan list takes ownership of the model, so it is not deleted here.
    scanList.setTableModel (new ScanListModel (scanList, plugins.getKnownPluginList()));
    scanList.setOptionsButtonText (TRANS ("Options..."));
    // Replaces the button's own handler, so the menu can be translated between being built and
    // being shown. If no button is found, the framework's menu stays as it is.
    if (auto* options = findOptionsButton())
        options->onClick = [this, options]
        {
            auto menu = scanList.createOptionsMenu();
            translateScanMenu (menu);
            menu.showMenuAsync (juce::PopupMenu::Options().withDeletionCheck (scanList).withTargetComponent (options));
        };
    // The last argument tells the tabs not to delete the page: both pages are members of this
    // window.
    tabs.addTab (TRANS ("My Plugins"), theme::backgroundPanel, &library, false);
    tabs.addTab (TRANS ("Search and Scan"), theme::backgroundPanel, &scanList, false);
    tabs.setSize (820, 520);

    setUsingNativeTitleBar (true);
    setContentNonOwned (&tabs, true);
    setResizable (true, false);
    centreWithSize (820, 520);
    setVisible (true);
}

PluginManagerWindow::~PluginManagerWindow()
{
    // the pages go before the tabs that show them, and the tabs before the window
    tabs.clearTabs();
    clearContentComponent();
}

juce::TextButton* PluginManagerWindow::findOptionsButton()
{
    // The text compared must be the same translated string the constructor gave to
    // setOptionsButtonText(), or the search returns null.
    for (auto* child : scanList.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == TRANS ("Options..."))
            return button;
    return nullptr;
}

void PluginManagerWindow::translateScanMenu (juce::PopupMenu& menu)
{
    // The framework builds two of its items from English words around the format's name.
    for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
    {
        // A reference into the menu, so assigning to it renames the item in place.
        auto& text = items.getItem().text;
        for (const auto* pattern : { "Remove all {format} plug-ins", "Scan for new or updated {format} plug-ins" })
        {
            const juce::String english (pattern);
            const auto before = english.upToFirstOccurrenceOf ("{format}", false, false);
            const auto after = english.fromFirstOccurrenceOf ("{format}", false, false);
            // "Remove all VST3 plug-ins" has 24 characters, of which 11 come before the format and
            // 9 after, so characters 11 to 14, "VST3", are the name. The length test requires at
            // least one character between the two parts and keeps them from overlapping.
            if (text.startsWith (before) && text.endsWith (after) && text.length() > before.length() + after.length())
            {
                const auto formatName = text.substring (before.length(), text.length() - after.length());
                text = plugins::i18n::format (juce::translate (english), { { "format", formatName } });
                break;
            }
        }
    }
}

void PluginManagerWindow::closeButtonPressed()
{
    if (onClose)
        onClose();
}
} // namespace nq::ui
