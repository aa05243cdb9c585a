/*
 * Maps item ids to live plug-in objects and builds them on demand from the type stored in their
 * node. Lookups go through getPluginFor, which reuses an object only while it still views the same
 * node, and otherwise calls createPlugin. Being in the edit is decided by walking up the tree, and
 * that test limits purging, flushing and the check for unsaved changes.
 */
#include "nq/te/model/PluginCache.h"

#include "nq/te/model/FreezePointPlugin.h"

#include "nq/te/model/AuxSendPlugin.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/EngineBase.h"
#include "nq/te/model/LevelMeterPlugin.h"
#include "nq/te/model/MidiPatchBayPlugin.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/RackInstance.h"
#include "nq/te/model/VolumeAndPanPlugin.h"

namespace nq::te
{
namespace
{
/** Stands in for a plug-in that cannot be made here: passes audio, its node stays as it is. */
class UnavailablePlugin : public Plugin
{
public:
    using Plugin::Plugin;
    // The buffer is processed in place, so leaving it alone passes the audio through.
    void applyToBuffer (const PluginRenderContext&) override {}

private:
    void initialise (double, int) override {}
};

bool isInEdit (const juce::ValueTree& node, const juce::ValueTree& editState)
{
    // The walk covers nodes at any depth, such as a plug-in inside a rack. It starts at the
    // parent, so a detached node gives false.
    for (auto p = node.getParent(); p.isValid(); p = p.getParent())
        if (p == editState)
            return true;
    return false;
}
} // namespace

PluginCache::PluginCache (Edit& e) : edit (e) {}

PluginCache::~PluginCache() = default;

Plugin::Ptr PluginCache::getPluginFor (const juce::ValueTree& pluginState)
{
    if (!pluginState.hasType (IDs::PLUGIN))
        return {};
    auto id = EditItemID::fromID (pluginState);
    auto found = plugins.find (id);
    // The id alone is not enough: ValueTree equality means the same shared node, so a different
    // node carrying the same id gets its own object, which then replaces the old entry.
    if (found != plugins.end() && found->second->state == pluginState)
        return found->second;

    auto plugin = createPlugin (pluginState);
    plugins[id] = plugin;
    return plugin;
}

Plugin::Ptr PluginCache::findPluginFor (EditItemID id) const
{
    auto found = plugins.find (id);
    return found != plugins.end() ? found->second : Plugin::Ptr();
}

void PluginCache::purgeUnused()
{
    // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
    for (auto it = plugins.begin(); it != plugins.end();)
        if (!isInEdit (it->second->state, edit.state))
            it = plugins.erase (it);
        else
            ++it;
}

Plugin::Ptr PluginCache::createNewPlugin (const juce::String& type, const juce::PluginDescription& description)
{
    juce::ValueTree node;
    if (type == externalPluginTypeName)
        node = edit.engine.createExternalPluginState (description);
    else
    {
        node = juce::ValueTree (IDs::PLUGIN);
        node.setProperty (IDs::type, type, nullptr);
    }
    // The id must be written first, as the cache files the object under it and the plug-in reads
    // it once, in its constructor. Until the node is inserted into the edit, purgeUnused would
    // drop this entry.
    edit.createNewItemID().writeID (node, nullptr);
    return getPluginFor (node);
}

void PluginCache::flushPluginStates()
{
    // Detached nodes are skipped, since they are not saved with the edit.
    for (auto& entry : plugins)
        if (isInEdit (entry.second->state, edit.state))
            entry.second->flushPluginStateToValueTree();
}

bool PluginCache::hasChangesOutsideTheTree() const
{
    for (auto& entry : plugins)
        if (entry.second->hasChangesOutsideTheTree() && isInEdit (entry.second->state, edit.state))
            return true;
    return false;
}

Plugin::Ptr PluginCache::createPlugin (const juce::ValueTree& v)
{
    auto type = v[IDs::type].toString();
    if (type == VolumeAndPanPlugin::xmlTypeName)
        return new VolumeAndPanPlugin (edit, v);
    if (type == LevelMeterPlugin::xmlTypeName)
        return new LevelMeterPlugin (edit, v);
    if (type == AuxSendPlugin::xmlTypeName)
        return new AuxSendPlugin (edit, v);
    if (type == AuxReturnPlugin::xmlTypeName)
        return new AuxReturnPlugin (edit, v);
    if (type == externalPluginTypeName)
        return edit.engine.createExternalPlugin (edit, v);
    if (type == FreezePointPlugin::xmlTypeName)
        return new FreezePointPlugin (edit, v);
    if (type == RackInstance::xmlTypeName)
        return new RackInstance (edit, v);
    if (type == MidiPatchBayPlugin::xmlTypeName)
        return new MidiPatchBayPlugin (edit, v);
    // The factory is asked after the built-in types, so it cannot replace them. A null answer
    // falls through to the pass-through object.
    if (externalFactory)
        if (auto p = externalFactory (edit, v))
            return p;
    return new UnavailablePlugin (edit, v);
}
} // namespace nq::te
