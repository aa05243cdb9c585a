/*
 * Holds the bar's eight buttons and places them from both ends of the strip, using one shared
 * budget of width so that the two groups cannot overlap. The owner passes state in through update
 * and showRepair; neither of them moves a button, so a change reported by showRepair has to be
 * followed by layOut.
 */
#include "nq/ampsim/ui3d/room/RoomTopBar.h"

#include "nq/ampsim/editor/RigIcons.h"

namespace nq::ampsim::ui3d
{
RoomTopBar::RoomTopBar()
    : repairButton (TRANS ("Repair"), rigicons::repair()), topButton (TRANS ("Top"), rigicons::fromAbove()),
      undoButton (TRANS ("Undo"), rigicons::undo()), redoButton (TRANS ("Redo"), rigicons::redo()),
      removeButton (TRANS ("Remove"), rigicons::remove()), secondAmpButton (TRANS ("2nd amp"), rigicons::twoAmps()),
      lookInsideButton (TRANS ("Look inside"), rigicons::inside()), namesButton (TRANS ("Names"), rigicons::tag())
{
}

std::array<plugins::ui::IconTextButton*, 8> RoomTopBar::all() noexcept
{
    return { &topButton,    &namesButton,     &undoButton,       &redoButton,
             &removeButton, &secondAmpButton, &lookInsideButton, &repairButton };
}

void RoomTopBar::layOut (juce::Rectangle<int> bounds, int bar)
{
    const int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth();
    const int bh = juce::jmax (bar - 8, 0);
    // What is left for both groups after a margin of 8 at each side. Each width and gap is capped
    // by it, so it never goes negative, and buttons late in the order shrink to zero width first.
    int usable = juce::jmax (w - 16, 0);

    int left = x + 8;
    for (auto* button : { &topButton, &namesButton })
    {
        const int width = juce::jmin (button->getIdealWidth (bh), usable);
        button->setBounds (left, y + 4, width, bh);
        usable -= width;
        const int gap = juce::jmin (usable, 4);
        usable -= gap;
        left += width + gap;
    }

    int right = x + w - 8;
    // Listed from the right edge inwards, which also makes the first ones the last to lose their
    // width.
    for (auto* button : { &repairButton, &lookInsideButton, &secondAmpButton, &removeButton, &redoButton, &undoButton })
    {
        // A hidden button takes neither width nor gap, so the others move up to the edge.
        if (button == &repairButton && !repairButton.isVisible())
            continue;
        const int width = juce::jmin (button->getIdealWidth (bh), usable);
        button->setBounds (right - width, y + 4, width, bh);
        usable -= width;
        const int gap = juce::jmin (usable, 4);
        usable -= gap;
        right -= width + gap;
    }
}

void RoomTopBar::update (bool canUndo, bool canRedo, bool canRemove, bool canAddSecondAmp, bool canLookInside)
{
    undoButton.setEnabled (canUndo);
    redoButton.setEnabled (canRedo);
    removeButton.setEnabled (canRemove);
    secondAmpButton.setEnabled (canAddSecondAmp);
    lookInsideButton.setEnabled (canLookInside);
}

bool RoomTopBar::showRepair (bool blown)
{
    if (repairButton.isVisible() == blown)
        return false;
    repairButton.setVisible (blown);
    return true;
}
} // namespace nq::ampsim::ui3d
