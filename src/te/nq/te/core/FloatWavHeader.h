#pragma once

#include <juce_core/juce_core.h>

namespace nq::te
{
/** Gives a finished 32-bit float WAV file the format chunk other programs read without a warning:
    18 bytes with an empty extension (cbSize 0), followed by the fact chunk with the frame count that
    every non-PCM WAV should carry (the framework writes a 16-byte chunk, which sox and others flag).
    Rewrites the header in place, in the padding the framework leaves for it; any other file, or one
    laid out otherwise, stays as it is. False only when the file could not be rewritten. */
bool completeFloatWavHeader (const juce::File& file);
} // namespace nq::te
