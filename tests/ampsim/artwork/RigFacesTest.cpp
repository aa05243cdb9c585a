/*
 * Checks the face descriptions built for amps and pedals: which controls a face gets, in what
 * order, where they sit and how large they are. Amp faces are built from a model, pedal faces from
 * a module's panel, the parameter tree and the asset store, so the fixture supplies a small module
 * that shows a given panel and a tree with a fixed set of parameters. Expected controls are listed
 * in face order and compared one by one. Their positions follow from dividing a row into equal
 * cells and taking the centre of each.
 */
#include "ArtworkTestSupport.h"

#include "nq/ampsim/artwork/RigAssets.h"
#include "nq/ampsim/artwork/RigFaces.h"
#include "nq/ampsim/pedals/CustomPedalModule.h"

#include "nq/test/BareProcessor.h"

#include <gtest/gtest.h>

using nq::plugins::ui::FaceControl;
using nq::plugins::ui::FaceDescription;
using Kind = nq::plugins::ui::FaceControl::Kind;

namespace rigfacestest
{
using namespace nq::ampsim;
namespace ui = nq::plugins::ui;

// An expected control, with x and y as its centre on the face. parameterId is a borrowed pointer,
// so its text must outlive the comparison.
struct Spot
{
    Kind kind;
    const char* parameterId;
    float x, y, size;
};

void expectControls (const FaceDescription& face, const std::vector<Spot>& expected)
{
    // Fatal, because the loop indexes both lists by the same i. It ends this helper, and the
    // calling test goes on.
    ASSERT_EQ (face.controls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& c = face.controls[i];
        SCOPED_TRACE (juce::String ("control ") + juce::String ((int)i) + " " + c.parameterId);
        EXPECT_EQ (c.kind, expected[i].kind);
        EXPECT_EQ (c.parameterId, expected[i].parameterId);
        EXPECT_NEAR (c.x, expected[i].x, 1e-3);
        EXPECT_NEAR (c.y, expected[i].y, 1e-3);
        EXPECT_FLOAT_EQ (c.size, expected[i].size);
    }
}

// The asset names are made up, so a test can tell that a face takes them from the model. At their
// defaults the channels call for neither a tight knob nor a bright switch.
AmpModel ampWith (int channels)
{
    AmpModel model;
    model.id = "test-amp";
    model.name = "Test Amp";
    model.knobAsset = "knob/test-knob";
    model.lampAsset = "lamp/test-lamp";
    model.switchAsset = "switch/test-switch";
    model.labelColour = 0xff123456;
    for (int i = 0; i < channels; ++i)
    {
        AmpModel::Channel channel;
        channel.name = "Channel " + juce::String (i + 1);
        model.channels.push_back (channel);
    }
    return model;
}

TEST (AmpFace, OneChannelWithEveryToneControlShowsSevenKnobsAndTheUnboundPilotLamp)
{
    auto model = ampWith (1);
    // In order: bass, mid, treble, presence, resonance, master and rectifier. Gain has no flag
    // here, so six flags give seven knobs.
    model.controls = { true, true, true, true, true, true, false };
    const auto face = ampFace (model, "amp2");

    std::vector<Spot> expected;
    const char* names[] = { "amp2.gain",     "amp2.bass",      "amp2.mid",   "amp2.treble",
                            "amp2.presence", "amp2.resonance", "amp2.master" };
    // The row runs from x 300 to 1150 and is cut into as many equal cells as it has controls. With
    // seven a cell is 850 / 7, about 121.4, so the first centre is about 360.7 and the second
    // about 482.1.
    for (int i = 0; i < 7; ++i)
        expected.push_back ({ Kind::knob, names[i], 300.0f + 850.0f / 14 + (float)i * 850.0f / 7, 170.0f, 80.0f });
    // The lamp stands outside the row, so it takes no cell, and its empty parameter id leaves it
    // unbound.
    expected.push_back ({ Kind::lamp, "", 1170.0f, 170.0f, 32.0f });
    expectControls (face, expected);

    for (const auto& c : face.controls)
    {
        EXPECT_EQ (c.assetId, c.kind == Kind::lamp ? "lamp/test-lamp" : "knob/test-knob");
        EXPECT_EQ (c.showLabel, c.kind != Kind::lamp);
        EXPECT_TRUE (c.label.isEmpty());
        EXPECT_FALSE (c.inverted);
    }
    EXPECT_EQ (face.assetId, "amp-face/test-amp");
    EXPECT_EQ (face.title, "Test Amp");
    EXPECT_FALSE (face.alwaysShowTitle);
    EXPECT_EQ (face.titleArea, juce::Rectangle<float> (30, 110, 260, 80));
    EXPECT_EQ (face.labelColour, juce::Colour (0xff123456));
    EXPECT_EQ (face.tint.getAlpha(), 0);
}

TEST (AmpFace, EverySwitchJoinsTheRowInItsPlaceAndTheChannelNamesAreTranslated)
{
    auto model = ampWith (3);
    // One channel of the three with a tight frequency is enough for the tight knob, and one with a
    // switchable bright for the bright toggle.
    model.channels[1].tightHz = 120.0;
    model.channels[2].brightSwitchable = true;
    model.controls = { true, false, true, false, false, true, true };

    // JUCE takes ownership of the mappings and they hold for the whole process, so they are
    // cleared right after the face is built; otherwise later tests would see translated names.
    // "Channel 2" has no entry and stays as it is.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
        "language: German\n\"Channel 1\" = \"Kanal 1\"\n\"Channel 3\" = \"Kanal 3\"\n", false));
    const auto face = ampFace (model, "amp");
    juce::LocalisedStrings::setCurrentMappings (nullptr);

    const auto step = 850.0f / 8;
    expectControls (face, { { Kind::selector, "amp.channel", 300 + step / 2, 170, 24 },
                            { Kind::knob, "amp.gain", 300 + step * 1.5f, 170, 80 },
                            { Kind::knob, "amp.tight", 300 + step * 2.5f, 170, 80 },
                            { Kind::toggle, "amp.bright", 300 + step * 3.5f, 170, 24 },
                            { Kind::knob, "amp.bass", 300 + step * 4.5f, 170, 80 },
                            { Kind::knob, "amp.treble", 300 + step * 5.5f, 170, 80 },
                            { Kind::knob, "amp.master", 300 + step * 6.5f, 170, 80 },
                            { Kind::selector, "amp.rectifier", 300 + step * 7.5f, 170, 24 },
                            { Kind::lamp, "", 1170, 170, 32 } });
    EXPECT_EQ (face.controls[0].choices, juce::StringArray ({ "Kanal 1", "Channel 2", "Kanal 3" }));
    for (int i : { 0, 3, 7 })
        EXPECT_EQ (face.controls[(size_t)i].assetId, "switch/test-switch");
    EXPECT_TRUE (face.controls[7].choices.isEmpty()) << "the rectifier takes its positions from its parameter";

    model.id = "custom";
    // The channels that asked for tight and bright go with the resize, so both controls vanish
    // along with the selector.
    model.channels.resize (1);
    model.controls.master = false;
    model.controls.rectifier = false;
    const auto custom = ampFace (model, "amp");
    EXPECT_TRUE (custom.alwaysShowTitle);
    EXPECT_EQ (custom.controls.front().parameterId, "amp.gain") << "one channel: no selector";
    EXPECT_EQ (custom.controls.size(), 3u + 1u) << "gain, bass, treble and the lamp";
}

