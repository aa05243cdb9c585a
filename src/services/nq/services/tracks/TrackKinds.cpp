/*
 * Converts audio and folder tracks to their common base by implicit upcast, which needs the full
 * class definitions included here.
 */
#include "nq/services/tracks/TrackKinds.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/FolderTrack.h"

namespace nq::services
{
te::Track& asTrack (te::AudioTrack& track) noexcept { return track; }
te::Track& asTrack (te::FolderTrack& folder) noexcept { return folder; }
te::Track* asTrack (te::AudioTrack* track) noexcept { return track; }
te::Track* asTrack (te::FolderTrack* folder) noexcept { return folder; }
} // namespace nq::services
