#pragma once

#include "nq/plugins/i18n/Language.h"
#include "nq/services/content/ContentService.h"
#include "nq/services/plugins/PluginInfo.h"
#include "nq/ui/lanes/ClipAction.h"
#include "nq/ui/window/Commands.h"
#include "nq/ui/look/Icons.h"
#include "nq/ui/lanes/TrackActions.h"
#include "nq/ui/window/UiServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace nq::ui
{
class ArrangeView;

/** Everything the seven menus show, taken at the moment a menu opens; the window's content
    component fills the view state, `menuStateFrom` the rest. */
struct MenuState
{
    const KeyBindings& keys;
    bool projectOpen = false;
    bool canUndo = false;
    bool canRedo = false;
    std::function<bool (ClipAction)> canPerformClipAction; // empty: no clip action possible
    bool hasRangeSelection = false;
    bool trackSelected = false;
    juce::Array<juce::File> recentProjects; // edit files
    juce::Array<juce::File> templates;
    juce::Array<services::PluginInfo> instruments;
    std::vector<services::ContentInstrument> libraryInstruments;
    std::vector<TrackVisibilityEntry> tracks;
    bool readAutomation = false;
    bool writeAutomation = false;
    bool inspectorShown = false;
    bool lowerZoneShown = false;
    int lowerZoneTab = 0;
    bool overviewShown = false;
    bool punchEnabled = false;
    bool midiLearnActive = false;
    plugins::i18n::Language language = plugins::i18n::Language::English;
    bool hasUpdateAddress = false;
    bool automaticUpdateCheck = false;
};

/** The state the services and the arrangement give; the lower zone and the inspector are left
    for the caller. The language is read afresh from the shared settings file. */
MenuState menuStateFrom (UiServices&, const ArrangeView&, const KeyBindings&);

/** "File", "Edit", "Track", "View", "Transport", "Studio", "Help", translated. */
juce::StringArray mainMenuNames();

/** A fresh menu for the index 0 to 6; any other index gives an empty menu. */
juce::PopupMenu buildMainMenu (int menuIndex, const MenuState&);

/** Appends one item per recent project (id 2000 + index: the name and the folder the project
    folder lies in), or the disabled "No projects yet". */
void addRecentProjectItems (juce::PopupMenu&, const juce::Array<juce::File>& recentProjects);

/** Appends an item with an icon drawn in the theme's text colour. */
void addIconItem (juce::PopupMenu&, int itemId, Icon, const juce::String& text, bool enabled, bool ticked);
} // namespace nq::ui
