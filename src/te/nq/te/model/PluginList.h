#pragma once

#include "nq/te/model/Plugin.h"

#include <juce_data_structures/juce_data_structures.h>

namespace nq::te
{
class Edit;

/** The plug-in chain of a track as state: its PLUGIN children in chain order.
    Plug-in objects that process audio are built over these nodes by the playback
    layer; here the entries are only read, inserted, moved and removed. */
class PluginList
{
public:
    PluginList (Edit&, const juce::ValueTree& ownerState);

    /** Plug-in types this layer creates itself. */
    static inline const juce::String volumeAndPanType { "volume" };
    static inline const juce::String levelMeterType { "level" };

    /** A new PLUGIN node of the given type with a fresh id. */
    static juce::ValueTree createPluginState (Edit&, const juce::String& type);

    int size() const;
    juce::ValueTree getPluginState (int index) const;
    juce::Array<juce::ValueTree> getPluginStates() const;
    /** The plug-in objects of the entries, in chain order (made by the edit's plug-in cache). */
    juce::ReferenceCountedArray<Plugin> getPlugins() const;

    /** Inserts a PLUGIN node at this chain index (-1 = the end); returns the node. */
    juce::ValueTree insertPlugin (const juce::ValueTree& pluginState, int index);
    /** Inserts a plug-in made by the cache; returns it, or null when it is already in a chain. */
    Plugin::Ptr insertPlugin (const Plugin::Ptr& plugin, int index, class SelectionManager* = nullptr);
    void removePlugin (const juce::ValueTree& pluginState);
    /** Chain index of the first entry of that type, or -1. */
    int indexOfType (const juce::String& type) const;
    int indexOf (const juce::ValueTree& pluginState) const;

private:
    Edit& edit;
    juce::ValueTree owner;

    int childIndexForChainIndex (int chainIndex) const;
};
} // namespace nq::te
