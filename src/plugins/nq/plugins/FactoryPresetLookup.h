#pragma once

#include "nq/plugins/FactoryPreset.h"

#include <functional>
#include <vector>

namespace nq::plugins
{

/** A copy of the factory presets stored for a plug-in name, in table order; empty when it has none.
    Asks the installed provider when there is one, else the built-in table. */
std::vector<FactoryPreset> factoryPresetsFor (const juce::String& pluginName);

/** A table of factory presets by plug-in name. */
using FactoryPresetProvider = std::function<std::vector<FactoryPreset> (const juce::String& pluginName)>;

/** Installs the table factoryPresetsFor reads (tests bring their own); an empty one restores the
    built-in table. Call it before plug-ins are created, on the message thread. */
void setFactoryPresetProvider (FactoryPresetProvider provider);

} // namespace nq::plugins
