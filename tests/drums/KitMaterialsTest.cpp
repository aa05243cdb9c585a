/*
 * Checks how drum parts are gathered into scene nodes and how catalog entries turn into materials.
 * A part collects meshes in batches keyed by material name, and flushing moves the batches that
 * hold geometry into the scene. The material tests call functions for heads, cymbals and drum
 * finishes, and compare colours, roughness, opacity and shader parameters with expected values.
 * Several rules for cymbals depend on words in the model's name, so those tests alter the name on
 * a copy.
 */
#include "nq/drums/kit/Catalogs.h"
#include "nq/drums/ui3d/KitMaterials.h"

#include "nq/plugins/ui3d/MeshGenerators.h"
#include "nq/plugins/ui3d/Textures.h"

#include <gtest/gtest.h>

namespace
{
using namespace nq::drums;
using namespace nq::drums::ui3d;
using nq::plugins::ui3d::linearFromSrgb;

// The material keeps the pointer and not the text, so the string passed in must outlive it; the
// test's otherChrome lives until the test ends.
Material named (const char* name, Vec3 colour)
{
    Material m;
    m.name = name;
    m.baseColour = colour;
    return m;
}

TEST (KitPart, BatchesByNameAndFlushesOnlyGeometry)
{
    const auto cube = nq::plugins::ui3d::mesh::box (0.1f, 0.1f, 0.1f);
    Part part;
    part.piece = 2;
    part.role = 1;
    part.transform = Mat4::translation (0.0f, 1.0f, 0.0f);
    // The name is compared by text, not by pointer: a second "chrome" of another colour joins the first batch.
    const std::string otherChrome = "chrome";
    part.add (named ("chrome", { 1, 0, 0 }), cube, Mat4::identity());
    part.add (named (otherChrome.c_str(), { 0, 0, 1 }), cube, Mat4::translation (0.5f, 0.0f, 0.0f));
    // An empty mesh still opens a batch, which is why two materials are counted below although one
    // node results.
    part.add (named ("shell", { 0, 1, 0 }), MeshData {}, Mat4::identity());
    ASSERT_EQ (part.materials.size(), 2u);

    Scene scene;
    part.flush (scene);
    ASSERT_EQ (scene.nodes.size(), 1u); // the empty "shell" batch makes no node
    const auto& node = scene.nodes[0];
    EXPECT_STREQ (node.material.name, "chrome");
    // The first material added under a name decides the look: the batch stays red although the
    // second cube came in blue.
    EXPECT_EQ (node.material.baseColour.x, 1.0f);
    EXPECT_EQ (node.mesh->indices.size(), 2 * cube.indices.size());
    EXPECT_EQ (node.mesh->vertices.size(), 2 * cube.vertices.size());
    EXPECT_EQ (node.piece, 2);
    EXPECT_EQ (node.role, 1);
    // Neither the microphone nor the segment was set on the part, so these are the values a node
    // gets by default.
    EXPECT_EQ (node.mic, -1);
    EXPECT_EQ (node.segment, 0);
    EXPECT_TRUE (node.castsShadow);

    // Emptied, but still set up for reuse.
    EXPECT_TRUE (part.materials.empty());
    // A second flush finds no batches and adds nothing, while the piece number set earlier
    // remains.
    part.flush (scene);
    EXPECT_EQ (scene.nodes.size(), 1u);
    EXPECT_EQ (part.piece, 2);
}

TEST (KitMaterials, HeadsByType)
{
    struct Row
    {
        HeadType head;
        float opacity, kind;
    };
    // Clear, double-ply and snare-side heads share kind 1 and differ in opacity; the kind lands in
    // the first shader parameter and the size passed in lands in the second.
    const Row rows[] = { { HeadType::clearSinglePly, 0.30f, 1 }, { HeadType::coatedSinglePly, 1.0f, 0 },
                         { HeadType::doublePly, 0.42f, 1 },      { HeadType::oilFilledDoublePly, 0.93f, 2 },
                         { HeadType::calfskin, 1.0f, 3 },        { HeadType::snareSide, 0.24f, 1 } };
    for (const auto& row : rows)
    {
        const auto m = headMaterial (row.head, 0.18f, "batter");
        EXPECT_STREQ (m.name, "batter");
        EXPECT_EQ (m.custom, 3);
        EXPECT_FLOAT_EQ (m.opacity, row.opacity);
        EXPECT_EQ (m.parameter, (std::array<float, 4> { row.kind, 0.18f, 0, 0 }));
    }
    // A head value with no row above must still yield a usable material: mid grey, roughness 0.5
    // and kind 0.
    const auto grey = headMaterial (static_cast<HeadType> (9), 0.2f, "resonant");
    EXPECT_FLOAT_EQ (grey.baseColour.x, 0.5f);
    EXPECT_FLOAT_EQ (grey.roughness, 0.5f);
    EXPECT_EQ (grey.parameter[0], 0.0f);
}

TEST (KitMaterials, CymbalsByNameAlloyAndHammering)
{
    const auto& bright16 = crashModels()[0]; // "B20 Bright 16\"": hammering 0.3
    auto m = cymbalMaterial (bright16, 0.2032f, 0.06f);
    EXPECT_FLOAT_EQ (m.roughness, 0.13f);
    const auto b20 = linearFromSrgb (alloyData (Alloy::b20).colour);
    // The bright rule lifts the alloy colour by 12 percent, after conversion from sRGB to linear.
    EXPECT_NEAR (m.baseColour.x, 1.12f * b20.x, 1e-5f);
    EXPECT_EQ (m.custom, 2);
    // The ratio of the last two arguments, 0.06 / 0.2032 or about 0.295; 0.2032 m is half of 16
    // inches.
    EXPECT_NEAR (m.parameter[3], 0.06f / 0.2032f, 1e-5f);

    const auto& dark18 = crashModels()[1]; // "B20 Dark Hammered 18\"": hammering 0.85
    m = cymbalMaterial (dark18, 0.2286f, 0.06f);
    EXPECT_FLOAT_EQ (m.roughness, 0.5f);
    Vec3 c = b20;
    // The red value b is pulled 0.315 of the way to 0.20, then 0.6 of the way to 0.16, which gives
    // 0.274 b + 0.1212. The order matters: swapped, the constant would be about 0.1288, far
    // outside the tolerance.
    const float k = 0.45f * 0.7f;
    c.x += k * (0.20f - c.x);
    c.x += 0.6f * (0.16f - c.x);
    EXPECT_NEAR (m.baseColour.x, c.x, 1e-5f);

    // Both words: only the dark rule; "Brass" wins over any alloy colour.
    CymbalModel both = bright16;
    both.name = "Dark Bright 16\"";
    // The copy keeps the light hammering of 0.3, so the roughness of 0.5 comes from the word in
    // the name.
    EXPECT_FLOAT_EQ (cymbalMaterial (both, 0.2f, 0.05f).roughness, 0.5f);
    CymbalModel brass = bright16;
    brass.name = "Brass 16\"";
    // Another alloy than the copied one, so a colour taken from the alloy table could not pass as
    // the fixed brass colour.
    brass.alloy = Alloy::b8;
    const auto brassColour = cymbalMaterial (brass, 0.2f, 0.05f).baseColour;
    EXPECT_EQ (brassColour.x, 0.86f);
    EXPECT_EQ (brassColour.y, 0.70f);
    EXPECT_EQ (brassColour.z, 0.24f);
}

TEST (KitMaterials, DrumFinishesOfTheCatalogs)
{
    struct Row
    {
        Family family;
        int index;
        std::int32_t custom, lugStyle;
        bool bead, woodHoops;
        const char* hardware;
    };
    // Kicks 1 and 4 share the shell's custom value and the lug style and differ in hardware.
    // Snares 0 and 1 are the rows with a centre bead, and snare 5 is the one with wooden hoops.
    const Row rows[] = {
        { Family::kick, 0, 12, 3, false, false, "chrome" }, { Family::kick, 1, 1, 2, false, false, "chrome" },
        { Family::kick, 3, 11, 0, false, false, "chrome" }, { Family::kick, 4, 1, 2, false, false, "blackNickel" },
        { Family::snare, 0, 0, 2, true, false, "chrome" },  { Family::snare, 1, 0, 0, true, false, "chrome" },
        { Family::snare, 5, 1, 3, false, true, "chrome" },  { Family::tom, 2, 11, 0, false, false, "chrome" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::to_string (static_cast<int> (row.family)) + "/" + std::to_string (row.index));
        // Kicks and snares are looked up in their catalogs, while a tom is built by a call. The
        // index must match the model, since finishFor receives both.
        const auto model = row.family == Family::kick    ? kickModels()[static_cast<std::size_t> (row.index)]
                           : row.family == Family::snare ? snareModels()[static_cast<std::size_t> (row.index)]
                                                         : tomModel (row.index, 0);
        const auto f = finishFor (row.family, row.index, model, 0.25f);
        EXPECT_STREQ (f.shell.name, "shell");
        EXPECT_STREQ (f.hoop.name, "hoop");
        EXPECT_STREQ (f.hardware.name, row.hardware);
        EXPECT_EQ (f.shell.custom, row.custom);
        EXPECT_EQ (f.lugStyle, row.lugStyle);
        EXPECT_EQ (f.centreBead, row.bead);
        EXPECT_EQ (f.woodHoops, row.woodHoops);
    }

    // The wine-red kick's hoop is its shell at 0.6; the clear acrylic toms keep the material's own look.
    const auto wine = finishFor (Family::kick, 1, kickModels()[1], 0.28f);
    // Compared with the computed shell colour, so a new wine red needs no change here as long as
    // the factor of 0.6 holds.
    EXPECT_NEAR (wine.hoop.baseColour.x, 0.6f * wine.shell.baseColour.x, 1e-6f);
    EXPECT_EQ (wine.hoop.custom, 1);
    const auto acrylic = finishFor (Family::tom, 3, tomModel (3, 0), 0.127f);
    EXPECT_FLOAT_EQ (acrylic.shell.opacity, 0.42f);
    EXPECT_EQ (acrylic.lugStyle, 1);
    // Wooden shells take their radius as the grain's arc scale.
    EXPECT_FLOAT_EQ (finishFor (Family::tom, 9, tomModel (1, 0), 0.1f).shell.parameter[0], 0.1f);
}
} // namespace
