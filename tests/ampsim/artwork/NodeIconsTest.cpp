/*
 * Draws node icons by name and checks which picture a name selects, either by comparing the whole
 * SVG text of two icons or by picking elements out of the drawn tree. Each call draws into a fresh
 * 96 by 96 document, so no icon carries anything over from another.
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

juce::String icon (const juce::String& id)
{
    Document doc (96, 96);
    drawNodeIcon (doc, id);
    return toSvgText (*doc.root);
}

std::unique_ptr<juce::XmlElement> iconTree (const juce::String& id)
{
    Document doc (96, 96);
    drawNodeIcon (doc, id);
    // Moving the root out keeps the tree alive after the document is gone; the caller owns it.
    return std::move (doc.root);
}

// Pots are the circles of radius 11 on the tone-stack boards.
std::vector<juce::String> potCentres (const juce::String& id)
{
    const auto tree = iconTree (id);
    std::vector<juce::String> xs;
    for (const auto* circle : elementsNamed (*tree, "circle"))
        if (circle->getStringAttribute ("r") == "11")
            xs.push_back (circle->getStringAttribute ("cx"));
    return xs;
}
} // namespace

TEST (NodeIcons, TheTypeIsTheNameAfterTheLastSlash)
{
    EXPECT_EQ (icon ("triode-12ax7"), icon ("node-icon/amp/triode-12ax7"));
    EXPECT_EQ (icon ("node-icon/fx/opamp"), icon ("opamp"));
    // Unknown, empty and differently cased names all get the op-amp chip.
    for (const auto* other : { "node-icon/fx/no-such-block", "", "Opamp", "node-icon/fx/" })
        EXPECT_EQ (icon (other), icon ("opamp")) << other;
    EXPECT_NE (icon ("node-icon/fx/resistor"), icon ("opamp"));
}

TEST (NodeIcons, TriodeGlassesAndBoards)
{
    // The first path of a triode is its glass. The lambda returns the fill by value, as the tree
    // it is read from lasts just until the end of that statement.
    const auto glassOf = [] (const char* id)
    { return elementsNamed (*iconTree (id), "path").front()->getStringAttribute ("fill"); };
    EXPECT_EQ (glassOf ("triode-12ax7"), "#d8e8f0");
    EXPECT_EQ (glassOf ("triode-12at7"), "#b8d8f8");
    EXPECT_EQ (glassOf ("triode-5751"), "#d8e8f0");

    // The pots sit at the centres of equal columns between x 8 and 88: three give 8 + 80 / 6,
    // about 21.33, then 48 and about 74.67; two give 28 and 68.
    EXPECT_EQ (potCentres ("tone-stack"),
               (std::vector<juce::String> { vectors::num (8 + 40.0f / 3), "48", vectors::num (8 + 200.0f / 3) }));
    EXPECT_EQ (potCentres ("tone-stack-kelby"), (std::vector<juce::String> { "28", "68" }));
    // The tone filter is a board, the other filters a screen with their curve.
    EXPECT_EQ (potCentres ("node-icon/fx/filter-tone"), (std::vector<juce::String> { "28", "68" }));
    EXPECT_NE (icon ("filter-lowpass"), icon ("filter-highpass"));
    EXPECT_TRUE (potCentres ("filter-lowpass").empty());
    // An unknown name that begins with "filter-" gets the sine filter's picture.
    EXPECT_EQ (icon ("filter-bogus"), icon ("filter-sine"));
}

TEST (NodeIcons, IconsWithTheirOwnElements)
{
    for (const auto* name :
         { "input", "speaker-load", "pitch-shift", "reverb-fdn", "mixer", "diode-led", "transistor-ge" })
    {
        const auto tree = iconTree (name);
        EXPECT_GT (tree->getChildByAttribute ("id", "body")->getNumChildElements(), 0) << name;
    }
    const auto note = iconTree ("pitch-shift");
    ASSERT_EQ (elementsNamed (*note, "ellipse").size(), 1u);
    // SVG rotates in degrees about the point (34, 66); a negative angle is anticlockwise on
    // screen.
    EXPECT_EQ (elementsNamed (*note, "ellipse")[0]->getStringAttribute ("transform"), "rotate(-20 34 66)");
}
} // namespace nq::ampsim::vectors
