#pragma once

#include "nq/plugins/InternalPlugin.h"

#include <functional>
#include <memory>
#include <vector>

namespace nq::plugins
{

/** The DAW's forty built-in plug-ins: their descriptions without creating them, and their creation. */
class PluginCatalog
{
public:
    /** One row: the processor's identity and how to make one. */
    struct Entry
    {
        InternalPlugin::Info info;
        std::function<std::unique_ptr<juce::AudioPluginInstance>()> factory;
    };

    /** The table, built once on first use and never changed. */
    static const std::vector<Entry>& entries();

    /** One description per row, in table order, format "NQ". */
    static juce::Array<juce::PluginDescription> getDescriptions();

    /** True exactly when the description's format name is "NQ" (case-sensitive). */
    static bool isInternal (const juce::PluginDescription& description);

    /** A new processor for the row with the description's unique id; null for other formats and unknown ids. */
    static std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::PluginDescription& description);
};

/** The row of a processor class: its static info() and its default constructor. */
template <typename Processor>
PluginCatalog::Entry catalogEntryOf()
{
    return { Processor::info(), [] { return std::make_unique<Processor>(); } };
}

/** The rows in table order: the effects, the instruments, the MIDI effects (kept in their own file). */
std::vector<PluginCatalog::Entry> makeCatalogEntries();

} // namespace nq::plugins
