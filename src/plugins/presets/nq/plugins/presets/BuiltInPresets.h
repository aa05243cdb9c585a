#pragma once

#include "nq/plugins/FactoryPreset.h"

namespace nq::plugins::presets
{

/** The factory presets of the built-in plug-in of that exact name (case-sensitive), in table order;
    empty when it has none. The first call, from any thread, builds the table once; afterwards it is
    read-only and read without a lock. Returns a copy.
*/
std::vector<FactoryPreset> builtInPresetsFor (const juce::String& pluginName);

/** The eight curve presets of a graphic equaliser with that many bands (each sets band1..bandN). */
std::vector<FactoryPreset> graphicPresets (int bands);

/** How often the table has been built in this process: 1 after the first use, never more. */
int presetTableBuilds() noexcept;

} // namespace nq::plugins::presets
