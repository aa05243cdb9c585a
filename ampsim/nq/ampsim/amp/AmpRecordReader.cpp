// Reading an amp record from its JSON text.
#include "nq/ampsim/amp/AmpModel.h"

#include "nq/files/GuardedParse.h"

#include "nq/dsp/nonlinear/TriodeStage.h"
#include "nq/dsp/nonlinear/TubeSet.h"
#include "nq/plugins/i18n/Format.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
namespace
{
using dsp::filters::PassiveElement;
using dsp::filters::ToneStackComponents;

// Records are small; anything larger or deeper is not a record and must not reach the recursive parser.
constexpr std::int64_t maximumRecordBytes = 1 << 22;
constexpr int maximumNesting = 32;

// The framework's isObject also holds for arrays; a record's objects must be real objects.
bool isObject (const juce::var& value) { return value.getDynamicObject() != nullptr; }

// Gives the fallback when the object is not an object, the key is absent or the value has another
// type. An empty string in the record is still a string and is returned as it is, so callers that
// need content test for it themselves.
juce::String text (const juce::var& object, const char* key, const juce::String& fallback)
{
    const auto& value = object[key];
    return value.isString() ? value.toString() : fallback;
}

// Accepts real JSON numbers only: the string "300" and the value true both give the fallback, with
// no error raised.
double number (const juce::var& object, const char* key, double fallback)
{
    const auto& value = object[key];
    if (!(value.isDouble() || value.isInt() || value.isInt64()))
        return fallback;
    const auto v = static_cast<double> (value);
    return std::isfinite (v) ? v : fallback; // numbers stay finite
}

// Goes through number, so a wrong type or a non-finite value gives the fallback. 2.9 becomes 2 and
// -1.7 becomes -1.
int integer (const juce::var& object, const char* key, int fallback)
{
    const double v = number (object, key, fallback);
    // Clamped before the cast because converting a double outside the range of int is undefined;
    // both bounds fit a 32-bit int.
    return static_cast<int> (std::clamp (v, -1.0e9, 1.0e9)); // truncates toward zero
}

// Takes only JSON true and false; 1 or "true" gives the fallback.
bool boolean (const juce::var& object, const char* key, bool fallback)
{
    const auto& value = object[key];
    return value.isBool() ? static_cast<bool> (value) : fallback;
}

// The components passed in are both the fallbacks and the result, so a partial object overrides
// just the keys it names. A null object returns them unchanged, which lets fromJson pass a shared
// stack that may be absent.
ToneStackComponents toneStackFromJson (const juce::var& object, ToneStackComponents c)
{
    c.r1 = number (object, "r1", c.r1);
    c.r2 = number (object, "r2", c.r2);
    c.r3 = number (object, "r3", c.r3);
    c.r4 = number (object, "r4", c.r4);
    c.c1 = number (object, "c1", c.c1);
    c.c2 = number (object, "c2", c.c2);
    c.c3 = number (object, "c3", c.c3);
    return c;
}

dsp::filters::DividerComponents dividerFromJson (const juce::var& object, double shuntDefault)
{
    // The values are positional and must follow the member order of DividerComponents. A null
    // object gives no series part and the caller's shunt default.
    return { number (object, "seriesOhms", 0.0), number (object, "seriesBypassFarads", 0.0),
             number (object, "shuntOhms", shuntDefault), number (object, "shuntBypassFarads", 0.0) };
}

// Cannot fail: each unusable value takes the fallback written here, so an empty object, or an
// entry that is no object at all, still yields a complete 12AX7 stage with a 300 V supply. Used
// for channel stages and for the power amp's driver stages.
AmpModel::Stage stageFromJson (const juce::var& object)
{
    AmpModel::Stage stage;
    stage.tube = AmpModel::tubeForName (text (object, "tube", "12AX7"));
    stage.inputGain = number (object, "inputGain", 1.0);
    auto& d = stage.design;
    d.supplyVolts = number (object, "supplyVolts", 300.0);
    d.plateResistorOhms = number (object, "plateResistorOhms", 100000.0);
    d.cathodeResistorOhms = number (object, "cathodeResistorOhms", 1500.0);
    d.cathodeBypassed = boolean (object, "cathodeBypassed", true);
    d.cathodeBypassHz = number (object, "cathodeBypassHz", 0.0);
    d.cathodeBypassFarads = number (object, "cathodeBypassFarads", 0.000022);
    d.couplingHz = number (object, "couplingHz", 20.0);
    d.millerHz = number (object, "millerHz", 10000.0);
    d.gridConductionVolts = number (object, "gridConductionVolts", 1.0);
    d.biasShiftAmount = number (object, "biasShiftAmount", 0.5);
    d.biasShiftReleaseMs = number (object, "biasShiftReleaseMs", 80.0);
    d.gridStopperOhms = number (object, "gridStopperOhms", 0.0);
    d.sourceOhms = number (object, "sourceOhms", 0.0);
    d.followerHeadroomVolts = number (object, "followerHeadroomVolts", 0.0);
    d.plateBypassFarads = number (object, "plateBypassFarads", 0.0);
    d.referencePlateVolts = number (object, "referencePlateVolts", 0.0);
    d.screenResistorOhms = number (object, "screenResistorOhms", 0.0);
    const auto& network = object["network"];
    // Without a network object the stage keeps its default network. An empty object is different:
    // it sets a divider with a 1 megohm shunt.
    if (isObject (network))
    {
        stage.network = dividerFromJson (network, 1000000.0);
        stage.intoGainPot = boolean (network, "intoGainPot", false);
    }
    return stage;
}

// Returns nothing when the element list is missing or empty, which leaves the channel to its tone
// stack. Otherwise each entry becomes one element, in record order.
std::optional<dsp::filters::PassiveNetwork::Topology> toneNetworkFromJson (const juce::var& object)
{
    const auto* elements = object["elements"].getArray();
    if (elements == nullptr || elements->isEmpty())
        return std::nullopt;

    dsp::filters::PassiveNetwork::Topology topology;
    topology.nodeCount = integer (object, "nodes", 2);
    topology.inputNode = integer (object, "input", 1);
    topology.outputNode = integer (object, "output", 1);
    for (const auto& item : *elements)
    {
        PassiveElement e;
        const auto kind = text (item, "kind", "R");
        // The names are matched with their case, and an unknown kind becomes a resistor.
        e.kind = kind == "C"     ? PassiveElement::capacitor
                 : kind == "pot" ? PassiveElement::pot
                 : kind == "var" ? PassiveElement::variableResistor
                                 : PassiveElement::resistor;
        e.from = integer (item, "from", 0);
        e.to = integer (item, "to", 0);
        e.wiper = integer (item, "wiper", 0);
        e.value = number (item, "value", 0.0);
        const auto control = text (item, "control", {});
        // These indices are positions in the { bass, mid, treble } array that
        // AmpToneCurve::magnitudeDb passes to setControls, so the two orders must change together.
        // -1 marks an element that no knob moves.
        e.control = control == "bass" ? 0 : control == "mid" ? 1 : control == "treble" ? 2 : -1;
        e.taper = text (item, "taper", {}) == "audio" ? 1 : 0;
        topology.elements.push_back (e);
    }
    return topology;
}

/** Reads one channel; a record read as its own only channel passes readName false, since its "name"
    is the amp's. */
core::Result<AmpModel::Channel> channelFromJson (const juce::var& object, const juce::String& defaultName,
                                                 const AmpModel& model, bool readName = true)
{
    // The model serves only the error text here, so its id must be read before the first channel
    // is.
    AmpModel::Channel channel;
    channel.name = readName ? text (object, "name", defaultName) : defaultName;
    // Held unchecked for now; it is clamped below once the number of stages is known.
    channel.gainAfterStage = integer (object, "gainAfterStage", 0);
    channel.brightShelfDb = number (object, "brightShelfDb", 0.0);
    channel.brightSwitchable = boolean (object, "brightSwitchable", false);
    channel.brightFarads = number (object, "brightFarads", 0.0);
    channel.brightShuntOhms = number (object, "brightShuntOhms", 0.0);
    channel.tightHz = number (object, "tightHz", 0.0);
    if (const auto& shape = object["shape"]; isObject (shape))
    {
        auto& s = channel.shape;
        s.lowHz = std::clamp (number (shape, "lowHz", 600.0), 50.0, 3000.0);
        s.lowPreDb = std::clamp (number (shape, "lowPreDb", 0.0), 0.0, 36.0);
        // Falls back to the pre value after its clamp, so a record with only lowPreDb 40 gets 36
        // for both.
        s.lowPostDb = std::clamp (number (shape, "lowPostDb", s.lowPreDb), 0.0, 36.0);
        s.highHz = std::clamp (number (shape, "highHz", 1500.0), 300.0, 8000.0);
        s.highDb = std::clamp (number (shape, "highDb", 0.0), 0.0, 24.0);
        s.gainDb = std::clamp (number (shape, "gainDb", 0.0), -12.0, 30.0);
    }
    // Zero, a negative number or a missing key leaves the channel's default curve alone, while 0.1
    // is raised to 0.2. The amp-wide gainCurve has no such exception: there zero is clamped to
    // 0.2.
    if (const double curve = number (object, "gainCurve", 0.0); curve > 0.0)
        channel.gainCurve = std::clamp (curve, 0.2, 5.0);
    channel.hasToneStack = boolean (object, "hasToneStack", true);
    channel.presenceMaxDb = number (object, "presenceMaxDb", -1.0);
    channel.outputTrimDb = number (object, "outputTrimDb", 0.0);
    channel.feedbackDb = number (object, "feedbackDb", -1.0);
    channel.toneStackAfterStage = integer (object, "toneStackAfterStage", -1);

    const auto* stages = object["stages"].getArray();
    // The one way reading a channel fails. Past this point there is at least one stage, which the
    // index clamps below rely on.
    if (stages == nullptr || stages->isEmpty())
        return core::fail (core::ErrorCode::invalidRequest,
                           plugins::i18n::format (juce::translate ("Channel {channel} of {model} has no stages"),
                                                  { { "channel", channel.name }, { "model", model.id } })
                               .toStdString());
    for (const auto& stage : *stages)
        channel.stages.push_back (stageFromJson (stage));

    // Keeps the stage positions inside the list. With three stages last is 2, so a gainAfterStage
    // of 5 becomes 2 and a toneStackAfterStage of -4 becomes -1. The gain position starts at 0;
    // the other two may stay at -1, which is no stage index.
    const int last = static_cast<int> (channel.stages.size()) - 1;
    channel.gainAfterStage = std::clamp (channel.gainAfterStage, 0, last);
    channel.toneStackAfterStage = std::clamp (channel.toneStackAfterStage, -1, last);
    channel.secondGainAfterStage = std::clamp (integer (object, "secondGainAfterStage", -1), -1, last);
    // Tests for the key, not for a usable value: "toneStack": null keeps the default components,
    // and fromJson then still counts the channel as having its own stack.
    if (object.hasProperty ("toneStack"))
        channel.toneStack = toneStackFromJson (object["toneStack"], channel.toneStack);
    // A present but empty toneNetwork yields no network, and also stops fromJson from applying the
    // shared one.
    if (object.hasProperty ("toneNetwork"))
        channel.toneNetwork = toneNetworkFromJson (object["toneNetwork"]);
    return channel;
}

// Fills the power amp over the defaults already in the model; it cannot fail, and a missing
// "powerAmp" object leaves those defaults in place. The order matters: the inverter and the plain
// values come first, because the tube section at the end derives its own fallbacks from them.
void readPowerAmp (const juce::var& object, AmpModel& model)
{
    auto& amp = model.powerAmp;
    amp.driverGain = number (object, "driverGain", amp.driverGain);
    if (const auto* drivers = object["driverStages"].getArray())
        for (const auto& stage : *drivers)
            model.driverStages.push_back (stageFromJson (stage));

    if (const auto& inverter = object["phaseInverter"]; isObject (inverter))
    {
        auto& pair = amp.phaseInverter;
        pair.supplyVolts = number (inverter, "supplyVolts", 300.0);
        pair.plateResistorOhms = number (inverter, "plateResistorOhms", 100000.0);
        pair.otherPlateResistorOhms = number (inverter, "otherPlateResistorOhms", 0.0);
        pair.cathodeResistorOhms = number (inverter, "cathodeResistorOhms", 1000.0);
        pair.tailResistorOhms = number (inverter, "tailResistorOhms", 47000.0);
        pair.loadOhms = number (inverter, "loadOhms", 220000.0);
        amp.inverterTube = AmpModel::tubeForName (text (inverter, "tube", "12AX7"));
        // The driver gain becomes the mean of the pair's two computed gains, for example 28 and 26
        // give 27. This replaces any "driverGain" read above, so that key counts only in records
        // without a phaseInverter object.
        const auto point = dsp::nonlinear::TriodeStage::longTailedPair (pair, amp.inverterTube);
        amp.driverGain = (point.drivenGain + point.otherGain) / 2.0;
        amp.hasPhaseInverter = true;
        // A missing inputNetwork keeps the model's present shunt and sets the series part to zero.
        model.inverterInputNetwork = dividerFromJson (inverter["inputNetwork"], model.inverterInputNetwork.shuntOhms);
    }

    // Each key is paired with the field it fills, and an absent key writes the field's present
    // value back. The loop must run before the tube section, which uses supplyVolts as the
    // fallback for the plate voltage.
    for (auto [key, field] :
         { std::pair { "supplyVolts", &amp.supplyVolts }, std::pair { "fullSwingVolts", &amp.fullSwingVolts },
           std::pair { "crossoverVolts", &amp.crossoverVolts }, std::pair { "sagAmount", &amp.sagAmount },
           std::pair { "sagAttackMs", &amp.sagAttackMs }, std::pair { "sagReleaseMs", &amp.sagReleaseMs },
           std::pair { "presenceHz", &amp.presenceHz }, std::pair { "presenceMaxDb", &amp.presenceMaxDb },
           std::pair { "resonanceHz", &amp.resonanceHz }, std::pair { "resonanceMaxDb", &amp.resonanceMaxDb },
           std::pair { "transformerLowHz", &amp.transformerLowHz },
           std::pair { "transformerHighHz", &amp.transformerHighHz }, std::pair { "feedbackDb", &amp.feedbackDb } })
        *field = number (object, key, *field);

    // Read before the early return below so that a record without a power tube still gets its
    // rectifier; empty when none is named.
    model.rectifier = text (object["supply"], "rectifier", {});

    const auto tubeName = text (object, "tube", {});
    // Without a tube name the power stage and the tubeModel flag stay as they were, and the
    // remaining tube keys are not read.
    if (tubeName.isEmpty())
        return;

    const auto& row = AmpModel::powerTubeForName (tubeName);
    auto& stage = amp.powerStage;
    // Stores the table's name instead of the record's text: "5881" is kept as "6L6GC", and so is a
    // name the table does not know.
    model.powerTube = row.name;
    stage.tube = row.parameters;
    amp.tubeModel = true;
    stage.topology = text (object, "topology", "push-pull") == "single-ended" ? 1 : 0;
    stage.tubesPerSide = integer (object, "tubesPerSide", 1);
    // The fallbacks chain from supply to plate to screen: a record that gives only a supplyVolts
    // of 450 gets 450 V for all three.
    stage.plateVolts = number (object, "plateVolts", amp.supplyVolts);
    stage.screenVolts = number (object, "screenVolts", stage.plateVolts);
    stage.biasVolts = number (object, "biasVolts", 0.0);
    // A positive bias voltage takes precedence and sets the idle current to zero. Otherwise the
    // record's value is in milliamps and the table's in amps, so a table value of 0.04 is offered
    // as 40 and scaled back to 0.04.
    stage.idleAmps = stage.biasVolts > 0.0 ? 0.0 : number (object, "idleMilliamps", 1000.0 * row.idleAmps) * 0.001;
    stage.cathodeBias = text (object, "biasMode", "fixed") == "cathode";
    // At least one, since the load and the resistance below are divided by it.
    const int perSide = std::max (stage.tubesPerSide, 1);
    stage.plateLoadOhms = number (object, "plateLoadOhms", row.loadOhms / perSide);
    // Tubes on one side share the load, and push-pull puts the two sides in series. A table
    // resistance of 15000 ohms with two tubes per side gives 7500, doubled to 15000 for push-pull;
    // against a 1700 ohm load the ratio is about 8.8.
    const double plateOhms = row.plateResistanceOhms / perSide * (stage.topology == 0 ? 2.0 : 1.0);
    // The 100 ohm floor keeps a zero or negative load from the record out of the division.
    model.outputImpedanceRatio = plateOhms / std::max (100.0, stage.plateLoadOhms);

    // For an amp with a tube but no inverter of its own. It needs the plate voltage set above: 450
    // V gives 0.8 * 450 = 360 V as the first value. The driver gain is not recomputed here, so the
    // record's stands.
    if (!amp.hasPhaseInverter)
    {
        amp.phaseInverter = { 0.8 * stage.plateVolts, 82000.0, 100000.0, 470.0, 10000.0, 220000.0 };
        amp.inverterTube = AmpModel::twelveAX7();
        amp.hasPhaseInverter = true;
    }

    // Single-ended has one side and push-pull two, so two tubes per side make 2 or 4.
    const int tubeCount = stage.topology == 1 ? stage.tubesPerSide : 2 * stage.tubesPerSide;
    const auto* tubes = object["tubes"].getArray();
    // An explicit list counts only when it has one entry per tube; three entries for four tubes
    // are ignored and "matching" decides instead. A list that fits ends the function, so
    // "matching" and the seed are then not read.
    if (tubes != nullptr && tubes->size() == tubeCount)
    {
        for (const auto& tube : *tubes)
            stage.tubes.push_back ({ number (tube, "currentScale", 1.0), number (tube, "biasOffsetVolts", 0.0),
                                     number (tube, "muScale", 1.0) });
        return;
    }
    const auto matching = text (object, "matching", "ideal");
    if (matching == "ideal")
        return;
    // Any other word, including a misspelt one, is taken as typical.
    const auto kind = matching == "matched"     ? dsp::nonlinear::TubeMatching::matched
                      : matching == "unmatched" ? dsp::nonlinear::TubeMatching::unmatched
                                                : dsp::nonlinear::TubeMatching::typical;
    const double seed = number (object, "toleranceSeed", 1.0);
    // The seed is limited before the cast because a negative double or one beyond 64 bits has no
    // defined conversion; 1.8e19 lies just under 2^64. The set is capped at 64 tubes, however many
    // the record asks for.
    stage.tubes = dsp::nonlinear::makeTubeSet (static_cast<std::uint64_t> (std::clamp (seed, 0.0, 1.8e19)),
                                               std::min (tubeCount, 64), kind);
}
} // namespace

