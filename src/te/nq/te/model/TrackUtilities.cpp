#include "nq/te/model/TrackUtilities.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/ClipTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/FolderTrack.h"
#include "nq/te/model/TrackList.h"

namespace nq::te
{
juce::Array<Track*> getAllTracks (const Edit& edit)
{
    juce::Array<Track*> result;
    edit.getTrackList().visitAllRecursive ([&result] (Track& t) { result.add (&t); });
    return result;
}

juce::Array<Track*> getTopLevelTracks (const Edit& edit) { return edit.getTrackList().getTracks(); }

juce::Array<AudioTrack*> getAudioTracks (const Edit& edit)
{
    juce::Array<AudioTrack*> result;
    edit.getTrackList().visitAllRecursive (
        [&result] (Track& t)
        {
            if (auto* a = dynamic_cast<AudioTrack*> (&t))
                result.add (a);
        });
    return result;
}

juce::Array<FolderTrack*> getFolderTracks (const Edit& edit)
{
    juce::Array<FolderTrack*> result;
    edit.getTrackList().visitAllRecursive (
        [&result] (Track& t)
        {
            if (auto* f = dynamic_cast<FolderTrack*> (&t))
                result.add (f);
        });
    return result;
}

Track* findTrackForID (const Edit& edit, EditItemID id)
{
    if (!id.isValid())
        return nullptr;
    for (auto* t : getAllTracks (edit))
        if (t->itemID == id)
            return t;
    return nullptr;
}

AudioTrack* findAudioTrackForID (const Edit& edit, EditItemID id)
{
    return dynamic_cast<AudioTrack*> (findTrackForID (edit, id));
}

Clip* findClipForID (const Edit& edit, EditItemID id)
{
    if (!id.isValid())
        return nullptr;
    for (auto* t : getAllTracks (edit))
        if (auto* ct = dynamic_cast<ClipTrack*> (t))
            if (auto* c = ct->findClipForID (id))
                return c;
    return nullptr;
}
} // namespace nq::te
