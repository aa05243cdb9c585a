// Built with AVX2 and FMA enabled for this file only; called only after a CPU check.
#define NQ_MIX_LANES 8
#include "nq/wave/engine/VoiceMixBody.h"

namespace nq::wave::engine
{
bool addVoiceToMixAvx2 (const VoiceMixJob& job) noexcept { return addAny (job); }
} // namespace nq::wave::engine
