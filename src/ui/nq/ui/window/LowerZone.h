#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::ui
{
/** The tabbed area between the arrangement and the transport bar: one of eight views at a
    time. The views belong to the window's content; the zone only shows them and keeps the
    chosen tab while it is hidden. */
class LowerZone : public juce::Component
{
public:
    enum Tab
    {
        mixerTab,
        keyboardTab,
        keyEditorTab,
        mediaTab,
        sampleEditorTab,
        drumEditorTab,
        listEditorTab,
        instrumentsTab
    };

    static constexpr int tabBarDepth = 26;

    LowerZone (juce::Component& mixConsole, juce::Component& virtualKeyboard, juce::Component& keyEditor,
               juce::Component& mediaBrowser, juce::Component& sampleEditor, juce::Component& drumEditor,
               juce::Component& listEditor, juce::Component& instrumentBrowser);
    ~LowerZone() override;

    void showMixer() { showTab (mixerTab); }
    void showKeyboard() { showTab (keyboardTab); }
    void showKeyEditor() { showTab (keyEditorTab); }
    void showMedia() { showTab (mediaTab); }
    void showSampleEditor() { showTab (sampleEditorTab); }
    void showDrumEditor() { showTab (drumEditorTab); }
    void showListEditor() { showTab (listEditorTab); }
    void showInstrumentBrowser() { showTab (instrumentsTab); }

    int getCurrentTab() const { return tabs.getCurrentTabIndex(); }
    juce::TabbedComponent& getTabs() noexcept { return tabs; }

    void resized() override;

private:
    void showTab (int index) { tabs.setCurrentTabIndex (index, true); }

    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LowerZone)
};
} // namespace nq::ui
