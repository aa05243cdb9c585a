#pragma once

#include <juce_core/juce_core.h>

namespace nq::ui
{
/** The mark of a favourite in the browsers' lists: filled for a favourite, empty otherwise. */
inline juce::String favouriteStar (bool favourite)
{
    return juce::String (juce::CharPointer_UTF8 (favourite ? "\xe2\x98\x85" : "\xe2\x98\x86"));
}
} // namespace nq::ui
