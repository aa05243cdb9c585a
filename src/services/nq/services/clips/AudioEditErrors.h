#pragma once

#include "nq/core/Error.h"

namespace nq::services
{
/** The error of an audio edit asked of a clip that holds no audio. */
core::Error notAnAudioClip();
} // namespace nq::services
