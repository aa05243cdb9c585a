#include "nq/plugins/effects/EffectEntries.h"

#include "nq/plugins/effects/ClipperProcessor.h"
#include "nq/plugins/effects/CompressorProcessor.h"
#include "nq/plugins/effects/GainProcessor.h"
#include "nq/plugins/effects/GraphicEqProcessor.h"
#include "nq/plugins/effects/TrimProcessor.h"
#include "nq/plugins/effects/TubeCompressorProcessor.h"

namespace nq::plugins
{

namespace
{
template <typename Processor>
PluginCatalog::Entry entryOf()
{
    return { Processor::info(), []
             { return std::make_unique<Processor>(); } };
}

PluginCatalog::Entry graphicEqEntry (std::size_t bands)
{
    return { GraphicEqProcessor::info (bands), [bands]
             { return std::make_unique<GraphicEqProcessor> (bands); } };
}
}

std::optional<PluginCatalog::Entry> effectEntryFor (juce::int32 uniqueId)
{
    switch (uniqueId)
    {
        case 0x4E510001: return entryOf<GainProcessor>();
        case 0x4E51000D: return graphicEqEntry (10);
        case 0x4E51000E: return graphicEqEntry (30);
        case 0x4E510003: return entryOf<CompressorProcessor>();
        case 0x4E51000A: return entryOf<TubeCompressorProcessor>();
        case 0x4E510009: return entryOf<ClipperProcessor>();
        case 0x4E5100F0: return entryOf<TrimProcessor>();
        default: return std::nullopt;
    }
}

} // namespace nq::plugins
