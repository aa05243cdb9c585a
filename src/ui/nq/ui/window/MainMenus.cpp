/*
 * Turns a snapshot of the program's state into the popup menus of the menu bar. menuStateFrom
 * gathers the snapshot from the services and the arrangement, the caller adds the view state, and
 * buildMainMenu picks the builder for one menu by its position. The builders run no command: they
 * give entries a label, an id, an enabled flag and a tick, and the choice comes back to the caller
 * as an id. Fixed ids lie below 100 and do not repeat across the seven menus, while entries made
 * from lists count up from bases such as 2000, 3000, 9000 and 10000.
 */
#include "nq/ui/window/MainMenus.h"

#include "nq/plugins/i18n/LanguageSetting.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/services/mixing/AutomationService.h"
#include "nq/services/midi/MidiLearnService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/project/TemplateService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/services/content/UpdateService.h"
#include "nq/ui/arrange/ArrangeView.h"
#include "nq/ui/plugins/PluginMenu.h"

namespace nq::ui
{
namespace
{
// Shared by the entries that stand in for an empty list. They are added disabled, so this id is
// not returned as a choice; it can't be 0, which a popup menu gives back when nothing was chosen.
constexpr int placeholderId = -1;

// The menu draws an image no larger than it is, and the icon paths are unit sized: the image
// is made at the size of a menu line's icon slot.
std::unique_ptr<juce::Drawable> menuIcon (Icon icon)
{
    auto path = makeIconPath (icon);
    // Scales with the proportions kept and centres the result: a path 1 wide and 0.5 high becomes
    // 16 by 8, with 4 left free above and below.
    if (!path.isEmpty())
        path.applyTransform (path.getTransformToScaleToFit (0.0f, 0.0f, 16.0f, 16.0f, true));
    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (path);
    // The colour is fixed when the icon is made; a menu built later picks up the value the theme
    // has then.
    drawable->setFill (plugins::ui::theme::textPrimary);
    return drawable;
}

// An item that shows the key of a command, as the user bound it.
void addCommandItem (juce::PopupMenu& menu, const MenuState& state, int itemId, const juce::String& text,
                     Command command, bool enabled, bool ticked = false)
{
    menu.addItem (itemId, state.keys.menuText (text, command), enabled, ticked);
}

void addCommandIconItem (juce::PopupMenu& menu, const MenuState& state, int itemId, Icon icon, const juce::String& text,
                         Command command, bool enabled, bool ticked = false)
{
    addIconItem (menu, itemId, icon, state.keys.menuText (text, command), enabled, ticked);
}

// An empty function means that no clip action is possible. It has to be tested first, since
// calling an empty std::function throws.
bool canDo (const MenuState& state, ClipAction action)
{
    return state.canPerformClipAction && state.canPerformClipAction (action);
}

// The id carries just the position in the list, so template 2 has id 3002. Whoever handles the
// choice must look it up in a list of the same order.
juce::PopupMenu templateMenu (const juce::Array<juce::File>& templates)
{
    juce::PopupMenu menu;
    for (int i = 0; i < templates.size(); ++i)
        menu.addItem (3000 + i, templates[i].getFileNameWithoutExtension());
    // A submenu without items would itself be greyed out. The disabled line keeps it open to the
    // user and tells why there is nothing to pick.
    if (templates.isEmpty())
        menu.addItem (placeholderId, TRANS ("No templates yet"), false);
    return menu;
}

// Without an open project the entries for new, open, recent, templates and quit stay usable; those
// that work on the current project are greyed.
juce::PopupMenu fileMenu (const MenuState& state)
{
    const auto open = state.projectOpen;
    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("New empty project..."));
    menu.addItem (2, TRANS ("Open project..."));
    addCommandItem (menu, state, 3, TRANS ("Save"), Command::save, open);
    addCommandItem (menu, state, 4, TRANS ("Save as..."), Command::saveAs, open);
    juce::PopupMenu recent;
    // The submenu must be filled before it is added, because the parent menu keeps its own copy:
    // items appended afterwards would not show.
    addRecentProjectItems (recent, state.recentProjects);
    menu.addSubMenu (TRANS ("Recently opened"), recent);
    menu.addItem (5, TRANS ("Restore backup..."), open);
    menu.addSeparator();
    addCommandItem (menu, state, 6, TRANS ("Project settings..."), Command::projectSettings, open);
    menu.addItem (7, TRANS ("Save as template..."), open);
    menu.addSubMenu (TRANS ("New from template"), templateMenu (state.templates));
    menu.addSeparator();
    menu.addItem (30, TRANS ("Export (mixdown, stems, MIDI)..."), open);
    menu.addItem (31, TRANS ("Import audio or MIDI file..."), open);
    menu.addSeparator();
    menu.addItem (32, TRANS ("Quit"));
    return menu;
}

juce::PopupMenu editMenu (const MenuState& state)
{
    const auto open = state.projectOpen;
    juce::PopupMenu menu;
    // Undo and redo follow their own flags rather than the open project, so they are greyed as
    // well when there is no step to take.
    addCommandItem (menu, state, 33, TRANS ("Undo"), Command::undo, state.canUndo);
    addCommandItem (menu, state, 34, TRANS ("Redo"), Command::redo, state.canRedo);
    addCommandIconItem (menu, state, 35, Icon::history, TRANS ("History..."), Command::history, open);
    addCommandIconItem (menu, state, 39, Icon::keys, TRANS ("Keyboard shortcuts..."), Command::shortcutEditor, true);
    menu.addSeparator();
    // Adds a clip entry to the menu given, so that the main list and the Audio submenu share one
    // rule: enabled exactly when canDo allows the action. Entries without a command pass
    // std::nullopt and show their plain text with no key. The lambda captures by reference and
    // must not be kept beyond this call.
    const auto clipItem = [&] (juce::PopupMenu& target, int id, Icon icon, const juce::String& text,
                               std::optional<Command> command, ClipAction action)
    {
        addIconItem (target, id, icon, command ? state.keys.menuText (text, *command) : text, canDo (state, action),
                     false);
    };
    clipItem (menu, 45, Icon::cut, TRANS ("Cut"), Command::cut, ClipAction::cut);
    clipItem (menu, 46, Icon::copy, TRANS ("Copy"), Command::copy, ClipAction::copy);
    clipItem (menu, 47, Icon::paste, TRANS ("Paste at playhead"), Command::paste, ClipAction::paste);
    clipItem (menu, 48, Icon::duplicate, TRANS ("Duplicate"), Command::duplicate, ClipAction::duplicate);
    clipItem (menu, 49, Icon::glue, TRANS ("Glue"), Command::glue, ClipAction::glue);
    clipItem (menu, 50, Icon::trash, TRANS ("Delete clips"), Command::deleteSelection, ClipAction::remove);
    clipItem (menu, 52, Icon::speakerMuted, TRANS ("Mute / unmute"), Command::toggleClipMute, ClipAction::muteToggle);

    juce::PopupMenu range;
    const auto hasRange = state.hasRangeSelection;
    // Shows the same command as "Delete clips" above, hence the same key, but has its own id: 53
    // stands for the range and 50 for the clips.
    addCommandItem (range, state, 53, TRANS ("Delete (leave gap)"), Command::deleteSelection, hasRange);
    addCommandItem (range, state, 54, TRANS ("Remove (close gap)"), Command::deleteAndClose, hasRange);
    range.addItem (55, TRANS ("Insert silence"), hasRange);
    range.addItem (56, TRANS ("Split at the boundaries"), hasRange);
    range.addItem (57, TRANS ("Loop the range"), hasRange);
    // The submenu opens whenever a project is open. With no range selected its entries are still
    // listed, but greyed.
    menu.addSubMenu (TRANS ("Range (range tool, key 2)"), range, open);

    juce::PopupMenu audio;
    clipItem (audio, 58, Icon::normalize, TRANS ("Normalize (peak 0 dBFS)"), std::nullopt, ClipAction::normalize);
    clipItem (audio, 59, Icon::reverse, TRANS ("Reverse (backwards) on/off"), std::nullopt, ClipAction::reverseToggle);
    clipItem (audio, 60, Icon::invertPhase, TRANS ("Invert phase"), std::nullopt, ClipAction::invertPhase);
    menu.addSubMenu (TRANS ("Audio"), audio, open);

    addCommandItem (menu, state, 61, TRANS ("One grid step left"), Command::nudgeLeft, open);
    addCommandItem (menu, state, 62, TRANS ("One grid step right"), Command::nudgeRight, open);
    menu.addSeparator();
    addCommandItem (menu, state, 51, TRANS ("Select all clips"), Command::selectAll, open);
    return menu;
}

// Runs of one library form a group; a library whose instruments are not adjacent gets two.
juce::PopupMenu libraryMenu (const std::vector<services::ContentInstrument>& instruments)
{
    // Collects one submenu while the list is walked; the id decides where a group ends, the title
    // is only shown.
    struct Group
    {
        juce::String libraryId, title;
        juce::PopupMenu menu;
    };
    std::vector<Group> groups;
    for (size_t i = 0; i < instruments.size(); ++i)
    {
        const auto& instrument = instruments[i];
        // The test for empty comes first because back() on an empty vector is undefined. Libraries
        // in the order A, A, B, A give three groups: A with two instruments, then B, then A again
        // with one.
        if (groups.empty() || groups.back().libraryId != instrument.libraryId)
            groups.push_back ({ instrument.libraryId, instrument.libraryName, {} });
        const auto text = instrument.group.isNotEmpty() ? instrument.group + " / " + instrument.name : instrument.name;
        // Numbered by the position in the whole list, not within the group. In the order A, A, B,
        // A the ids run 10000, 10001, 10002, 10003, so an id minus 10000 is the index into the
        // instruments, whatever submenu it stands in.
        groups.back().menu.addItem (10000 + static_cast<int> (i), text);
    }

    juce::PopupMenu menu;
    // Done in a second pass, when the groups are complete, since adding a submenu copies it.
    for (auto& group : groups)
        menu.addSubMenu (group.title, group.menu);
    if (groups.empty())
        menu.addItem (placeholderId, TRANS ("No library installed yet (Studio > Content Manager)"), false);
    return menu;
}

// Entries that create something need an open project, while duplicating, hiding and deleting need
// a selected track.
juce::PopupMenu trackMenu (const MenuState& state)
{
    const auto open = state.projectOpen;
    const auto selected = state.trackSelected;
    juce::PopupMenu menu;
    menu.addItem (65, TRANS ("Audio track mono"), open);
    menu.addItem (66, TRANS ("Audio track stereo"), open);
    // The same instruments are offered again for the rack below. The differing numbers, 1000 here
    // and 1500 there, are what sets the two calls apart, so they must not be made equal.
    menu.addSubMenu (TRANS ("Instrument track"), buildPluginMenu (state.instruments, 1000), open);
    menu.addSubMenu (TRANS ("Instrument from library"), libraryMenu (state.libraryInstruments), open);
    menu.addSubMenu (TRANS ("Rack instrument (multi-out, several MIDI tracks)"),
                     buildPluginMenu (state.instruments, 1500), open, menuIcon (Icon::routing));
    addIconItem (menu, 36, Icon::midiPort, TRANS ("MIDI track (external device)"), open, false);
    addIconItem (menu, 37, Icon::instrument, TRANS ("Sampler track from audio file..."), open, false);
    addIconItem (menu, 38, Icon::instrument, TRANS ("Sampler track (empty drum kit)"), open, false);
    menu.addItem (67, TRANS ("Group track"), open);
    menu.addItem (68, TRANS ("FX track (sends)"), open);
    menu.addItem (69, TRANS ("Folder track"), open);
    menu.addSeparator();
    menu.addItem (25, TRANS ("Duplicate track"), selected);
    menu.addItem (27, TRANS ("Hide track"), selected);
    menu.addItem (26, TRANS ("Delete track"), selected);
    juce::PopupMenu visibility;
    addTrackVisibilityItems (visibility, state.tracks);
    menu.addSubMenu (TRANS ("Show/hide tracks"), visibility, open);
    menu.addSeparator();
    menu.addItem (70, TRANS ("Insert empty MIDI clip at playhead"), open);
    menu.addSeparator();
    // The tick shows the automation state even while the entry is greyed for lack of a project.
    menu.addItem (71, TRANS ("Read automation"), open, state.readAutomation);
    menu.addItem (72, TRANS ("Write automation"), open, state.writeAutomation);
    return menu;
}

juce::PopupMenu viewMenu (const MenuState& state)
{
    const auto open = state.projectOpen;
    juce::PopupMenu menu;
    addCommandItem (menu, state, 73, TRANS ("Inspector"), Command::inspector, true, state.inspectorShown);
    menu.addItem (74, TRANS ("Lower zone"), true, state.lowerZoneShown);
    menu.addSeparator();
    // The rows must stand in the order of LowerZone::Tab, because a row's position serves both as
    // the offset of its id and as the tab index compared for the tick. "Media browser" is row 3:
    // it gets id 78 and is ticked when lowerZoneTab is 3. A row inserted in the middle would shift
    // the ids and ticks after it.
    const struct
    {
        const char* text;
        Command command;
    } tabs[] {
        { "MixConsole", Command::mixer },           { "On-screen keyboard", Command::keyboard },
        { "Key Editor", Command::keyEditor },       { "Media browser", Command::mediaBrowser },
        { "Sample Editor", Command::sampleEditor }, { "Drum Editor", Command::drumEditor },
        { "List Editor", Command::listEditor },
    };
    int tab = 0;
    // The zone remembers its tab while hidden, so the index alone is not enough: with the zone
    // closed no tab may be ticked.
    const auto isTab = [&state] (int t) { return state.lowerZoneShown && state.lowerZoneTab == t; };
    for (const auto& item : tabs)
    {
        // The rows hold plain literals and are translated here, as the menu is built. The entries
        // stay enabled without a project.
        addCommandItem (menu, state, 75 + tab, TRANS (item.text), item.command, true, isTab (tab));
        ++tab;
    }
    // The eighth tab has an icon and so stands outside the table, but continues its numbering: 75
    // + 7 is 82, and 7 is LowerZone::instrumentsTab.
    addCommandIconItem (menu, state, 82, Icon::star, TRANS ("Instrument browser"), Command::instrumentBrowser, true,
                        isTab (7));
    menu.addSeparator();
    addCommandIconItem (menu, state, 44, Icon::overview, TRANS ("Overview bar"), Command::overview, open,
                        state.overviewShown);
    addCommandIconItem (menu, state, 40, Icon::zoomFit, TRANS ("Show whole project"), Command::zoomProject, open);
    addCommandIconItem (menu, state, 41, Icon::zoomFit, TRANS ("Zoom to selection"), Command::zoomSelection, open);
    addCommandIconItem (menu, state, 42, Icon::plus, TRANS ("Zoom in"), Command::zoomIn, open);
    addCommandIconItem (menu, state, 43, Icon::minus, TRANS ("Zoom out"), Command::zoomOut, open);
    return menu;
}

// Everything here needs an open project. Punch In/Out is the one entry with a tick, as it is the
// only one given a state to show.
juce::PopupMenu transportMenu (const MenuState& state)
{
    const auto open = state.projectOpen;
    juce::PopupMenu menu;
    addCommandItem (menu, state, 11, TRANS ("Play / Stop"), Command::play, open);
    addCommandItem (menu, state, 13, TRANS ("Record"), Command::record, open);
    addCommandItem (menu, state, 14, TRANS ("Go to start"), Command::returnToStart, open);
    addCommandItem (menu, state, 15, TRANS ("Rewind (one bar)"), Command::rewindBar, open);
    addCommandItem (menu, state, 16, TRANS ("Forward (one bar)"), Command::forwardBar, open);
    menu.addSeparator();
    addCommandItem (menu, state, 17, TRANS ("Go to left locator"), Command::jumpLeftLocator, open);
    addCommandItem (menu, state, 18, TRANS ("Go to right locator"), Command::jumpRightLocator, open);
    addCommandItem (menu, state, 19, TRANS ("Set left locator to playhead"), Command::setLeftLocator, open);
    addCommandItem (menu, state, 20, TRANS ("Set right locator to playhead"), Command::setRightLocator, open);
    addCommandItem (menu, state, 21, TRANS ("Punch In/Out"), Command::togglePunch, open, state.punchEnabled);
    menu.addSeparator();
    addCommandItem (menu, state, 22, TRANS ("Previous marker"), Command::previousMarker, open);
    addCommandItem (menu, state, 23, TRANS ("Next marker"), Command::nextMarker, open);
    addCommandItem (menu, state, 24, TRANS ("Add marker"), Command::addMarker, open);
    return menu;
}

juce::PopupMenu studioMenu (const MenuState& state)
{
    using plugins::i18n::Language;
    const auto open = state.projectOpen;
    juce::PopupMenu menu;
    menu.addItem (83, TRANS ("Audio and MIDI settings..."));
    addIconItem (menu, 84, Icon::routing, TRANS ("Studio connections..."), open, false);
    addIconItem (menu, 85, Icon::export_, TRANS ("Content Manager (free libraries)..."), true, false);
    menu.addItem (88, TRANS ("Plugin manager..."));
    menu.addSeparator();
    menu.addItem (63, TRANS ("MIDI Learn"), open, state.midiLearnActive);
    menu.addItem (64, TRANS ("MIDI mappings..."), open);
    menu.addSeparator();
    juce::PopupMenu languages;
    // The id is built from the enum value, not from the position in the list, so reordering
    // allLanguages leaves the ids alone; changing the enum's values would move them. Taking 9000
    // off an id gives the language back.
    for (const auto language : plugins::i18n::allLanguages)
        languages.addItem (9000 + static_cast<int> (language), plugins::i18n::nativeName (language), true,
                           state.language == language);
    menu.addSubMenu (TRANS ("Language"), languages);
    return menu;
}

// Without an update address both update entries are greyed, and the first one's text says why.
juce::PopupMenu helpMenu (const MenuState& state)
{
    const auto canCheck = state.hasUpdateAddress;
    juce::PopupMenu menu;
    menu.addItem (10, TRANS ("Export diagnostic report..."));
    menu.addItem (29, TRANS ("Show log folder"));
    menu.addSeparator();
    addIconItem (menu, 86, Icon::export_,
                 canCheck ? TRANS ("Check for updates...")
                          : TRANS ("Check for updates (developer build without update address)"),
                 canCheck, false);
    menu.addItem (87, TRANS ("Check for updates at startup"), canCheck, state.automaticUpdateCheck);
    menu.addSeparator();
    menu.addItem (92, TRANS ("Open download page..."));
    menu.addSeparator();
    menu.addItem (89, TRANS ("About Tolvane"));
    return menu;
}
} // namespace

