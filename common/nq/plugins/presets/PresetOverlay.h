#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace nq::plugins::presets
{
/**
    A copy of a product's default state with a preset laid over it, as factory presets are built.
    `parameters` names parameters by id: each member sets the "value" of the child whose "id" it names; a name that
    matches no parameter is skipped, so a preset written for an older layout still loads. `properties` sets properties
    of the root; an object-valued one is stored as its JSON text. Either may be void. The defaults are not changed.
*/
juce::ValueTree layPresetOverDefaults (const juce::ValueTree& defaults, const juce::var& parameters,
                                       const juce::var& properties = {});
} // namespace nq::plugins::presets
