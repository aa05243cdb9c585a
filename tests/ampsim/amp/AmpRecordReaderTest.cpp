/*
 * Feeds small JSON records to `AmpModel::fromJson` and checks the model or the error that comes
 * back. Structural faults, such as a missing id or a channel without stages, fail the whole
 * record, while out-of-range numbers are clamped and values of the wrong type fall back to
 * defaults. The tests expecting a model go through `read`, mostly with text built by `record`;
 * those expecting an error call `fromJson` directly, because `read` counts a refusal as a test
 * failure.
 */
#include "nq/ampsim/amp/AmpModel.h"
#include "nq/dsp/nonlinear/TubeSet.h"

#include <gtest/gtest.h>

using nq::ampsim::AmpModel;

namespace
{
// A refused record is reported with its message, and a default model is returned so that the
// calling test can go on. Later checks in that test may then fail as well; the first failure is
// the one to look at.
AmpModel read (const juce::String& json)
{
    auto model = AmpModel::fromJson (json);
    EXPECT_TRUE (model.has_value()) << (model ? "" : model.error().message);
    return model ? *model : AmpModel {};
}

/** A record with one channel of `stages` default stages and extra top-level and channel keys. */
juce::String record (int stages, const juce::String& channelKeys, const juce::String& topKeys = {})
{
    // Both key arguments are pasted in as raw JSON members without outer braces, and a comma is
    // added only when they are not empty. For example, `record (2, {})` gives one channel with
    // `"stages": [{},{}]`.
    juce::StringArray list;
    for (int i = 0; i < stages; ++i)
        list.add ("{}");
    return R"({"id": "test-amp", "name": "Test", "channels": [{"stages": [)" + list.joinIntoString (",") + "]" +
           (channelKeys.isEmpty() ? "" : ", " + channelKeys) + "}]" + (topKeys.isEmpty() ? "" : ", " + topKeys) + "}";
}
} // namespace

TEST (AmpRecordReader, StructuralFaultsFailWithTheirMessages)
{
    struct Case
    {
        const char* json;
        const char* message;
    };
    // An id that is a number counts as missing. A record with no channels, or an empty list of
    // them, is reported as an unnamed first channel without stages, whose default name gives the
    // doubled "Channel Channel 1". One bad channel is enough: "Lead" fails the record although the
    // channel before it is good.
    for (const auto& c :
         { Case { "[1, 2]", "Amp record is not a JSON object" },
           Case { "{not json", "Amp record is not a JSON object" },
           Case { R"({"id": "x"})", "Amp record needs an id and a name" },
           Case { R"({"id": 5, "name": "X"})", "Amp record needs an id and a name" },
           Case { R"({"id": "solo", "name": "Solo"})", "Channel Channel 1 of solo has no stages" },
           Case { R"({"id": "solo", "name": "Solo", "channels": []})", "Channel Channel 1 of solo has no stages" },
           Case { R"({"id": "two", "name": "Two", "channels": [{"stages": [{}]}, {"name": "Lead"}]})",
                  "Channel Lead of two has no stages" } })
    {
        const auto model = AmpModel::fromJson (c.json);
        ASSERT_FALSE (model.has_value()) << c.json;
        EXPECT_EQ (model.error().code, nq::core::ErrorCode::invalidRequest);
        EXPECT_EQ (model.error().message, c.message) << c.json;
    }

    // Deeply nested text never reaches the parser.
    const auto deep = R"({"id": "d", "name": "D", "x": )" + juce::String::repeatedString ("[", 5000) +
                      juce::String::repeatedString ("]", 5000) + "}";
    // The brackets balance, so the nesting depth is what gets this text refused, not its syntax.
    EXPECT_FALSE (AmpModel::fromJson (deep).has_value());
}

TEST (AmpRecordReader, ASingleChannelRecordWithOneEmptyStage)
{
    // Stages at the top level, without a channel list, make up a single channel. Unknown keys are
    // ignored, and an empty stage object takes all the values checked below from defaults.
    const auto model = read (R"({"id": "solo", "name": "Solo", "stages": [{}], "unknown": 1, "source": "x"})");
    ASSERT_EQ (model.channels.size(), 1u);
    EXPECT_EQ (model.channels[0].name, "Channel 1");
    ASSERT_EQ (model.channels[0].stages.size(), 1u);
    const auto& stage = model.channels[0].stages[0];
    EXPECT_EQ (stage.tube, AmpModel::twelveAX7());
    EXPECT_EQ (stage.design.supplyVolts, 300.0);
    EXPECT_TRUE (stage.design.cathodeBypassed);
    EXPECT_EQ (stage.design.cathodeBypassFarads, 0.000022);
    EXPECT_EQ (stage.design.couplingHz, 20.0);
    // Without a "powerAmp" object no power tube is named and the tube model stays off.
    EXPECT_EQ (model.powerTube, "");
    EXPECT_FALSE (model.powerAmp.tubeModel);
    EXPECT_EQ (model.outputImpedanceRatio, 0.0);
}

