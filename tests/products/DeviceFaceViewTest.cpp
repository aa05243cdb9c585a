/*
 * Checks a painted pedal face whose knobs, switches, lamps and footswitch are bound to plugin
 * parameters. A FaceDescription lists the controls by parameter id, position and artwork id; the
 * view turns them into parts, which the tests reach through getParts in the order of the list.
 * Simulated mouse events change parameters through a part, and changes made on a parameter show up
 * in the parts bound to it. The fixture owns the plugin and the artwork library, and each view is
 * local to a test, so it is gone before either of them.
 */
#include "nq/plugins/ui/DeviceFaceParts.h"
#include "nq/plugins/ui/DeviceFaceView.h"

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/ui/Theme.h"

#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

using nq::plugins::ui::AssetLibrary;
using nq::plugins::ui::DeviceFaceView;
using nq::plugins::ui::FaceControl;
using nq::plugins::ui::FaceDescription;

namespace facetest
{
// Faces are 200 x 340, the unit in which control positions and sizes are given. Only
// "pedal-face/green" carries a label colour; "pedal-face/plain" leaves it to the description.
const char* const faceManifest = R"({
  "kinds": {
    "pedal-face": { "title": "Pedal face", "width": 200, "height": 340 },
    "knob": { "title": "Knob", "width": 64, "height": 64, "rotates": true },
    "switch": { "title": "Switch", "width": 24, "height": 40, "states": ["up", "down"] },
    "led": { "title": "LED", "width": 16, "height": 16, "states": ["off", "on"] },
    "footswitch": { "title": "Footswitch", "width": 56, "height": 56, "states": ["up", "down"] }
  },
  "assets": [
    { "id": "pedal-face/green", "kind": "pedal-face", "style": { "label": "#123456" } },
    { "id": "pedal-face/plain", "kind": "pedal-face" },
    { "id": "knob/black", "kind": "knob" },
    { "id": "switch/toggle", "kind": "switch" },
    { "id": "led/red", "kind": "led" },
    { "id": "footswitch/chrome", "kind": "footswitch" }
  ]
})";

const juce::Colour faceGreen { 0xff2f6b3a };

/** Generated artwork for the faces only, so the controls show their placeholders. */
AssetLibrary makeLibrary()
{
    // Without a bitmap loader the artwork comes from the vector maker. Its flat green lets a test
    // tell the face from the black backdrop by a single pixel.
    return AssetLibrary (faceManifest, {},
                         [] (const juce::String& id, const juce::String&) -> std::unique_ptr<juce::Drawable>
                         {
                             if (!id.startsWith ("pedal-face/"))
                                 return nullptr;
                             auto drawable = std::make_unique<juce::DrawablePath>();
                             juce::Path path;
                             path.addRectangle (0.0f, 0.0f, 200.0f, 340.0f);
                             drawable->setPath (path);
                             drawable->setFill (faceGreen);
                             return drawable;
                         });
}

// A plugin without sound processing that exists for its parameters. Two of them have long names,
// which puts the captions under pressure for space.
class FacePedal : public nq::plugins::InternalPlugin
{
public:
    FacePedal() : InternalPlugin ({ "FacePedal", "Test", 1, false, false, 1, false }, layout()) {}

    // Static because the constructor calls it to initialise the base class, before the object
    // itself exists.
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout params;
        params.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "drive", 1 },
                                                                 "Drive amount control",
                                                                 juce::NormalisableRange<float> (0.0f, 10.0f), 5.0f));
        params.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 },
                                                                 "Level amount control",
                                                                 juce::NormalisableRange<float> (0.0f, 10.0f), 5.0f));
        params.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bright", 1 }, "Bright", false));
        params.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "voice", 1 }, "Voice",
                                                                  juce::StringArray { "A", "B", "C", "D" }, 2));
        params.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "range", 1 }, "Range",
                                                                  juce::StringArray { "Lo", "Mid", "Hi" }, 0));
        params.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
        return params;
    }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    // The id must be one from layout(): getParameter returns null for an unknown id and the result
    // is dereferenced here.
    juce::RangedAudioParameter& p (const char* id) { return *getParameterState().getParameter (id); }
};

// Fills the common fields; choices, inverted and showLabel keep their defaults until a test
// changes them. The position is the control's centre: a knob at y = 100 with size 30 ends at 115.
FaceControl control (FaceControl::Kind kind, const char* parameterId, float x, float y, float size, const char* assetId)
{
    FaceControl c;
    c.kind = kind;
    c.parameterId = parameterId;
    c.x = x;
    c.y = y;
    c.size = size;
    c.assetId = assetId;
    return c;
}

