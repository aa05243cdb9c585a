#pragma once

#include "nq/te/model/Plugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>

namespace nq::te
{
/** The plug-in objects of one edit, one per PLUGIN node, made on first use and kept
    while their node is part of the edit, so that a rebuilt playback plan runs the same
    instances with their state. Message thread only. */
class PluginCache
{
public:
    explicit PluginCache (Edit&);
    ~PluginCache();

    /** Makes a plug-in object for a node of a type this layer does not build itself; may return null. */
    using Factory = std::function<Plugin::Ptr (Edit&, const juce::ValueTree&)>;
    void setExternalPluginFactory (Factory f) { externalFactory = std::move (f); }

    /** The object of this PLUGIN node, made when it has none yet. Never null for a valid node. */
    Plugin::Ptr getPluginFor (const juce::ValueTree& pluginState);
    /** A new plug-in of the type, not yet in any chain (insert it with PluginList::insertPlugin);
        a hosted one ("vst") is made from the description. */
    Plugin::Ptr createNewPlugin (const juce::String& type, const juce::PluginDescription& description);

    /** The existing object with this id, or null. */
    Plugin::Ptr findPluginFor (EditItemID) const;

    /** Writes every plug-in's own state into its node (before the edit is saved). */
    void flushPluginStates();
    /** True when a plug-in holds a change of its own that its node does not show yet. */
    bool hasChangesOutsideTheTree() const;

    /** Drops the objects whose node has left the edit (plans that run them keep them alive). */
    void purgeUnused();

private:
    Edit& edit;
    std::map<EditItemID, Plugin::Ptr> plugins;
    Factory externalFactory;

    Plugin::Ptr createPlugin (const juce::ValueTree&);

    JUCE_DECLARE_NON_COPYABLE (PluginCache)
};
} // namespace nq::te
