/*
 * Puts a MIDI track on one channel by changing its patch bay and its node together. Both checks
 * come before the undo step opens, so a refused call leaves the track as it was.
 */
#include "nq/services/mixing/PatchBayChannel.h"

#include "nq/services/project/ProjectService.h"
#include "nq/services/ServiceError.h"
#include "nq/services/tracks/TrackProperties.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/MidiPatchBayPlugin.h"

namespace nq::services
{
core::Result<void> setPatchBayChannel (ProjectService& project, te::AudioTrack& track, int channel)
{
    if (channel < 1 || channel > 16)
        return serviceError (core::ErrorCode::invalidRequest, "The MIDI channel must be between 1 and 16.");
    auto* bay = te::MidiPatchBayPlugin::findFirstOn (track);
    if (bay == nullptr)
        return serviceError (core::ErrorCode::failed, "The MIDI track no longer has a channel assignment.");
    project.beginUndoStep (TRANS ("MIDI channel"));
    bay->setAllSourcesTo (channel);
    // RackService::getRole reads the channel from this property, so it has to change whenever the
    // patch bay does.
    track.state.setProperty (trackProperties::rackChannel, channel, track.edit.getUndoManagerPtr());
    return {};
}
} // namespace nq::services
