#pragma once

#include "nq/plugins/ui/IconTextButton.h"

#include <array>

namespace nq::ampsim::ui3d
{
/**
    The room's bar of commands along the top of the picture: "Top" and "Names" on the left, the
    routing commands and "Look inside" on the right, and "Repair" while an amp is blown. It lays the
    buttons out and shows which of them apply; what a click does is the panel's. Message thread only.
*/
class RoomTopBar
{
public:
    RoomTopBar();

    /** Every button, in the order the panel gives them their tooltips and actions. */
    std::array<plugins::ui::IconTextButton*, 8> all() noexcept;

    /** Lays the bar out in a strip of height `bar` at the top of the bounds: the left group from the
        left edge, the right group against the right edge with the width the left one left over. */
    void layOut (juce::Rectangle<int> bounds, int bar);

    /** Enables the routing commands. */
    void update (bool canUndo, bool canRedo, bool canRemove, bool canAddSecondAmp, bool canLookInside);
    /** Shows "Repair" exactly while an amp is blown; true when that changed its visibility. */
    bool showRepair (bool blown);

    plugins::ui::IconTextButton& getTopButton() noexcept { return topButton; }
    plugins::ui::IconTextButton& getNamesButton() noexcept { return namesButton; }
    plugins::ui::IconTextButton& getUndoButton() noexcept { return undoButton; }
    plugins::ui::IconTextButton& getRedoButton() noexcept { return redoButton; }
    plugins::ui::IconTextButton& getRemoveButton() noexcept { return removeButton; }
    plugins::ui::IconTextButton& getSecondAmpButton() noexcept { return secondAmpButton; }
    plugins::ui::IconTextButton& getLookInsideButton() noexcept { return lookInsideButton; }
    plugins::ui::IconTextButton& getRepairButton() noexcept { return repairButton; }

private:
    plugins::ui::IconTextButton repairButton, topButton, undoButton, redoButton, removeButton, secondAmpButton,
        lookInsideButton, namesButton;

    JUCE_DECLARE_NON_COPYABLE (RoomTopBar)
};
} // namespace nq::ampsim::ui3d
