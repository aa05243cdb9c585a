/*
 * Checks the structure of the generated SVG documents and the guides that can be laid over them.
 * Some tests inspect the element tree directly, others write it to text and parse it back, so that
 * the output itself is covered. Guides are tried both built by hand and planned from an asset id.
 * The last test runs through all listed ids, comparing two generations of each vector and the size
 * of the rendered picture.
 */
#include "ArtworkTestSupport.h"
#include "nq/ampsim/artwork/RigAssets.h"
#include "nq/ampsim/artwork/RigVectors.h"

#include <gtest/gtest.h>

namespace nq::ampsim
{
namespace
{
using artworktest::elementsWith;
using plugins::ui::FaceControl;

// Goes through the written text, so the checks see what a reader of the SVG would see.
std::unique_ptr<juce::XmlElement> reparsed (const juce::XmlElement& svg) { return juce::parseXML (toSvgText (svg)); }

// Built on first use and then shared by the tests; being const, it gives them no way to change it
// through this reference.
const RigAssetStore& store()
{
    static const RigAssetStore instance;
    return instance;
}
} // namespace

TEST (AssetVector, RootCarriesPixelSizeAndLogicalViewBox)
{
    const auto svg = createAssetVector (store(), "knob/chicken-head-black", {});
    ASSERT_NE (svg, nullptr);
    const auto text = toSvgText (*svg);
    EXPECT_FALSE (text.startsWith ("<?xml"));
    const auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    // The pixel size is twice the 64 x 64 logical size, while the viewBox keeps logical units for
    // the drawing.
    EXPECT_EQ (root->getStringAttribute ("width"), "128");
    EXPECT_EQ (root->getStringAttribute ("height"), "128");
    EXPECT_EQ (root->getStringAttribute ("viewBox"), "0 0 64 64");
    // The knob uses gradients, so defs leads; the shadow uses none and has no defs.
    EXPECT_TRUE (root->getFirstChildElement()->hasTagName ("defs"));
    const auto shadow = createAssetVector (store(), "knob-shadow/chicken-head-black", {});
    EXPECT_EQ (shadow->getChildByName ("defs"), nullptr);
    EXPECT_EQ (shadow->getFirstChildElement()->getStringAttribute ("id"), "body");

    // An id that is not listed gives null from both functions.
    EXPECT_EQ (createAssetVector (store(), "knob/not-listed", {}), nullptr);
    EXPECT_EQ (createAssetDrawable (store(), "knob/not-listed", {}), nullptr);
}

TEST (AssetVector, GuidesMarkTitleAndControls)
{
    VectorGuide guide;
    guide.titleArea = { 10, 175, 180, 50 };
    guide.lettering = "Overdrive";
    FaceControl knob;
    knob.parameterId = "od.drive";
    knob.x = 40;
    knob.y = 80;
    knob.size = 60;
    knob.assetId = "knob/morrin-black";
    // A copy of the knob with the same place and size, so the differences found below come from
    // the kind and the id.
    FaceControl toggle = knob;
    toggle.kind = FaceControl::Kind::toggle;
    toggle.parameterId = "od.mode";
    guide.controls = { knob, toggle };
    guide.labels["od.drive"] = "Drive";

    const auto svg = reparsed (*createAssetVector (store(), "pedal-face/overdrive", {}, &guide));
    ASSERT_NE (svg, nullptr);
    // The guide is the last child of the root, and SVG paints in document order, so it lies on top
    // of the artwork.
    const auto* guideGroup = svg->getChildElement (svg->getNumChildElements() - 1);
    EXPECT_EQ (guideGroup->getStringAttribute ("id"), "guide");

    const auto titles = elementsWith (*guideGroup, "data-zone", "title");
    ASSERT_EQ (titles.size(), 1u);
    EXPECT_EQ (titles[0]->getStringAttribute ("data-note"), "name lettering allowed: Overdrive");
    EXPECT_EQ (elementsWith (*guideGroup, "data-zone", "knobs").size(), 1u);
    EXPECT_EQ (elementsWith (*guideGroup, "data-zone", "footswitch").size(), 1u);

    const auto drive = elementsWith (*guideGroup, "data-control", "od.drive");
    ASSERT_EQ (drive.size(), 1u);
    EXPECT_TRUE (drive[0]->hasTagName ("circle"));
    // The size of 60 is a diameter here, giving a radius of 30.
    EXPECT_EQ (drive[0]->getStringAttribute ("r"), "30");
    EXPECT_EQ (drive[0]->getStringAttribute ("data-kind"), "knob");
    const auto mode = elementsWith (*guideGroup, "data-control", "od.mode");
    ASSERT_EQ (mode.size(), 1u);
    EXPECT_TRUE (mode[0]->hasTagName ("rect"));
    // For a toggle 60 is the width; the height of 100 keeps the 24 x 40 shape of a switch, as 60 *
    // 40 / 24 = 100.
    EXPECT_EQ (mode[0]->getStringAttribute ("height"), "100");

    juce::StringArray texts;
    for (const auto* text : artworktest::elementsNamed (*guideGroup, "text"))
        texts.add (text->getAllSubText());
    // Only the drive control was given a label. The mode control has none, so its parameter id is
    // written instead.
    EXPECT_TRUE (texts.contains ("Drive"));
    EXPECT_TRUE (texts.contains ("od.mode"));

    // An empty title area leaves the title zone out altogether.
    guide.titleArea = {};
    const auto untitled = reparsed (*createAssetVector (store(), "pedal-face/overdrive", {}, &guide));
    EXPECT_TRUE (elementsWith (*untitled, "data-zone", "title").empty());
}

TEST (AssetVector, PlannedPedalGuidesPlaceKnobsLedAndFootswitch)
{
    struct Case
    {
        const char* id;
        std::vector<std::pair<float, float>> knobs;
    };
    // Positions are compared exactly and in order. The overdrive row is centred on x = 100 with
    // steps of 60. The delay has four knobs in steps of 70 and two below, both rows centred on x =
    // 150.
    const Case cases[] = {
        { "pedal-face/delay", { { 45, 52 }, { 115, 52 }, { 185, 52 }, { 255, 52 }, { 80, 124 }, { 220, 124 } } },
        { "pedal-face/overdrive", { { 40, 80 }, { 100, 80 }, { 160, 80 } } },
    };
    for (const auto& c : cases)
    {
        const auto guide = plannedPedalGuide (store(), c.id);
        std::vector<std::pair<float, float>> knobs;
        int footswitches = 0;
        for (const auto& control : guide.controls)
        {
            if (control.kind == FaceControl::Kind::knob)
                knobs.emplace_back (control.x, control.y);
            footswitches += control.kind == FaceControl::Kind::footswitch ? 1 : 0;
        }
        EXPECT_EQ (knobs, c.knobs) << c.id;
        EXPECT_EQ (footswitches, 1) << c.id;
        EXPECT_EQ (guide.titleArea.getY(), 175.0f);
        EXPECT_EQ (guide.lettering, store().getAssetInfo (c.id)["subject"].toString());
    }
    // The id joins the name after the slash with a knob number counted from 1. A missing key makes
    // at() throw, which fails the test.
    EXPECT_EQ (plannedPedalGuide (store(), "pedal-face/overdrive").labels.at ("overdrive.knob2"), "Knob 2");

    const auto wah = plannedPedalGuide (store(), "pedal-face/wah");
    // The treadle comes first and the LED second, with no knob or footswitch. The treadle is
    // placed by its bounds, the LED by its x and y.
    ASSERT_EQ (wah.controls.size(), 2u);
    EXPECT_EQ (wah.controls[0].kind, FaceControl::Kind::treadle);
    EXPECT_EQ (wah.controls[0].parameterId, "wah.position");
    EXPECT_EQ (wah.controls[0].bounds, juce::Rectangle<float> (20, 40, 180, 300));
    EXPECT_EQ (wah.controls[1].kind, FaceControl::Kind::led);
    EXPECT_EQ (juce::Point<float> (wah.controls[1].x, wah.controls[1].y), juce::Point<float> (196, 24));

    // Ids outside the pedal faces get a guide without controls, even a thumb that shares its name
    // with a face.
    EXPECT_TRUE (plannedPedalGuide (store(), "knob/morrin-black").controls.empty());
    EXPECT_TRUE (plannedPedalGuide (store(), "pedal-thumb/overdrive").controls.empty());
}

TEST (AssetVector, AmpBackHasFortyVentColumns)
{
    const auto svg = createAssetVector (store(), "amp-back/tweed-59", {});
    std::vector<float> columns;
    // The position and height together pick out the vent slots among the other rectangles; the
    // attributes are compared as text.
    for (const auto* rect : artworktest::elementsNamed (*svg, "rect"))
        if (rect->getStringAttribute ("y") == "24" && rect->getStringAttribute ("height") == "26")
            columns.push_back ((float)rect->getDoubleAttribute ("x"));
    ASSERT_EQ (columns.size(), 40u);
    EXPECT_EQ (columns.front(), 40.0f);
    // Forty columns starting at 40 in steps of 28 end at 40 + 39 * 28 = 1132.
    EXPECT_EQ (columns.back(), 1132.0f);
}

TEST (AssetVector, NodeIconsAreDrawnWithoutGradientsWhereTheyUseNone)
{
    const auto svg = createAssetVector (store(), "node-icon/fx/opamp", {});
    ASSERT_NE (svg, nullptr);
    EXPECT_EQ (svg->getStringAttribute ("viewBox"), "0 0 96 96");
    // A single child means that no defs element was written, leaving the body alone.
    ASSERT_EQ (svg->getNumChildElements(), 1);
    EXPECT_EQ (svg->getFirstChildElement()->getStringAttribute ("id"), "body");
    EXPECT_GT (svg->getFirstChildElement()->getNumChildElements(), 0);
}

// Every asset in every state of its kind, and the empty state, twice: same text, and a store
// without painted images renders each at twice its size.
TEST (AssetVector, EveryAssetIsGeneratedDeterministically)
{
    artworktest::AssetFolderVariable variable (nullptr);
    // The pictures come from this store, made while the variable is unset, whatever its value was
    // when the shared store was first built.
    RigAssetStore fresh;
    for (const auto& id : store().getAssetIds())
    {
        auto states = store().kindOf (id)->states;
        // Kinds without states still get one pass this way.
        states.add ({});
        for (const auto& state : states)
        {
            const auto first = createAssetVector (store(), id, state);
            const auto second = createAssetVector (store(), id, state);
            ASSERT_NE (first, nullptr) << id;
            EXPECT_EQ (toSvgText (*first), toSvgText (*second)) << id << " " << state;
            const auto image = fresh.getArtwork (id, state);
            // A switch of 24 x 40, for example, has to come out as 48 x 80.
            EXPECT_EQ (image.getWidth(), 2 * fresh.logicalSize (id).x) << id;
            EXPECT_EQ (image.getHeight(), 2 * fresh.logicalSize (id).y) << id;
        }
    }
}
} // namespace nq::ampsim
