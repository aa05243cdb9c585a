#pragma once

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace nq::te
{
class Clip;
class Edit;

/** Where the clip's sound ends on the timeline: its end, or for an audio clip played at its
    speed the end of its source, whichever comes first (nothing plays past the source). */
double getAudibleEnd (const Clip& clip);

/** Where the last clip's sound ends: what a freeze, bake or whole-song export renders. Message thread. */
double getAudibleLength (const Edit& edit);

/** Disk space a render leaves free at the least, for the program and the system. */
constexpr std::int64_t renderDiskReserveBytes = std::int64_t (256) << 20;

/** An error naming both sizes unless `bytesNeeded` fits in `bytesFree` with the reserve to spare. */
core::Result<void> checkRenderFitsOnDisk (std::int64_t bytesNeeded, std::int64_t bytesFree, const juce::File& folder);
} // namespace nq::te
