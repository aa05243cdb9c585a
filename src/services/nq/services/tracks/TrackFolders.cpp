// Folders, the flattened track list and moving tracks.
#include "nq/services/tracks/TrackService.h"

#include "nq/services/ServiceError.h"
#include "nq/services/tracks/TrackProperties.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/FolderTrack.h"
#include "nq/te/model/TrackInsertPoint.h"
#include "nq/te/model/TrackUtilities.h"

namespace nq::services
{
namespace
{
// Filters out the engine's other track kinds; null counts as not organisable.
bool isOrganisable (const te::Track* t) { return t != nullptr && (t->isAudioTrack() || t->isFolderTrack()); }

/** The audio and folder tracks directly inside the folder, or at the top level for none. */
juce::Array<te::Track*> organisableChildren (const te::Edit& edit, te::FolderTrack* folder)
{
    // The false asks for direct children only; deeper levels are reached by calling this again for
    // each subfolder.
    auto children = folder != nullptr ? folder->getAllSubTracks (false) : te::getTopLevelTracks (edit);
    // A track being removed is still in the engine's lists while its removal is announced.
    children.removeIf ([&edit] (te::Track* t) { return !isOrganisable (t) || !t->state.isAChildOf (edit.state); });
    return children;
}

/** The folder is the track itself or encloses it at any depth. */
bool enclosesOrIs (const te::Track& folder, const te::Track& track)
{
    // A node is not a child of itself, so identity needs its own test. The state tree covers any
    // depth.
    return &folder == &track || track.state.isAChildOf (folder.state);
}
} // namespace

// A flat list across all nesting levels, empty when no project is open.
juce::Array<te::FolderTrack*> TrackService::getFolders() const
{
    juce::Array<te::FolderTrack*> result;
    if (auto* edit = project.getEdit())
        for (auto* track : te::getAllTracks (*edit))
            if (auto* folder = dynamic_cast<te::FolderTrack*> (track); folder != nullptr && isInEdit (*folder))
                result.add (folder);
    return result;
}

te::FolderTrack* TrackService::getParentFolder (te::Track& track) const { return track.getParentFolderTrack(); }

// Recursive, unlike organisableChildren: a folder holding track A and a subfolder with track B
// gives A and B, but not the subfolder.
juce::Array<te::AudioTrack*> TrackService::getTracksInFolder (te::FolderTrack& folder) const
{
    juce::Array<te::AudioTrack*> result;
    for (auto* track : folder.getAllSubTracks (true))
        if (auto* audio = dynamic_cast<te::AudioTrack*> (track))
            result.add (audio);
    return result;
}

FolderInfo TrackService::getFolderInfo (te::FolderTrack& folder) const
{
    FolderInfo info;
    info.name = folder.getName();
    info.colour = folder.getColour();
    // A folder that never stored the property reads as false, so it shows expanded.
    info.collapsed = (bool)folder.state[trackProperties::collapsed];
    info.muted = folder.isMuted (false);
    info.solo = folder.isSolo (false);
    if (auto* edit = project.getEdit())
        info.childCount = organisableChildren (*edit, &folder).size();
    return info;
}

// Walks the tree depth first, each folder's row ahead of its contents. Folder F with track A
// inside, followed by track B, gives F at depth 0, A at 1 and B at 0. The hidden test applies to
// audio tracks only.
juce::Array<TrackListEntry> TrackService::getTrackList() const
{
    juce::Array<TrackListEntry> rows;
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return rows;

    // A std::function held by name lets the lambda call itself for subfolders.
    std::function<void (te::FolderTrack*, int)> visit = [&] (te::FolderTrack* parent, int depth)
    {
        for (auto* child : organisableChildren (*edit, parent))
        {
            if (auto* folder = dynamic_cast<te::FolderTrack*> (child))
            {
                rows.add ({ nullptr, folder, depth });
                // A collapsed folder keeps its own row but its whole subtree is skipped, expanded
                // subfolders included.
                if (!(bool)folder->state[trackProperties::collapsed])
                    visit (folder, depth + 1);
            }
            else if (auto* audio = dynamic_cast<te::AudioTrack*> (child); audio != nullptr && !audio->isHidden())
            {
                rows.add ({ audio, nullptr, depth });
            }
        }
    };
    visit (nullptr, 0);
    return rows;
}

void TrackService::setFolderName (te::FolderTrack& folder, const juce::String& name)
{
    project.beginUndoStep (TRANS ("Rename folder"));
    folder.setName (name);
}

void TrackService::setFolderColour (te::FolderTrack& folder, juce::Colour colour)
{
    project.beginUndoStep (TRANS ("Folder color"));
    folder.setColour (colour);
}

void TrackService::setFolderMuted (te::FolderTrack& folder, bool muted)
{
    project.beginUndoStep (TRANS ("Mute folder"));
    folder.setMute (muted);
}

void TrackService::setFolderSolo (te::FolderTrack& folder, bool solo)
{
    project.beginUndoStep (TRANS ("Solo folder"));
    folder.setSolo (solo);
}

void TrackService::setFolderCollapsed (te::FolderTrack& folder, bool collapsed)
{
    // The null undo manager keeps folding out of the undo history.
    folder.state.setProperty (trackProperties::collapsed, collapsed, nullptr);
}

// Dissolving moves the direct children out first, because deleting the folder takes its remaining
// contents along. Subfolders move as a whole with what they hold.
core::Result<void> TrackService::deleteFolder (te::FolderTrack& folder, bool dissolve)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");

