#pragma once

#include <juce_core/juce_core.h>

namespace nq::drums
{
/** Fixed notation in the classic locale, whatever the user's locale is. */
juce::String fixedText (double value, int decimals);
/** As a standard stream writes a double (six significant digits, no trailing zeros), in the classic locale. */
juce::String generalText (double value);
/** Rounds to the nearest integer, halves to even, as a decimal integer. */
juce::String roundedText (double value);
} // namespace nq::drums
