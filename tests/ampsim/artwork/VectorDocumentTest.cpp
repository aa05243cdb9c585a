/*
 * Pins down the text that the vector document layer writes: numbers, colours, shape attributes,
 * gradients and the defaults of a parsed style. Shapes are added through a canvas whose calls
 * chain, and get() at the end yields the XML element whose attributes are compared. Gradients go
 * into the document's shared defs and are referred to by a running number, so the order of the
 * calls decides their ids.
 */
#include "nq/ampsim/artwork/RigVectors.h"
#include "nq/ampsim/artwork/VectorDocument.h"

#include <gtest/gtest.h>

namespace nq::ampsim::vectors
{
TEST (VectorDocument, NumbersAreWrittenToHundredthsWithoutTrailingZeros)
{
    // Rounding comes before the sign and the zeros are settled: -0.004 becomes "0", not "-0", and
    // 0.996 becomes "1". The float 0.005f is stored a little below 0.005, yet it must still round
    // up to "0.01".
    const std::pair<float, const char*> cases[] = {
        { -0.004f, "0" },  { 0.996f, "1" },   { 7.10f, "7.1" },    { 100.0f, "100" },   { 0.333f, "0.33" },
        { 12.5f, "12.5" }, { 25.5f, "25.5" }, { 1200.0f, "1200" }, { -3.25f, "-3.25" }, { 0.005f, "0.01" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (num (value), text) << value;
}

TEST (VectorDocument, OnlySixHexDigitsAreAColour)
{
    // The alpha of 0x12 sets the fallback apart from parsed colours, which come out opaque.
    const juce::Colour fallback (0x12345678);
    EXPECT_EQ (parseColour ("#3a3d42", fallback), juce::Colour (0xff3a3d42));
    EXPECT_EQ (parseColour ("3A3D42", fallback), juce::Colour (0xff3a3d42));
    // Repeated leading hashes are dropped before the digits are counted.
    EXPECT_EQ (parseColour ("##ffffff", fallback), juce::Colour (0xffffffff));
    // Wrong lengths, a number that happens to have six digits, a void value, a colour name and six
    // characters that are not hex all yield the fallback.
    for (const juce::var& other : { juce::var ("#abc"), juce::var ("#ff3a3d42"), juce::var (123456), juce::var(),
                                    juce::var ("red"), juce::var ("#zzzzzz") })
        EXPECT_EQ (parseColour (other, fallback), fallback) << other.toString();
    // Alpha is dropped and the digits are written in lower case.
    EXPECT_EQ (colourText (juce::Colour (0x80AbCdEf)), "#abcdef");
}

TEST (VectorDocument, ShapesWriteTheirAttributesInOrder)
{
    Document doc (100, 50);
    auto canvas = doc.bodyCanvas();

    // A radius of zero or less leaves the corner attributes out instead of writing a zero or
    // negative value.
    EXPECT_FALSE (canvas.rect (1, 2, 3, 4, 0).get().hasAttribute ("rx"));
    EXPECT_FALSE (canvas.rect (1, 2, 3, 4, -1).get().hasAttribute ("ry"));
    EXPECT_EQ (canvas.rect (1, 2, 3, 4, 2.5f).get().getStringAttribute ("ry"), "2.5");

    // A stroke without a fill sets fill to "none", because SVG would otherwise paint the shape
    // black. That must not override a real fill, whichever of the two calls comes first.
    auto& strokedThenFilled =
        canvas.circle (5, 5, 2).stroke (juce::Colours::red, 1).fill (juce::Colour (0xff00ff00)).get();
    EXPECT_EQ (strokedThenFilled.getStringAttribute ("fill"), "#00ff00");
    auto& filledThenStroked =
        canvas.circle (5, 5, 2).fill (juce::Colour (0xff00ff00)).stroke (juce::Colours::red, 1).get();
    EXPECT_EQ (filledThenStroked.getStringAttribute ("fill"), "#00ff00");
    // An alpha of 0x80 is 128 / 255 = 0.502, which is written as "0.5".
    auto& onlyStroked =
        canvas.line (0, 0, 1, 1).stroke (juce::Colours::black.withAlpha ((juce::uint8)0x80), 1.5f).get();
    EXPECT_EQ (onlyStroked.getStringAttribute ("fill"), "none");
    EXPECT_EQ (onlyStroked.getStringAttribute ("stroke-opacity"), "0.5");

    // Full opacity is the SVG default and is left out. Zero has to be written, or the shape would
    // show as solid.
    auto& opaque = canvas.rect (0, 0, 1, 1).fill (juce::Colours::white).get();
    EXPECT_FALSE (opaque.hasAttribute ("fill-opacity"));
    auto& clear = canvas.rect (0, 0, 1, 1).fill (juce::Colours::white.withAlpha ((juce::uint8)0)).get();
    EXPECT_EQ (clear.getStringAttribute ("fill-opacity"), "0");

    auto& marked = canvas.path ("M0 0").dashed (6, 4).data ("note", "x").rotate (45, 10, 20).rounded().get();
    EXPECT_EQ (marked.getStringAttribute ("stroke-dasharray"), "6 4");
    EXPECT_EQ (marked.getStringAttribute ("data-note"), "x");
    EXPECT_EQ (marked.getStringAttribute ("transform"), "rotate(45 10 20)");
    EXPECT_EQ (marked.getStringAttribute ("stroke-linejoin"), "round");

    EXPECT_EQ (canvas.polygon ({ { 1, 2 }, { 3, 4 } }).get().getStringAttribute ("d"), "M1 2 L3 4 Z");
    // Without points only the closing command is left, with its leading space, and nothing fails.
    EXPECT_EQ (canvas.polygon ({}).get().getStringAttribute ("d"), " Z");

    auto& label = canvas.text (10, 20, "Gain", 9, juce::Colours::white, "middle").get();
    EXPECT_EQ (label.getAllSubText(), "Gain");
    EXPECT_EQ (label.getStringAttribute ("text-anchor"), "middle");
    EXPECT_EQ (label.getStringAttribute ("fill"), "#ffffff");
}

TEST (VectorDocument, GradientsAreNumberedInDefs)
{
    Document doc (64, 64);
    // The pixel size is twice the drawing size, so 64 units give 128, while the viewBox keeps the
    // units in which shapes are placed.
    EXPECT_EQ (doc.root->getStringAttribute ("width"), "128");
    EXPECT_EQ (doc.root->getStringAttribute ("viewBox"), "0 0 64 64");
    auto canvas = doc.bodyCanvas();
    // The flag picks the direction: true runs top to bottom and sets y2 to 1, false runs left to
    // right and sets x2 to 1.
    EXPECT_EQ (canvas.linear ({ juce::Colours::red }, true), "url(#g0)");
    EXPECT_EQ (
        canvas.linear ({ juce::Colours::red, juce::Colours::green, juce::Colours::blue.withAlpha (0.5f) }, false),
        "url(#g1)");
    // Linear and radial gradients share one counter. Even an empty colour list uses up a number
    // and adds an element, just without stops.
    EXPECT_EQ (canvas.radial ({}, 0.5f, 0.4f, 0.6f), "url(#g2)");

    ASSERT_EQ (doc.defs->getNumChildElements(), 3);
    EXPECT_EQ (doc.defs->getChildElement (2)->getStringAttribute ("id"), "g2");
    EXPECT_EQ (doc.defs->getChildElement (2)->getNumChildElements(), 0);

    const auto* one = doc.defs->getChildElement (0);
    // A single colour sits at offset 0, a case in which spacing by count minus one would divide by
    // zero.
    ASSERT_EQ (one->getNumChildElements(), 1);
    EXPECT_EQ (one->getChildElement (0)->getStringAttribute ("offset"), "0");
    EXPECT_EQ (one->getStringAttribute ("y2"), "1");

    const auto* three = doc.defs->getChildElement (1);
    EXPECT_EQ (three->getStringAttribute ("x2"), "1");
    // Stops are spread evenly: three colours land at 0 / 2, 1 / 2 and 2 / 2.
    juce::StringArray offsets;
    for (auto* stop : three->getChildIterator())
        offsets.add (stop->getStringAttribute ("offset"));
    EXPECT_EQ (offsets.joinIntoString (" "), "0 0.5 1");
    EXPECT_FALSE (three->getChildElement (0)->hasAttribute ("stop-opacity"));
    EXPECT_EQ (three->getChildElement (2)->getStringAttribute ("stop-opacity"), "0.5");

    // The guide group lies above the body.
    doc.guideCanvas();
    // SVG paints later siblings over earlier ones, so its place as third child puts this group on
    // top.
    EXPECT_EQ (doc.root->getChildElement (2)->getStringAttribute ("id"), "guide");
}

TEST (VectorDocument, StylesFallBackToTheirDefaults)
{
    // With no style object at all, colours take their defaults while texts and the speaker list
    // stay empty.
    const auto none = readStyle (juce::JSON::parse (R"({"id": "node-icon/amp/input"})"));
    EXPECT_EQ (none.colour, juce::Colour (0xff3a3d42));
    EXPECT_EQ (none.panel, juce::Colour (0xff8e9296));
    EXPECT_EQ (none.accent, juce::Colour (0xffe8e8ea));
    EXPECT_TRUE (none.material.isEmpty() && none.form.isEmpty() && none.pattern.isEmpty());
    EXPECT_TRUE (none.speakers.isEmpty());

    // The accent is a number rather than text, so that one field falls back to its default and the
    // others are still read.
    const auto cab = readStyle (juce::JSON::parse (
        R"({"style": {"colour": "#1a1a1a", "accent": 7, "form": "box", "pattern": "weave", "speakers": [[190, 300, 105]]}})"));
    EXPECT_EQ (cab.colour, juce::Colour (0xff1a1a1a));
    EXPECT_EQ (cab.accent, juce::Colour (0xffe8e8ea));
    EXPECT_EQ (cab.form, "box");
    ASSERT_EQ (cab.speakers.size(), 1);
    // Speaker entries stay plain JSON arrays, so a reader indexes them and converts each value
    // itself.
    EXPECT_EQ ((int)cab.speakers[0][2], 105);
}
} // namespace nq::ampsim::vectors
