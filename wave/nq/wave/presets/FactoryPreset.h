#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace nq::wave::presets
{
/** One factory preset: what the library browses and the parameter values it sets (the rest keep their defaults). */
struct FactoryPreset
{
    std::string name;
    std::string category;
    std::vector<std::string> tags;
    std::array<std::string, 4> macroNames;
    std::vector<std::pair<std::string, float>> values; // ends with "master.volume"
};

/** One modulation route: source and target numbers of the modulation matrix and an amount -1..1. */
struct Route
{
    std::int32_t source;
    std::int32_t target;
    float amount;
};

/** The process-wide table, built once on first use (thread-safe). */
const std::vector<FactoryPreset>& factoryPresets();

/** The categories of the table in the order of their first use (built once, thread-safe). */
const juce::StringArray& factoryCategories();

/** Every tag of the table once (compared with case), in natural order (built once, thread-safe). */
const juce::StringArray& factoryTags();

/** Builds the table afresh; its one caller is factoryPresets. */
std::vector<FactoryPreset> buildPresets();
} // namespace nq::wave::presets
