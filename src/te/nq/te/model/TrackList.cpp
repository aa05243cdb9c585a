/*
 * Builds the matching track object for each track node under one parent node. A track being moved
 * is not destroyed and rebuilt: its object is parked in the edit's transit slot when its node
 * leaves, and taken from there by the list that receives the node.
 */
#include "nq/te/model/TrackList.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/FolderTrack.h"
#include "nq/te/model/MarkerTrack.h"
#include "nq/te/model/MasterTrack.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/ObjectInTransit.h"

namespace nq::te
{
TrackList::TrackList (Edit& e, const juce::ValueTree& parentState) : ValueTreeObjectList<Track> (parentState), edit (e)
{
    // Called here and not from the base constructor, where the overrides below could not yet be
    // reached.
    rebuildObjects();
}

// Frees the tracks while this class's members and overrides still exist.
TrackList::~TrackList() { freeObjects(); }

juce::Array<Track*> TrackList::getTracks() const
{
    juce::Array<Track*> result;
    forEach ([&result] (Track& t) { result.add (&t); });
    return result;
}

bool TrackList::isSuitableType (const juce::ValueTree& v) const { return isTrackState (v); }

std::unique_ptr<Track> TrackList::createNewObject (const juce::ValueTree& v)
{
    if (v.hasType (IDs::TRACK))
        return std::make_unique<AudioTrack> (edit, v);
    if (v.hasType (IDs::FOLDERTRACK))
        return std::make_unique<FolderTrack> (edit, v);
    if (v.hasType (IDs::MASTERTRACK))
        return std::make_unique<MasterTrack> (edit, v);
    if (v.hasType (IDs::MARKERTRACK))
        return std::make_unique<MarkerTrack> (edit, v);
    return {};
}

// Tree equality means the same underlying node, not equal contents, so only the very track being
// moved is detached.
bool TrackList::shouldDetach (const juce::ValueTree& v) const { return edit.getObjectInTransit().trackState == v; }

void TrackList::objectDetached (std::unique_ptr<Track> t) { edit.getObjectInTransit().track = std::move (t); }

std::unique_ptr<Track> TrackList::adoptObject (const juce::ValueTree& v)
{
    auto& transit = edit.getObjectInTransit();
    // Moving the pointer out empties the slot, so the object can be adopted only once.
    if (transit.trackState == v && transit.track != nullptr)
        return std::move (transit.track);
    return {};
}
} // namespace nq::te
