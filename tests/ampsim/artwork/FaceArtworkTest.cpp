/*
 * Draws pedal faces, pedal tiles, cabinet fronts and material fills into in-memory documents and
 * checks the XML elements they leave behind. Styles come from short JSON snippets, and the tests
 * then compare attribute text or count elements. The random generators have fixed seeds, so a run
 * draws the same picture every time. Drawing has to come before the queries, because those hand
 * back pointers into the document's own tree.
 */
#include "ArtworkTestSupport.h"
#include "nq/ampsim/artwork/RigVectors.h"
#include "nq/ampsim/artwork/VectorDrawings.h"

#include <gtest/gtest.h>

namespace nq::ampsim::vectors
{
namespace
{
using artworktest::elementsNamed;
using artworktest::elementsWith;

// Wraps the given object in a "style" member, so a test passes the inner object alone; "{}" gives
// the defaults.
Style styleFrom (const juce::String& json) { return readStyle (juce::JSON::parse ("{\"style\": " + json + "}")); }

// The body rectangle of a pedal face is the first rect at (6, 6).
juce::String bodyCorner (const juce::String& kind, float w, float h, const Style& style)
{
    Document doc (w, h);
    juce::Random random (1);
    drawPedalFace (doc, kind, style, random);
    // Attributes are compared as text, so the radius comes back just as it was written; "none"
    // matches no expected radius.
    for (const auto* rect : elementsNamed (*doc.body, "rect"))
        if (rect->getStringAttribute ("x") == "6" && rect->getStringAttribute ("y") == "6")
            return rect->getStringAttribute ("rx");
    return "none";
}

size_t rectsIn (const juce::XmlElement& body, float top, float bottom)
{
    size_t n = 0;
    // The range is half open: for 160 to 240 a rect at y 160 counts and one at 240 does not. The
    // height limit keeps big fills out.
    for (const auto* e : elementsNamed (body, "rect"))
        n += e->getDoubleAttribute ("y") >= top && e->getDoubleAttribute ("y") < bottom &&
                     e->getDoubleAttribute ("height") < 20
                 ? 1
                 : 0;
    return n;
}
} // namespace

TEST (FaceArtwork, PedalCornersFollowKindAndForm)
{
    EXPECT_EQ (bodyCorner ("pedal-face", 200, 340, styleFrom ("{}")), "10");
    EXPECT_EQ (bodyCorner ("pedal-face-treadle", 220, 380, styleFrom ("{}")), "14");
    // A round face takes half the body's width as its radius: 200 less 6 on either side is 188,
    // and half of that is 94.
    EXPECT_EQ (bodyCorner ("pedal-face", 200, 340, styleFrom (R"({"form": "round"})")), "94");
    EXPECT_EQ (bodyCorner ("pedal-template", 200, 340, styleFrom (R"({"form": "compact"})")), "24");
    EXPECT_EQ (bodyCorner ("pedal-template", 200, 340, styleFrom (R"({"form": "standard"})")), "10");
}

TEST (FaceArtwork, PatternsBelongToFacesNotToTreadlesOrTiles)
{
    const auto band = styleFrom (R"({"colour": "#2f9e4f", "accent": "#e8f5e0", "pattern": "band"})");
    Document face (200, 340), treadle (220, 380);
    juce::Random random (1);
    drawPedalFace (face, "pedal-face", band, random);
    drawPedalFace (treadle, "pedal-face-treadle", band, random);
    EXPECT_EQ (rectsIn (*face.body, 160, 240), 2u);
    const auto bars = elementsWith (*face.body, "y", "230");
    EXPECT_EQ (bars.size(), 1u);
    EXPECT_EQ (rectsIn (*treadle.body, 160, 240), 0u);

    const auto tileWith = [] (const char* pattern)
    {
        Document doc (72, 96);
        drawPedalThumb (doc, styleFrom (juce::String (R"({"pattern": ")") + pattern + "\"}"));
        return toSvgText (*doc.body);
    };
    // Tiles are compared as whole SVG text, so equality means that the pattern added no element
    // and changed no attribute.
    EXPECT_EQ (tileWith ("band"), tileWith ("none"));
    EXPECT_EQ (tileWith ("stars"), tileWith ("none"));
    EXPECT_NE (tileWith ("gradient"), tileWith ("none"));
}

TEST (FaceArtwork, CabinetCoveringAndHighlight)
{
    // Brightness up to one half is tolex (specks), above it tweed (no specks).
    const auto covered = [] (juce::Colour colour, const char* form)
    {
        auto style = styleFrom (juce::String (R"({"form": ")") + form + "\"}");
        style.colour = colour;
        Document doc (600, 600);
        juce::Random random (7);
        drawCabFace (doc, style, random);
        // The document dies with the lambda, so the caller gets a deep copy of the tree.
        return std::make_unique<juce::XmlElement> (*doc.root);
    };
    const auto grey = covered (juce::Colour (0xff7f7f7f), "box");
    // For a grey the perceived brightness is the grey level itself: 0x7f is 127 / 255, about
    // 0.498, and 0x80 is about 0.502, so these neighbours stand on either side of the limit.
    ASSERT_LE (juce::Colour (0xff7f7f7f).getPerceivedBrightness(), 0.5f);
    EXPECT_TRUE (elementsWith (*covered (juce::Colour (0xff808080), "box"), "width", "2").empty());
    EXPECT_GT (elementsWith (*grey, "width", "2").size(), 1000u);
    const auto light = covered (juce::Colour (0xffc8a96a), "slant");
    EXPECT_TRUE (elementsWith (*light, "width", "2").empty());
    EXPECT_EQ (elementsWith (*light, "height", "90").size(), 1u);
    EXPECT_TRUE (elementsWith (*grey, "height", "90").empty());
}

TEST (FaceArtwork, TinyMaterialsAndNotelessZones)
{
    Document doc (100, 100);
    auto canvas = doc.bodyCanvas();
    juce::Random random (3);
    // At these sizes the details have no room: 14 by 15 gets no tolex speck, and a height of 1
    // gets no brushed line.
    drawMaterial (canvas, { 0, 0, 14, 15 }, "tolex", juce::Colours::black, juce::Colours::grey, random);
    drawMaterial (canvas, { 0, 0, 50, 1 }, "brushed", juce::Colours::black, juce::Colours::grey, random);
    EXPECT_EQ (doc.body->getNumChildElements(), 3); // two base fills and the brushed overlay
    EXPECT_TRUE (elementsNamed (*doc.body, "line").empty());

    zone (canvas, { 1, 2, 3, 4 }, "title", "");
    zone (canvas, { 1, 2, 3, 4 }, "knobs", "keep free");
    const auto labels = elementsNamed (*doc.body, "text");
    ASSERT_EQ (labels.size(), 2u);
    EXPECT_EQ (labels[0]->getAllSubText(), "title");
    EXPECT_EQ (labels[1]->getAllSubText(), "knobs: keep free");
}
} // namespace nq::ampsim::vectors
