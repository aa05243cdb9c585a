// Turns one channel of an amp model into a prepared engine, reusing prepared stages and power stages.
#include "nq/ampsim/amp/AmpEngineBuilder.h"

#include "nq/ampsim/power/PowerStageBackends.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
namespace
{
constexpr double pi = 3.14159265358979323846;

void prepareHighPass (dsp::filters::OnePole& filter, double rate, double hz)
{
    filter.sampleRate = rate;
    filter.mode = dsp::filters::OnePole::highPass;
    filter.setCutoff (hz);
    filter.reset();
}

// Both resistances must be above zero, which also keeps the attenuation in build() off a zero
// denominator. The default grid divider has no series resistance and so counts as no network.
bool hasNetwork (const dsp::filters::DividerComponents& network)
{
    return network.seriesOhms > 0.0 && network.shuntOhms > 0.0;
}

} // namespace

/** The voicing filters around the stages, bilinear without prewarping. */
void AmpEngineBuilder::prepareShape (AmpEngine& engine, const AmpModel::Shape& shape, double rate)
{
    // Levels count only when positive, but gainDb counts with either sign. With every level at 0
    // dB each section below has b0 = 1 and b1 = a1, so it passes its input unchanged.
    engine.shapePresent = shape.lowPreDb > 0.0 || shape.lowPostDb > 0.0 || shape.highDb > 0.0 || shape.gainDb != 0.0;
    const double k = 2.0 * rate;
    const double wl = 2.0 * pi * shape.lowHz, wh = 2.0 * pi * shape.highHz;
    const double gl = std::pow (10.0, -shape.lowPreDb / 20.0);
    const double gp = std::pow (10.0, -shape.lowPostDb / 20.0);
    const double gh = std::pow (10.0, -shape.highDb / 20.0);
    auto set = [] (AmpEngine::FirstOrder& f, double b0, double b1, double a1, double norm) {
        f = { (float)(b0 / norm), (float)(b1 / norm), (float)(a1 / norm), 0.0f };
    };
    // lowPre is (s + gl wl) / (s + wl): gain gl at DC and 1 at the top, so lowPreDb = 6 halves the
    // lows (0.501). highPre keeps the lows and falls to gh above highHz. lowPost lifts the lows by
    // 1 / gp, and highPost is the exact inverse of highPre. Dividing by norm makes the leading
    // denominator coefficient 1, as FirstOrder expects.
    set (engine.lowPre, gl * wl + k, gl * wl - k, wl - k, wl + k);
    set (engine.highPre, wh + gh * k, wh - gh * k, wh - k, wh + k);
    set (engine.lowPost, wl + k, wl - k, gp * wl - k, gp * wl + k);
    set (engine.highPost, wh + k, wh - k, wh - gh * k, wh + gh * k);
    engine.shapeGain = (float)std::pow (10.0, shape.gainDb / 20.0);
    engine.shapeInverse = 1.0f / engine.shapeGain;
}

/** The bright shelf: a second-order high shelf at 2 kHz (the cookbook's, slope 1). */
void AmpEngineBuilder::prepareBrightShelf (AmpEngine& engine, double brightDb, double rate)
{
    const double w0 = 2.0 * pi * 2000.0 / rate;
    // The top end rises by a squared: 6 dB gives a = 1.413 and a gain of 1.995. Negative levels
    // are raised to 0, where numerator and denominator coincide and the response is flat.
    const double a = std::pow (10.0, std::max (brightDb, 0.0) / 40.0);
    const double alpha = std::sin (w0) / 1.414;
    const double c = std::cos (w0);
    const double root = 2.0 * std::sqrt (a) * alpha;
    const double a0 = (a + 1.0) - (a - 1.0) * c + root;
    engine.shelfB0 = (float)(a * ((a + 1.0) + (a - 1.0) * c + root) / a0);
    engine.shelfB1 = (float)(-2.0 * a * ((a - 1.0) + (a + 1.0) * c) / a0);
    engine.shelfB2 = (float)(a * ((a + 1.0) + (a - 1.0) * c - root) / a0);
    engine.shelfA1 = (float)(2.0 * ((a - 1.0) - (a + 1.0) * c) / a0);
    engine.shelfA2 = (float)(((a + 1.0) - (a - 1.0) * c - root) / a0);
}

