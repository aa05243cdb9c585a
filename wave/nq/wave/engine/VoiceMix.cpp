/*
 * Sends a voice's mix job to the AVX2 or the baseline build, as activeKernelPath() says.
 */
#include "nq/wave/engine/VoiceMix.h"

#include "nq/wave/engine/UnisonKernel.h"

namespace nq::wave::engine
{
bool addVoiceToMix (const VoiceMixJob& job) noexcept
{
    return activeKernelPath() == KernelPath::avx2 ? addVoiceToMixAvx2 (job) : addVoiceToMixBaseline (job);
}
} // namespace nq::wave::engine
