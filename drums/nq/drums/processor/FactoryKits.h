#pragma once

#include "nq/plugins/presets/PresetManager.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace nq::drums
{
/** Finds a compiled-in resource by name; null data when there is none. */
using ResourceLookup = std::function<const char*(const char* name, int& size)>;

/** Turns the kit list and kit files into factory presets: each kit is the default tree with the
    kit's values set. Missing or malformed entries are skipped; the rest still register. */
void registerFactoryKits (plugins::presets::PresetManager& presets, const juce::ValueTree& defaultState,
                          const ResourceLookup& lookup);

/** The kits compiled into the plug-in. */
ResourceLookup builtInKits();
} // namespace nq::drums