// Builds the item field by field because it carries a drawable made for it alone. The item is then
// moved into the menu, which takes over the icon with it. The id must not be 0, as for any item
// that can be chosen.
void addIconItem (juce::PopupMenu& menu, int itemId, Icon icon, const juce::String& text, bool enabled, bool ticked)
{
    juce::PopupMenu::Item item (text);
    item.itemID = itemId;
    item.isEnabled = enabled;
    item.isTicked = ticked;
    item.image = menuIcon (icon);
    menu.addItem (std::move (item));
}

// Appends to whatever the menu already holds, which is why the placeholder depends on the list
// being empty and not on the menu. Ids stay below the templates' 3000 for up to 1000 projects.
void addRecentProjectItems (juce::PopupMenu& menu, const juce::Array<juce::File>& recentProjects)
{
    for (int i = 0; i < recentProjects.size(); ++i)
    {
        const auto& file = recentProjects.getReference (i);
        // Two steps up from the file leave out the project's own folder:
        // /music/Songs/Demo/Demo.ext is shown as "Demo   (/music/Songs)". Projects of one name in
        // different places can so be told apart.
        menu.addItem (2000 + i, file.getFileNameWithoutExtension() + "   (" +
                                    file.getParentDirectory().getParentDirectory().getFullPathName() + ")");
    }
    if (recentProjects.isEmpty())
        menu.addItem (placeholderId, TRANS ("No projects yet"), false);
}

