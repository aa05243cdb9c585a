#include "nq/services/BakeService.h"

#include "nq/services/ServiceError.h"

#include <nq/te/AudioTrack.h>

namespace nq::services
{
BakeState BakeService::getBakeState (const te::AudioTrack& track) const
{
    return { .canBake = !static_cast<bool> (track.state["nqFx"]) };
}

core::Result<void> BakeService::bakeInserts (te::AudioTrack&, int)
{
    return serviceError (core::ErrorCode::notAvailable, "Baking is not available in this version.");
}
} // namespace nq::services
