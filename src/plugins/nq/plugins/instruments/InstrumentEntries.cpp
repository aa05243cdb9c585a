/*
 * Matches a plug-in id to a row that pairs the processor's description with a factory, whose
 * lambda builds a new processor at each call.
 */
#include "nq/plugins/instruments/InstrumentEntries.h"

#include "nq/plugins/instruments/SamplerProcessor.h"
#include "nq/plugins/instruments/SubtractiveSynthProcessor.h"

namespace nq::plugins
{

std::optional<PluginCatalog::Entry> instrumentEntryFor (juce::int32 uniqueId)
{
    if (uniqueId == 0x4E510101)
        return PluginCatalog::Entry { SubtractiveSynthProcessor::info(), []
                                      { return std::make_unique<SubtractiveSynthProcessor>(); } };

    if (uniqueId == 0x4E510102)
        return PluginCatalog::Entry { SamplerProcessor::info(), []
                                      { return std::make_unique<SamplerProcessor>(); } };

    // An unmatched id, zero included, is an ordinary empty result, not an error.
    return std::nullopt;
}

} // namespace nq::plugins
