#pragma once

#include "nq/plugins/FactoryPreset.h"

#include <map>
#include <utility>
#include <vector>

namespace nq::plugins::presets
{
/** The factory presets of the built-in plug-ins by Info name, filled once by the families below. */
using PresetTable = std::map<juce::String, std::vector<FactoryPreset>>;

/** Adds one plug-in's list to the table. */
struct PresetAdder
{
    PresetTable& presets;
    void operator() (const char* name, std::vector<FactoryPreset> list) const
    {
        presets.emplace (name, std::move (list));
    }
};

void addEqPresets (PresetTable&);
void addDynamicsPresets (PresetTable&);
void addTimePresets (PresetTable&);
void addInstrumentPresets (PresetTable&);
} // namespace nq::plugins::presets
