/*
 * Supplies the table of effects that shared tests loop over, and helpers that read a plugin's
 * meters without the test knowing its class. A row gives the identity and expected properties of
 * one effect, plus a function that puts it into a neutral state. A test creates the plugin by
 * uniqueId, applies makeNeutral and then compares output with input, using the row's tolerance and
 * settling time. The meter helpers find the concrete processor by dynamic_cast, and reductionsOf
 * narrows what metersOf returns.
 */
#pragma once

#include "EffectTesting.h"

#include "nq/plugins/effects/dynamics/ClipperProcessor.h"
#include "nq/plugins/effects/dynamics/CompressorProcessor.h"
#include "nq/plugins/effects/dynamics/ChannelStripProcessor.h"
#include "nq/plugins/effects/filters/DynamicEqProcessor.h"
#include "nq/plugins/effects/dynamics/ExpanderProcessor.h"
#include "nq/plugins/effects/dynamics/DeEsserProcessor.h"
#include "nq/plugins/effects/tools/MeterProcessor.h"
#include "nq/plugins/effects/tools/StereoEnhancerProcessor.h"
#include "nq/plugins/effects/dynamics/TubeCompressorProcessor.h"
#include "nq/plugins/effects/dynamics/DizoProcessor.h"
#include "nq/plugins/effects/dynamics/GateProcessor.h"
#include "nq/plugins/effects/dynamics/LimiterProcessor.h"
#include "nq/plugins/effects/dynamics/MultibandCompressorProcessor.h"

#include <cmath>
#include <functional>
#include <vector>