/** A pool module of a test's making: a panel over parameters of its own, and optionally a face id. */
class PanelModule : public Module
{
public:
    PanelModule (juce::String kind, juce::String id, ui::PanelDescription panelToShow, juce::String face = {})
        : panel (std::move (panelToShow)), faceId (std::move (face))
    {
        info.kind = std::move (kind);
        info.id = std::move (id);
        info.name = "Panel Module";
    }

    const ModuleInfo& getInfo() const override { return info; }
    // Adds nothing, because the parameters the panel shows are already in the tree that TreeOwner
    // holds.
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout&) override {}
    void attach (juce::AudioProcessorValueTreeState&) override {}
    void prepare (double, int) override {}
    void reset() override {}
    void process (juce::dsp::AudioBlock<float>) noexcept override {}
    juce::String getFaceAssetId() const override { return faceId; }
    ui::PanelDescription describe() override { return panel; }

private:
    ModuleInfo info;
    ui::PanelDescription panel;
    juce::String faceId;
};

/** A parameter tree and the processor it needs. */
class TreeOwner : public nq::test::BareProcessor<>
{
public:
    // The layout owns its parameters, so it is moved along and not copied. Building the state
    // hands them to the processor, which as the base class is constructed first.
    explicit TreeOwner (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : state (*this, nullptr, "p", std::move (layout))
    {
    }

    const juce::String getName() const override { return "TreeOwner"; }

    juce::AudioProcessorValueTreeState state;
};

/** Parameters "p.k0" .. "p.k9" (floats), "p.choice", "p.single" (one choice), "p.on" (a bool) and "p.bypass". */
juce::AudioProcessorValueTreeState::ParameterLayout panelParameters()
{
    juce::AudioProcessorValueTreeState::ParameterLayout params;
    for (int i = 0; i < 10; ++i)
        params.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "p.k" + juce::String (i), 1 },
                                                                 "Knob " + juce::String (i), 0.0f, 1.0f, 0.5f));
    params.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "p.choice", 1 }, "Choice",
                                                              juce::StringArray { "A", "B" }, 0));
    params.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "p.single", 1 }, "Single",
                                                              juce::StringArray { "Only" }, 0));
    params.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "p.on", 1 }, "On", false));
    params.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "p.bypass", 1 }, "Bypass", false));
    return params;
}

