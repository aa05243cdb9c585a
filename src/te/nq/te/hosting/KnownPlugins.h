#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace nq::te
{
/** What a stored reference to a plug-in (an edit's plug-in node, a preset, a library entry)
    says the plug-in is. The identifier string holds a hash of the plug-in file's path, so the
    same plug-in installed elsewhere (another user, another machine) has another identifier;
    its format, unique id and name stay. */
struct StoredPlugin
{
    juce::String identifier;
    juce::String format; // empty: the reference names no format to match by
    int uniqueId = 0;
    juce::String name;

    /** Format, unique id and name read from the identifier string itself
        ("<format>-<name>-<path hash>-<unique id in hex>"); only the identifier when it is of
        another shape. */
    static StoredPlugin fromIdentifier (const juce::String& identifier);
    /** A hosted plug-in's node: its identifier, format, unique id and name properties (the
        parts the node lacks are read from its identifier). */
    static StoredPlugin fromState (const juce::ValueTree& pluginState);
};

/** The known plug-in a stored reference names: the one of its identifier string, else the one of
    its format and unique id (of several, the one of its name), as hosts find a plug-in that was
    moved. Null when none is known. Message thread. */
std::unique_ptr<juce::PluginDescription> findKnownPlugin (const juce::KnownPluginList&, const StoredPlugin&);

/** Whether the description is the plug-in the reference names, by the same rule. */
bool isStoredPlugin (const juce::PluginDescription&, const StoredPlugin&);
} // namespace nq::te
