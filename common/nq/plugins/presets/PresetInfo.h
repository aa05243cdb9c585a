#pragma once

#include <juce_core/juce_core.h>

namespace nq::plugins::presets
{
/** One preset of a product: registered in code (factory) or a ".nqpreset" file of the user's. */
struct PresetInfo
{
    juce::String name; // a user preset's file name without extension
    juce::String category; // "User" for user presets, stored untranslated
    bool factory = false;
    juce::File file; // user presets only
    juce::String xml; // factory presets only; a user preset's file is read when it is loaded
};
} // namespace nq::plugins::presets