// The control is a knob whatever the parameter is, so when a face shows a selector for "p.choice",
// that was decided from the parameter and not from the panel.
ui::Control panelControl (const juce::String& id, const char* text)
{
    auto control = ui::knob (id);
    control.text = text;
    return control;
}

/** A panel of two sections: the first with knobs k0.. k(split-1), the second with the rest up to count. */
ui::PanelDescription knobPanel (int count, int split = 3)
{
    ui::PanelDescription panel;
    panel.sections.resize (2);
    // With split 3 and five knobs, k0 to k2 land in the first section and k3 and k4 in the second.
    // A count up to split leaves the second section empty.
    for (int i = 0; i < count; ++i)
        panel.sections[i < split ? 0 : 1].controls.push_back (
            panelControl ("p.k" + juce::String (i), ("K" + std::to_string (i)).c_str()));
    return panel;
}

class PedalFace : public testing::Test
{
protected:
    artworktest::AssetFolderVariable noPaintings { nullptr };
    RigAssetStore store;
    TreeOwner parameters { panelParameters() };

    FaceDescription faceOf (const char* kind, ui::PanelDescription panel, juce::String faceId = {})
    {
        // The module is gone when this returns, so the description must not refer back to it.
        PanelModule module (kind, "p", std::move (panel), std::move (faceId));
        return pedalFace (store, module, parameters.state);
    }
};