namespace
{
PowerStageSpec powerSpecFor (const AmpModel& model, const AmpModel::Channel& channel, const AmpEngineRequest& request)
{
    PowerStageSpec spec;
    spec.design = model.powerAmp;
    // Below 0 means no override, so 0 dB is a real channel setting that replaces the amp's.
    if (channel.presenceMaxDb >= 0.0)
        spec.design.presenceMaxDb = channel.presenceMaxDb;
    if (channel.feedbackDb >= 0.0)
        spec.design.feedbackDb = channel.feedbackDb;
    // Without a rectifier switch on the panel the request is ignored and the spec keeps its
    // default.
    if (model.controls.rectifier)
        spec.tubeRectifier = request.tubeRectifier;
    spec.rectifier = model.rectifier.toStdString();
    spec.windingOhms = model.windingOhms;
    spec.reservoirFarads = model.reservoirFarads;
    spec.powerTube = model.powerTube.toStdString();
    const auto& row = AmpModel::powerTubeForName (model.powerTube);
    spec.plateResistanceOhms = row.plateResistanceOhms;
    spec.kg1Override = row.kg1Override;
    spec.kg2Override = row.kg2Override;
    spec.screenResistorOhms = row.screenResistorOhms;
    spec.speakerLoads = request.speakerLoads;
    spec.highQuality = request.quality >= 2;
    return spec;
}
} // namespace

int AmpEngineBuilder::oversamplingFor (int quality, double sampleRate) noexcept
{
    // Qualities 0 and 1 share the lowest target. From 44100 Hz they take factor 2 (88200 >=
    // 87318), quality 2 takes 4 (176400) and quality 3 falls through to 8.
    const double target = quality >= 3 ? 349272.0 : (quality == 2 ? 174636.0 : 87318.0);
    for (int factor : { 1, 2, 4 })
        if (factor * sampleRate >= target)
            return factor;
    return 8;
}

int AmpEngineBuilder::oversamplingFor (int quality, double sampleRate, double minimumInnerRateHz) noexcept
{
    int factor = oversamplingFor (quality, sampleRate);
    if (factor == 8 || quality == 0)
        return factor;
    // The minimum has 1 % slack. On a 44100 Hz host 176400 Hz compares as 174636, so factor 2
    // rises to 4 and stops; 192000 Hz compares as 190080 and goes on to 8.
    while (factor < 8 && 0.99 * minimumInnerRateHz > factor * sampleRate)
        factor *= 2;
    return factor;
}

// The reference points into the cache vector, so a later call that adds or erases entries can
// leave it dangling; build() copies the stage at once.
const dsp::nonlinear::TriodeStage& AmpEngineBuilder::preparedStage (double innerRate,
                                                                    const dsp::nonlinear::TriodeStageDesign& design,
                                                                    const dsp::nonlinear::TriodeParameters& tube)
{
    // Exact equality: a key holding a NaN never matches and is prepared anew.
    for (const auto& entry : stageTemplates)
        if (entry.innerRate == innerRate && entry.design == design && entry.tube == tube)
            return entry.stage;

    // Age is order of insertion, and a hit does not renew an entry. A miss at 24 entries leaves
    // 13.
    if (stageTemplates.size() >= 24)
        stageTemplates.erase (stageTemplates.begin(), stageTemplates.begin() + 12);
    StageTemplate entry { innerRate, design, tube, {} };
    entry.stage.prepare (innerRate, design, tube);
    stageTemplates.push_back (std::move (entry));
    return stageTemplates.back().stage;
}

