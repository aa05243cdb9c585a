/*
 * Decides whether a track, its clips or one of its plug-in entries may be edited, from the
 * individual freeze of the track and of the tracks its output leads to. The walk along the outputs
 * carries the clip check, the plug-in check and the choice of error text. Nothing is cached, so
 * each call reads the routing as it stands.
 */
#include "nq/services/mixing/BakeLock.h"

#include "nq/services/ServiceError.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/TrackFreeze.h"

namespace nq::services::bakeLock
{
namespace
{
const juce::Identifier pluginFrozenID { "frozen" };
constexpr int maxChainSteps = 64; // a routing loop must not hang the check
} // namespace

bool isBaked (const te::AudioTrack& track) { return te::isFrozen (track, te::FreezeType::individualFreeze); }

// With A feeding B, B feeding C and only C baked, A and B both give C, while C itself gives null.
te::AudioTrack* findBakedDestination (const te::AudioTrack& track)
{
    auto* destination = track.getOutput().getDestinationTrack();
    for (int step = 0; destination != nullptr && step < maxChainSteps; ++step)
    {
        if (isBaked (*destination))
            return destination;
        destination = destination->getOutput().getDestinationTrack();
    }
    return nullptr;
}

bool areClipsLocked (const te::AudioTrack& track) { return isBaked (track) || findBakedDestination (track) != nullptr; }

bool isPluginLocked (te::AudioTrack* ownerTrack, const juce::ValueTree& pluginState)
{
    if ((bool)pluginState[pluginFrozenID])
        return true;
    // Without an owner track the entry's own frozen flag alone decides.
    return ownerTrack != nullptr && findBakedDestination (*ownerTrack) != nullptr;
}

core::Error lockedError (const te::AudioTrack& track)
{
    // The group is tested first: for a track that is baked and also feeds a baked group, unbaking
    // the track alone would leave its clips locked.
    if (auto* group = findBakedDestination (track))
        return serviceError (core::ErrorCode::invalidRequest,
                             "\"{track}\" is baked into the group \"{group}\". To edit it, unbake it there.",
                             { { "track", track.getName() }, { "group", group->getName() } })
            .error();
    return serviceError (core::ErrorCode::invalidRequest,
                         "\"{track}\" is baked. To edit it, unbake it first (track header or inspector).",
                         { { "track", track.getName() } })
        .error();
}

core::Result<void> checkClipsUnlocked (const te::AudioTrack& track)
{
    if (areClipsLocked (track))
        return std::unexpected (lockedError (track));
    return {};
}
} // namespace nq::services::bakeLock
