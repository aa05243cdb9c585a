// Keys and menu items of the main window. Where a tool-bar button does the same job the command
// clicks it: the click is posted, and a disabled button ignores it, so the tool bar's enabled
// states govern keys and menus alike.

#include "nq/ui/ProjectComponent.h"

#include "nq/services/AutomationService.h"
#include "nq/services/ContentService.h"
#include "nq/services/DiagnosticsService.h"
#include "nq/services/MarkerService.h"
#include "nq/services/PluginService.h"
#include "nq/services/ProjectService.h"
#include "nq/services/TemplateService.h"
#include "nq/services/TimelineService.h"
#include "nq/services/TrackService.h"
#include "nq/services/TransportService.h"
#include "nq/services/UpdateService.h"
#include "nq/ui/ContentManagerDialog.h"
#include "nq/ui/ShortcutEditor.h"
#include "nq/ui/StudioConnectionsDialog.h"

namespace nq::ui
{
namespace
{
// A null button is ignored, so a command whose button does not exist does nothing.
void click (juce::Button* button)
{
    if (button != nullptr)
        button->triggerClick();
}
} // namespace

// A key without a binding returns false, which lets JUCE offer it to the parent component. A bound
// key counts as used even when its command finds nothing to do, because performCommand returns
// true in every case.
bool ProjectComponent::keyPressed (const juce::KeyPress& key)
{
    const auto command = keyBindings.find (key);
    return command.has_value() && performCommand (*command);
}

// These numbers are not the menu's item ids: command 31 toggles the mute of clips, while item 31
// in performFixedItem imports an audio file. Moving an entry of Command changes which case it
// reaches here, so the enum and this switch must change together.
bool ProjectComponent::performCommand (Command which)
{
    // By number: the table's order is the commands' persistent order.
    const auto command = static_cast<int> (which);
    auto& transport = services.transportService;
    auto& timeline = services.timelineService;
    switch (command)
    {
        case 0: transport.togglePlay(); break;
        case 1: transport.record(); break;
        case 2: transportCapture(); break;
        // Toggles read the current state from the service and set its opposite; no copy is kept
        // here that could fall out of step.
        case 3: timeline.setLooping (!timeline.isLooping()); break;
        case 4: transportStepBars (-1); break;
        case 5: transportStepBars (1); break;
        case 6: transport.returnToStart(); break;
        case 7: transportJumpToLocator (true); break;
        case 8: transportJumpToLocator (false); break;
        case 9: transportSetLocator (true); break;
        case 10: transportSetLocator (false); break;
        case 11: transportTogglePunch(); break;
        case 12: addMarkerAtPlayhead(); break;
        case 13: stepMarker (false); break;
        case 14: stepMarker (true); break;
        case 15: timeline.setMetronomeEnabled (!timeline.isMetronomeEnabled()); break;
        case 16: click (toolbarButton (ToolbarButton::save)); break;
        case 17: click (toolbarButton (ToolbarButton::saveAs)); break;
        case 18: click (toolbarButton (ToolbarButton::projectSettings)); break;
        case 19: click (toolbarButton (ToolbarButton::exportProject)); break;
        case 20: click (toolbarButton (ToolbarButton::undo)); break;
        case 21: click (toolbarButton (ToolbarButton::redo)); break;
        case 22: click (toolbarButton (ToolbarButton::history)); break;
        case 23: click (toolbarButton (ToolbarButton::cut)); break;
        case 24: click (toolbarButton (ToolbarButton::copy)); break;
        case 25: click (toolbarButton (ToolbarButton::paste)); break;
        case 26: click (toolbarButton (ToolbarButton::duplicate)); break;
        case 27: click (toolbarButton (ToolbarButton::glue)); break;
        case 28: arrangeView.selectAllClips(); break;
        // Both delete commands depend on the range selection. With a range, 29 leaves the gap and
        // 30 closes it. Without one they do the same thing: both click the button that deletes
        // clips, and its enabled state decides whether anything happens.
        case 29:
        case 30:
            if (arrangeView.getRangeSelection().has_value())
                arrangeView.performRangeAction (command == 29 ? ArrangeView::RangeAction::deleteLeavingGap
                                                              : ArrangeView::RangeAction::removeClosingGap);
            else
                click (toolbarButton (ToolbarButton::deleteClips));
            break;
        case 31: performClipAction (ClipAction::muteToggle); break;
        case 32: arrangeView.nudgeSelectedClips (-1); break;
        case 33: arrangeView.nudgeSelectedClips (1); break;
        case 34: click (toolbarButton (ToolbarButton::toolSelect)); break;
        case 35: click (toolbarButton (ToolbarButton::toolRange)); break;
        case 36: click (toolbarButton (ToolbarButton::toolSplit)); break;
        case 37: click (toolbarButton (ToolbarButton::toolGlue)); break;
        case 38: click (toolbarButton (ToolbarButton::toolErase)); break;
        case 39: click (toolbarButton (ToolbarButton::toolZoom)); break;
        case 40: click (toolbarButton (ToolbarButton::toolMute)); break;
        case 41: click (toolbarButton (ToolbarButton::toolDraw)); break;
        case 42: arrangeView.zoomStep (true); break;
        case 43: arrangeView.zoomStep (false); break;
        case 44: arrangeView.zoomToProject(); break;
        case 45: zoomToSelectionOrSay(); break;
        case 46: click (toolbarButton (ToolbarButton::inspector)); break;
        // Eight consecutive commands map to tabs 0 to 7: 47 gives 0 and 54 gives 7. The menu
        // reaches the same tabs with items 75 to 82, so a new tab needs a number in both switches.
        case 47:
        case 48:
        case 49:
        case 50:
        case 51:
        case 52:
        case 53:
        case 54: showLowerZoneTab (command - 47); break;
        case 55: toggleOverview(); break;
        case 56: showShortcutEditor(); break;
        default: break;
    }
    // Reached by unknown numbers too, so they are ignored but still reported as handled.
    return true;
}

// Item ids are grouped in ranges, and the tests run from the highest base down, so each branch
// ends where the one before it begins. Id 1502 fails the test for 2000, passes the one for 1500
// and becomes index 2. A new range must be put in at its place in this order, or a lower base
// would catch its ids first.
void ProjectComponent::menuItemSelected (int itemId, int)
{
    if (itemId >= 10000)
    {
        // The list is fetched again when the item is chosen and may differ from the one the menu
        // was built from, so the index is checked before use. Id 10003 is index 3 and needs at
        // least four instruments; otherwise the choice is dropped without a message. The template
        // and plug-in branches below do the same.
        const auto instruments = services.contentService.getInstruments();
        if (juce::isPositiveAndBelow (itemId - 10000, (int)instruments.size()))
            createSamplerTrackFromLibrary (itemId - 10000);
    }
    else if (itemId >= 9000)
        chooseLanguage (itemId - 9000);
    else if (itemId >= 4000)
        toggleTrackVisibility (itemId);
    else if (itemId >= 3000)
    {
        // The base id itself is the first template: 3000 gives index 0. The template found here is
        // passed to newProject, where the plain "new" items pass an empty argument.
        const auto templates = services.templateService.getTemplates();
        if (juce::isPositiveAndBelow (itemId - 3000, templates.size()))
            newProject (templates[itemId - 3000]);
    }
    else if (itemId >= 2000)
        openRecentProject (itemId);
    else if (itemId >= 1500)
    {
        // The ranges from 1500 and from 1000 index the same list of instruments; the range alone
        // decides whether the plug-in goes to createRackInstrument or createInstrumentTrack. Ids
        // 1503 and 1003 therefore name the same plug-in.
        const auto plugins = services.pluginService.getAvailableInstruments();
        if (juce::isPositiveAndBelow (itemId - 1500, plugins.size()))
            createRackInstrument (plugins.getReference (itemId - 1500));
    }
    else if (itemId >= 1000)
    {
        // Ids 1000 to 1499 give this range room for 500 instruments.
        const auto plugins = services.pluginService.getAvailableInstruments();
        if (juce::isPositiveAndBelow (itemId - 1000, plugins.size()))
            createInstrumentTrack (plugins.getReference (itemId - 1000));
    }
    else
        performFixedItem (itemId);
}

// Handles the items with ids below 1000; an id without a case does nothing. Some items click a
// tool-bar button, so its enabled state governs them, while others act directly: item 33 calls the
// project service's undo, whereas command 20 clicks the undo button. Keep this difference in mind
// when changing what a button does or when it is enabled.
void ProjectComponent::performFixedItem (int itemId)
{
    auto& transport = services.transportService;
    auto& tracks = services.trackService;
    // Null when no track is selected; the items that duplicate, delete or hide a track check for
    // this and then do nothing.
    auto* selected = arrangeView.getSelectedTrack();
    switch (itemId)
    {
        case 1:
        case 9: newProject ({}); break;
        case 2: openProject(); break;
        case 3: saveProject(); break;
        case 4: saveProjectAs(); break;
        case 5: restoreBackup(); break;
        case 6: showProjectSettings(); break;
        case 7: saveAsTemplate(); break;
        case 8:
        {
            // The folder may not exist yet, so it is created first to give openFolder something to
            // open.
            const auto folder = services.templateService.getTemplateFolder();
            if (!folder.isDirectory())
                folder.createDirectory();
            openFolder (folder);
            break;
        }
        case 10: exportDiagnostics(); break;
        case 11: transport.togglePlay(); break;
        case 13: transport.record(); break;
        case 14: transport.returnToStart(); break;
        case 15: transportStepBars (-1); break;
        case 16: transportStepBars (1); break;
        case 17: transportJumpToLocator (true); break;
        case 18: transportJumpToLocator (false); break;
        case 19: transportSetLocator (true); break;
        case 20: transportSetLocator (false); break;
        case 21: transportTogglePunch(); break;
        case 22: stepMarker (false); break;
        case 23: stepMarker (true); break;
        case 24: addMarkerAtPlayhead(); break;
        case 25:
            // The result is tested for failure only: the copy itself is not used here, and an
            // error is shown to the user.
            if (selected != nullptr)
                if (auto copy = tracks.duplicateTrack (*selected); !copy)
                    showFailure (copy.error());
            break;
        case 26:
            if (selected != nullptr)
                tracks.deleteTrack (*selected);
            break;
        // Hiding removes nothing; item 28 shows the hidden audio tracks again.
        case 27:
            if (selected != nullptr)
                tracks.setHidden (*selected, true);
            break;
        case 28: showAllTracks(); break;
        case 29:
            openFolder (services.diagnosticsService.getFolders().logs);
            break;
        case 30: exportMixdown(); break;
        case 31: importAudioFile(); break;
        case 32:
            // Asks the application to quit instead of ending it here, so its own handler can deal
            // with unsaved work first. The window's close button takes the same route.
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
            break;
        case 33: services.projectService.undo(); break;
        case 34: services.projectService.redo(); break;
        case 35: showUndoHistory(); break;
        // The ids of the track items are not consecutive: 36 to 38 and 65 to 69. All go to one
        // handler, which gets the id unchanged and must tell them apart itself.
        case 36:
        case 37:
        case 38:
        case 65:
        case 66:
        case 67:
        case 68:
        case 69: performTrackItem (itemId); break;
        case 39: showShortcutEditor(); break;
        case 40: arrangeView.zoomToProject(); break;
        case 41: zoomToSelectionOrSay(); break;
        case 42: arrangeView.zoomStep (true); break;
        case 43: arrangeView.zoomStep (false); break;
        case 44: toggleOverview(); break;
        case 45: click (toolbarButton (ToolbarButton::cut)); break;
        case 46: click (toolbarButton (ToolbarButton::copy)); break;
        case 47: click (toolbarButton (ToolbarButton::paste)); break;
        case 48: click (toolbarButton (ToolbarButton::duplicate)); break;
        case 49: click (toolbarButton (ToolbarButton::glue)); break;
        case 50: click (toolbarButton (ToolbarButton::deleteClips)); break;
        case 51: arrangeView.selectAllClips(); break;
        case 52: performClipAction (ClipAction::muteToggle); break;
        // Unlike commands 29 and 30, the range items have no fallback: they call
        // performRangeAction without checking for a range and never click the delete button.
        case 53: arrangeView.performRangeAction (ArrangeView::RangeAction::deleteLeavingGap); break;
        case 54: arrangeView.performRangeAction (ArrangeView::RangeAction::removeClosingGap); break;
        case 55: arrangeView.performRangeAction (ArrangeView::RangeAction::insertSilence); break;
        case 56: arrangeView.performRangeAction (ArrangeView::RangeAction::splitAtBoundaries); break;
        case 57: arrangeView.performRangeAction (ArrangeView::RangeAction::loopRange); break;
        case 58: performClipAction (ClipAction::normalize); break;
        case 59: performClipAction (ClipAction::reverseToggle); break;
        case 60: performClipAction (ClipAction::invertPhase); break;
        case 61: arrangeView.nudgeSelectedClips (-1); break;
        case 62: arrangeView.nudgeSelectedClips (1); break;
        case 63: click (toolbarButton (ToolbarButton::midiLearn)); break;
        case 64: showMidiMappings(); break;
        case 70: insertMidiClipAtCursor(); break;
        case 71:
        {
            // Read and write automation are switched separately; neither item touches the other's
            // state.
            auto& automation = services.automationService;
            automation.setReadEnabled (!automation.isReadEnabled());
            break;
        }
        case 72:
        {
            auto& automation = services.automationService;
            automation.setWriteEnabled (!automation.isWriteEnabled());
            break;
        }
        case 73: click (toolbarButton (ToolbarButton::inspector)); break;
        case 74: click (toolbarButton (ToolbarButton::lowerZone)); break;
        // Items 75 to 82 become tabs 0 to 7, so 77 shows tab 2, the same tab as command 49.
        case 75:
        case 76:
        case 77:
        case 78:
        case 79:
        case 80:
        case 81:
        case 82: showLowerZoneTab (itemId - 75); break;
        case 83: showAudioSettings(); break;
        case 84: StudioConnectionsDialog::show (tracks); break;
        case 85: showContentManager(); break;
        case 86: checkForUpdates (true); break;
        case 87:
        {
            auto& updates = services.updateService;
            updates.setAutomaticCheckEnabled (!updates.isAutomaticCheckEnabled());
            break;
        }
        case 88: showPluginManager(); break;
        case 89: showAbout(); break;
        case 92: openWebsitePage ("download/"); break;
        default: break;
    }
}

void ProjectComponent::showShortcutEditor()
{
    ShortcutEditor::show (keyBindings);
}

void ProjectComponent::showContentManager()
{
    // The callback may outlive this component, so it holds a weak reference and does nothing once
    // the component has gone. Otherwise it refreshes the instrument browser, so that changed
    // content shows there.
    ContentManagerDialog::show (services.contentService, services.threadKeeper,
                                [safe = juce::WeakReference<ProjectComponent> (this)]
                                {
                                    if (safe != nullptr)
                                        safe->instrumentBrowser.refresh();
                                });
}

void ProjectComponent::addMarkerAtPlayhead()
{
    // A marker that cannot be added is not worth a box: the user sees none appear.
    juce::ignoreUnused (services.markerService.addMarker (services.transportService.getPositionSeconds(), {}));
}

// The condition tests whether a marker was found, not its time, so a marker at 0 seconds is still
// stepped to. With no marker in that direction the position stays as it is.
void ProjectComponent::stepMarker (bool forward)
{
    const auto now = services.transportService.getPositionSeconds();
    auto& markers = services.markerService;
    if (const auto time = forward ? markers.getNextMarkerSeconds (now) : markers.getPreviousMarkerSeconds (now))
        services.transportService.setPositionSeconds (*time);
}

// Shared by command 45 and menu item 41, so both give the same message when zoomToSelection
// returns false.
void ProjectComponent::zoomToSelectionOrSay()
{
    if (!arrangeView.zoomToSelection())
        showError (TRANS ("Nothing selected: select clips or a range first."));
}

} // namespace nq::ui
