/*
 * Turns a position among tracks into a pair of ids, one for the parent and one for the track just
 * before. A default id stands for no parent or no preceding track.
 */
#include "nq/te/model/TrackInsertPoint.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/Track.h"
#include "nq/te/model/TrackList.h"

namespace nq::te
{
TrackInsertPoint::TrackInsertPoint (Track* parent, Track* preceding)
    : parentTrackID (parent != nullptr ? parent->itemID : EditItemID()),
      precedingTrackID (preceding != nullptr ? preceding->itemID : EditItemID())
{
}

TrackInsertPoint::TrackInsertPoint (Track& currentPosition, bool insertBefore)
{
    auto* parent = currentPosition.getParentTrack();
    parentTrackID = parent != nullptr ? parent->itemID : EditItemID();

    if (!insertBefore)
    {
        // "After" needs no sibling search, since the given track is itself the preceding one.
        precedingTrackID = currentPosition.itemID;
        return;
    }

    // the track before this one among its siblings, or none when it is the first
    auto siblings =
        parent != nullptr ? parent->getAllSubTracks (false) : currentPosition.edit.getTrackList().getTracks();
    auto index = siblings.indexOf (&currentPosition);
    // Inserting before the sibling at index 3 stores the id of number 2; at index 0 the id stays
    // default, meaning the first place.
    if (index > 0)
        precedingTrackID = siblings[index - 1]->itemID;
}

TrackInsertPoint TrackInsertPoint::getEndOfTracks (Edit& edit)
{
    TrackInsertPoint p;
    auto tracks = edit.getTrackList().getTracks();
    // With no tracks at all, both ids stay default: the first place at the top level.
    if (!tracks.isEmpty())
        p.precedingTrackID = tracks.getLast()->itemID;
    return p;
}
} // namespace nq::te
