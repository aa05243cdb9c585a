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

} // namespace nq::plugins
