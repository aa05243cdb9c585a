#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace nq::plugins
{

/** One factory preset of a built-in plug-in: parameter ids with plain values in the parameter's own units. */
struct FactoryPreset
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> values;
};

/** A copy of the factory presets stored for a plug-in name, in table order; empty when it has none. */
std::vector<FactoryPreset> factoryPresetsFor (const juce::String& pluginName);

} // namespace nq::plugins