// A single click without a drag, at a fixed time. The position also serves as the place of the
// press, so each event stands on its own.
juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> at)
{
    const auto when = juce::Time (1000);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, when, at, when, 1, false);
}

// Calls the handlers directly, without a window or the message loop. The release falls on the same
// point as the press, since one outside the control does not count as a click.
void click (juce::Component& target)
{
    const auto centre = target.getLocalBounds().getCentre().toFloat();
    target.mouseDown (mouseAt (target, centre));
    target.mouseUp (mouseAt (target, centre));
}

// paintEntireComponent draws the child parts too. The black backdrop shows through wherever the
// view paints nothing.
juce::Image paintView (juce::Component& view)
{
    auto image = nq::test::makeBackdrop (view.getWidth(), view.getHeight(), juce::Colours::black);
    juce::Graphics g (image);
    view.paintEntireComponent (g, false);
    return image;
}

bool looksLike (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

class DeviceFace : public testing::Test
{
protected:
    // The index counts the parts that were built, which can be fewer than the controls in the
    // description. at() throws if it is out of range, and a part of another type fails the test.
    template <typename PartType>
    PartType& part (DeviceFaceView& view, size_t index)
    {
        auto* found = dynamic_cast<PartType*> (view.getParts().at (index).get());
        EXPECT_NE (found, nullptr);
        return *found;
    }

    // Declared first so that JUCE is initialised before the plugin and library are built and shut
    // down after they are gone.
    juce::ScopedJuceInitialiser_GUI gui;
    FacePedal pedal;
    AssetLibrary library = makeLibrary();
};
} // namespace facetest
using namespace facetest;

TEST_F (DeviceFace, BuildsPartsOnlyForParametersThatExist)
{
    FaceDescription face;
    face.assetId = "pedal-face/green";
    // Of seven controls four become parts: the first knob, the lamp, the footswitch and the
    // treadle. An id that names no parameter drops its control, an empty id leaves it unbound, and
    // kind 9 is skipped although "drive" exists.
    face.controls = { control (FaceControl::Kind::knob, "drive", 60, 100, 40, "knob/black"),
                      control (FaceControl::Kind::knob, "missing", 140, 100, 40, "knob/black"),
                      control (FaceControl::Kind::led, "missing", 100, 40, 16, "led/red"),
                      control (FaceControl::Kind::lamp, "", 120, 40, 16, "led/red"),
                      control (FaceControl::Kind::footswitch, "", 100, 280, 56, "footswitch/chrome"),
                      control (static_cast<FaceControl::Kind> (9), "drive", 100, 200, 20, "knob/black"),
                      control (FaceControl::Kind::treadle, "level", 0, 0, 0, "") };
    DeviceFaceView view (pedal.getParameterState(), library, face);

    ASSERT_EQ (view.getParts().size(), 4u);
    EXPECT_EQ (view.getNumBoundControls(), 2) << "the knob and the treadle";
    EXPECT_TRUE (part<DeviceFaceView::Indicator> (view, 1).isLit()) << "an unbound LED stays lit";
    EXPECT_EQ (view.getFaceSize(), juce::Point<int> (200, 340));
    EXPECT_EQ (view.getHeightForWidth (100), 170);
    EXPECT_EQ (view.getDescription().labelColour, juce::Colour (0xff123456)) << "the artwork's style label";

    FaceDescription unknown;
    unknown.assetId = "amp-face/none";
    // The red is given up: with unknown artwork the labels take the theme's text colour, and the
    // size falls back to 200 x 340.
    unknown.labelColour = juce::Colours::red;
    DeviceFaceView placeholder (pedal.getParameterState(), library, unknown);
    EXPECT_EQ (placeholder.getFaceSize(), juce::Point<int> (200, 340));
    EXPECT_EQ (placeholder.getDescription().labelColour, nq::plugins::ui::theme::textPrimary);
}

