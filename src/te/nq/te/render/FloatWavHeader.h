#pragma once

#include <juce_core/juce_core.h>

namespace nq::te
{
/** Gives a finished 32-bit float WAV file of one or two channels the extensible format chunk with
    the float sub-format, which readers expect of floating-point WAV files (the framework writes
    the short chunk for mono and stereo). Rewrites the header in place, in the padding the
    framework leaves for it; any other file, or one laid out otherwise, stays as it is. False only
    when the file could not be rewritten. */
bool completeFloatWavHeader (const juce::File& file);
} // namespace nq::te