TEST_F (PedalFace, FiveKnobsOnANarrowFaceTakeTwoRowsAndSwitchParametersGetNone)
{
    auto panel = knobPanel (5);
    // The switch parameter stands between k0 and k1, so if it took a cell, k1 and the knobs after
    // it would shift.
    panel.sections[0].controls.insert (panel.sections[0].controls.begin() + 1, panelControl ("p.on", "On"));
    const auto face = faceOf ("overdrive", panel);

    // A face 200 wide has a row from 10 to 190 with up to three cells, so five knobs make rows of
    // three and two: centres 40, 100 and 160 with cells of 60, then 55 and 145 with cells of 90.
    // Going to two rows also brings the knob size down from 60 to 46.
    expectControls (face, { { Kind::knob, "p.k0", 40, 48, 46 },
                            { Kind::knob, "p.k1", 100, 48, 46 },
                            { Kind::knob, "p.k2", 160, 48, 46 },
                            { Kind::knob, "p.k3", 55, 116, 46 },
                            { Kind::knob, "p.k4", 145, 116, 46 },
                            { Kind::led, "p.bypass", 100, 258, 16 },
                            { Kind::footswitch, "p.bypass", 100, 300, 56 } });
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (face.controls[i].assetId, "knob/morrin-black");
        EXPECT_EQ (face.controls[i].label, "K" + juce::String ((int)i));
        EXPECT_TRUE (face.controls[i].showLabel);
        EXPECT_FALSE (face.controls[i].inverted);
    }
    EXPECT_EQ (face.controls[5].assetId, "led/red");
    EXPECT_EQ (face.controls[6].assetId, "footswitch/chrome");
    // The LED and the footswitch share the bypass parameter, and both are inverted, unlike the
    // knobs.
    EXPECT_TRUE (face.controls[5].inverted && face.controls[6].inverted);

    EXPECT_EQ (face.assetId, "pedal-face/overdrive");
    EXPECT_EQ (face.title, "Panel Module");
    EXPECT_FALSE (face.alwaysShowTitle);
    EXPECT_EQ (face.titleArea, juce::Rectangle<float> (10, 175, 180, 50));
    EXPECT_EQ (face.labelColour, juce::Colour (0xffe8e8ea));
    EXPECT_EQ (face.tint.getAlpha(), 0);
}

TEST_F (PedalFace, GridsFollowTheFaceWidthAndDropWhatDoesNotFit)
{
    struct Case
    {
        const char* kind;
        int knobs;
        std::vector<Spot> expected; // the placed knobs; the bypass pair follows
        float width;
    };
    // Up to one full row sits at y 80 with size 60; more go to y 48 and 116 with size 46. A row
    // holds three at width 200 and four at width 300, and there are at most two rows, so the
    // seventh and the ninth knob are dropped. The four knobs on "delay" come from two sections yet
    // share one row, so sections do not break rows.
    const Case cases[] = {
        { "overdrive",
          3,
          { { Kind::knob, "p.k0", 40, 80, 60 },
            { Kind::knob, "p.k1", 100, 80, 60 },
            { Kind::knob, "p.k2", 160, 80, 60 } },
          200 },
        { "overdrive", 1, { { Kind::knob, "p.k0", 100, 80, 60 } }, 200 },
        { "overdrive", 0, {}, 200 },
        { "overdrive",
          7,
          { { Kind::knob, "p.k0", 40, 48, 46 },
            { Kind::knob, "p.k1", 100, 48, 46 },
            { Kind::knob, "p.k2", 160, 48, 46 },
            { Kind::knob, "p.k3", 40, 116, 46 },
            { Kind::knob, "p.k4", 100, 116, 46 },
            { Kind::knob, "p.k5", 160, 116, 46 } },
          200 },
        { "delay",
          4,
          { { Kind::knob, "p.k0", 45, 80, 60 },
            { Kind::knob, "p.k1", 115, 80, 60 },
            { Kind::knob, "p.k2", 185, 80, 60 },
            { Kind::knob, "p.k3", 255, 80, 60 } },
          300 },
        { "delay",
          9,
          { { Kind::knob, "p.k0", 45, 48, 46 },
            { Kind::knob, "p.k1", 115, 48, 46 },
            { Kind::knob, "p.k2", 185, 48, 46 },
            { Kind::knob, "p.k3", 255, 48, 46 },
            { Kind::knob, "p.k4", 45, 116, 46 },
            { Kind::knob, "p.k5", 115, 116, 46 },
            { Kind::knob, "p.k6", 185, 116, 46 },
            { Kind::knob, "p.k7", 255, 116, 46 } },
          300 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.kind) + " with " + juce::String (c.knobs));
        auto expected = c.expected;
        expected.push_back ({ Kind::led, "p.bypass", c.width / 2, 258, 16 });
        expected.push_back ({ Kind::footswitch, "p.bypass", c.width / 2, 300, 56 });
        const auto face = faceOf (c.kind, knobPanel (c.knobs));
        expectControls (face, expected);
        EXPECT_EQ (face.titleArea, juce::Rectangle<float> (10, 175, c.width - 20, 50));
    }
}

