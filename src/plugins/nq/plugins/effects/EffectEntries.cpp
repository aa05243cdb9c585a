/*
 * Maps a plug-in's numeric id to a catalogue entry, which pairs the processor's description with a
 * factory for new instances. The switch picks the processor class, and two small helpers build the
 * entry: one for classes made without arguments, one for the graphic equaliser, which needs its
 * band count. Nothing is cached, so each lookup builds a fresh entry, and the helpers leave
 * constructing the processor to the factory.
 */
#include "nq/plugins/effects/EffectEntries.h"

#include "nq/plugins/effects/ClipperProcessor.h"
#include "nq/plugins/effects/CompressorProcessor.h"
#include "nq/plugins/effects/DelayProcessor.h"
#include "nq/plugins/effects/DistortionProcessor.h"
#include "nq/plugins/effects/ExtraProcessors/ChannelStripProcessor.h"
#include "nq/plugins/effects/ExtraProcessors/ConvolutionReverbProcessor.h"
#include "nq/plugins/effects/ExtraProcessors/DynamicEqProcessor.h"
#include "nq/plugins/effects/ExtraProcessors/ExpanderProcessor.h"
#include "nq/plugins/effects/ExtraProcessors/PitchShifterProcessor.h"
#include "nq/plugins/effects/ExtraProcessors/RotaryProcessor.h"
#include "nq/plugins/effects/ExtraProcessors/TestGeneratorProcessor.h"
#include "nq/plugins/effects/GainProcessor.h"
#include "nq/plugins/effects/GraphicEqProcessor.h"
#include "nq/plugins/effects/ModulationProcessors/AutoFilterProcessor.h"
#include "nq/plugins/effects/ModulationProcessors/BitcrusherProcessor.h"
#include "nq/plugins/effects/ModulationProcessors/ChorusProcessor.h"
#include "nq/plugins/effects/ModulationProcessors/FlangerProcessor.h"
#include "nq/plugins/effects/ModulationProcessors/PhaserProcessor.h"
#include "nq/plugins/effects/ModulationProcessors/TremoloProcessor.h"
#include "nq/plugins/effects/ReverbProcessor.h"
#include "nq/plugins/effects/StereoEnhancerProcessor.h"
#include "nq/plugins/effects/ToolProcessors/DeEsserProcessor.h"
#include "nq/plugins/effects/ToolProcessors/MeterProcessor.h"
#include "nq/plugins/effects/ToolProcessors/TapeProcessor.h"
#include "nq/plugins/effects/ToolProcessors/TransientShaperProcessor.h"
#include "nq/plugins/effects/ToolProcessors/TunerProcessor.h"
#include "nq/plugins/effects/TrimProcessor.h"
#include "nq/plugins/effects/TubeDelayProcessor.h"
#include "nq/plugins/effects/TubeCompressorProcessor.h"
#include "nq/plugins/effects/dynamics/DizoProcessor.h"
#include "nq/plugins/effects/dynamics/EqProcessor.h"
#include "nq/plugins/effects/dynamics/GateProcessor.h"
#include "nq/plugins/effects/dynamics/LimiterProcessor.h"
#include "nq/plugins/effects/dynamics/MultibandCompressorProcessor.h"

namespace nq::plugins
{

namespace
{
// Processor must offer a static info() and a constructor that takes no arguments. The description
// is taken at once, without an instance, while the lambda makes a new, separately owned processor
// each time it is called.
template <typename Processor>
PluginCatalog::Entry entryOf()
{
    return { Processor::info(), []
             { return std::make_unique<Processor>(); } };
}

// One class serves several rows, so the band count goes both into the description and into the
// factory. The two must agree, or a row would describe one size and create another. The lambda
// keeps the count by value because it runs after this function has returned.
PluginCatalog::Entry graphicEqEntry (std::size_t bands)
{
    return { GraphicEqProcessor::info (bands), [bands]
             { return std::make_unique<GraphicEqProcessor> (bands); } };
}
}

// A new effect needs its include above and a case here; until then its id gives an empty result,
// which a caller must check before using the entry.
std::optional<PluginCatalog::Entry> effectEntryFor (juce::int32 uniqueId)
{
    // The order of the cases carries no meaning, but each id may appear only once, since a
    // repeated label does not compile. A label must also equal the id in its processor's own
    // info(), which the compiler does not check: ChorusProcessor::info() holds 0x4E510011, the
    // label that selects it below.
    switch (uniqueId)
    {
        case 0x4E510001: return entryOf<GainProcessor>();
        case 0x4E510002: return entryOf<EqProcessor>();
        case 0x4E510004: return entryOf<LimiterProcessor>();
        case 0x4E51000B: return entryOf<MultibandCompressorProcessor>();
        case 0x4E51000C: return entryOf<DizoProcessor>();
        case 0x4E510008: return entryOf<GateProcessor>();
        // This id and the next share a class and differ only in size: 0x4E51000E, for example,
        // gives info (30) now and GraphicEqProcessor (30) whenever its factory is called.
        case 0x4E51000D: return graphicEqEntry (10);
        case 0x4E51000E: return graphicEqEntry (30);
        case 0x4E510003: return entryOf<CompressorProcessor>();
        case 0x4E51000A: return entryOf<TubeCompressorProcessor>();
        case 0x4E510009: return entryOf<ClipperProcessor>();
        case 0x4E5100F0: return entryOf<TrimProcessor>();
        case 0x4E510007: return entryOf<DelayProcessor>();
        case 0x4E510011: return entryOf<ChorusProcessor>();
        case 0x4E510012: return entryOf<FlangerProcessor>();
        case 0x4E510013: return entryOf<PhaserProcessor>();
        case 0x4E510014: return entryOf<TremoloProcessor>();
        case 0x4E510015: return entryOf<AutoFilterProcessor>();
        case 0x4E510016: return entryOf<BitcrusherProcessor>();
        case 0x4E510018: return entryOf<TransientShaperProcessor>();
        case 0x4E510019: return entryOf<TapeProcessor>();
        case 0x4E510010: return entryOf<StereoEnhancerProcessor>();
        case 0x4E51001C: return entryOf<ExpanderProcessor>();
        case 0x4E51001E: return entryOf<RotaryProcessor>();
        case 0x4E510020: return entryOf<TestGeneratorProcessor>();
        case 0x4E51000F: return entryOf<TubeDelayProcessor>();
        case 0x4E51001F: return entryOf<PitchShifterProcessor>();
        case 0x4E510005: return entryOf<DistortionProcessor>();
        case 0x4E510006: return entryOf<ReverbProcessor>();
        case 0x4E51001A: return entryOf<TunerProcessor>();
        case 0x4E510017: return entryOf<DeEsserProcessor>();
        case 0x4E51001B: return entryOf<MeterProcessor>();
        case 0x4E51001D: return entryOf<DynamicEqProcessor>();
        case 0x4E510021: return entryOf<ChannelStripProcessor>();
        case 0x4E510022: return entryOf<ConvolutionReverbProcessor>();
        default: return std::nullopt;
    }
}

} // namespace nq::plugins
