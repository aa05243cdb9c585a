#pragma once

#include "nq/ui/plugins/PluginLibraryPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace nq::ui
{
/** The plug-in manager: "My Plugins" and the framework's "Search and Scan" list in two tabs.
    The owner decides what closing means. */
class PluginManagerWindow : public juce::DocumentWindow
{
public:
    explicit PluginManagerWindow (services::PluginService&);
    ~PluginManagerWindow() override;

    std::function<void()> onClose;

    void closeButtonPressed() override;

    juce::TabbedComponent& getTabs() noexcept { return tabs; }
    PluginLibraryPanel& getLibraryPanel() noexcept { return library; }
    juce::PluginListComponent& getScanList() noexcept { return scanList; }
    /** The scan list's options menu, as its button shows it: every item in the program's language. */
    static void translateScanMenu (juce::PopupMenu& menu);

private:
    juce::TextButton* findOptionsButton();

    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    PluginLibraryPanel library;
    juce::PluginListComponent scanList;
};
} // namespace nq::ui
