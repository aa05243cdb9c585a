/*
 * Reads rack roles from the properties in each track's state on every call, so a changed property
 * shows at the next call without any notice.
 */
#include "nq/services/RackService.h"

#include "nq/services/TrackProperties.h"
#include "nq/services/TrackService.h"

#include <nq/te/AudioTrack.h>

namespace nq::services
{
namespace
{
const juce::Identifier rackOutputProperty { "nqRackOutput" };
} // namespace

RackService::RackService (ProjectService& projectService, TrackService& trackService)
    : project (projectService), tracks (trackService)
{
}

std::optional<RackRole> RackService::getRole (const te::AudioTrack& track) const
{
    // A missing property reads as empty text, which means the track belongs to no rack.
    const auto rackId = track.state[trackProperties::rack].toString();
    if (rackId.isEmpty())
        return std::nullopt;
    RackRole role;
    role.rackId = rackId;
    role.midi = track.state[trackProperties::rackRole].toString() == "midi"; // anything else is an output
    role.channel = (int)track.state.getProperty (trackProperties::rackChannel, 1);
    role.outputPair = (int)track.state.getProperty (rackOutputProperty, 0);
    return role;
}

te::AudioTrack* RackService::findOutputTrack (const juce::String& rackId, int pair) const
{
    // The MIDI check matters for pair 0: a MIDI track without a stored pair also reads as 0 and
    // would match.
    for (auto* track : tracks.getAudioTracks())
        if (const auto role = getRole (*track); role && role->rackId == rackId && !role->midi && role->outputPair == pair)
            return track;
    return nullptr;
}

// Pairs count from 0, outputs from 1: pair 2 gives 2 * 2 + 1 = 5 and 2 * 2 + 2 = 6, so "5+6".
juce::String RackService::pairName (int pair) { return juce::String (2 * pair + 1) + "+" + juce::String (2 * pair + 2); }
} // namespace nq::services