// Parses the text, reads the amp-wide values, then the channels and last the power amp. Wrong or
// missing values mostly fall back silently; errors come from unusable JSON, a missing id or name,
// and a channel without stages.
core::Result<AmpModel> AmpModel::fromJson (const juce::String& source)
{
    auto notAnObject = []
    {
        return core::fail (core::ErrorCode::invalidRequest,
                           juce::translate ("Amp record is not a JSON object").toStdString());
    };
    const auto read =
        files::parseGuardedJson (source.toStdString(), { maximumRecordBytes, "Amp record", maximumNesting });
    // The parse result is tested first because the second test dereferences it. Text that fails to
    // parse and a top-level array give the same message.
    if (!read || !isObject (*read))
        return notAnObject();
    const auto& root = *read;

    AmpModel model;
    model.id = text (root, "id", {});
    model.name = text (root, "name", {});
    model.description = text (root, "description", {});
    model.inputVolts = number (root, "inputVolts", 1.0);
    model.masterFixed = number (root, "masterFixed", 0.7);
    model.outputTrimDb = number (root, "outputTrimDb", 0.0);
    model.minimumInnerRateHz = number (root, "minimumInnerRateHz", 0.0);
    model.gainPotOhms = number (root, "gainPotOhms", 1000000.0);
    const auto origin = text (root, "origin", "schematic");
    // An unknown origin counts as "schematic", 0.
    model.origin = origin == "inspired" ? 1 : origin == "original" ? 2 : 0;
    model.gainTaper = text (root, "gainTaper", "audio") == "linear" ? 0 : 1;
    model.gainCurve = std::clamp (number (root, "gainCurve", 1.0), 0.2, 5.0);
    model.masterTaper = text (root, "masterTaper", "audio") == "linear" ? 0 : 1;
    model.masterRange = std::clamp (number (root, "masterRange", 1.0), 0.05, 1.0);
    model.masterFullPot = std::clamp (number (root, "masterFullPot", 0.0), 0.0, 4.0);
    // An empty string fails like a missing key. Checked before the channels, whose error text
    // quotes the id.
    if (model.id.isEmpty() || model.name.isEmpty())
        return core::fail (core::ErrorCode::invalidRequest,
                           juce::translate ("Amp record needs an id and a name").toStdString());

    const auto& face = root["face"];
    model.knobAsset = text (face, "knob", model.knobAsset);
    model.lampAsset = text (face, "lamp", model.lampAsset);
    model.switchAsset = text (face, "switch", model.switchAsset);
    // Parsed as hexadecimal and cut to the low 32 bits. Eight digits fill the value; six leave its
    // top byte zero.
    model.labelColour = static_cast<std::uint32_t> (text (face, "labelColour", "ffe8e8ea").getHexValue64());

    // A record without this object has the five usual knobs and neither resonance nor a rectifier
    // switch.
    const auto& controls = root["controls"];
    auto& c = model.controls;
    c.bass = boolean (controls, "bass", true);
    c.mid = boolean (controls, "mid", true);
    c.treble = boolean (controls, "treble", true);
    c.presence = boolean (controls, "presence", true);
    c.master = boolean (controls, "master", true);
    c.resonance = boolean (controls, "resonance", false);
    c.rectifier = boolean (controls, "rectifier", false);

    // Null when the record has none, which the readers below accept: the stack then keeps its
    // defaults and the network stays unset.
    const auto& sharedStack = root["toneStack"];
    const auto& sharedNetwork = root["toneNetwork"];
    const auto* channels = root["channels"].getArray();
    if (channels != nullptr && !channels->isEmpty())
    {
        for (int i = 0; i < channels->size(); ++i)
        {
            const auto& object = channels->getReference (i);
            const auto name =
                plugins::i18n::format (juce::translate ("Channel {number}"), { { "number", juce::String (i + 1) } });
            auto channel = channelFromJson (object, name, model);
            // One unusable channel rejects the whole record.
            if (!channel)
                return std::unexpected (channel.error());
            if (!object.hasProperty ("toneStack"))
                channel->toneStack = toneStackFromJson (sharedStack, channel->toneStack);
            // A network takes precedence over a stack in AmpToneCurve, so a channel that brings
            // its own stack must not inherit the shared network, or its stack would have no effect
            // there.
            if (!object.hasProperty ("toneNetwork") && !object.hasProperty ("toneStack"))
                channel->toneNetwork = toneNetworkFromJson (sharedNetwork);
            model.channels.push_back (std::move (*channel));
        }
    }
    else
    {
        // With no channel list the root object is itself the channel. Its toneStack and
        // toneNetwork are read as the channel's own, so the sharing steps above are not needed.
        auto channel = channelFromJson (root, juce::translate ("Channel 1"), model, false);
        if (!channel)
            return std::unexpected (channel.error());
        model.channels.push_back (std::move (*channel));
    }

    readPowerAmp (root["powerAmp"], model);
    return model;
}
} // namespace nq::ampsim
