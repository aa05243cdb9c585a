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
PluginCatalog::Entry graphicEqEntry (std::size_t bands)
{
    return { GraphicEqProcessor::info (bands), [bands]
             { return std::make_unique<GraphicEqProcessor> (bands); } };
}
} // namespace

std::vector<PluginCatalog::Entry> effectEntries()
{
    return {
        catalogEntryOf<GainProcessor>(),
        catalogEntryOf<EqProcessor>(),
        graphicEqEntry (10),
        graphicEqEntry (30),
        catalogEntryOf<CompressorProcessor>(),
        catalogEntryOf<TubeCompressorProcessor>(),
        catalogEntryOf<MultibandCompressorProcessor>(),
        catalogEntryOf<LimiterProcessor>(),
        catalogEntryOf<ClipperProcessor>(),
        catalogEntryOf<DizoProcessor>(),
        catalogEntryOf<DistortionProcessor>(),
        catalogEntryOf<GateProcessor>(),
        catalogEntryOf<DelayProcessor>(),
        catalogEntryOf<TubeDelayProcessor>(),
        catalogEntryOf<ReverbProcessor>(),
        catalogEntryOf<ChorusProcessor>(),
        catalogEntryOf<FlangerProcessor>(),
        catalogEntryOf<PhaserProcessor>(),
        catalogEntryOf<TremoloProcessor>(),
        catalogEntryOf<AutoFilterProcessor>(),
        catalogEntryOf<BitcrusherProcessor>(),
        catalogEntryOf<DeEsserProcessor>(),
        catalogEntryOf<TransientShaperProcessor>(),
        catalogEntryOf<TapeProcessor>(),
        catalogEntryOf<TunerProcessor>(),
        catalogEntryOf<MeterProcessor>(),
        catalogEntryOf<ExpanderProcessor>(),
        catalogEntryOf<DynamicEqProcessor>(),
        catalogEntryOf<RotaryProcessor>(),
        catalogEntryOf<PitchShifterProcessor>(),
        catalogEntryOf<ChannelStripProcessor>(),
        catalogEntryOf<ConvolutionReverbProcessor>(),
        catalogEntryOf<TestGeneratorProcessor>(),
        catalogEntryOf<StereoEnhancerProcessor>(),
        catalogEntryOf<TrimProcessor>(),
    };
}

} // namespace nq::plugins
