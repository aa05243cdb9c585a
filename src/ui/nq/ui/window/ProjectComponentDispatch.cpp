// Keys and menu items of the main window. Where a tool-bar button does the same job the command
// clicks it: the click is posted, and a disabled button ignores it, so the tool bar's enabled
// states govern keys and menus alike.

#include "nq/ui/window/ProjectComponent.h"

#include "nq/services/mixing/AutomationService.h"
#include "nq/services/content/ContentService.h"
#include "nq/services/DiagnosticsService.h"
#include "nq/services/timeline/MarkerService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/project/TemplateService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/services/content/UpdateService.h"
#include "nq/ui/dialogs/ContentManagerDialog.h"
#include "nq/ui/dialogs/MappingsList.h"
#include "nq/ui/plugins/PluginWindow.h"
#include "nq/ui/window/UndoHistoryPanel.h"
#include "nq/ui/window/WindowUpdateCheck.h"
#include "nq/ui/dialogs/ShortcutEditor.h"
#include "nq/ui/dialogs/StudioConnectionsDialog.h"

namespace nq::ui
{
// A key press is looked up in the bindings and a hit runs as a numbered command; a menu choice
// arrives as an item id, is sorted by range, and ids below 1000 go on to a second switch. Both
// paths end in the services, the arrange view, the transport bar or a posted click on a tool-bar
// button, whose handler then does the work. Helpers such as stepMarker and zoomToSelectionOrSay
// serve both switches, so changing one alters a key and a menu item together. Command numbers and
// menu ids are separate numberings: 20 is undo as a command, but as a menu id it sets a locator.
bool ProjectComponent::keyPressed (const juce::KeyPress& key)
{
    const auto command = keyBindings.find (key);
    // performCommand returns true whatever number it gets, so the lookup alone decides whether the
    // key counts as handled. An unbound key returns false, and JUCE goes on offering it to other
    // components. The && also keeps an empty result from being dereferenced.
    return command.has_value() && performCommand (*command);
}

bool ProjectComponent::coversCommandKeys (const juce::Component& focused) const
{
    // isParentOf accepts a descendant at any depth but not the lower zone itself. A plug-in window
    // is a top-level component of its own, so it has to be recognised by type; the cast gives null
    // for every other kind of window.
    return lowerZone.isParentOf (&focused) ||
           dynamic_cast<const PluginWindow*> (focused.getTopLevelComponent()) != nullptr;
}

// The case labels are the enum's values, so inserting a Command in the middle would send each
// later one to its neighbour's case. A new one goes after 56, the last number handled here, with a
// case of its own; until it has one, its key is swallowed without effect.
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
        case 2: transportBar.captureRetrospective(); break;
        case 3: timeline.setLooping (!timeline.isLooping()); break;
        case 4: transportBar.stepBars (-1); break;
        case 5: transportBar.stepBars (1); break;
        case 6: transport.returnToStart(); break;
        case 7: transportBar.jumpToLocator (true); break;
        case 8: transportBar.jumpToLocator (false); break;
        case 9: transportBar.setLocatorToPlayhead (true); break;
        case 10: transportBar.setLocatorToPlayhead (false); break;
        case 11: transportBar.togglePunch(); break;
        case 12: addMarkerAtPlayhead(); break;
        case 13: stepMarker (false); break;
        case 14: stepMarker (true); break;
        case 15: timeline.setMetronomeEnabled (!timeline.isMetronomeEnabled()); break;
        case 16: toolbar.saveButton.triggerClick(); break;
        case 17: toolbar.saveAsButton.triggerClick(); break;
        case 18: toolbar.projectSettingsButton.triggerClick(); break;
        case 19: toolbar.exportButton.triggerClick(); break;
        case 20: toolbar.undoButton.triggerClick(); break;
        case 21: toolbar.redoButton.triggerClick(); break;
        case 22: toolbar.historyButton.triggerClick(); break;
        case 23: toolbar.cutButton.triggerClick(); break;
        case 24: toolbar.copyButton.triggerClick(); break;
        case 25: toolbar.pasteButton.triggerClick(); break;
        case 26: toolbar.duplicateButton.triggerClick(); break;
        case 27: toolbar.glueButton.triggerClick(); break;
        case 28: arrangeView.selectAllClips(); break;
        // A range selection takes precedence over selected clips. With a range, 29 leaves the gap
        // open and 30 closes it; without one the two commands do the same thing, a click on the
        // delete button, which removes the selected clips.
        case 29:
        case 30:
            if (arrangeView.getRangeSelection().has_value())
                arrangeView.performRangeAction (command == 29 ? ArrangeView::RangeAction::deleteLeavingGap
                                                              : ArrangeView::RangeAction::removeClosingGap);
            else
                toolbar.deleteButton.triggerClick();
            break;
        // This changes the clips at once, whereas command 40 clicks the mute tool's button and
        // only picks a tool.
        case 31: performClipAction (ClipAction::muteToggle); break;
        case 32: arrangeView.nudgeSelectedClips (-1); break;
        case 33: arrangeView.nudgeSelectedClips (1); break;
        case 34: toolbar.selectToolButton.triggerClick(); break;
        case 35: toolbar.rangeToolButton.triggerClick(); break;
        case 36: toolbar.splitToolButton.triggerClick(); break;
        case 37: toolbar.glueToolButton.triggerClick(); break;
        case 38: toolbar.eraseToolButton.triggerClick(); break;
        case 39: toolbar.zoomToolButton.triggerClick(); break;
        case 40: toolbar.muteToolButton.triggerClick(); break;
        case 41: toolbar.drawToolButton.triggerClick(); break;
        case 42: arrangeView.zoomStep (true); break;
        case 43: arrangeView.zoomStep (false); break;
        case 44: arrangeView.zoomToProject(); break;
        case 45: zoomToSelectionOrSay(); break;
        // The button's handler reads its toggle state and applies it, so the click has to come
        // first: it flips the state and then shows or hides the inspector to match.
        case 46: toolbar.inspectorButton.triggerClick(); break;
        // Eight consecutive numbers map to tabs 0 to 7, so command 50 opens tab 50 - 47 = 3. The
        // run must stay unbroken and in tab order, as must the menu's own run, 75 to 82.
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
    return true;
}