/** The built-in dynamics and EQ effects that exist, as one table the shared checks run over. */
namespace nq::test::effects
{

// The rows below fill this aggregate by position, and the members with defaults may be left off at
// the end. Inserting or reordering members shifts the meaning of the existing rows, so add new
// ones last, with a default.
struct EffectRow
{
    juce::int32 uniqueId;
    const char* name;
    const char* category;
    bool sidechain;
    int parameterCount;
    std::function<void (nq::plugins::InternalPlugin&)> makeNeutral; // settings under which it only delays
    // In samples: 240 at 48 kHz are 5 ms, which is what the compressor row sets as its lookahead.
    int latencyAt48k; // under those settings
    // Comparison starts at the later of this and the latency. The gain row uses 960 samples, 20 ms
    // at 48 kHz.
    int settleSamples = 0; // samples before the output is the input
    bool scalesAllChannels = false;
    // Largest absolute difference allowed per sample. The stereo enhancer and the dynamic EQ rows
    // allow 1.0e-6; the others keep 0.
    float neutralTolerance = 0.0f; // 0: bit for bit
    // The tube delay row computes this as a decay: ln(0.001) / ln(0.4) is about 7.54 repeats until
    // a factor of 0.4 each has fallen to a thousandth; one more is added, and the sum times 0.375
    // gives about 3.2.
    double tailBeforeAudio = 0.0;
};

inline const std::vector<EffectRow>& effectRows()
{
    // Built on the first call and shared from then on, so references to rows stay valid for the
    // rest of the run. Being const, the table cannot be altered by one test for the next.
    static const std::vector<EffectRow> rows {
        { 0x4E510001, "NQ Gain", "Utility", false, 1, [] (auto&) {}, 0, 960, true },
        { 0x4E51000D, "NQ Graphic EQ 10", "EQ", false, 11, [] (auto&) {}, 0 },
        { 0x4E51000E, "NQ Graphic EQ 30", "EQ", false, 31, [] (auto&) {}, 0 },
        { 0x4E510003, "NQ Compressor", "Dynamik", true, 11,
          [] (auto& p)
          {
              // With no wet signal the output is the dry input, yet the lookahead still delays it:
              // that is the 240 samples this row expects.
              setPlain (p, "mix", 0.0f);
              setPlain (p, "lookahead", 5.0f);
          },
          240 },
        { 0x4E51000A, "NQ Tube Compressor", "Dynamik", true, 10, [] (auto& p) { setPlain (p, "mix", 0.0f); }, 35 },
        { 0x4E510009, "NQ Clipper", "Dynamik", false, 5,
          [] (auto& p)
          {
              // Both at 0 still leave a delay: the row expects 43 samples of latency.
              setPlain (p, "oversampling", 0.0f);
              setPlain (p, "softness", 0.0f);
          },
          43 },
        { 0x4E5100F0, "NQ Trim", "Kanal", false, 2, [] (auto&) {}, 0 },
        { 0x4E510002, "NQ EQ", "EQ", false, 55, [] (auto&) {}, 0 },
        { 0x4E51000B, "NQ Multiband Compressor", "Dynamik", true, 33, [] (auto&) {}, 0 }, // all-pass sum: its own test
        { 0x4E510004, "NQ Limiter", "Dynamik", false, 5, [] (auto&) {}, 240 },
        { 0x4E51000C, "NQ Dizo", "Dynamik", false, 2, [] (auto& p) { setPlain (p, "amount", 0.0f); }, 0 },
        { 0x4E510008, "NQ Gate", "Dynamik", true, 7, [] (auto& p) { setPlain (p, "range", 0.0f); }, 0 },
        { 0x4E510007, "NQ Delay", "Raum", false, 12, [] (auto& p) { setPlain (p, "mix", 0.0f); }, 0 },
        { 0x4E510011, "NQ Chorus", "Modulation", false, 5, [] (auto& p) { setPlain (p, "mix", 0.0f); }, 0 },
        { 0x4E510012, "NQ Flanger", "Modulation", false, 6, [] (auto& p) { setPlain (p, "mix", 0.0f); }, 0 },
        { 0x4E510013, "NQ Phaser", "Modulation", false, 7, [] (auto& p) { setPlain (p, "mix", 0.0f); }, 0 },
        { 0x4E510014, "NQ Tremolo", "Modulation", false, 6, [] (auto& p) { setPlain (p, "depth", 0.0f); }, 0 },
        { 0x4E510015, "NQ Auto Filter", "Filter", false, 10, [] (auto& p) { setPlain (p, "mix", 0.0f); }, 0 },
        { 0x4E510016, "NQ Bitcrusher", "Verzerrung", false, 3, [] (auto& p) { setPlain (p, "mix", 0.0f); }, 0 },
        { 0x4E510018, "NQ Transient Shaper", "Dynamik", false, 3, [] (auto&) {}, 0 },
        { 0x4E510019, "NQ Tape", "Verzerrung", false, 6, [] (auto& p) { setPlain (p, "mix", 0.0f); }, 41 },
        { 0x4E510010, "NQ Stereo Enhancer", "Utility", false, 4, [] (auto&) {}, 0, 0, false, 1.0e-6f },
        { 0x4E51001C, "NQ Expander", "Dynamik", true, 6, [] (auto& p) { setPlain (p, "ratio", 1.0f); }, 0 },
        { 0x4E51001E, "NQ Rotary", "Modulation", false, 6, [] (auto& p) { setPlain (p, "mix", 0.0f); }, 0 },
        { 0x4E510020, "NQ Test Generator", "Utility", false, 5, [] (auto&) {}, 0 },
        { 0x4E51001A, "NQ Tuner", "Utility", false, 2, [] (auto&) {}, 0 },
        { 0x4E510006, "NQ Reverb", "Raum", false, 15, [] (auto& p) { setPlain (p, "mix", 0.0f); }, 0, 0, false, 0.0f,
          2.02 },
        { 0x4E510005, "NQ Distortion", "Verzerrung", false, 5, [] (auto& p) { setPlain (p, "mix", 0.0f); }, 3 },
        { 0x4E51001F, "NQ Pitch Shifter", "Modulation", false, 5, [] (auto& p) { setPlain (p, "mix", 0.0f); }, 0 },
        { 0x4E51000F, "NQ Tube Delay", "Raum", false, 8, [] (auto& p) { setPlain (p, "mix", 0.0f); }, 0, 0, false, 0.0f,
          (1.0 + std::log (0.001) / std::log (0.4)) * 0.375 },
        { 0x4E510017, "NQ De-Esser", "Dynamik", false, 4, [] (auto& p) { setPlain (p, "range", 0.0f); }, 0 },
        { 0x4E51001B, "NQ Meter", "Utility", false, 0, [] (auto&) {}, 0 },
        { 0x4E51001D, "NQ Dynamic EQ", "EQ", false, 24, [] (auto&) {}, 0, 0, false, 1.0e-6f },
        { 0x4E510021, "NQ Channel Strip", "Dynamik", false, 25, [] (auto& p) { setPlain (p, "compThreshold", 0.0f); },
          240 },
        { 0x4E510022, "NQ Convolution Reverb", "Raum", false, 4, [] (auto& p) { setPlain (p, "mix", 0.0f); }, 0 },
    };
    return rows;
}

/** Every meter value a processor publishes, in a fixed order; empty for processors without meters. */
inline std::vector<float> metersOf (nq::plugins::InternalPlugin& plugin)
{
    // The first matching type wins. A class derived from one tested earlier would be caught by the
    // earlier branch, so a more derived type has to be placed before its base. Here the level
    // comes first and the reduction second, an order reductionsOf relies on.
    if (auto* c = dynamic_cast<nq::plugins::CompressorProcessor*> (&plugin))
        return { c->getInputLevelDb(), c->getGainReductionDb() };
    if (auto* t = dynamic_cast<nq::plugins::TubeCompressorProcessor*> (&plugin))
        return { t->getDetectorLevelDb(), t->getGainReductionDb() };
    if (auto* k = dynamic_cast<nq::plugins::ClipperProcessor*> (&plugin))
        return { k->getGainReductionDb() };
    if (auto* e = dynamic_cast<nq::plugins::ExpanderProcessor*> (&plugin))
        return { e->getGainReductionDb() };
    if (auto* s = dynamic_cast<nq::plugins::StereoEnhancerProcessor*> (&plugin))
        return { s->getCorrelation() };
    if (auto* m = dynamic_cast<nq::plugins::MultibandCompressorProcessor*> (&plugin))
        return { m->getBandReductionDb (0), m->getBandReductionDb (1), m->getBandReductionDb (2),
                 m->getBandReductionDb (3) };
    if (auto* l = dynamic_cast<nq::plugins::LimiterProcessor*> (&plugin))
        return { l->getGainReductionDb() };
    if (auto* g = dynamic_cast<nq::plugins::GateProcessor*> (&plugin))
        return { g->getGainReductionDb() };
    if (auto* d = dynamic_cast<nq::plugins::DizoProcessor*> (&plugin))
        return { d->getBoostDb() };
    if (auto* d = dynamic_cast<nq::plugins::DeEsserProcessor*> (&plugin))
        return { d->getGainReductionDb() };
    if (auto* m = dynamic_cast<nq::plugins::MeterProcessor*> (&plugin))
        return { m->getMomentaryLufs(), m->getShortTermLufs(), m->getIntegratedLufs(), m->getTruePeakDb(),
                 m->getCorrelation() };
    if (auto* q = dynamic_cast<nq::plugins::DynamicEqProcessor*> (&plugin))
        return { q->getDynamicGainDb (0), q->getDynamicGainDb (1), q->getDynamicGainDb (2), q->getDynamicGainDb (3) };
    // Both values are reductions, unlike the other two-value cases above, whose first value is a
    // level.
    if (auto* c = dynamic_cast<nq::plugins::ChannelStripProcessor*> (&plugin))
        return { c->getCompressorReductionDb(), c->getLimiterReductionDb() };
    return {};
}

/** Effects whose band split sums to an all-pass: flat in level, not identical to the input
    (the de-esser and the multiband compressor; their own tests measure the flatness). */
inline bool sumsToAllPass (juce::int32 uniqueId) { return uniqueId == 0x4E510017 || uniqueId == 0x4E51000B; }

/** The reduction meters among metersOf, which must never read above 0 dB. */
inline std::vector<float> reductionsOf (nq::plugins::InternalPlugin& plugin)
{
    if (dynamic_cast<nq::plugins::StereoEnhancerProcessor*> (&plugin) != nullptr)
        return {}; // its one value is a correlation, -1 to +1
    if (dynamic_cast<nq::plugins::DizoProcessor*> (&plugin) != nullptr)
        return {}; // its one value is a boost, 0 or above
    if (dynamic_cast<nq::plugins::MeterProcessor*> (&plugin) != nullptr ||
        dynamic_cast<nq::plugins::DynamicEqProcessor*> (&plugin) != nullptr)
        return {}; // loudness and dynamic gains, which may be boosts
    // Has to come before the size test below, which would take the two values for a level and a
    // reduction and drop the compressor's.
    if (auto* c = dynamic_cast<nq::plugins::ChannelStripProcessor*> (&plugin))
        return metersOf (*c);

    auto meters = metersOf (plugin);
    // At this point two values can come from the compressor or the tube compressor, both of which
    // put the level first. A level is not bound to stay at or below 0 dB, so it is left out.
    if (meters.size() == 2)
        return { meters[1] };
    // One value, the four bands, or nothing for a processor without meters. A new meter that is
    // not a reduction needs its own early return above.
    return meters;
}

} // namespace nq::test::effects
