// The voice mix's one source, compiled once per instruction set (see VoiceMixBaseline.cpp and VoiceMixAvx2.cpp,
// which set NQ_MIX_LANES to their vector width). Internal linkage only.
#define NQ_BUILD_LANES NQ_MIX_LANES
#include "nq/wave/engine/BuildLanes.h"
#include "nq/wave/engine/VoiceMix.h"

#include <cmath>

namespace
{
Vf magnitude (Vf x) noexcept { return (Vf)((Vi)x & 0x7FFFFFFF); }

bool isSound (const float* left, const float* right, std::size_t n, std::size_t whole) noexcept
{
    const Vf limit = splat (250.0f);
    Vi sound = ~Vi {};
    for (std::size_t j = 0; j < whole; j += lanes)
        sound &= (magnitude (load (left + j)) <= limit) & (magnitude (load (right + j)) <= limit);
    bool all = true;
    for (std::size_t l = 0; l < lanes; ++l)
        all = all && sound[l] != 0;
    for (std::size_t j = whole; j < n; ++j)
        all = all && std::abs (left[j]) <= 250.0f && std::abs (right[j]) <= 250.0f;
    return all;
}

bool addAny (const nq::wave::engine::VoiceMixJob& given) noexcept
{
    // A copy of its own: the stores might otherwise reach the job, so its pointers would be read again for
    // every vector.
    const nq::wave::engine::VoiceMixJob job = given;
    const std::size_t n = job.length, whole = n - n % lanes;
    if (!isSound (job.outputLeft, job.outputRight, n, whole))
        return false;
    for (std::size_t j = 0; j < whole; j += lanes)
    {
        const Vf amplitude = load (job.amplitude + j);
        store (job.left + j, load (job.left + j) + rounded (load (job.outputLeft + j) * amplitude));
        store (job.right + j, load (job.right + j) + rounded (load (job.outputRight + j) * amplitude));
    }
    for (std::size_t j = whole; j < n; ++j)
    {
        job.left[j] += rounded (job.outputLeft[j] * job.amplitude[j]);
        job.right[j] += rounded (job.outputRight[j] * job.amplitude[j]);
    }
    return true;
}
} // namespace
