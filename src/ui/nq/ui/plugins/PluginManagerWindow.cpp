#include "nq/ui/plugins/PluginManagerWindow.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/services/plugins/PluginService.h"

namespace nq::ui
{
namespace theme = plugins::ui::theme;

PluginManagerWindow::PluginManagerWindow (services::PluginService& plugins)
    : juce::DocumentWindow (TRANS ("Plugin Manager"), theme::backgroundPanel, juce::DocumentWindow::closeButton), library (plugins),
      scanList (plugins.getFormatManager(), plugins.getKnownPluginList(), plugins.getDeadMansPedalFile(), nullptr, false)
{
    scanList.setNumberOfThreadsForScanning (1);
    // The framework's last column holds a plug-in's version (with its long name when it has one).
    constexpr int descriptionColumn = 5;
    scanList.getTableListBox().getHeader().setColumnName (descriptionColumn, TRANS ("Version"));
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

void PluginManagerWindow::closeButtonPressed()
{
    if (onClose)
        onClose();
}
} // namespace nq::ui
