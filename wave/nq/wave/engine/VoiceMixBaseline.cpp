// Built for plain x86-64, four lanes to a vector.
#define NQ_MIX_LANES 4
#include "nq/wave/engine/VoiceMixBody.h"

namespace nq::wave::engine
{
bool addVoiceToMixBaseline (const VoiceMixJob& job) noexcept { return addAny (job); }
} // namespace nq::wave::engine
