/*
 * Gives a folder its child tracks through a TrackList built on the folder's own state node, and
 * walks that list to gather them.
 */
#include "nq/te/model/FolderTrack.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/TrackList.h"

namespace nq::te
{
FolderTrack::FolderTrack (Edit& e, const juce::ValueTree& v) : Track (e, v)
{
    subTracks = std::make_unique<TrackList> (e, state);
}

FolderTrack::~FolderTrack() = default;

// Depth first, parent before children: a folder holding B (with C inside) and D gives B, C, D, or
// just B, D when not recursive.
juce::Array<Track*> FolderTrack::getAllSubTracks (bool recursive) const
{
    juce::Array<Track*> result;
    subTracks->forEach (
        [&] (Track& t)
        {
            result.add (&t);
            if (recursive)
                result.addArray (t.getAllSubTracks (true));
        });
    return result;
}

juce::ValueTree FolderTrack::createState (Edit& edit, const juce::String& name)
{
    juce::ValueTree v (IDs::FOLDERTRACK);
    edit.createNewItemID().writeID (v, nullptr);
    v.setProperty (IDs::name, name, nullptr);
    return v;
}
} // namespace nq::te
