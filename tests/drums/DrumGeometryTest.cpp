/*
 * Checks drum geometry against sizes worked out by hand in metres. A test writes a spec in inches,
 * and build() runs it through buildDrum into a body part and a heads part, which are flushed into
 * two scenes whose nodes are told apart by material. The tests look nodes up by material name and
 * compare vertex counts and radii, while the lug and hoop checks call the layout functions
 * directly on the spec.
 */
#include "nq/drums/ui3d/DrumGeometry.h"

#include <gtest/gtest.h>

namespace
{
using namespace nq::drums;
using namespace nq::drums::ui3d;

Material named (const char* name)
{
    Material m;
    m.name = name;
    return m;
}

DrumSpec specOf (float diameterInches, float depthInches, int lugs)
{
    DrumSpec spec;
    // Halves the diameter, then turns inches into metres: 14 inches gives 7 * 0.0254 = 0.1778 m.
    spec.radius = diameterInches * 0.5f * 0.0254f;
    spec.depth = depthInches * 0.0254f;
    spec.lugCount = lugs;
    spec.hardware = named ("chrome");
    spec.hoop = named ("hoop");
    spec.shell = named ("shell");
    spec.batter = named ("batter");
    spec.resonant = named ("resonant");
    return spec;
}

struct Built
{
    Scene body, heads;
    // Searches the body before the heads and compares names by content, not by address. The result
    // points into this object's scenes, so it must not outlive the Built it came from; nullptr
    // means that no node carries the material.
    const Node* node (const char* name) const
    {
        for (const auto* scene : { &body, &heads })
            for (const auto& n : scene->nodes)
                if (std::string_view (n.material.name) == name)
                    return &n;
        return nullptr;
    }
};

Built build (const DrumSpec& spec)
{
    Part body, heads;
    buildDrum (body, heads, spec);
    Built built;
    body.flush (built.body);
    heads.flush (built.heads);
    return built;
}

float maxRadius (const MeshData& mesh)
{
    float r = 0.0f;
    for (const auto& v : mesh.vertices)
        r = std::max (r, std::hypot (v.position.x, v.position.z));
    return r;
}

TEST (DrumGeometry, LugsFollowDepthAndStyle)
{
    auto kick = specOf (22, 14, 10);
    kick.kick = true;
    const auto twin = lugLayout (kick);
    EXPECT_TRUE (twin.twin);
    EXPECT_FLOAT_EQ (twin.length, 0.05f);
    EXPECT_FLOAT_EQ (twin.yTop, -0.075f);
    // The shell runs from y = 0 down to -0.3556 m (14 inches), so the lower lug sits at -0.2806,
    // as far from its edge as the upper one.
    EXPECT_FLOAT_EQ (twin.yBottom, 0.075f - 0.3556f);

    auto snare = specOf (14, 5.5f, 10);
    snare.lugStyle = 1;
    const auto tube = lugLayout (snare);
    EXPECT_FALSE (tube.twin);
    EXPECT_NEAR (tube.length, 0.1397f - 0.07f, 1e-6f);
    EXPECT_FLOAT_EQ (tube.yTop, -0.1397f / 2);
    snare.lugStyle = 3;
    EXPECT_NEAR (lugLayout (snare).length, 0.72f * (0.1397f - 0.07f), 1e-6f);
    EXPECT_FLOAT_EQ (lugLayout (snare).radius, 0.0095f);
}

TEST (DrumGeometry, NodesPerMaterialAndTheSnareParts)
{
    auto snare = specOf (14, 5.5f, 10);
    snare.snare = true;
    snare.wires = true;
    const auto built = build (snare);
    ASSERT_EQ (built.heads.nodes.size(), 1u);
    EXPECT_STREQ (built.heads.nodes[0].material.name, "batter");
    for (const char* name : { "shell", "chrome", "badge", "resonant", "wires" })
        EXPECT_NE (built.node (name), nullptr) << name;
    EXPECT_EQ (built.node ("hoop"), nullptr); // steel hoops are hardware

    // The batter head keeps its flex weights through the part: its radius over the shell's.
    for (const auto& v : built.heads.nodes[0].mesh->vertices)
        ASSERT_NEAR (v.extra, std::hypot (v.position.x, v.position.z) / snare.radius, 1e-3f);

    // No wires without a snare, and none on a snare whose wires are off.
    auto off = snare;
    off.wires = false;
    EXPECT_EQ (build (off).node ("wires"), nullptr);
    auto tom = specOf (12, 9, 6);
    tom.wires = true;
    EXPECT_EQ (build (tom).node ("wires"), nullptr);

    // Lugs, rods and rod ends repeat per position; vent, badge and strainer stay without lugs.
    const auto hardwareWith = [&snare] (int lugs)
    {
        auto spec = snare;
        spec.lugCount = lugs;
        return build (spec).node ("chrome")->mesh->vertices.size();
    };
    const auto none = hardwareWith (0), five = hardwareWith (5), ten = hardwareWith (10);
    EXPECT_GT (none, 0u);
    EXPECT_GT (five, none);
    // Subtracting the count without lugs removes the fixed parts, so ten lugs must add exactly
    // twice what five add.
    EXPECT_EQ (ten - none, 2 * (five - none));
    auto bare = snare;
    bare.lugCount = 0;
    EXPECT_NE (build (bare).node ("badge"), nullptr);
}

TEST (DrumGeometry, SegmentsBeadAndWoodenHoops)
{
    const auto large = build (specOf (16, 16, 8));
    const auto small = build (specOf (15, 16, 8));
    const auto shellVertices = [] (const Built& b) { return b.node ("shell")->mesh->vertices.size(); };
    // 112 segments above 0.2 m of radius, 88 below; each lathe ring has one seam vertex more.
    EXPECT_EQ (shellVertices (large) * 89, shellVertices (small) * 113);

    auto plain = specOf (14, 6.5f, 10);
    auto beaded = plain;
    beaded.centreBead = true;
    // The farthest point is a corner 0.0025 m outside the shell and 0.017 m to the side: hypot
    // (0.1803, 0.017) is about 0.1811 m. A bead pushes the badge further out, 0.0046 in place of
    // 0.0005.
    EXPECT_NEAR (maxRadius (*build (plain).node ("badge")->mesh), std::hypot (plain.radius + 0.0005f + 0.002f, 0.017f),
                 2e-4f);
    EXPECT_NEAR (maxRadius (*build (beaded).node ("badge")->mesh), std::hypot (plain.radius + 0.0046f + 0.002f, 0.017f),
                 2e-4f);

    auto wooden = plain;
    wooden.woodHoops = true;
    // Kept in a variable because hoop points into it in the checks below.
    const auto woodenDrum = build (wooden);
    const auto* hoop = woodenDrum.node ("hoop");
    ASSERT_NE (hoop, nullptr);
    EXPECT_NEAR (maxRadius (*hoop->mesh), plain.radius + 0.02f, 1e-4f);
    EXPECT_EQ (hoopProfile (wooden).size(), 5u);
    EXPECT_EQ (hoopProfile (plain).size(), 9u);
}
} // namespace