TEST_F (DeviceFace, SwitchesStepThroughTheirPositionsAndShowTheirStates)
{
    FaceDescription face;
    face.assetId = "pedal-face/green";
    auto voice = control (FaceControl::Kind::selector, "voice", 50, 200, 24, "switch/toggle");
    // Names given by the face take precedence over the parameter's own, so index 2 reads "Three"
    // and not "C".
    voice.choices = { "One", "Two", "Three", "Four" };
    face.controls = { voice, control (FaceControl::Kind::toggle, "bright", 100, 200, 24, "switch/toggle"),
                      control (FaceControl::Kind::selector, "range", 150, 200, 24, "switch/toggle") };
    DeviceFaceView view (pedal.getParameterState(), library, face);
    view.setSize (200, 340);

    auto& selector = part<DeviceFaceView::Toggle> (view, 0);
    auto& toggle = part<DeviceFaceView::Toggle> (view, 1);
    auto& range = part<DeviceFaceView::Toggle> (view, 2);
    EXPECT_EQ (selector.valueText(), "Three");
    click (selector);
    EXPECT_EQ (pedal.p ("voice").convertFrom0to1 (pedal.p ("voice").getValue()), 3.0f);
    EXPECT_EQ (selector.valueText(), "Four");
    click (selector);
    EXPECT_EQ (selector.valueText(), "One") << "wraps to the first";

    // The two kinds run opposite ways: a toggle that is off stands "down", whereas a selector's
    // first position is "up".
    EXPECT_EQ (toggle.stateName(), "down");
    EXPECT_EQ (toggle.valueText(), "");
    click (toggle);
    EXPECT_EQ (pedal.p ("bright").getValue(), 1.0f);
    EXPECT_EQ (toggle.stateName(), "up");

    struct Case
    {
        float normalised;
        const char* state;
        const char* text;
    };
    // With three choices the index is the value times 2, so 0.5 selects "Mid" and the switch
    // reports "mid" between its two end states.
    for (const auto& c : { Case { 0.0f, "up", "Lo" }, Case { 0.5f, "mid", "Mid" }, Case { 1.0f, "down", "Hi" } })
    {
        pedal.p ("range").setValueNotifyingHost (c.normalised);
        EXPECT_EQ (range.stateName(), c.state) << c.normalised;
        EXPECT_EQ (range.valueText(), c.text) << "the parameter's own text without choices";
    }

    // Releasing outside the switch changes nothing.
    selector.mouseDown (mouseAt (selector, { 2.0f, 2.0f }));
    selector.mouseUp (mouseAt (selector, { -20.0f, 2.0f }));
    EXPECT_EQ (selector.valueText(), "One");
}

TEST_F (DeviceFace, TheFootswitchFlipsBypassAndTheInvertedLedFollowsIt)
{
    FaceDescription face;
    face.assetId = "pedal-face/green";
    auto led = control (FaceControl::Kind::led, "bypass", 100, 40, 16, "led/red");
    led.inverted = true;
    face.controls = { led, control (FaceControl::Kind::footswitch, "bypass", 100, 280, 56, "footswitch/chrome") };
    DeviceFaceView view (pedal.getParameterState(), library, face);
    view.setSize (200, 340);
    auto& indicator = part<DeviceFaceView::Indicator> (view, 0);
    auto& footswitch = part<DeviceFaceView::Footswitch> (view, 1);

    EXPECT_TRUE (indicator.isLit()) << "lit while not bypassed";
    bool self = true, children = true;
    indicator.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self) << "clicks reach what lies beneath";

    // The footswitch is 56 wide, so (28, 28) is its centre and y = 90 is below its edge.
    footswitch.mouseDown (mouseAt (footswitch, { 28.0f, 28.0f }));
    EXPECT_TRUE (footswitch.isPressed());
    footswitch.mouseUp (mouseAt (footswitch, { 28.0f, 90.0f }));
    EXPECT_FALSE (footswitch.isPressed()) << "back up";
    EXPECT_EQ (pedal.p ("bypass").getValue(), 0.0f) << "released outside: unchanged";

    click (footswitch);
    EXPECT_EQ (pedal.p ("bypass").getValue(), 1.0f);
    EXPECT_FALSE (indicator.isLit());
    click (footswitch);
    EXPECT_EQ (pedal.p ("bypass").getValue(), 0.0f);
    EXPECT_TRUE (indicator.isLit());
}

TEST_F (DeviceFace, CaptionsKeepClearOfNeighboursAndTheEdge)
{
    FaceDescription face;
    face.assetId = "pedal-face/green";
    // The first two knobs stand 40 apart and share a row, so a caption may be 34 wide and leaves 6
    // between neighbours. The third is centred 10 from the edge: a width of 8 spans 6 to 14 and
    // keeps 6 clear.
    face.controls = { control (FaceControl::Kind::knob, "drive", 80, 100, 30, "knob/black"),
                      control (FaceControl::Kind::knob, "level", 120, 100, 30, "knob/black"),
                      control (FaceControl::Kind::knob, "drive", 10, 200, 10, "knob/black"),
                      control (FaceControl::Kind::knob, "level", 100, 300, 30, "knob/black") };
    face.controls[3].showLabel = false;

    for (const auto width : { 200, 400 })
    {
        DeviceFaceView view (pedal.getParameterState(), library, face);
        // Multiplying before dividing keeps the integer result exact: 400 * 340 / 200 = 680. The
        // scale is then 1 or 2, and the expected positions are multiplied by it.
        view.setSize (width, width * 340 / 200);
        const auto s = view.scale();
        const auto labels = view.layoutLabels();
        ASSERT_EQ (labels.size(), 3u) << width;
        EXPECT_EQ (labels[0].name, "DRIVE AMOUNT CONTROL");
        EXPECT_LE (labels[0].area.getWidth(), 34.0f * s + 0.01f) << width;
        EXPECT_LE (labels[1].area.getWidth(), 34.0f * s + 0.01f) << width;
        EXPECT_LE (labels[2].area.getWidth(), 8.0f * s + 0.01f) << width;
        EXPECT_NEAR (labels[0].area.getY(), 119.0f * s, 0.01f) << "below the knob, 4 apart";
        EXPECT_NEAR (labels[0].area.getCentreX(), 80.0f * s, 0.01f);
        // This limit is in view pixels and is not multiplied by the scale.
        EXPECT_GE (labels[2].fontSize, 8.0f) << "never smaller than 8";
    }
}