void AmpEngineBuilder::preparePower (double innerRate, int backendIndex, const PowerStageSpec& spec)
{
    if (power.backend != nullptr && power.innerRate == innerRate && power.backendIndex == backendIndex &&
        power.spec == spec)
        return;

    // The request is stored as given, with its index unclamped and before any fallback. Repeating
    // a request whose backend failed to prepare therefore returns the stored fallback without
    // trying that backend again.
    power.innerRate = innerRate;
    power.backendIndex = backendIndex;
    power.spec = spec;
    power.fallback = false;
    const auto& registry = PowerStageBackends::all();
    const auto index = (size_t)std::clamp (backendIndex, 0, (int)registry.size() - 1);
    power.backend = registry[index].factory();
    if (!power.backend->prepare (innerRate, spec))
    {
        power.backend = PowerStageBackends::find ("legacy")->factory();
        power.fallback = true;
        power.backend->prepare (innerRate, spec);
    }
}

std::unique_ptr<AmpEngine> AmpEngineBuilder::build (const AmpModel& model, const AmpEngineRequest& request)
{
    if (request.channelIndex < 0 || request.channelIndex >= (int)model.channels.size())
        return nullptr;
    const auto& channel = model.channels[(size_t)request.channelIndex];
    // back() is taken of these stages further down, so an empty channel must stop here.
    if (channel.stages.empty())
        return nullptr;

    const int factor = oversamplingFor (request.quality, request.sampleRate, model.minimumInnerRateHz);
    const double rate = factor * request.sampleRate;

    auto engine = std::make_unique<AmpEngine>();
    auto& e = *engine;
    e.oversampler.prepare (factor, (unsigned)std::max (request.maximumBlockSize, 1),
                           request.quality == 0 ? 60.0 : 90.0);
    e.key.modelIndex = request.modelIndex;
    e.key.channelIndex = request.channelIndex;
    e.key.tubeRectifier = request.tubeRectifier;
    e.key.backendIndex = request.backendIndex;
    e.key.quality = request.quality;
    e.innerRate = rate;

    e.inputScale = (float)model.inputVolts;
    const double trimDb = model.outputTrimDb + channel.outputTrimDb;
    // The trims add in dB: -6 for the amp and +2 for the channel give -4 dB, a factor of 0.631. A
    // sum of -100 dB or less gives exact silence.
    e.outputTrim = trimDb > -100.0 ? (float)std::pow (10.0, 0.05 * trimDb) : 0.0f;
    e.fixedMaster = (float)model.masterFixed;
    e.gainPotAfterStage = channel.gainAfterStage;
    e.secondGainPotAfterStage = channel.secondGainAfterStage;
    e.toneStackAfterStage = channel.toneStackAfterStage;
    e.gainTaper = model.gainTaper;
    e.gainCurve = (float)(channel.gainCurve > 0.0 ? channel.gainCurve : model.gainCurve);
    e.masterTaper = model.masterTaper;
    e.masterRange = (float)model.masterRange;
    e.masterFullPot = (float)model.masterFullPot;
    e.brightPresent = channel.brightShelfDb > 0.0 || channel.brightFarads > 0.0;
    e.brightFarads = channel.brightFarads;
    e.brightShuntOhms = channel.brightShuntOhms;
    e.brightSwitchable = channel.brightSwitchable;
    e.hasToneStack = channel.hasToneStack;
    e.modelHasMid = model.controls.mid;
    e.modelHasMaster = model.controls.master;

    std::vector<const AmpModel::Stage*> list;
    for (const auto& stage : channel.stages)
        list.push_back (&stage);
    for (const auto& stage : model.driverStages)
        list.push_back (&stage);
    e.stages.resize (list.size());
    e.stageGains.resize (list.size());
    e.stageNetworks.resize (list.size());
    e.staggered.assign (list.size() + 1, 0.0f);
    e.preampStageCount = (int)channel.stages.size();

    const int channelStages = e.preampStageCount;
    // Only a place between two of the channel's own stages qualifies: with three stages, 0 and 1
    // do, while 2 and -1 do not.
    const bool tonePositionValid =
        channel.hasToneStack && channel.toneStackAfterStage >= 0 && channel.toneStackAfterStage + 1 < channelStages;

    for (size_t j = 0; j < list.size(); ++j)
    {
        const auto& stage = *list[j];
        auto design = stage.design;
        const bool afterToneStack = tonePositionValid && (int)j == channel.toneStackAfterStage + 1;
        // A stage takes the coupling corner of the one before it as its input high-pass. Behind a
        // tone circuit it gets 0, as that corner goes to toneInputCoupling. This and the grid leak
        // must be final before preparedStage(), whose cache key includes the design.
        design.inputCouplingHz = (j == 0 || afterToneStack) ? 0.0 : list[j - 1]->design.couplingHz;
        const bool feedsGrid = hasNetwork (stage.network) && !stage.intoGainPot;
        if (feedsGrid)
            design.gridLeakOhms = stage.network.shuntOhms;

        e.stages[j] = preparedStage (rate, design, stage.tube);
        e.stageNetworks[j].prepare (rate, stage.network);

        const auto& n = stage.network;
        const double attenuation = hasNetwork (n) ? n.shuntOhms / (n.seriesOhms + n.shuntOhms) : 1.0;
        // Dividing by the divider's resistive ratio takes that loss out of the gain: 470 kOhm into
        // 470 kOhm is 0.5, so an inputGain of 0.5 becomes 1.
        e.stageGains[j] = (float)(feedsGrid ? stage.inputGain / attenuation : stage.inputGain);
        // The loop must run in signal order, since each stage reads the output resistance of the
        // one before. The source is not part of the cache key, so it is set on the engine's own
        // copy.
        const double source = (j == 0 ? 10000.0 : e.stages[j - 1].getOutputOhms()) + (feedsGrid ? n.seriesOhms : 0.0);
        e.stages[j].setSourceOhms (source);
        e.stages[j].updateGridSolve (dsp::nonlinear::TriodeStage::gridSolveEntries);
    }

    prepareHighPass (e.preampCoupling, rate, channel.stages.back().design.couplingHz);
    e.toneInputCouplingEnabled = tonePositionValid && !channel.toneNetwork.has_value();
    prepareHighPass (e.toneInputCoupling, rate,
                     tonePositionValid ? channel.stages[(size_t)channel.toneStackAfterStage].design.couplingHz : 20.0);
    if (!model.driverStages.empty())
        prepareHighPass (e.driverCoupling, rate, model.driverStages.back().design.couplingHz);

    e.gainPotOhms = model.gainPotOhms;
    e.tightHz = channel.tightHz;
    e.tightPresent = channel.tightHz > 0.0;
    // No dial position equals -1, so the first applyTight() recomputes the cutoff.
    e.tightApplied = -1.0f;
    if (e.tightPresent)
        prepareHighPass (e.tight, rate, channel.tightHz);

    prepareShape (e, channel.shape, rate);

    e.inverterInput.prepare (rate, model.inverterInputNetwork);
    e.toneStack.prepare (rate, channel.toneStack);
    if (channel.toneNetwork.has_value())
    {
        e.passiveNetwork.prepare (rate, *channel.toneNetwork);
        e.usesPassiveNetwork = true;
    }

    preparePower (rate, request.backendIndex, powerSpecFor (model, channel, request));
    // The builder keeps the prepared template for the next request and the engine owns a clone.
    // The key holds the requested backend index beside the fallback flag, so a fallen-back engine
    // still shows which backend was asked for.
    e.backend = power.backend->clone();
    e.key.backendFallback = power.fallback;

    prepareBrightShelf (e, channel.brightShelfDb, rate);
    return engine;
}
} // namespace nq::ampsim
