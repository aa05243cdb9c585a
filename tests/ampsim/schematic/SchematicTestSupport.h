#pragma once

#include <juce_core/juce_core.h>

namespace nq::ampsim::test
{
/** A text written in the source as UTF-8 ("Ω", "µF"). */
inline juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }
} // namespace nq::ampsim::test
