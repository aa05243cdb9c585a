/*
 * Runs the shared unison loop as compiled for the baseline instruction set.
 */
#include "nq/wave/engine/UnisonKernelBody.h"

namespace nq::wave::engine
{
void renderUnisonBaseline (const UnisonJob& job) noexcept { renderAny (job); }
} // namespace nq::wave::engine
