/*
 * Sets the mute property of the listed tracks on construction and restores it on destruction,
 * looking each track up by ID again so that one removed in between is skipped.
 */
#include "nq/te/render/RenderTrackMuter.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/Track.h"
#include "nq/te/model/TrackUtilities.h"

namespace nq::te
{
ScopedTrackMuter::ScopedTrackMuter (Edit& e, const juce::Array<EditItemID>& trackIDs) : edit (e)
{
    for (auto id : trackIDs)
        if (auto* track = findTrackForID (edit, id))
        {
            // A missing property is stored as void, which tells the destructor to remove it again
            // instead of writing a value.
            previous.add ({ id, track->state.getProperty (IDs::mute) });
            track->state.setProperty (IDs::mute, true, nullptr);
        }
}

ScopedTrackMuter::~ScopedTrackMuter()
{
    for (auto& [id, value] : previous)
        if (auto* track = findTrackForID (edit, id))
        {
            if (value.isVoid())
                track->state.removeProperty (IDs::mute, nullptr);
            else
                track->state.setProperty (IDs::mute, value, nullptr);
        }
}
} // namespace nq::te