TEST_F (PedalFace, OnlyParameterControlsOfTheTreeBecomeCandidatesAndChoicesAreSelectors)
{
    ui::PanelDescription panel;
    panel.sections.resize (1);
    auto& controls = panel.sections[0].controls;
    // Eight controls go in and two come out. The meter and the empty id have no parameter,
    // "p.missing" is not in the tree, the display is no input, "p.single" has one position, and
    // the bypass already has its own LED and footswitch.
    controls.push_back (panelControl ("p.k0", "Drive"));
    controls.push_back (ui::reductionMeter ([] { return 0.0f; }));
    controls.push_back (panelControl ("", "No parameter"));
    controls.push_back (panelControl ("p.missing", "Missing"));
    auto display = panelControl ("p.k5", "Display");
    display.kind = ui::Control::display;
    controls.push_back (display);
    controls.push_back (panelControl ("p.single", "Only one position"));
    controls.push_back (panelControl ("p.choice", "Voice"));
    controls.push_back (panelControl ("p.bypass", "Bypass"));

    const auto face = faceOf ("overdrive", panel);
    expectControls (face, { { Kind::knob, "p.k0", 55, 80, 60 },
                            { Kind::selector, "p.choice", 145, 80, 20 },
                            { Kind::led, "p.bypass", 100, 258, 16 },
                            { Kind::footswitch, "p.bypass", 100, 300, 56 } });
    EXPECT_EQ (face.controls[1].assetId, "switch/toggle-chrome");
    EXPECT_EQ (face.controls[1].label, "Voice");

    const auto twoRows =
        faceOf ("overdrive",
                []
                {
                    // The order becomes k0, k1, k2, choice, k3. Five candidates exceed a row of
                    // three, so the selector is the first of the second row, at index 3.
                    auto p = knobPanel (4);
                    p.sections[1].controls.insert (p.sections[1].controls.begin(), panelControl ("p.choice", "Voice"));
                    return p;
                }());
    ASSERT_GE (twoRows.controls.size(), 4u);
    EXPECT_EQ (twoRows.controls[3].kind, Kind::selector);
    EXPECT_FLOAT_EQ (twoRows.controls[3].size, 20.0f) << "selectors keep their size in two rows";
    EXPECT_FLOAT_EQ (twoRows.controls[3].y, 116.0f);
}

TEST_F (PedalFace, ATreadleFaceBindsItsFirstParameterToTheTreadleAndHasNoFootswitch)
{
    auto face = faceOf ("wah", knobPanel (3));
    EXPECT_EQ (face.assetId, "pedal-face/wah");
    ASSERT_EQ (face.controls.size(), 2u);
    const auto& treadle = face.controls[0];
    EXPECT_EQ (treadle.kind, Kind::treadle);
    EXPECT_EQ (treadle.parameterId, "p.k0");
    EXPECT_FLOAT_EQ (treadle.size, 48.0f);
    EXPECT_TRUE (treadle.assetId.isEmpty());
    // The treadle is placed by its bounds and not by a centre, so it is checked field by field,
    // and the LED goes into a list of its own for expectControls.
    EXPECT_EQ (treadle.bounds, juce::Rectangle<float> (20, 40, 180, 300));
    FaceDescription ledOnly;
    ledOnly.controls = { face.controls[1] };
    expectControls (ledOnly, { { Kind::led, "p.bypass", 196, 24, 16 } });
    EXPECT_TRUE (face.controls[1].inverted);
    EXPECT_EQ (face.titleArea, juce::Rectangle<float> (10, 175, 200, 50));

    // Without a parameter for the treadle the face falls back to the usual bypass pair, centred at
    // 220 / 2 = 110.
    face = faceOf ("wah", knobPanel (0));
    expectControls (face, { { Kind::led, "p.bypass", 110, 258, 16 }, { Kind::footswitch, "p.bypass", 110, 300, 56 } });
}

