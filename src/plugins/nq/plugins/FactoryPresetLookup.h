#pragma once

#include "nq/plugins/FactoryPreset.h"

#include <functional>
#include <vector>

namespace nq::plugins
{

/** A copy of the factory presets stored for a plug-in name, in table order; empty when it has none
    or when no table is installed (the product plug-ins carry none). */
std::vector<FactoryPreset> factoryPresetsFor (const juce::String& pluginName);

/** A table of factory presets by plug-in name. */
using FactoryPresetProvider = std::function<std::vector<FactoryPreset> (const juce::String& pluginName)>;

/** Installs the table factoryPresetsFor reads: the DAW installs its built-in table, tests bring their
    own; an empty one leaves no table. Call it before plug-ins are created, on the message thread. */
void setFactoryPresetProvider (FactoryPresetProvider provider);

} // namespace nq::plugins
