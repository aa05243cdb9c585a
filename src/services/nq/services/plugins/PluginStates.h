#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace nq::te
{
class Engine;
class Track;
} // namespace nq::te

namespace nq::services
{
/** Node property naming the plug-in's description (`juce::PluginDescription::createIdentifierString`). */
inline const juce::Identifier pluginIdentifierProperty { "identifier" };

/** The plug-in entry is an instrument: the known plug-in it names (`te::findKnownPlugin`) is one. */
bool isSynthPlugin (te::Engine&, const juce::ValueTree& pluginState);
/** The entry's display name: its "name", else the described plug-in's name. */
juce::String pluginName (te::Engine&, const juce::ValueTree& pluginState);
/** Any plug-in of the track's chain is an instrument. */
bool trackHasSynth (te::Track&);
} // namespace nq::services
