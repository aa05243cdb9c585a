#pragma once

#include "nq/ampsim/ui3d/room/RoomScene.h"
#include "nq/plugins/graph/GraphTypes.h"
#include "nq/plugins/ui/GearBrowser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace nq::ampsim::ui3d
{
class RoomPanel;

/**
    The gear browser's side of the room: which cards the current category shows, their preview
    stills (one a tick), what a card clicked or dropped into the room means, and the room as the
    target of a card's drag (the cable it would land on highlighted). Message thread only.
*/
class RoomGear
{
public:
    using Edge = plugins::graph::Edge;
    using SourceDetails = juce::DragAndDropTarget::SourceDetails;

    explicit RoomGear (RoomPanel& panel);

    void rebuildBrowser();
    void makeThumbnail (const plugins::ui::GearBrowser::Entry& entry);
    void makeNextThumbnail();
    /** A card's preview, made when its turn comes (makeNextThumbnail). */
    void queueThumbnail (const plugins::ui::GearBrowser::Entry& entry) { thumbnailQueue.push_back (entry); }
    void choose (const plugins::ui::GearBrowser::Entry& entry, juce::Point<float> point, bool dropped);

    bool isInterestedInDragSource (const SourceDetails&);
    void itemDragMove (const SourceDetails&);
    void itemDragExit (const SourceDetails&);
    void itemDropped (const SourceDetails&);

private:
    RoomPanel& panel;
    std::vector<plugins::ui::GearBrowser::Entry> thumbnailQueue;

    JUCE_DECLARE_NON_COPYABLE (RoomGear)
};
} // namespace nq::ampsim::ui3d
