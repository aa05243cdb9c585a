/*
 * Lists the built-in effects as catalogue rows, each pairing an identity with a factory. Building
 * the list calls the static info functions but creates no processor; that happens when a row's
 * factory is called. Rows come from catalogEntryOf, which needs a static info() and a default
 * constructor, except for the graphic equaliser, whose band count needs a helper of its own. The
 * order written here is the order in which the catalogue later reports its descriptions.
 */
#include "nq/plugins/effects/EffectEntries.h"

#include "nq/plugins/effects/dynamics/ClipperProcessor.h"
#include "nq/plugins/effects/dynamics/CompressorProcessor.h"
#include "nq/plugins/effects/delay/DelayProcessor.h"
#include "nq/plugins/effects/distortion/DistortionProcessor.h"
#include "nq/plugins/effects/dynamics/ChannelStripProcessor.h"
#include "nq/plugins/effects/reverb/ConvolutionReverbProcessor.h"
#include "nq/plugins/effects/filters/DynamicEqProcessor.h"
#include "nq/plugins/effects/dynamics/ExpanderProcessor.h"
#include "nq/plugins/effects/modulation/PitchShifterProcessor.h"
#include "nq/plugins/effects/modulation/RotaryProcessor.h"
#include "nq/plugins/effects/tools/TestGeneratorProcessor.h"
#include "nq/plugins/effects/tools/GainProcessor.h"
#include "nq/plugins/effects/filters/GraphicEqProcessor.h"
#include "nq/plugins/effects/filters/AutoFilterProcessor.h"
#include "nq/plugins/effects/distortion/BitcrusherProcessor.h"
#include "nq/plugins/effects/modulation/ChorusProcessor.h"
#include "nq/plugins/effects/modulation/FlangerProcessor.h"
#include "nq/plugins/effects/modulation/PhaserProcessor.h"
#include "nq/plugins/effects/modulation/TremoloProcessor.h"
#include "nq/plugins/effects/reverb/ReverbProcessor.h"
#include "nq/plugins/effects/tools/StereoEnhancerProcessor.h"
#include "nq/plugins/effects/dynamics/DeEsserProcessor.h"
#include "nq/plugins/effects/tools/MeterProcessor.h"
#include "nq/plugins/effects/distortion/TapeProcessor.h"
#include "nq/plugins/effects/dynamics/TransientShaperProcessor.h"
#include "nq/plugins/effects/tools/TunerProcessor.h"
#include "nq/plugins/effects/tools/TrimProcessor.h"
#include "nq/plugins/effects/delay/TubeDelayProcessor.h"
#include "nq/plugins/effects/dynamics/TubeCompressorProcessor.h"
#include "nq/plugins/effects/dynamics/DizoProcessor.h"
#include "nq/plugins/effects/filters/EqProcessor.h"
#include "nq/plugins/effects/dynamics/GateProcessor.h"
#include "nq/plugins/effects/dynamics/LimiterProcessor.h"
#include "nq/plugins/effects/dynamics/MultibandCompressorProcessor.h"

namespace nq::plugins
{

namespace
{
// One class serves several rows, told apart by the band count. The lambda keeps its own copy of
// bands, so the row made with 10 goes on creating ten-band processors whatever the other row was
// given. info (bands) must give a different unique id for each count:
// PluginCatalog::createInstance takes the first row that matches, so with equal ids the later row
// could never be created.
PluginCatalog::Entry graphicEqEntry (std::size_t bands)
{
    return { GraphicEqProcessor::info (bands), [bands] { return std::make_unique<GraphicEqProcessor> (bands); } };
}
} // namespace

std::vector<PluginCatalog::Entry> effectEntries()
{
    // A new effect needs its header above and a row here; its place in the list decides its place
    // in the descriptions. Its unique id must differ from those of the instruments and MIDI
    // effects too, because all families end up in one table that is searched from the top, with
    // the effects first.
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
