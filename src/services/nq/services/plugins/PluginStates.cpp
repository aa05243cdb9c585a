/*
 * Answers questions about plug-ins from their saved state trees alone, by looking up the
 * description each one names in the engine's known-plug-in list, so no plug-in has to be
 * instantiated.
 */
#include "nq/services/plugins/PluginStates.h"

#include "nq/te/model/Edit.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/hosting/KnownPlugins.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/model/Track.h"

namespace nq::services
{
namespace
{
std::unique_ptr<juce::PluginDescription> describe (te::Engine& engine, const juce::ValueTree& pluginState)
{
    // An entry that names no plug-in is not looked up at all; the callers treat null as "not
    // known".
    if (pluginState[pluginIdentifierProperty].toString().isEmpty())
        return {};
    return te::findKnownPlugin (engine.getPluginManager().knownPluginList, te::StoredPlugin::fromState (pluginState));
}
} // namespace

bool isSynthPlugin (te::Engine& engine, const juce::ValueTree& pluginState)
{
    const auto description = describe (engine, pluginState);
    // A plug-in missing from the known list counts as no instrument, so trackHasSynth can change
    // its answer after a scan.
    return description != nullptr && description->isInstrument;
}

juce::String pluginName (te::Engine& engine, const juce::ValueTree& pluginState)
{
    // The stored name wins, so an entry keeps its name even when its plug-in is no longer known.
    const auto stored = pluginState[te::IDs::name].toString();
    if (stored.isNotEmpty())
        return stored;
    const auto description = describe (engine, pluginState);
    return description != nullptr ? description->name : juce::String();
}

bool trackHasSynth (te::Track& track)
{
    for (const auto& plugin : track.getPluginList().getPluginStates())
        if (isSynthPlugin (te::getEngine (track.edit), plugin))
            return true;
    return false;
}
} // namespace nq::services
