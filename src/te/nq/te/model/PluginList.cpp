/*
 * Treats the PLUGIN children of an owner node as a chain and translates between chain positions
 * and child positions, since other kinds of children may sit between them. Nothing is cached:
 * queries scan the owner's children afresh. Inserting and removing go through the edit's undo
 * manager, and getPlugins asks the plug-in cache for the objects behind the nodes.
 */
#include "nq/te/model/PluginList.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/PluginCache.h"

namespace nq::te
{
PluginList::PluginList (Edit& e, const juce::ValueTree& ownerState) : edit (e), owner (ownerState) {}

juce::ValueTree PluginList::createPluginState (Edit& e, const juce::String& type)
{
    juce::ValueTree v (IDs::PLUGIN);
    v.setProperty (IDs::type, type, nullptr);
    e.createNewItemID().writeID (v, nullptr);
    return v;
}

int PluginList::size() const
{
    int n = 0;
    for (auto child : owner)
        if (child.hasType (IDs::PLUGIN))
            ++n;
    return n;
}

juce::ValueTree PluginList::getPluginState (int index) const
{
    int n = 0;
    // The counter advances only on PLUGIN children because the type test comes first. An index out
    // of range, negative included, yields an invalid tree.
    for (auto child : owner)
        if (child.hasType (IDs::PLUGIN) && n++ == index)
            return child;
    return {};
}

juce::Array<juce::ValueTree> PluginList::getPluginStates() const
{
    juce::Array<juce::ValueTree> result;
    for (auto child : owner)
        if (child.hasType (IDs::PLUGIN))
            result.add (child);
    return result;
}

juce::ReferenceCountedArray<Plugin> PluginList::getPlugins() const
{
    juce::ReferenceCountedArray<Plugin> result;
    for (auto& v : getPluginStates())
        if (auto p = edit.getPluginCache().getPluginFor (v))
            result.add (p);
    return result;
}

int PluginList::childIndexForChainIndex (int chainIndex) const
{
    // With children plug-in, clip, plug-in, other, chain index 1 gives child 2, and index 2 gives
    // child 3, just after the last plug-in. An owner without plug-ins gives -1, which addChild
    // takes as the end.
    int n = 0, lastPluginChild = -1;
    for (int i = 0; i < owner.getNumChildren(); ++i)
    {
        if (!owner.getChild (i).hasType (IDs::PLUGIN))
            continue;
        if (n++ == chainIndex)
            return i;
        lastPluginChild = i;
    }
    // past the end of the chain: right after the last entry, or at the end
    return lastPluginChild >= 0 ? lastPluginChild + 1 : -1;
}

juce::ValueTree PluginList::insertPlugin (const juce::ValueTree& pluginState, int index)
{
    jassert (pluginState.hasType (IDs::PLUGIN));
    // The plug-in cache looks objects up by id, so a node needs one before it joins the chain. It
    // is written outside the undo manager and stays after the insertion is undone.
    if (!pluginState.hasProperty (IDs::id))
    {
        juce::ValueTree node (pluginState); // shares the node
        edit.createNewItemID().writeID (node, nullptr);
    }
    auto childIndex = index < 0 ? childIndexForChainIndex (size()) : childIndexForChainIndex (index);
    owner.addChild (pluginState, childIndex, edit.getUndoManagerPtr());
    return pluginState;
}

Plugin::Ptr PluginList::insertPlugin (const Plugin::Ptr& plugin, int index, SelectionManager*)
{
    // A ValueTree node can have only one parent, so a plug-in already placed elsewhere is refused,
    // not moved.
    if (plugin == nullptr || plugin->state.getParent().isValid())
        return {};
    // The plug-in's own node goes in, so the cache goes on finding this same object for it.
    insertPlugin (plugin->state, index);
    return plugin;
}

void PluginList::removePlugin (const juce::ValueTree& pluginState)
{
    if (pluginState.getParent() == owner)
        owner.removeChild (pluginState, edit.getUndoManagerPtr());
}

int PluginList::indexOfType (const juce::String& type) const
{
    auto states = getPluginStates();
    for (int i = 0; i < states.size(); ++i)
        if (states[i][IDs::type].toString() == type)
            return i;
    return -1;
}

int PluginList::indexOf (const juce::ValueTree& pluginState) const { return getPluginStates().indexOf (pluginState); }
} // namespace nq::te
