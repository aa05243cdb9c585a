/*
 * Plays the drinks joke: menus on a drink and on the wall sign, the spill that blows an amp, and
 * the repair. A spill changes the scene first, then tells the processor through reportBlown and
 * speeds up the timer that animates it; repairAmps undoes both scene and report.
 */
#include "nq/ampsim/ui3d/ViewSettings.h"
#include "nq/ampsim/ui3d/room/RoomPanel.h"

namespace nq::ampsim::ui3d
{
juce::String RoomPanel::signText() const { return TRANS ("No drinks on the gear"); }

void RoomPanel::showDrinkMenu (int index)
{
    const auto* item = itemOrNull (index);
    if (item == nullptr)
        return;
    juce::PopupMenu menu;
    menu.addSectionHeader (item->drink == 1 ? TRANS ("A coffee on the amp") : TRANS ("A beer on the amp"));
    menu.addItem (1, TRANS ("Drink it"));
    menu.addItem (2, TRANS ("Knock it over"));
    menu.addSeparator();
    menu.addItem (3, TRANS ("Never put drinks on the amps"));
    // The menu answers later, when the panel may be gone or the items renumbered, so it keeps a
    // weak pointer and the node id instead of the index.
    juce::Component::SafePointer<RoomPanel> safe (this);
    const auto nodeId = item->nodeId;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&view).withMousePosition(),
                        [safe, nodeId] (int choice)
                        {
                            if (safe != nullptr)
                                safe->drinkMenuChosen (nodeId, choice);
                        });
}

// A dismissed menu gives 0 and does nothing. If the node has left the room, index is -1: choice 1
// is skipped and knockDrinkOver returns early.
void RoomPanel::drinkMenuChosen (const juce::String& nodeId, int choice)
{
    const int index = scene.findItem (nodeId);
    if (choice == 1 && index >= 0)
    {
        scene.putDrinkAway (index);
        showMessage (TRANS ("Cheers."));
    }
    else if (choice == 2)
        knockDrinkOver (index);
    else if (choice == 3)
        setDrinksAllowed (false);
}

void RoomPanel::showSignMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader (TRANS ("No drinks on the gear"));
    menu.addItem (1, TRANS ("Tear the sign off"));
    juce::Component::SafePointer<RoomPanel> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&view).withMousePosition(),
                        [safe] (int choice)
                        {
                            if (safe != nullptr && choice == 1)
                                safe->setDrinksAllowed (true);
                        });
}

void RoomPanel::setDrinksAllowed (bool allowed)
{
    // Stored as well as shown, because buildRoom reads the setting back for the next room.
    ViewSettings::setDrinksAllowed (allowed);
    scene.setDrinksAllowed (allowed, signText());
    view.setHomeFraming (scene.getHomeFraming(), scene.getCameraLimits(), false);
    showMessage (allowed ? TRANS ("Sign torn off. The drinks are back.")
                         : TRANS ("Agreed: no more drinks on the amps. There is a sign on the wall now."));
}

void RoomPanel::knockDrinkOver (int index)
{
    const auto* item = itemOrNull (index);
    if (item == nullptr || item->blown)
        return;
    // The scene must hold the blown amp before reportBlown(true), or clearStaleBlown would take
    // the report back.
    scene.knockDrinkOver (index);
    cameraMoves.startShake();
    startTimerHz (30);
    reportBlown (true);
    showMessage (TRANS ("Oops. That went straight into the tubes."));
    updateButtons();
}

void RoomPanel::repairAmps()
{
    // Repaired before updateButtons, which then finds no blown amp and passes false to showRepair.
    scene.repairAll();
    reportBlown (false);
    showMessage (TRANS ("Repaired: new tubes, dry chassis"));
    updateButtons();
}
} // namespace nq::ampsim::ui3d
