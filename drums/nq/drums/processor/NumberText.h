#pragma once

#include <juce_core/juce_core.h>

namespace nq::drums::numberText
{
/** Fixed notation in the classic locale, whatever the user's locale is. */
juce::String fixed (double value, int decimals);
/** As a standard stream writes a double (six significant digits, no trailing zeros), in the classic locale. */
juce::String general (double value);
/** Rounds to the nearest integer, halves to even, as a decimal integer. */
juce::String rounded (double value);
} // namespace nq::drums::numberText
