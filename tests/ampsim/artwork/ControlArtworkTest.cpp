/*
 * Calls the drawing functions for knobs, lamps, switches, LEDs and footswitches directly, without
 * the asset store. Each drawing goes into a fresh document, and the checks either count elements
 * and read attributes in its body or compare whole bodies as text. The expected counts and
 * coordinates describe the present shapes, so a deliberate redesign has to update them.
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

// Goes through JSON so that readStyle does the reading. The arguments are inserted as they are and
// must not contain quotes or backslashes.
Style styleOf (const char* colour, const char* accent, const char* form)
{
    return readStyle (juce::JSON::parse (juce::String ("{\"style\": {\"colour\": \"") + colour + "\", \"accent\": \"" +
                                         accent + "\", \"form\": \"" + form + "\"}}"));
}

template <typename Draw>
juce::String drawn (float w, float h, Draw draw)
{
    // Only the body is turned into text, so two drawings count as equal when their bodies match.
    Document doc (w, h);
    draw (doc);
    return toSvgText (*doc.body);
}

// The pointer of a knob is its last line.
juce::String pointerOf (const Style& style)
{
    // The two y coordinates are enough to tell most forms apart, but machined and dome both give
    // "6..18".
    Document doc (64, 64);
    drawKnob (doc, style);
    const auto lines = elementsNamed (*doc.body, "line");
    return lines.empty() ? juce::String()
                         : lines.back()->getStringAttribute ("y1") + ".." + lines.back()->getStringAttribute ("y2");
}
} // namespace

TEST (ControlArtwork, KnobFormsPickTheirCaps)
{
    // The last three rows agree: an empty form and one in the wrong case fall back to the pointer
    // knob, so names are matched with their case.
    const std::pair<const char*, const char*> forms[] = {
        { "chicken", "8..38" }, { "skirt", "15..26" },  { "ribbed", "6..28" }, { "machined", "6..18" },
        { "dome", "6..18" },    { "pointer", "7..32" }, { "", "7..32" },       { "Chicken", "7..32" },
    };
    for (const auto& [form, pointer] : forms)
        EXPECT_EQ (pointerOf (styleOf ("#161616", "#f2f2f2", form)), pointer) << form;

    Document ribbed (64, 64);
    drawKnob (ribbed, styleOf ("#151515", "#f5f5f5", "ribbed"));
    // One of the 37 lines is the pointer, which leaves 36 for the ribs.
    EXPECT_EQ (elementsNamed (*ribbed.body, "line").size(), 37u);
}

TEST (ControlArtwork, OnlyADarkDomeGetsALightTop)
{
    Document dark (64, 64), light (64, 64);
    drawKnob (dark, styleOf ("#121212", "#c8ccd0", "dome"));
    drawKnob (light, styleOf ("#c9ccd0", "#111111", "dome"));
    // The dark cap has one circle more than the light one, the light top. The pointer takes the
    // accent colour in both.
    EXPECT_EQ (elementsNamed (*dark.body, "circle").size(), 2u);
    EXPECT_EQ (elementsNamed (*light.body, "circle").size(), 1u);
    EXPECT_EQ (elementsNamed (*dark.body, "line")[0]->getStringAttribute ("stroke"), "#c8ccd0");
    EXPECT_EQ (elementsNamed (*light.body, "line")[0]->getStringAttribute ("stroke"), "#111111");
}

TEST (ControlArtwork, EveryKnobShadowIsTheSame)
{
    const auto shadow = drawn (64, 64, [] (Document& d) { drawKnobShadow (d); });
    Document doc (64, 64);
    drawKnobShadow (doc);
    const auto discs = elementsNamed (*doc.body, "circle");
    // Ten discs shrink from radius 30 to 20, and the first has its centre at x = 35, three units
    // right of the middle of the 64 wide drawing.
    ASSERT_EQ (discs.size(), 10u);
    EXPECT_EQ (discs.front()->getStringAttribute ("r"), "30");
    EXPECT_EQ (discs.back()->getStringAttribute ("r"), "20");
    EXPECT_EQ (discs.front()->getStringAttribute ("cx"), "35");
    EXPECT_EQ (shadow, drawn (64, 64, [] (Document& d) { drawKnobShadow (d); }));
}

TEST (ControlArtwork, StatesAreMatchedExactly)
{
    const auto lamp = styleOf ("#e5352b", "#ffffff", "jewel");
    const auto lampIn = [&] (const char* state)
    { return drawn (32, 32, [&] (Document& d) { drawLamp (d, lamp, state); }); };
    // Any text other than the exact "on" draws the unlit lamp, including the empty state and "ON".
    EXPECT_EQ (lampIn (""), lampIn ("off"));
    EXPECT_EQ (lampIn ("ON"), lampIn ("off"));
    EXPECT_NE (lampIn ("on"), lampIn ("off"));

    const auto toggle = styleOf ("#c9ccd0", "#ffffff", "toggle");
    const auto switchIn = [&] (const char* state)
    { return drawn (24, 40, [&] (Document& d) { drawSwitch (d, toggle, state); }); };
    // Likewise only the exact "down" moves the lever; unknown text draws the same as "up" or no
    // state.
    EXPECT_EQ (switchIn ("Down"), switchIn ("up"));
    EXPECT_EQ (switchIn ("bogus"), switchIn (""));
    EXPECT_NE (switchIn ("down"), switchIn ("up"));

    const auto foot = styleOf ("#c9ccd0", "#ffffff", "");
    const auto footIn = [&] (const char* state)
    { return drawn (56, 56, [&] (Document& d) { drawFootswitch (d, foot, state); }); };
    EXPECT_EQ (footIn ("DOWN"), footIn ("up"));
    EXPECT_NE (footIn ("down"), footIn ("up"));
}

TEST (ControlArtwork, GlowOnlyWhenLitAndNoFacetsOnARing)
{
    struct Case
    {
        const char* form;
        const char* state;
        size_t circles, lines;
    };
    // glow discs (10) + bezel + jewel, facets as lines; a ring has disc, ring and no facets.
    const Case lamps[] = {
        { "jewel", "on", 12, 6 },
        { "jewel", "off", 2, 6 },
        { "ring", "on", 13, 0 },
        { "ring", "off", 3, 0 },
    };
    for (const auto& c : lamps)
    {
        Document doc (32, 32);
        drawLamp (doc, styleOf ("#4aa3ff", "#ffffff", c.form), c.state);
        EXPECT_EQ (elementsNamed (*doc.body, "circle").size(), c.circles) << c.form << " " << c.state;
        EXPECT_EQ (elementsNamed (*doc.body, "line").size(), c.lines) << c.form << " " << c.state;
    }
    Document lit (16, 16), dark (16, 16);
    drawLed (lit, styleOf ("#ff3030", "#ffffff", ""), "on");
    drawLed (dark, styleOf ("#ff3030", "#ffffff", ""), "off");
    // The same ten glow discs on top of two circles. The glow comes first and so lies underneath,
    // its largest disc having a radius of 8, half the side of the drawing.
    EXPECT_EQ (elementsNamed (*lit.body, "circle").size(), 12u);
    EXPECT_EQ (elementsNamed (*lit.body, "circle")[0]->getStringAttribute ("r"), "8");
    EXPECT_EQ (elementsNamed (*dark.body, "circle").size(), 2u);
}
} // namespace nq::ampsim::vectors