// The positions are the indices buildMainMenu switches on, so both must change together: "Track"
// stands third here and is case 2 there. The names are translated at the call, so a list fetched
// earlier keeps the former language.
juce::StringArray mainMenuNames()
{
    return { TRANS ("File"),      TRANS ("Edit"),   TRANS ("Track"), TRANS ("View"),
             TRANS ("Transport"), TRANS ("Studio"), TRANS ("Help") };
}

juce::PopupMenu buildMainMenu (int menuIndex, const MenuState& state)
{
    switch (menuIndex)
    {
        case 0: return fileMenu (state);
        case 1: return editMenu (state);
        case 2: return trackMenu (state);
        case 3: return viewMenu (state);
        case 4: return transportMenu (state);
        case 5: return studioMenu (state);
        case 6: return helpMenu (state);
        default: return {};
    }
}

// The result refers to its sources: it holds the key bindings by reference, and its clip function
// refers to the arrangement. It must not outlive either of them.
MenuState menuStateFrom (UiServices& services, const ArrangeView& arrangeView, const KeyBindings& keys)
{
    MenuState state { keys };
    state.projectOpen = services.projectService.hasProject();
    state.canUndo = services.projectService.canUndo();
    state.canRedo = services.projectService.canRedo();
    // Unlike the flags around it, this is not a stored answer. The arrangement is asked when the
    // Edit menu is built, and the reply is then fixed in the items' enabled flags.
    state.canPerformClipAction = [&arrangeView] (ClipAction action)
    { return arrangeView.canPerformClipAction (action); };
    state.hasRangeSelection = arrangeView.getRangeSelection().has_value();
    state.trackSelected = arrangeView.getSelectedTrack() != nullptr;
    state.recentProjects = services.projectService.getRecentProjects();
    state.templates = services.templateService.getTemplates();
    state.instruments = services.pluginService.getAvailableInstruments();
    state.libraryInstruments = services.contentService.getInstruments();
    state.tracks = trackVisibilityEntries (services);
    state.readAutomation = services.automationService.isReadEnabled();
    state.writeAutomation = services.automationService.isWriteEnabled();
    state.overviewShown = arrangeView.isOverviewShown();
    state.punchEnabled = services.transportService.isPunchEnabled();
    state.midiLearnActive = services.midiLearnService.isLearnActive();
    // Both settings objects are temporaries that last to the end of this statement; the resolved
    // language is stored in the state before they go.
    state.language =
        plugins::i18n::LanguageSetting (plugins::i18n::SharedSettings (plugins::i18n::SharedSettings::defaultFile()))
            .resolve();
    state.hasUpdateAddress = services.updateService.hasManifestAddress();
    state.automaticUpdateCheck = services.updateService.isAutomaticCheckEnabled();
    // The inspector and lower zone fields still have their defaults here. A View menu built from
    // this state as it stands would tick neither of them, nor a tab.
    return state;
}
} // namespace nq::ui