// Each test has only a lower bound, so the descending order is what gives a range its upper end:
// 9003 stops at the second test as language 3, and would be taken for a track item if the 4000
// test came first. Track items own three separate ranges, 1000 to 1999, 4000 to 8999 and 10000
// upwards, and the receiver gets the id with its offset still in it. The second parameter, the
// menu's index, is not used.
void ProjectComponent::menuItemSelected (int itemId, int)
{
    // Ranges first, in this order; track, instrument and library ids fetch their list again.
    if (itemId >= 10000)
        performTrackMenuItem (services, arrangeView, itemId, errorSink());
    else if (itemId >= 9000)
        chooseLanguage ((unsigned)(itemId - 9000), errorSink());
    else if (itemId >= 4000)
        performTrackMenuItem (services, arrangeView, itemId, errorSink());
    else if (itemId >= 3000)
    {
        // The id is only a position in the template list, and the list is read afresh here rather
        // than kept from when the menu was built. It may have become shorter meanwhile, so the
        // bounds check drops an id such as 3005 when five templates or fewer are left.
        const auto templates = services.templateService.getTemplates();
        if (juce::isPositiveAndBelow (itemId - 3000, templates.size()))
            newProject (templates[itemId - 3000]);
    }
    else if (itemId >= 2000)
        fileFlow.openRecentProject (itemId);
    else if (itemId >= 1000)
        performTrackMenuItem (services, arrangeView, itemId, errorSink());
    else
        performFixedItem (itemId);
}

