/*
 * Draws tile textures, builder backgrounds and the word mark into a vector document, then checks
 * the resulting XML. Two helpers turn a pattern name into a style through JSON, draw on a square
 * canvas and hand back the root element, so a test can gather elements by name and compare counts
 * or attributes. The element lists hold pointers, so a tree has to outlive the lists taken from
 * it. Several checks pick elements by index and thus depend on drawing order.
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

// The pattern is pasted between JSON quotes unescaped, so it must not contain a quote or a
// backslash.
Style tileStyle (const char* pattern)
{
    return readStyle (juce::JSON::parse (
        juce::String (R"({"style": {"colour": "#1c1c1c", "accent": "#c8b89a", "pattern": ")") + pattern + "\"}}"));
}

std::unique_ptr<juce::XmlElement> texture (const char* id, const char* pattern, float width = 512)
{
    // One width serves for both sides, so the canvas is square. The root is moved out at the end
    // because the document itself dies with this call.
    Document doc (width, width);
    drawTexture (doc, id, tileStyle (pattern));
    return std::move (doc.root);
}

std::unique_ptr<juce::XmlElement> background (const char* pattern, float width = 512)
{
    Document doc (width, width);
    drawBuilderBackground (doc, "builder-background/amp", tileStyle (pattern));
    return std::move (doc.root);
}
} // namespace

TEST (TileArtwork, TexturesAreSeamlessAndSeededById)
{
    // Drawing twice with one id must give identical text, while a new id must change it even
    // though the style is the same.
    EXPECT_EQ (toSvgText (*texture ("texture/tolex-black", "tolex")),
               toSvgText (*texture ("texture/tolex-black", "tolex")));
    EXPECT_NE (toSvgText (*texture ("texture/tolex-black", "tolex")),
               toSvgText (*texture ("texture/tolex-cream", "tolex")));

    // Every dot that reaches an edge is repeated one tile away, so the copies differ by 512.
    const auto tolex = texture ("texture/tolex-black", "tolex");
    const auto dots = elementsNamed (*tolex, "circle");
    EXPECT_GT (dots.size(), 1400u);
    int nearEdge = 0, repeated = 0;
    for (const auto* dot : dots)
    {
        const auto x = dot->getDoubleAttribute ("cx");
        // The sign points to the opposite edge: a dot at 1.5 needs a partner at 513.5, one at 510
        // needs one at -2. Dots outside the tile, or exactly on 0 or 512, get a shift of 0 and are
        // skipped.
        const auto shift = x > 0 && x < 3 ? 512.0 : x > 509 && x < 512 ? -512.0 : 0.0;
        if (shift == 0.0)
            continue;
        ++nearEdge;
        // Coordinates are written to hundredths, so a dot and its copy may differ slightly from
        // 512 after rounding. The shift is horizontal, hence cy must match as text.
        for (const auto* other : dots)
            if (std::abs (other->getDoubleAttribute ("cx") - (x + shift)) < 0.02 &&
                other->getStringAttribute ("cy") == dot->getStringAttribute ("cy"))
            {
                ++repeated;
                break;
            }
    }
    EXPECT_GT (nearEdge, 0);
    EXPECT_EQ (repeated, nearEdge);
    // A dot in the middle of the tile is drawn once.
    int middle = 0;
    for (const auto* dot : dots)
        middle += dot->getDoubleAttribute ("cx") > 100 && dot->getDoubleAttribute ("cx") < 400 ? 1 : 0;
    int distinct = 0;
    for (const auto* dot : dots)
        if (dot->getDoubleAttribute ("cx") > 100 && dot->getDoubleAttribute ("cx") < 400)
        {
            // The inner loop also meets the dot itself, so a count of 1 means that it has no
            // duplicate.
            int same = 0;
            for (const auto* other : dots)
                same += other->getStringAttribute ("cx") == dot->getStringAttribute ("cx") &&
                                other->getStringAttribute ("cy") == dot->getStringAttribute ("cy")
                            ? 1
                            : 0;
            distinct += same == 1 ? 1 : 0;
        }
    EXPECT_EQ (distinct, middle);

    // Pattern names are case sensitive. An empty, unknown or wrongly capitalised name still draws,
    // but leaves a single element in the group.
    for (const auto* plain : { "", "unknown", "Tolex" })
        EXPECT_EQ (texture ("texture/x", plain)->getChildByName ("g")->getNumChildElements(), 1) << plain;
}

TEST (TileArtwork, RegularPatternsFaceTheirWays)
{
    const auto weave = texture ("texture/grille-basketweave", "basketweave");
    const auto strands = elementsNamed (*weave, "line");
    ASSERT_GE (strands.size(), 6u);
    // The cell at the origin is horizontal, its right neighbour vertical.
    EXPECT_EQ (strands[0]->getStringAttribute ("y1"), strands[0]->getStringAttribute ("y2"));
    // Index 3 already lies in the right neighbour, so this check breaks if the number of strands
    // per cell or the cell order changes.
    EXPECT_EQ (strands[3]->getStringAttribute ("x1"), strands[3]->getStringAttribute ("x2"));
    EXPECT_EQ (strands[3]->getStringAttribute ("x1"), "37");

    const auto plate = texture ("texture/diamond-plate", "diamond");
    const auto treads = elementsNamed (*plate, "rect");
    ASSERT_GE (treads.size(), 5u);
    // The two treads turn about centres 32 units apart in the same row and lean opposite ways.
    EXPECT_EQ (treads[1]->getStringAttribute ("transform"), "rotate(45 16 16)");
    EXPECT_EQ (treads[3]->getStringAttribute ("transform"), "rotate(-45 48 16)");
}

TEST (TileArtwork, BackgroundsHaveHolesOrTraces)
{
    const auto holes = background ("holes");
    EXPECT_EQ (elementsNamed (*holes, "circle").size(), 2u * 64u);
    // One line is drawn per 2 units of side: 512 / 2 = 256 here and 32 / 2 = 16 below, where the
    // tile gets no hole at all.
    EXPECT_EQ (elementsNamed (*holes, "line").size(), 256u);
    EXPECT_TRUE (elementsNamed (*background ("holes", 32), "circle").empty());
    EXPECT_EQ (elementsNamed (*background ("holes", 32), "line").size(), 16u);

    // Traces are the fallback: anything but the exact name "holes" gives 26 * 4 = 104 paths.
    for (const auto* other : { "pcb", "", "Holes" })
        EXPECT_EQ (elementsNamed (*background (other), "path").size(), 26u * 4u) << other;
}

TEST (TileArtwork, TheWordMarkIsStrokedLetteringOnly)
{
    Document doc (240, 64);
    drawBrand (doc, readStyle (juce::JSON::parse (R"({"style": {"colour": "#f0f0f0", "accent": "#4aa3ff"}})")));
    EXPECT_TRUE (elementsNamed (*doc.body, "text").empty());
    const auto paths = elementsNamed (*doc.body, "path");
    // This has to stop the test when the list is empty, since the next lines read its first entry.
    ASSERT_FALSE (paths.empty());
    // The first stroke takes the accent, not the main colour.
    EXPECT_EQ (paths[0]->getStringAttribute ("stroke"), "#4aa3ff");
    EXPECT_EQ (paths[0]->getStringAttribute ("stroke-width"), "8");
    for (const auto* path : paths)
    {
        EXPECT_EQ (path->getStringAttribute ("fill"), "none");
        EXPECT_EQ (path->getStringAttribute ("stroke-linecap"), "round");
    }
}
} // namespace nq::ampsim::vectors
