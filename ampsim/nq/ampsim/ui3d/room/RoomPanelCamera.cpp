/*
 * Moves the camera to a framing or through a key-driven flight, and turns key presses into
 * removal, undo, redo or take-off.
 */
#include "nq/ampsim/ui3d/room/RoomPanel.h"

#include "nq/ampsim/chain/RigChain.h"

namespace nq::ampsim::ui3d
{
void RoomPanel::showViewOf (int type, const juce::String& moduleId, bool animate)
{
    view.showFraming (cameraMoves.framingFor (type, moduleId), animate);
}

void RoomPanel::fly()
{
    // A false result ends the flight, and the timer drops from the 60 Hz set in keyPressed to 6
    // Hz.
    if (!cameraMoves.flyStep (hasKeyboardFocus (true)))
        startTimerHz (6);
}

bool RoomPanel::keyPressed (const juce::KeyPress& key)
{
    const auto& mods = key.getModifiers();
    if (key == juce::KeyPress::deleteKey || key == juce::KeyPress::backspaceKey)
    {
        deleteSelection();
        return true;
    }
    if (mods.isCtrlDown() && !mods.isShiftDown() && (key.getKeyCode() == 'z' || key.getKeyCode() == 'Z'))
    {
        chain.undoRouting();
        return true;
    }
    // Ctrl is ruled out so that Ctrl+Y and Ctrl+Shift+Z still reach redo below while a flight key
    // is held.
    if (!mods.isCtrlDown() && flyKeyDown())
    {
        cameraMoves.startFlight();
        startTimerHz (60);
        return true;
    }
    if (mods.isCtrlDown() && (((key.getKeyCode() == 'z' || key.getKeyCode() == 'Z') && mods.isShiftDown()) ||
                              key.getKeyCode() == 'y' || key.getKeyCode() == 'Y'))
    {
        chain.redoRouting();
        return true;
    }
    return false;
}
} // namespace nq::ampsim::ui3d