void ProjectComponent::performFixedItem (int itemId)
{
    auto& transport = services.transportService;
    auto& tracks = services.trackService;
    // Null when no track is selected. Each case that works on the track tests for that itself and
    // then does nothing, without a message.
    auto* selected = arrangeView.getSelectedTrack();
    juce::ignoreUnused (selected);
    switch (itemId)
    {
        // Both ids start a project without a template; the template items in the 3000 range pass
        // one instead.
        case 1:
        case 9: newProject ({}); break;
        case 2: openProject(); break;
        case 3: saveProject(); break;
        case 4: saveProjectAs(); break;
        case 5: restoreBackup(); break;
        case 6: ui::showProjectSettings (services); break;
        case 7: saveAsTemplate(); break;
        case 8:
        {
            // The folder may not exist before a first template is saved, so it is created before
            // it is opened.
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
        case 15: transportBar.stepBars (-1); break;
        case 16: transportBar.stepBars (1); break;
        case 17: transportBar.jumpToLocator (true); break;
        case 18: transportBar.jumpToLocator (false); break;
        case 19: transportBar.setLocatorToPlayhead (true); break;
        case 20: transportBar.setLocatorToPlayhead (false); break;
        case 21: transportBar.togglePunch(); break;
        case 22: stepMarker (false); break;
        case 23: stepMarker (true); break;
        case 24: addMarkerAtPlayhead(); break;
        case 25:
            // The copy is a result that holds either the new track or an error. Only the error
            // needs handling here.
            if (selected != nullptr)
                if (auto copy = tracks.duplicateTrack (*selected); !copy)
                    showFailure (copy.error());
            break;
        case 26:
            if (selected != nullptr)
                tracks.deleteTrack (*selected);
            break;
        case 27:
            if (selected != nullptr)
                tracks.setHidden (*selected, true);
            break;
        case 28: ui::showAllTracks (services); break;
        case 29: openFolder (services.diagnosticsService.getFolders().logs); break;
        case 30: exportMixdown(); break;
        case 31: importAudioFile(); break;
        case 32:
            // getInstance is null when the code does not run inside a JUCE application.
            // systemRequestedQuit asks the application to quit, so it can still decline or finish
            // work first; nothing is torn down here.
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
            break;
        case 33: services.projectService.undo(); break;
        case 34: services.projectService.redo(); break;
        case 35: UndoHistoryPanel::show (services.projectService); break;
        // These fixed ids share the dispatcher of the large ranges above, which receives them
        // unchanged. Renumbering one means changing it there as well.
        case 36:
        case 37:
        case 38:
        case 65:
        case 66:
        case 67:
        case 68:
        case 69: performTrackMenuItem (services, arrangeView, itemId, errorSink()); break;
        case 39: showShortcutEditor(); break;
        case 40: arrangeView.zoomToProject(); break;
        case 41: zoomToSelectionOrSay(); break;
        case 42: arrangeView.zoomStep (true); break;
        case 43: arrangeView.zoomStep (false); break;
        case 44: toggleOverview(); break;
        case 45: toolbar.cutButton.triggerClick(); break;
        case 46: toolbar.copyButton.triggerClick(); break;
        case 47: toolbar.pasteButton.triggerClick(); break;
        case 48: toolbar.duplicateButton.triggerClick(); break;
        case 49: toolbar.glueButton.triggerClick(); break;
        // The menu's delete item clicks the button whatever is selected, so it acts on clips;
        // deleting a range has its own items, 53 and 54. The key commands 29 and 30 choose between
        // the two by themselves.
        case 50: toolbar.deleteButton.triggerClick(); break;
        case 51: arrangeView.selectAllClips(); break;
        case 52: performClipAction (ClipAction::muteToggle); break;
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
        case 63: toolbar.midiLearnButton.triggerClick(); break;
        case 64: MappingsList::show (services.midiLearnService); break;
        case 70:
        {
            // The editors are bundled for this one call and dropped afterwards.
            auto editors = midiEditors();
            ui::insertMidiClipAtCursor (services, arrangeView, editors, errorSink());
            break;
        }
        case 71:
        {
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
        case 73: toolbar.inspectorButton.triggerClick(); break;
        case 74: toolbar.lowerZoneButton.triggerClick(); break;
        // Ids 75 to 82 are tabs 0 to 7, the same tabs as commands 47 to 54: id 78 opens tab 3.
        case 75:
        case 76:
        case 77:
        case 78:
        case 79:
        case 80:
        case 81:
        case 82: showLowerZoneTab (itemId - 75); break;
        case 83: ui::showAudioSettings (services); break;
        case 84: StudioConnectionsDialog::show (tracks); break;
        case 85: showContentManager(); break;
        case 86: updateChecks.start (services.updateService, *this, true, errorSink()); break;
        case 87:
        {
            auto& updates = services.updateService;
            // Storing the setting can fail, so its result goes to report instead of being dropped.
            report (updates.setAutomaticCheckEnabled (!updates.isAutomaticCheckEnabled()));
            break;
        }
        // The tool bar's plug-in manager button passes the same pluginManagerWindow, so menu and
        // button work on one window holder.
        case 88: ui::showPluginManager (pluginManagerWindow, services); break;
        case 89: showAbout(); break;
        case 92: openWebsite (downloadPagePath()); break;
        default: break;
    }
}

void ProjectComponent::showShortcutEditor() { ShortcutEditor::show (keyBindings); }

void ProjectComponent::showContentManager()
{
    // The callback can run after this window has been destroyed, so it holds a weak reference and
    // tests it before refreshing the instrument browser. Capturing this directly would leave it
    // with a dangling pointer.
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

void ProjectComponent::stepMarker (bool forward)
{
    const auto now = services.transportService.getPositionSeconds();
    auto& markers = services.markerService;
    // The test asks whether a marker was found, not whether its time is non-zero, so a marker at 0
    // seconds is still reached. With no marker in that direction the playhead stays where it is.
    if (const auto time = forward ? markers.getNextMarkerSeconds (now) : markers.getPreviousMarkerSeconds (now))
        services.transportService.setPositionSeconds (*time);
}

void ProjectComponent::zoomToSelectionOrSay()
{
    // The arrange view reports whether there was anything to zoom to, so the selection is not
    // examined twice. Key command 45 and menu item 41 both end here and show the same message.
    if (!arrangeView.zoomToSelection())
        showError (TRANS ("Nothing selected: select clips or a range first."));
}

} // namespace nq::ui