TEST_F (PedalFace, TheFaceComesFromTheModuleThenItsKindThenItsIdAndAMissingOneGivesNothing)
{
    EXPECT_EQ (faceOf ("overdrive", knobPanel (2), "pedal-face/green-drive").assetId, "pedal-face/green-drive");
    // The module's own face id wins over its kind, and the layout follows that face: "delay" is
    // 300 wide, so two knobs have cells of 140 and the first sits at 80. On the overdrive face it
    // would be at 55.
    EXPECT_EQ (faceOf ("overdrive", knobPanel (2), "pedal-face/delay").controls.front().x, 80.0f)
        << "the width is that of the module's own face: 10 + 280 / 4";

    // An empty kind passes the lookup on to the id.
    PanelModule unnamed ("", "gate", knobPanel (2));
    EXPECT_EQ (pedalFace (store, unnamed, parameters.state).assetId, "pedal-face/gate");

    // A face that is named but not found ends the lookup: the second case has a valid kind, yet
    // gets an empty description and not the overdrive face.
    for (const auto& [kind, faceId] :
         { std::pair { "no-such-pedal", "" }, { "overdrive", "pedal-face/no-such-face" }, { "knob", "" } })
    {
        SCOPED_TRACE (juce::String (kind) + " " + faceId);
        const auto face = faceOf (kind, knobPanel (3), faceId);
        EXPECT_TRUE (face.assetId.isEmpty());
        EXPECT_TRUE (face.controls.empty());
    }
}

TEST_F (PedalFace, ABuiltPedalShowsAsManyKnobsAsItsModelWithTheModelsLabelsNameAndTint)
{
    CustomPedalModule module;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    module.addParameters (layout);
    // The bypass is added next to the module's own parameters, since the face binds both. The
    // order matters: the layout is complete before the tree is built, and the tree exists before
    // attach.
    auto bypass = bypassParameter (module.getInfo());
    ASSERT_NE (bypass, nullptr);
    layout.add (std::move (bypass));
    TreeOwner owner (std::move (layout));
    auto& tree = owner.state;
    module.attach (tree);

    PedalModel model;
    model.name = "My Fuzz";
    model.colour = 0xff336699;
    // Two knobs in the model give two on the face; the count comes from here and not from the
    // parameters the module has registered.
    model.knobs.resize (2);
    model.knobs[0].label = "Hair";
    model.knobs[1].label = "Teeth";
    module.setModel (model, false);

    const auto face = pedalFace (store, module, tree);
    EXPECT_EQ (face.assetId, "pedal-template/standard");
    EXPECT_EQ (face.title, "My Fuzz");
    EXPECT_TRUE (face.alwaysShowTitle);
    EXPECT_EQ (face.tint, juce::Colour (0xff336699).withAlpha (0.35f));
    // Spot keeps raw pointers into the id strings, which as temporaries in the arguments last
    // until this call ends. Put into a named list first, they would dangle.
    expectControls (face, { { Kind::knob, CustomPedalModule::knobParameterId (0).toRawUTF8(), 55, 80, 60 },
                            { Kind::knob, CustomPedalModule::knobParameterId (1).toRawUTF8(), 145, 80, 60 },
                            { Kind::led, "custom-pedal.bypass", 100, 258, 16 },
                            { Kind::footswitch, "custom-pedal.bypass", 100, 300, 56 } });
    EXPECT_EQ (face.controls[0].label, "Hair");
    EXPECT_EQ (face.controls[1].label, "Teeth");

    model.name = {};
    model.faceTemplate = "pedal-template/compact";
    model.knobs.clear();
    module.setModel (model, false);
    const auto bare = pedalFace (store, module, tree);
    EXPECT_EQ (bare.assetId, "pedal-template/compact");
    EXPECT_EQ (bare.title, module.getInfo().name) << "an unnamed pedal keeps the module's name";
    EXPECT_EQ (bare.controls.size(), 2u) << "no knobs: only the bypass pair";

    // A template that is not found gives a face without controls, so not even the bypass pair is
    // left.
    model.faceTemplate = "pedal-template/none-such";
    module.setModel (model, false);
    EXPECT_TRUE (pedalFace (store, module, tree).controls.empty());
}
} // namespace rigfacestest
