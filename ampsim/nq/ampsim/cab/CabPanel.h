#pragma once

#include <juce_core/juce_core.h>

namespace nq::ampsim
{
/** "Mic 1: name.wav", or "Mic 1: recipe" without a file; translated. */
juce::String impulseResponseStatus (int mic, const juce::String& fileName);
} // namespace nq::ampsim