TEST_F (DeviceFace, AWideShortViewCentresTheFaceAtHalfSize)
{
    FaceDescription face;
    face.assetId = "pedal-face/plain";
    DeviceFaceView view (pedal.getParameterState(), library, face);
    // The width would allow a scale of 2 but the height only 170 / 340 = 0.5, and the smaller one
    // wins. The face is then 100 wide, which leaves (400 - 100) / 2 = 150 on either side.
    view.setSize (400, 170);
    EXPECT_FLOAT_EQ (view.scale(), 0.5f);

    const auto image = paintView (view);
    EXPECT_TRUE (looksLike (image.getPixelAt (145, 85), juce::Colours::black)) << "margin of 150 on the left";
    EXPECT_TRUE (looksLike (image.getPixelAt (155, 160), faceGreen));
    EXPECT_TRUE (looksLike (image.getPixelAt (245, 160), faceGreen));
    EXPECT_TRUE (looksLike (image.getPixelAt (255, 85), juce::Colours::black)) << "and on the right";
}

TEST_F (DeviceFace, TheTitleGoesToTheDefaultAreaOverGeneratedArtwork)
{
    FaceDescription face;
    face.assetId = "pedal-face/plain";
    face.title = "WWWWWW";
    face.labelColour = juce::Colour (0xffffff00);
    face.controls = { control (FaceControl::Kind::knob, "drive", 100, 200, 60, "knob/black") };
    DeviceFaceView view (pedal.getParameterState(), library, face);
    view.setSize (200, 340);
    // setSize has already laid the view out, so the checks below also cover a repeated layout.
    view.resized();
    const auto image = paintView (view);
    nq::test::saveSnapshot (image, "DeviceFaceTitle");

    // Counts title-coloured pixels within and outside the area x 12 to 187, y 36 to 75. The scan
    // ends above row 180, well clear of the knob's caption, which begins at 200 + 30 + 4 = 234.
    int inside = 0, outside = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 200; ++x)
            if (looksLike (image.getPixelAt (x, y), juce::Colour (0xffffff00), 40))
                ++(x >= 12 && x < 188 && y >= 36 && y < 76 ? inside : outside);
    EXPECT_GT (inside, 50);
    EXPECT_EQ (outside, 0);
}

TEST_F (DeviceFace, SnapshotOfAPedalFace)
{
    FaceDescription face;
    face.assetId = "pedal-face/green";
    face.title = "Green Fuzz";
    auto voice = control (FaceControl::Kind::selector, "voice", 150, 200, 24, "switch/toggle");
    voice.choices = { "One", "Two", "Three", "Four" };
    auto led = control (FaceControl::Kind::led, "bypass", 100, 110, 16, "led/red");
    led.inverted = true;
    face.controls = { control (FaceControl::Kind::knob, "drive", 55, 160, 56, "knob/black"),
                      control (FaceControl::Kind::knob, "level", 145, 160, 56, "knob/black"),
                      control (FaceControl::Kind::toggle, "bright", 50, 230, 24, "switch/toggle"),
                      voice,
                      led,
                      control (FaceControl::Kind::footswitch, "bypass", 100, 295, 56, "footswitch/chrome") };
    face.controls[3].y = 230;
    DeviceFaceView view (pedal.getParameterState(), library, face);
    view.setSize (400, 680);
    const auto image = paintView (view);
    EXPECT_TRUE (nq::test::saveSnapshot (image, "DeviceFacePedal"));
    // Pixel (10, 10) is (5, 5) on the face at scale 2, away from the title and the controls.
    EXPECT_TRUE (looksLike (image.getPixelAt (10, 10), faceGreen)) << "the generated face fills the view";
}
