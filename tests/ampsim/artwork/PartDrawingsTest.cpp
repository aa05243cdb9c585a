/*
 * Draws single parts, such as a tube, a filter curve or an arrow, onto blank 96 by 96 documents
 * and checks their geometry from the SVG elements. Path data is turned back into points where a
 * test has to measure a shape; elsewhere text or element counts are compared. In these coordinates
 * y grows downwards, so a larger y lies lower in the picture.
 */
#include "ArtworkTestSupport.h"
#include "nq/ampsim/artwork/PartDrawings.h"

#include <gtest/gtest.h>

namespace nq::ampsim::vectors
{
namespace
{
using artworktest::elementsNamed;

const juce::Colour ink (0xff101214);

// The points of a path written only with M and L commands.
std::vector<juce::Point<float>> pointsOf (const juce::String& data)
{
    std::vector<juce::Point<float>> points;
    auto tokens = juce::StringArray::fromTokens (data.replace ("M", "").replace ("L", ""), " ", "");
    tokens.removeEmptyStrings();
    // Tokens are taken in pairs, x then y; a last one without a partner is dropped.
    for (int i = 0; i + 1 < tokens.size(); i += 2)
        points.push_back ({ tokens[i].getFloatValue(), tokens[i + 1].getFloatValue() });
    return points;
}

std::vector<juce::Point<float>> curve (const char* name, juce::Rectangle<float> area = { 10, 20, 76, 40 })
{
    Document doc (96, 96);
    Parts (doc.bodyCanvas(), ink).wave (area, name, juce::Colours::white);
    return pointsOf (elementsNamed (*doc.body, "path").front()->getStringAttribute ("d"));
}
} // namespace

TEST (PartDrawings, TubeGlassAndBaseFollowTheShape)
{
    // start is the beginning of the outline: the bottom left corner, then up the straight side.
    // For "coke" that is 48 - 0.8 * 20 = 32 and 80 - 0.4 * 60 = 56. Shape names are
    // case-sensitive, so "Noval" is drawn as the straight tube, with a socket and without pins.
    struct Case
    {
        const char* shape;
        const char* start;
        size_t pins;
        bool socket;
    };
    // cx 48, base 80, width 40 (hw 20), height 60.
    const Case cases[] = {
        { "coke", "M32 80 L32 56", 0, true },   { "shoulder", "M28 80 L28 47", 0, true },
        { "noval", "M28 80 L28 40", 5, false }, { "straight", "M28 80 L28 40", 0, true },
        { "Noval", "M28 80 L28 40", 0, true },
    };
    for (const auto& c : cases)
    {
        Document doc (96, 96);
        Parts (doc.bodyCanvas(), ink).tube (48, 80, 40, 60, c.shape, juce::Colour (0xffd8e8ff));
        const auto paths = elementsNamed (*doc.body, "path");
        ASSERT_EQ (paths.size(), 2u) << c.shape;
        EXPECT_TRUE (paths[0]->getStringAttribute ("d").startsWith (c.start))
            << c.shape << ": " << paths[0]->getStringAttribute ("d");
        EXPECT_EQ (paths[0]->getStringAttribute ("d"), paths[1]->getStringAttribute ("d"));
        EXPECT_EQ (elementsNamed (*doc.body, "line").size(), c.pins) << c.shape;
        EXPECT_EQ (elementsNamed (*doc.body, "rect").size(), c.socket ? 3u : 2u) << c.shape;
    }
}

TEST (PartDrawings, FilterCurvesAndTheirEnds)
{
    const juce::Rectangle<float> area (10, 20, 76, 40);
    // A value v is drawn at the middle less 0.45 * v * height, here 40 - 12.6 = 27.4.
    const auto flat = 20 + 20 - 0.45f * 0.7f * 40; // the value 0.7 in this area
    const auto low = curve ("lowpass", area);
    const auto high = curve ("highpass", area);
    // 39 points make 38 steps over the width of 76, so the mirror check below pairs point i with
    // point 38 - i.
    ASSERT_EQ (low.size(), 39u);
    EXPECT_EQ (low.back().x, 86.0f);
    for (size_t i = 0; i < low.size(); ++i)
    {
        const auto t = (low[i].x - 10) / 76;
        if (t < 0.55f)
            EXPECT_NEAR (low[i].y, flat, 0.01f) << t;
        else
            EXPECT_GT (low[i].y, flat) << t;
        // The highpass is the lowpass mirrored about the middle of the area.
        EXPECT_NEAR (high[i].y, low[low.size() - 1 - i].y, 0.02f) << t;
    }
    EXPECT_EQ (curve ("sine", { 0, 0, 10, 10 }).back().x, 10.0f);
    const auto clip = curve ("clip", area);
    // Clipping holds the curve within 0.55 of full value: 0.45 * 0.55 * 40 is 9.9 on either side
    // of y 40, plus a margin for rounding.
    for (const auto& p : clip)
        EXPECT_LE (std::abs (p.y - 40), 0.45f * 0.55f * 40 + 0.01f);
}

TEST (PartDrawings, ArrowsChipsAndOtherParts)
{
    Document doc (96, 96);
    Parts parts (doc.bodyCanvas(), ink);
    // Start and tip coincide, so the line gives no direction; the head then points along +x.
    parts.arrow (30, 40, 30, 40, juce::Colours::white);
    const auto head = pointsOf (elementsNamed (*doc.body, "path").front()->getStringAttribute ("d").replace ("Z", ""));
    ASSERT_EQ (head.size(), 3u);
    // Pointing along +x: both barbs lie behind the tip.
    EXPECT_LT (head[1].x, 30.0f);
    EXPECT_LT (head[2].x, 30.0f);
    // The barb ends 10 away from the tip, at 2.6 radians from the arrow's direction: 40 + 10 *
    // 0.5155 is about 45.16.
    EXPECT_NEAR (head[1].y, 40 + 10 * std::sin (2.6f), 0.01f);

    Document chip (96, 96);
    Parts (chip.bodyCanvas(), ink).chip (48, 1, 30);
    const auto rects = elementsNamed (*chip.body, "rect");
    ASSERT_EQ (rects.size(), 4u);
    // t is 46 - 7.5 = 38.5, so the first two rects both start at y 44.
    const auto t = 46 - 15 / 2.0f;
    EXPECT_FLOAT_EQ ((float)rects[0]->getDoubleAttribute ("y"), t + 5.5f);
    EXPECT_FLOAT_EQ ((float)rects[1]->getDoubleAttribute ("y"), t + 5.5f);

    Document spring (96, 96);
    Parts (spring.bodyCanvas(), ink).spring (48);
    EXPECT_TRUE (elementsNamed (*spring.body, "path").front()->getStringAttribute ("d").endsWith ("86 48"));
}
} // namespace nq::ampsim::vectors