TEST (AmpRecordReader, RangesAreClamped)
{
    // Three stages allow the indices 0 to 2, so 7 and 9 both become 2, while the second gain
    // position stops at -1.
    auto model = read (record (3, R"("gainAfterStage": 7, "secondGainAfterStage": -5, "toneStackAfterStage": 9,
                                     "gainCurve": 9, "shape": {"lowPreDb": 50, "lowHz": 20, "gainDb": -40})",
                               R"("gainCurve": 0.05, "masterRange": 0, "masterFullPot": 10)"));
    const auto& channel = model.channels[0];
    EXPECT_EQ (channel.gainAfterStage, 2);
    EXPECT_EQ (channel.secondGainAfterStage, -1);
    EXPECT_EQ (channel.toneStackAfterStage, 2);
    EXPECT_EQ (channel.gainCurve, 5.0);
    EXPECT_EQ (channel.shape.lowPreDb, 36.0);
    // The record gives no "lowPostDb": it follows "lowPreDb", here after the clamp from 50 to 36.
    EXPECT_EQ (channel.shape.lowPostDb, 36.0);
    EXPECT_EQ (channel.shape.lowHz, 50.0);
    EXPECT_EQ (channel.shape.gainDb, -12.0);
    // The amp's own gain curve has a lower limit of 0.2, whereas a channel's may go down to 0, as
    // the second record shows.
    EXPECT_EQ (model.gainCurve, 0.2);
    EXPECT_EQ (model.masterRange, 0.05);
    EXPECT_EQ (model.masterFullPot, 4.0);

    // This replaces the channels that `channel` refers to, so the checks below index the new model
    // instead of using that reference. A shape that is not an object leaves the default shape.
    model = read (record (1, R"("gainCurve": -1, "shape": "bright")", R"("gainCurve": 9, "masterFullPot": -1)"));
    EXPECT_EQ (model.channels[0].gainCurve, 0.0);
    EXPECT_EQ (model.channels[0].shape, AmpModel::Shape {});
    EXPECT_EQ (model.gainCurve, 5.0);
    EXPECT_EQ (model.masterFullPot, 0.0);
}

TEST (AmpRecordReader, ToneCircuitsOfChannelsAndAmp)
{
    const auto model = read (R"({"id": "t", "name": "T",
        "toneStack": {"r1": 220000, "c1": 4.7e-10},
        "toneNetwork": {"nodes": 3, "input": 1, "output": 2,
                        "elements": [{"kind": "C", "from": 1, "to": 2, "value": 1e-8},
                                     {"kind": "pot", "from": 2, "to": 0, "wiper": 2, "value": 1e6, "control": "treble", "taper": "audio"},
                                     {"kind": "c", "from": 2, "to": 0, "value": 5}]},
        "channels": [{"name": "Own", "stages": [{}], "toneStack": {"r4": 33000}},
                     {"stages": [{}]}]})");
    ASSERT_EQ (model.channels.size(), 2u);
    const auto& own = model.channels[0];
    // A channel with its own tone stack takes nothing from the amp's circuits: r1 is the default
    // 250k, not the shared 220k, and the amp's network is not inherited either.
    EXPECT_EQ (own.toneStack.r4, 33000.0);
    EXPECT_EQ (own.toneStack.r1, 250e3);
    EXPECT_FALSE (own.toneNetwork.has_value());

    // A channel without tone keys gets both the amp's stack and its network. Its missing name is
    // filled in from its position, counted from 1.
    const auto& shared = model.channels[1];
    EXPECT_EQ (shared.name, "Channel 2");
    EXPECT_EQ (shared.toneStack.r1, 220000.0);
    EXPECT_EQ (shared.toneStack.c1, 4.7e-10);
    ASSERT_TRUE (shared.toneNetwork.has_value());
    ASSERT_EQ (shared.toneNetwork->elements.size(), 3u);
    EXPECT_EQ (shared.toneNetwork->elements[0].kind, 1);
    EXPECT_EQ (shared.toneNetwork->elements[1].control, 2);
    EXPECT_EQ (shared.toneNetwork->elements[1].taper, 1);
    EXPECT_EQ (shared.toneNetwork->elements[2].kind, 0); // kind names are case-sensitive
}

