/*
 * Fills one tabbed component with eight views handed in by reference and stretches it over the
 * whole zone. Switching views is nothing more than setting the current tab index.
 */
#include "nq/ui/window/LowerZone.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::ui
{
LowerZone::LowerZone (juce::Component& mixConsole, juce::Component& virtualKeyboard, juce::Component& keyEditor,
                      juce::Component& mediaBrowser, juce::Component& sampleEditor, juce::Component& drumEditor,
                      juce::Component& listEditor, juce::Component& instrumentBrowser)
{
    const auto colour = plugins::ui::theme::backgroundPanel;
    // The order of these calls must match the enum Tab, whose values are used as tab indices:
    // showMedia() passes 3 and so reaches the fourth tab added. The last argument, false, keeps
    // the tabs from deleting a view when its tab is removed.
    tabs.addTab (TRANS ("MixConsole"), colour, &mixConsole, false);
    tabs.addTab (TRANS ("Keyboard"), colour, &virtualKeyboard, false);
    tabs.addTab (TRANS ("Key Editor"), colour, &keyEditor, false);
    tabs.addTab (TRANS ("Media"), colour, &mediaBrowser, false);
    tabs.addTab (TRANS ("Sample Editor"), colour, &sampleEditor, false);
    tabs.addTab (TRANS ("Drum Editor"), colour, &drumEditor, false);
    tabs.addTab (TRANS ("List"), colour, &listEditor, false);
    tabs.addTab (TRANS ("Instruments"), colour, &instrumentBrowser, false);
    tabs.setTabBarDepth (tabBarDepth);
    tabs.setOutline (0);
    addAndMakeVisible (tabs);
}

LowerZone::~LowerZone()
{
    // The views are not ours: take them out before the tabs would touch them.
    tabs.clearTabs();
}

void LowerZone::resized() { tabs.setBounds (getLocalBounds()); }
} // namespace nq::ui
