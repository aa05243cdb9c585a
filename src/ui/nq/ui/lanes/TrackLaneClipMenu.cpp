// The right-click menu of a clip in a track lane, its gain call-out and the chooser for a new take.
#include "nq/ui/lanes/TrackLane.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/services/clips/ClipService.h"
#include "nq/ui/window/FileChooserSeam.h"
#include "nq/ui/look/Icons.h"
#include "nq/ui/window/MenuSeam.h"

namespace nq::ui
{
namespace
{
namespace theme = plugins::ui::theme;

// One int range carries three kinds of answer, and clipMenuChosen tells them apart by number
// alone: 1 to 7 are the lane's own items, 10 to 19 stand for clip actions, and 100 upwards are
// takes. 0 must stay free, because a JUCE menu that is dismissed answers 0.
enum MenuId
{
    gainItem = 1,
    resetFadesItem = 2,
    stretchItem = 3,
    showTakesItem = 4,
    distributeTakesItem = 5,
    deleteUnusedTakesItem = 6,
    takeFromFileItem = 7,
    firstClipActionItem = 10,
    lastClipActionItem = 19,
    // The take range has no upper end, so it has to stay above the other ids. The take with index
    // 3 gets id 103.
    firstTakeItem = 100
};

void addIconItem (juce::PopupMenu& menu, int id, Icon icon, const juce::String& text, bool enabled)
{
    menu.addItem (id, text, enabled, false, makeIconDrawable (icon, theme::textPrimary));
}

// Works only while each ClipAction used here has a value from 0 to 9. A value of 10 would give id
// 20, which lies past lastClipActionItem and would be ignored by clipMenuChosen.
int actionItem (ClipAction action) { return firstClipActionItem + static_cast<int> (action); }

/** For the answers that arrive once the lane may be gone. */
void logFailure (const core::Error& error)
{
    juce::Logger::writeToLog ("Clip-Aktion fehlgeschlagen: " + juce::String::fromUTF8 (error.message.c_str()));
}
} // namespace

// Builds the menu from the clip's state at this moment and hands the answer to clipMenuChosen.
// Items that need audio are greyed out for MIDI clips rather than left out, so the menu keeps its
// layout.
void TrackLane::showClipMenu (ClipView& view, juce::Point<int> screen)
{
    // Held as a copy, so the rest of the method does not depend on the view's own data.
    const auto info = view.getClipInfo();
    const bool audio = !info.isMidi;
    const auto takes = clips.getTakes (info.id);
    const bool severalTakes = takes.size() > 1;

    juce::PopupMenu menu;
    addIconItem (menu, actionItem (ClipAction::cut), Icon::cut, TRANS ("Cut\tCtrl+X"), true);
    addIconItem (menu, actionItem (ClipAction::copy), Icon::copy, TRANS ("Copy\tCtrl+C"), true);
    addIconItem (menu, actionItem (ClipAction::paste), Icon::paste, TRANS ("Paste at cursor\tCtrl+V"),
                 clips.hasClipboardContent());
    addIconItem (menu, actionItem (ClipAction::duplicate), Icon::duplicate, TRANS ("Duplicate\tCtrl+D"), true);
    addIconItem (menu, actionItem (ClipAction::glue), Icon::glue, TRANS ("Glue (selection into one clip)\tCtrl+J"),
                 true);
    addIconItem (menu, actionItem (ClipAction::normalize), Icon::normalize, TRANS ("Normalize (peak 0 dBFS)"), audio);
    addIconItem (menu, actionItem (ClipAction::reverseToggle), Icon::reverse,
                 info.reversed ? TRANS ("Undo reverse") : TRANS ("Reverse"), audio);
    addIconItem (menu, actionItem (ClipAction::invertPhase), Icon::invertPhase, TRANS ("Invert phase"), audio);
    addIconItem (menu, actionItem (ClipAction::muteToggle), Icon::speakerMuted,
                 info.muted ? TRANS ("Unmute\tShift+M") : TRANS ("Mute\tShift+M"), true);
    menu.addSeparator();
    menu.addItem (gainItem, TRANS ("Clip Gain..."), audio);
    addIconItem (menu, stretchItem, Icon::stretch, TRANS ("Tempo and Pitch..."), audio);
    // Enabled only when there is a fade to remove: a fade-in of 0.0 with a fade-out of 0.5 is
    // enough.
    menu.addItem (resetFadesItem, TRANS ("Reset fades"), audio && (info.fadeIn > 0.0 || info.fadeOut > 0.0));
    menu.addSeparator();

    juce::PopupMenu takeMenu;
    // The id carries the take's own index, not its position in this loop, because setCurrentTake
    // gets that index back.
    for (const auto& take : takes)
        takeMenu.addItem (firstTakeItem + take.index, take.name, true, take.isCurrent);
    if (!takes.isEmpty())
        takeMenu.addSeparator();
    takeMenu.addItem (showTakesItem, TRANS ("Show take lanes (drag a range = comping)"), severalTakes,
                      info.showingTakes);
    takeMenu.addItem (distributeTakesItem, TRANS ("Distribute takes to the tracks below"), severalTakes);
    takeMenu.addItem (deleteUnusedTakesItem, TRANS ("Delete unused takes"), severalTakes && audio);
    takeMenu.addItem (takeFromFileItem, TRANS ("Add take from file..."), audio);
    menu.addSubMenu (TRANS ("Takes"), takeMenu);

    menu.addSeparator();
    addIconItem (menu, actionItem (ClipAction::remove), Icon::trash, TRANS ("Delete selection\tDel"), true);

    const auto options = juce::PopupMenu::Options().withTargetScreenArea ({ screen.x, screen.y, 1, 1 });
    // The answer may arrive after the lane has been deleted. The safe pointer turns null then, and
    // the callback does nothing.
    juce::Component::SafePointer<TrackLane> lane (this);
    // The callback keeps the clip's id and not the view, since the view may have been replaced by
    // the time the user chooses.
    showMenu (std::move (menu), options,
              [lane, id = info.id, screen] (int chosen)
              {
                  if (lane != nullptr)
                      lane->clipMenuChosen (chosen, id, screen);
              });
}

// Carries out the chosen item. Refusals of the services called here go through reportFailure,
// while clip actions are passed to the owner, which gets only the action and no clip id.
void TrackLane::clipMenuChosen (int itemId, const juce::String& clipId, juce::Point<int> screen)
{
    const juce::Rectangle<int> target (screen.x, screen.y, 1, 1);

    // Takes are tested first, with a lower bound only. Id 103 becomes take index 3.
    if (itemId >= firstTakeItem)
    {
        reportFailure (clips.setCurrentTake (clipId, itemId - firstTakeItem));
        return;
    }

    if (itemId >= firstClipActionItem && itemId <= lastClipActionItem)
    {
        // The reverse of actionItem: id 12 gives the ClipAction with the value 2.
        if (onClipAction)
            onClipAction (static_cast<ClipAction> (itemId - firstClipActionItem));
        return;
    }

    switch (itemId)
    {
        case gainItem:
            // The clip may have gone while the menu was open. No view is found then, and nothing
            // happens.
            if (auto* view = findView (clipId))
                showClipGainEditor (*view, target);
            break;
        case stretchItem: showStretchEditor (clipId, target); break;
        case resetFadesItem:
            // Opens the named undo step before the change, so that the new fades land in it.
            clips.beginChange (TRANS ("Reset fades"));
            reportFailure (clips.setFades (clipId, 0.0, 0.0));
            break;
        case showTakesItem:
            // Flips the state the clip has now, not the one the menu showed when it opened.
            if (auto* view = findView (clipId))
                reportFailure (clips.setShowingTakes (clipId, !view->getClipInfo().showingTakes));
            break;
        case distributeTakesItem: reportFailure (clips.unpackTakes (clipId)); break;
        case deleteUnusedTakesItem: reportFailure (clips.deleteUnusedTakes (clipId)); break;
        case takeFromFileItem: addTakeFromFile (clipId); break;
        // Also takes the 0 of a dismissed menu.
        default: break;
    }
}

// Opens a slider that writes each new value straight to the service, so the gain is heard and
// stored while dragging. There is no confirm step.
void TrackLane::showClipGainEditor (ClipView& view, juce::Rectangle<int> screenTarget)
{
    const auto clipId = view.getClipInfo().id;
    auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    slider->setRange (-24.0, 24.0, 0.1);
    slider->setTextValueSuffix (" dB");
    slider->setDoubleClickReturnValue (true, 0.0);
    // Set before onValueChange is attached and without a notification, so that opening the
    // call-out does not write a gain.
    slider->setValue (view.getClipInfo().gainDb, juce::dontSendNotification);
    slider->setTooltip (TRANS ("Clip gain, double-click: 0 dB"));
    slider->setSize (260, 28);

    // Every step of this call-out lands in this one undo step.
    clips.beginChange (TRANS ("Clip gain"));

    // The callback takes the service and the id instead of the lane, because the call-out can stay
    // open after the lane is gone. The service therefore has to outlive the call-out.
    auto& service = clips;
    // A plain pointer is enough: the slider owns the callback that uses it, so it exists whenever
    // the callback runs.
    auto* raw = slider.get();
    // A box per slider step would flood the user: the steps only log.
    slider->onValueChange = [&service, clipId, raw]
    {
        if (auto set = service.setGainDb (clipId, (float)raw->getValue()); !set)
            logFailure (set.error());
    };

    // The call-out takes over the slider and deletes it when it closes. This call returns at once.
    juce::CallOutBox::launchAsynchronously (std::move (slider), screenTarget, nullptr);
}

// Asks for one audio file and adds it to the clip as a take. The work happens in the callback,
// after this method has returned.
void TrackLane::addTakeFromFile (const juce::String& clipId)
{
    FileChooserRequest request;
    request.title = TRANS ("Add audio file as take");
    request.filePatterns = "*.wav;*.flac;*.aif;*.aiff;*.ogg;*.mp3";
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    juce::Component::SafePointer<TrackLane> lane (this);
    auto& service = clips;
    chooseFiles (request,
                 [lane, &service, clipId] (juce::Array<juce::File> chosen)
                 {
                     // A cancelled chooser can show up as an empty list or as a default File, and
                     // both end here without an error.
                     if (chosen.isEmpty() || chosen.getFirst() == juce::File())
                         return;

                     // The take is added even if the lane has gone in the meantime. Only the way a
                     // failure is told depends on the lane: a report while it lives, the log
                     // otherwise.
                     auto added = service.addTakeFromFile (clipId, chosen.getFirst());
                     if (added)
                         return;
                     if (lane != nullptr)
                         lane->reportError (added.error());
                     else
                         logFailure (added.error());
                 });
}
} // namespace nq::ui