TEST (AmpRecordReader, PowerTubesAndTheirDefaults)
{
    struct Case
    {
        const char* tube;
        const char* name;
    };
    // Tube names are read without regard to case, and different names may lead to the same tube:
    // 5881 and 6550 both give 6L6GC.
    for (const auto& c : { Case { "5881", "6L6GC" }, Case { "el34", "EL34" }, Case { "6550", "6L6GC" } })
    {
        const auto model = read (record (1, {}, R"("powerAmp": {"tube": ")" + juce::String (c.tube) + R"("})"));
        EXPECT_EQ (model.powerTube, c.name);
        EXPECT_TRUE (model.powerAmp.tubeModel);
    }

    auto model = read (record (1, {}, R"("powerAmp": {"tube": "EL84", "tubesPerSide": 2, "supplyVolts": 320})"));
    EXPECT_EQ (model.powerAmp.powerStage.plateLoadOhms, 4000.0);
    EXPECT_DOUBLE_EQ (model.outputImpedanceRatio, 9.5);
    // One supply voltage sets both plate and screen when neither is given separately.
    EXPECT_EQ (model.powerAmp.powerStage.plateVolts, 320.0);
    EXPECT_EQ (model.powerAmp.powerStage.screenVolts, 320.0);
    // Without a phase inverter of its own the default pair runs from 0.8 x the plate volts.
    EXPECT_TRUE (model.powerAmp.hasPhaseInverter);
    // 0.8 x 320 = 256.
    EXPECT_DOUBLE_EQ (model.powerAmp.phaseInverter.supplyVolts, 256.0);
    EXPECT_EQ (model.powerAmp.driverGain, 20.0);

    model = read (record (1, {}, R"("powerAmp": {"tube": "EL34", "biasVolts": 38, "idleMilliamps": 60})"));
    // A given bias voltage wins over the idle current: the 60 mA are dropped and `idleAmps` is 0.
    // With neither key, as in the next record, the EL34 idles at 40 mA.
    EXPECT_EQ (model.powerAmp.powerStage.idleAmps, 0.0);
    model = read (record (1, {}, R"("powerAmp": {"tube": "EL34"})"));
    EXPECT_DOUBLE_EQ (model.powerAmp.powerStage.idleAmps, 0.04);
    EXPECT_TRUE (model.powerAmp.powerStage.tubes.empty()); // "ideal" by default

    // A phase inverter of the record sets the driver gain from the pair.
    model = read (record (1, {}, R"("powerAmp": {"driverGain": 99, "tube": "6L6GC",
                                    "phaseInverter": {"supplyVolts": 330, "tailResistorOhms": 22000, "inputNetwork": {"seriesOhms": 470000}}})"));
    // The 99 of the record must lose against the gain computed from the pair. Only a lower limit
    // is checked, so the test does not depend on the exact result.
    EXPECT_NE (model.powerAmp.driverGain, 99.0);
    EXPECT_GT (model.powerAmp.driverGain, 10.0);
    EXPECT_EQ (model.inverterInputNetwork.seriesOhms, 470000.0);
    // The record gives only the series resistor, so the shunt keeps its default of 1 megohm.
    EXPECT_EQ (model.inverterInputNetwork.shuntOhms, 1e6);

    // Three deviations for two tubes are ignored; matching then decides.
    model = read (record (
        1, {}, R"("powerAmp": {"tube": "EL84", "tubes": [{}, {}, {}], "matching": "matched", "toleranceSeed": 40})"));
    // The expected set is made from the record's seed, 40, for the two tubes of the stage, so the
    // same seed must give the same tubes.
    EXPECT_EQ (model.powerAmp.powerStage.tubes,
               nq::dsp::nonlinear::makeTubeSet (40, 2, nq::dsp::nonlinear::TubeMatching::matched));
    model =
        read (record (1, {}, R"("powerAmp": {"tube": "EL84", "tubes": [{"currentScale": 1.1}, {"muScale": 0.9}]})"));
    // Two entries match the two tubes, so they are used as written and in their order.
    ASSERT_EQ (model.powerAmp.powerStage.tubes.size(), 2u);
    EXPECT_EQ (model.powerAmp.powerStage.tubes[0].currentScale, 1.1);
    EXPECT_EQ (model.powerAmp.powerStage.tubes[1].muScale, 0.9);
}

TEST (AmpRecordReader, FaceControlsAndWrongTypes)
{
    const auto model =
        read (record (1, {}, R"("face": {"knob": "knob/skirt-gold", "lamp": 3, "labelColour": "ff2a2118"},
                                               "controls": {"bass": false, "resonance": true, "mid": "no"},
                                               "origin": "original", "gainTaper": "linear", "inputVolts": "loud")"));
    EXPECT_EQ (model.knobAsset, "knob/skirt-gold");
    // The lamp is a number instead of a name and the switch is left out; both end up with a
    // default asset.
    EXPECT_EQ (model.lampAsset, "lamp/jewel-red");
    EXPECT_EQ (model.switchAsset, "switch/toggle-chrome");
    // The colour text is hexadecimal with alpha first, so the leading ff means opaque.
    EXPECT_EQ (model.labelColour, 0xff2a2118u);
    EXPECT_FALSE (model.controls.bass);
    // "no" is a string, not a boolean, so the control keeps its default and stays on. In the same
    // way "loud" leaves `inputVolts` at 1.0.
    EXPECT_TRUE (model.controls.mid);
    EXPECT_TRUE (model.controls.resonance);
    EXPECT_EQ (model.origin, 2);
    // "linear" is taper 0. The master taper is not in the record and keeps its default, 1.
    EXPECT_EQ (model.gainTaper, 0);
    EXPECT_EQ (model.masterTaper, 1);
    EXPECT_EQ (model.inputVolts, 1.0);
}
