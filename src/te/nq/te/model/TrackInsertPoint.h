#pragma once

#include "nq/te/model/EditItemID.h"

namespace nq::te
{
class Edit;
class Track;

/** Where a new or moved track goes: inside a parent (a folder, or none for the
    top level), right after a preceding track (none = the first place). */
class TrackInsertPoint
{
public:
    TrackInsertPoint (Track* parent, Track* preceding);
    /** Beside a track, within its parent: before it or after it. */
    TrackInsertPoint (Track& currentPosition, bool insertBefore);

    /** After the last track of the top level. */
    static TrackInsertPoint getEndOfTracks (Edit&);

    EditItemID parentTrackID;
    EditItemID precedingTrackID;

private:
    TrackInsertPoint() = default;
};
} // namespace nq::te
