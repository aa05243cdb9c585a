// The tool bar's click actions, its enabled states and key hints, the menu bar's model and the
// bridges to the window's parts kept in files of their own (track, zoom, bake and clip actions).

#include "nq/ui/window/ProjectComponent.h"

#include "nq/ui/dialogs/BuildInformation.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/services/midi/MidiLearnService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/ui/window/MainMenus.h"
#include "nq/ui/window/UndoHistoryPanel.h"
#include "nq/ui/arrange/ZoomMenu.h"

namespace nq::ui
{
// The tool bar's buttons are bound to the window's actions here, and the same window supplies the
// tooltips, the menu bar and the callbacks that its dialogs and helpers report through. A click
// runs its handler directly, while keys and many menu items arrive as posted clicks on the same
// buttons, so each handler is the single place where its action is defined. Menus are built from
// the current state each time they are asked for. Callbacks that may outlive the window hold a
// weak reference; the button handlers capture this and are valid only as long as the window
// exists.
void ProjectComponent::connectToolbar()
{
    auto& t = toolbar;
    t.connectToView (services.projectService, arrangeView);
    t.newButton.onClick = [this] { showNewMenu(); };
    t.openButton.onClick = [this] { openProject(); };
    t.saveButton.onClick = [this] { saveProject(); };
    t.saveAsButton.onClick = [this] { saveProjectAs(); };
    t.recentButton.onClick = [this] { fileFlow.showRecentMenu(); };
    t.projectSettingsButton.onClick = [this] { showProjectSettings (services); };
    t.exportButton.onClick = [this] { exportMixdown(); };
    t.addAudioButton.onClick = [this] { showAddTrackMenu (services, toolbar.addAudioButton, errorSink()); };
    t.addInstrumentButton.onClick = [this]
    { showAddInstrumentMenu (services, toolbar.addInstrumentButton, errorSink()); };
    t.addGroupButton.onClick = [this] { addGroupTrack (services, errorSink()); };
    t.addFxButton.onClick = [this] { addFxTrack (services, errorSink()); };
    t.addFolderButton.onClick = [this] { addFolderTrack (services, errorSink()); };
    t.historyButton.onClick = [this] { UndoHistoryPanel::show (services.projectService); };
    t.zoomButton.onClick = [this]
    { showZoomMenu (services, arrangeView, keyBindings, toolbar.zoomButton, errorSink()); };
    t.overviewButton.onClick = [this] { toggleOverview(); };
    t.cutButton.onClick = [this] { performClipAction (ClipAction::cut); };
    t.copyButton.onClick = [this] { performClipAction (ClipAction::copy); };
    t.pasteButton.onClick = [this] { performClipAction (ClipAction::paste); };
    t.duplicateButton.onClick = [this] { performClipAction (ClipAction::duplicate); };
    t.glueButton.onClick = [this] { performClipAction (ClipAction::glue); };
    t.deleteButton.onClick = [this] { performClipAction (ClipAction::remove); };
    // A toggling button flips its state before onClick runs, so getToggleState gives the new state
    // here. The inspector and lower-zone handlers below rely on the same order.
    t.midiLearnButton.onClick = [this]
    { services.midiLearnService.setLearnActive (toolbar.midiLearnButton.getToggleState()); };
    t.audioSettingsButton.onClick = [this] { showAudioSettings (services); };
    t.pluginManagerButton.onClick = [this] { showPluginManager (pluginManagerWindow, services); };
    // The tool is captured by value, since the loop variable is gone by the time a button is
    // clicked. A tool missing from this list would have a button that selects nothing.
    for (auto tool :
         { Tool::select, Tool::split, Tool::erase, Tool::draw, Tool::range, Tool::glue, Tool::zoom, Tool::mute })
        t.toolButton (tool).onClick = [this, tool] { selectTool (tool); };
    t.trackVisibilityButton.onClick = [this]
    {
        // The chosen id takes the same route as one from the menu bar, so it must lie in the
        // ranges menuItemSelected knows. The menu answers later, hence the weak reference; the 0
        // stands in for a menu index that is ignored.
        showTrackVisibilityMenu (services, toolbar.trackVisibilityButton,
                                 [safe = juce::WeakReference<ProjectComponent> (this)] (int itemId)
                                 {
                                     if (safe != nullptr)
                                         safe->menuItemSelected (itemId, 0);
                                 });
    };
    t.inspectorButton.onClick = [this] { setInspectorShown (toolbar.inspectorButton.getToggleState()); };
    t.lowerZoneButton.onClick = [this] { setLowerZoneShown (toolbar.lowerZoneButton.getToggleState()); };
}

void ProjectComponent::updateToolbar() { toolbar.updateToolbar (services.projectService, arrangeView); }

// Can be run again whenever bindings change: each hint is rebuilt from a stored base text, never
// from the hint shown last. "Save (Ctrl+S)" is stored as "Save"; with the key moved to Ctrl+Alt+S
// it becomes "Save (Ctrl+Alt+S)", and with no key it is plain "Save".
void ProjectComponent::updateShortcutTooltips()
{
    const std::pair<juce::Button*, Command> pairs[] = {
        { &toolbar.saveButton, Command::save },
        { &toolbar.saveAsButton, Command::saveAs },
        { &toolbar.projectSettingsButton, Command::projectSettings },
        { &toolbar.exportButton, Command::exportProject },
        { &toolbar.undoButton, Command::undo },
        { &toolbar.redoButton, Command::redo },
        { &toolbar.historyButton, Command::history },
        { &toolbar.cutButton, Command::cut },
        { &toolbar.copyButton, Command::copy },
        { &toolbar.pasteButton, Command::paste },
        { &toolbar.duplicateButton, Command::duplicate },
        { &toolbar.glueButton, Command::glue },
        { &toolbar.deleteButton, Command::deleteSelection },
        { &toolbar.selectToolButton, Command::toolSelect },
        { &toolbar.rangeToolButton, Command::toolRange },
        { &toolbar.splitToolButton, Command::toolSplit },
        { &toolbar.glueToolButton, Command::toolGlue },
        { &toolbar.eraseToolButton, Command::toolErase },
        { &toolbar.zoomToolButton, Command::toolZoom },
        { &toolbar.muteToolButton, Command::toolMute },
        { &toolbar.drawToolButton, Command::toolDraw },
        { &toolbar.nudgeLeftButton, Command::nudgeLeft },
        { &toolbar.nudgeRightButton, Command::nudgeRight },
        { &toolbar.overviewButton, Command::overview },
        { &toolbar.inspectorButton, Command::inspector },
    };
    for (const auto& [button, command] : pairs)
    {
        // The button's address is the key, so the buttons must stay in place as long as the cache
        // is used. A later change to a tooltip made elsewhere is overwritten by the stored base.
        auto cached = baseTooltips.find (button);
        if (cached == baseTooltips.end())
        {
            // The hint written at construction, " (Ctrl+S)", is cut once; the rest is kept.
            auto base = button->getTooltip();
            // Only the last bracket goes: "Zoom (all) (Z)" keeps "Zoom (all)". Cutting on every
            // run instead would next remove "(all)" as well once the button had no key.
            if (base.endsWith (")") && base.contains (" ("))
                base = base.upToLastOccurrenceOf (" (", false, false);
            cached = baseTooltips.emplace (button, base).first;
        }
        const auto key = keyBindings.shortcutText (command);
        button->setTooltip (key.isEmpty() ? cached->second : cached->second + " (" + key + ")");
    }
}

void ProjectComponent::performBake (te::AudioTrack* track, BakeAction action, int insertCount)
{
    ui::performBake (services, track, action, insertCount, errorSink());
}

ErrorSink ProjectComponent::errorSink()
{
    // The sink may be kept by work that finishes after the window has closed; its message is then
    // dropped. Handing out a callable also lets the free functions report errors without knowing
    // this class.
    return [safe = juce::WeakReference<ProjectComponent> (this)] (const juce::String& message)
    {
        if (safe != nullptr)
            safe->showError (message);
    };
}

MidiEditors ProjectComponent::midiEditors()
{
    // The tab callback captures this without a weak reference, so the bundle must not be kept
    // beyond the window's life.
    return { listEditor, keyEditor, drumEditor, [this] (int tab) { showLowerZoneTab (tab); } };
}

juce::StringArray ProjectComponent::getMenuBarNames() { return mainMenuNames(); }

juce::PopupMenu ProjectComponent::getMenuForIndex (int menuIndex, const juce::String&)
{
    // The general state comes from the services and the arrange view; the three fields after it
    // are known only to the window and must be set before the menu is built. JUCE passes the index
    // of a name from getMenuBarNames, so mainMenuNames and buildMainMenu have to agree on the
    // order.
    auto state = menuStateFrom (services, arrangeView, keyBindings);
    state.inspectorShown = inspectorViewport.isVisible();
    state.lowerZoneShown = lowerZone.isVisible();
    state.lowerZoneTab = lowerZone.getCurrentTab();
    return buildMainMenu (menuIndex, state);
}

void ProjectComponent::showAbout()
{
    const auto& build = buildInformation();
    // The values are matched by name, so a translation may reorder the placeholders but must keep
    // their spelling. The trademark line is appended outside TRANS and stays the same in every
    // language.
    const auto text = plugins::i18n::format (
        TRANS ("Open DAW for Linux.\n\nVersion {version} ({channel})\nBuild {sha} from {date}, {platform}"),
        { { "version", build.version },
          { "channel", build.channel },
          { "sha", build.commit },
          { "date", build.date },
          { "platform", build.platform } });
    juce::AlertWindow::showMessageBoxAsync (
        juce::MessageBoxIconType::InfoIcon, "Tolvane",
        text + "\n\nVST is a registered trademark of Steinberg Media Technologies GmbH.");
}
} // namespace nq::ui