    if (dissolve)
    {
        project.beginUndoStep (TRANS ("Dissolve folder"));
        // Iterates over a separate array, so the moves do not disturb the loop. Each child goes
        // directly before the folder, which keeps the order: A and B end up as A, B, folder.
        for (auto* child : organisableChildren (*edit, &folder))
            edit->moveTrack (*child, te::TrackInsertPoint (folder, true));
    }
    else
    {
        project.beginUndoStep (TRANS ("Delete folder with contents"));
    }
    // Falls into the undo step that either branch opened.
    edit->deleteTrack (&folder);
    return {};
}

// Moves by a number of places among the siblings of the same folder or top level. A step of 0 or
// one past either end succeeds without a change or an undo step.
core::Result<void> TrackService::moveWithinFolder (te::Track& track, int step)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");

    const auto siblings = organisableChildren (*edit, getParentFolder (track));
    const int index = siblings.indexOf (&track);
    if (index < 0)
        return serviceError (core::ErrorCode::notFound, "Track not found.");

    const int target = index + step;
    if (target < 0 || target >= siblings.size() || step == 0)
        return {};

    project.beginUndoStep (TRANS ("Move track"));
    // Going up inserts before the target, going down after it. In A, B, C, moving A by 1 lands
    // after B and gives B, A, C; inserting before B would change nothing.
    edit->moveTrack (track, te::TrackInsertPoint (*siblings[target], step < 0));
    return {};
}

// A null target means the end of the top level, also for a track that now sits in a folder.
core::Result<void> TrackService::moveTrackBefore (te::Track& track, te::Track* before)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    if (before == &track)
        return {};
    // Climbs from the target to the top level; meeting the moved track on the way means the target
    // lies inside it.
    if (before != nullptr)
        for (auto* folder = before->getParentFolderTrack(); folder != nullptr; folder = folder->getParentFolderTrack())
            if (folder == &track)
                return serviceError (core::ErrorCode::invalidRequest, "A folder cannot be placed inside itself.");

    project.beginUndoStep (TRANS ("Move track"));
    if (before != nullptr)
    {
        edit->moveTrack (track, te::TrackInsertPoint (*before, true));
        return {};
    }

    auto topLevel = organisableChildren (*edit, nullptr);
    // The moved track must not serve as its own predecessor, which would happen if it were already
    // last.
    topLevel.removeFirstMatchingValue (&track);
    edit->moveTrack (track, te::TrackInsertPoint (nullptr, topLevel.isEmpty() ? nullptr : topLevel.getLast()));
    return {};
}

// With a folder the track becomes its last child. With null it moves out by one level only, and a
// track already at the top level stays put.
core::Result<void> TrackService::moveIntoFolder (te::Track& track, te::FolderTrack* folder)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");

    if (folder == nullptr)
    {
        if (auto* parent = getParentFolder (track))
        {
            project.beginUndoStep (TRANS ("Move out of folder"));
            // Inserting after the parent gives the track the parent's level: out of F2 inside F1,
            // it lands behind F2 and still in F1.
            edit->moveTrack (track, te::TrackInsertPoint (*parent, false));
        }
        return {};
    }

    // The moved track comes first as the possible encloser, so a folder is refused both for itself
    // and for any folder within it.
    if (enclosesOrIs (track, *folder))
        return serviceError (core::ErrorCode::invalidRequest, "A folder cannot be placed inside itself.");

    project.beginUndoStep (TRANS ("Move into folder"));
    auto children = organisableChildren (*edit, folder);
    // A track already in this folder is dropped from the list, so it goes behind the other
    // children and not behind itself.
    children.removeFirstMatchingValue (&track);
    edit->moveTrack (track, te::TrackInsertPoint (folder, children.isEmpty() ? nullptr : children.getLast()));
    return {};
}

// The index counts in the flat list of audio tracks and is the position wanted after the move, so
// the track is taken out before the neighbours are looked up.
core::Result<void> TrackService::moveTrack (te::AudioTrack& track, int index)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");

    auto others = getAudioTracks();
    const int old = others.indexOf (&track);
    if (old < 0)
        return serviceError (core::ErrorCode::notFound, "Track not found.");
    others.remove (old);

    // Out-of-range values are clamped to the first or last place. Comparing with the old index
    // works because both describe a position in the full list.
    const int target = index < 0 ? 0 : std::min (index, others.size());
    if (target == old)
        return {};

    project.beginUndoStep (TRANS ("Move track"));
    if (others.isEmpty())
        return {};
    // In A, B, C, D, moving A to 2 leaves B, C, D and inserts after C, giving B, C, A, D. The
    // track joins the level of the neighbour it is placed beside.
    if (target > 0)
        edit->moveTrack (track, te::TrackInsertPoint (*others[target - 1], false));
    else
        edit->moveTrack (track, te::TrackInsertPoint (*others[0], true));
    return {};
}
} // namespace nq::services
