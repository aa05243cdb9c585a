/*
 * Collects plug-ins that failed to load and audio clips whose file is absent or unreadable, as a
 * flat list of items ready to be described. Both searches run the same per-track check, one over a
 * track and its feeders, the other over the whole edit.
 */
#include "nq/te/model/MissingItems.h"

#include "nq/te/model/AudioClipBase.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/model/TrackFreeze.h"

namespace nq::te
{
namespace
{
void addMissingOf (const AudioTrack& track, std::vector<MissingItem>& found)
{
    // Nothing is merged: a file used by two clips is reported twice.
    for (auto* plugin : track.getPluginList().getPlugins())
        if (plugin->failedToLoad())
            found.push_back ({ MissingItem::Kind::plugin, track.getName(), plugin->getName(), plugin->getLoadError() });
    for (auto* clip : track.getClips())
        if (auto* audio = dynamic_cast<AudioClipBase*> (clip); audio != nullptr)
        {
            const auto file = audio->getOriginalFile();
            if (!file.existsAsFile())
                found.push_back ({ MissingItem::Kind::audioFile, track.getName(), file.getFullPathName(), {} });
            else if (!audio->getAudioFile().isValid()) // there, but heard as silence all the same
                found.push_back ({ MissingItem::Kind::audioFile, track.getName(), file.getFullPathName(),
                                   audio->getAudioFile().getReadProblem() });
        }
}
} // namespace

juce::String MissingItem::describe() const
{
    // A reason is what tells an unreadable file from a missing one here.
    if (kind == Kind::audioFile && reason.isNotEmpty())
        return "Audio file unreadable on \"" + trackName + "\": " + name + " (" + reason + ")";
    if (kind == Kind::audioFile)
        return "Audio file missing on \"" + trackName + "\": " + name;
    return "Plug-in missing on \"" + trackName + "\": " + name +
           (reason.isNotEmpty() ? " (" + reason + ")" : juce::String());
}

std::vector<MissingItem> findMissingItems (const AudioTrack& track)
{
    std::vector<MissingItem> found;
    // Feeders come first, so their items precede the track's own, and each item carries the name
    // of the track it was found on.
    for (auto* feeder : getTracksFeeding (track))
        addMissingOf (*feeder, found);
    addMissingOf (track, found);
    return found;
}

std::vector<MissingItem> findMissingItems (const Edit& edit)
{
    std::vector<MissingItem> found;
    for (auto* track : getAudioTracks (edit))
        addMissingOf (*track, found);
    return found;
}
} // namespace nq::te
