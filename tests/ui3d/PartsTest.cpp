/*
 * Checks the knobs, switches, lamps and hardware that make up a panel, and how they enter a scene.
 * A part is a list of pieces, each pairing a shared mesh with its own material and placement.
 * Meshes come from a cache keyed by kind, style text and size, which is why many checks compare
 * pointers rather than vertices. Adding a part turns its pieces into consecutive nodes, and
 * placing it later rewrites their matrices from the first node's index.
 */
#include "nq/plugins/ui3d/Parts.h"

#include "Expectations.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace nq::plugins::ui3d
{
using test::expectNear;

TEST (Parts, KnobsOfOneStyleAndSizeShareMeshesWhateverTheirColours)
{
    const auto a = parts::knob ("skirt", { 1, 0, 0 }, { 0, 1, 0 }, false, 0.001f);
    const auto b = parts::knob ("skirt", { 0, 0, 1 }, { 1, 1, 0 }, true, 0.001f);
    const auto bigger = parts::knob ("skirt", { 1, 0, 0 }, { 0, 1, 0 }, false, 0.0011f);
    ASSERT_EQ (a.size(), 4u);
    ASSERT_EQ (b.size(), 4u);
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        // Equal pointers show that colour and finish stay out of the cache key; they live in each
        // piece's material.
        EXPECT_EQ (a[i].mesh.get(), b[i].mesh.get());
        EXPECT_NE (a[i].mesh.get(), bigger[i].mesh.get());
    }
    EXPECT_EQ (b[1].material.metallic, 1.0f); // the metallic body
    EXPECT_EQ (a[1].material.metallic, 0.0f);

    // Same shape, different style texts: separate cache entries.
    const auto ribbed = parts::knob ("ribbed", { 1, 1, 1 }, { 0, 0, 0 }, false, 0.001f);
    const auto pointer = parts::knob ("anything", { 1, 1, 1 }, { 0, 0, 0 }, false, 0.001f);
    ASSERT_EQ (ribbed.size(), 4u); // body, ribs, two marks
    ASSERT_EQ (pointer.size(), 3u);
    // An unknown style falls back to the pointer shape, so both bodies have as many vertices, yet
    // the style text in the key keeps the meshes apart.
    EXPECT_NE (ribbed[0].mesh.get(), pointer[0].mesh.get());
    EXPECT_EQ (ribbed[0].mesh->vertices.size(), pointer[0].mesh->vertices.size());
}

TEST (Parts, LongStyleTextsStillKeepSizesApart)
{
    const std::string longStyle (120, 'x');
    const auto small = parts::knob (longStyle, { 1, 1, 1 }, { 0, 0, 0 }, false, 0.001f);
    const auto large = parts::knob (longStyle, { 1, 1, 1 }, { 0, 0, 0 }, false, 0.002f);
    // The size comes last in the key, so shortening a long key would drop it and hand the small
    // mesh to the large knob.
    EXPECT_NE (small[0].mesh.get(), large[0].mesh.get());
    Vec3 lo, hi, lo2, hi2;
    small[0].mesh->bounds (lo, hi);
    large[0].mesh->bounds (lo2, hi2);
    EXPECT_NEAR (hi2.x, 2 * hi.x, 1e-6f);

    EXPECT_EQ (parts::keyFor ("screw", "", 0.5f), "screw//0.5000000");
    // Sizes are written with seven decimals, so two sizes that round to the same text would share
    // a mesh.
    EXPECT_EQ (parts::keyFor ("knob-dome", "dome", 0.001f), "knob-dome/dome/0.0010000");
    EXPECT_EQ (parts::keyFor ("knob-pointer", longStyle, 0.002f), "knob-pointer/" + longStyle + "/0.0020000");
}

TEST (Parts, StylesAndTheirPieces)
{
    struct Case
    {
        std::vector<Piece> pieces;
        std::size_t count;
    };
    // Later checks pick cases 0, 1 and 7 by position, so new entries belong at the end.
    const Case cases[] = {
        { parts::knob ("dome", { 0.5f, 0.5f, 0.5f }, { 0.5f, 0.5f, 0.5f }, false, 0.001f), 2 }, // accent not brighter
        { parts::knob ("dome", { 0.5f, 0.5f, 0.5f }, { 0.9f, 0.5f, 0.5f }, false, 0.001f), 3 },
        { parts::knob ("chicken", { 0, 0, 0 }, { 1, 1, 1 }, false, 0.001f), 3 },
        { parts::knob ("machined", { 0, 0, 0 }, { 1, 1, 1 }, false, 0.001f), 3 },
        { parts::switchBase ("rocker", 0.001f), 1 },
        { parts::switchBase ("slide", 0.001f), 2 },
        { parts::switchLever ("toggle", { 1, 1, 1 }, 0.001f), 1 },
        { parts::lamp ("ring", { 1, 0, 0 }, true, 0.001f), 3 },
        { parts::lamp ("unknown", { 1, 0, 0 }, true, 0.001f), 2 },
        { parts::jack(), 3 },
        { parts::led ({ 1, 0, 0 }, true, 0.001f), 2 },
        { parts::screw (0.001f), 2 },
        { parts::footswitchBase ({ 1, 1, 1 }, 0.001f), 2 },
        { parts::footswitchCap ({ 1, 1, 1 }, 0.001f), 1 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.pieces.size(), c.count);
        for (const auto& p : c.pieces)
        {
            ASSERT_NE (p.mesh, nullptr);
            EXPECT_FALSE (p.mesh->indices.empty());
        }
    }
    EXPECT_EQ (cases[1].pieces[1].material.metallic, 1.0f); // the dome's top insert

    // Lathe pieces stand out along +Z from the panel.
    Vec3 lo, hi;
    cases[0].pieces[0].mesh->bounds (lo, hi);
    EXPECT_NEAR (lo.z, 0.0f, 1e-6f);
    // At scale 0.001 the dome stands 22 units high, with its base on the panel at z = 0.
    EXPECT_NEAR (hi.z, 0.022f, 1e-6f);

    // Lit glass glows and casts no shadow; unlit glass does.
    EXPECT_FALSE (cases[7].pieces[2].material.castsShadow);
    EXPECT_GT (cases[7].pieces[2].material.emissive.x, 0.0f);
    EXPECT_TRUE (parts::lamp ("ring", { 1, 0, 0 }, false, 0.001f)[2].material.castsShadow);
    EXPECT_TRUE (parts::led ({ 1, 0, 0 }, false, 0.001f)[1].material.castsShadow);
}

TEST (Parts, SwitchTiltAndPivot)
{
    EXPECT_FLOAT_EQ (parts::switchTilt ("toggle", 0), 0.0f);
    // The angles are in radians: about 11 degrees for slide and rocker and 24 for toggle. Position
    // 1 tilts negatively and -1 positively.
    EXPECT_FLOAT_EQ (parts::switchTilt ("slide", 1), -0.19198623f);
    EXPECT_FLOAT_EQ (parts::switchTilt ("rocker", -1), 0.19198623f);
    EXPECT_FLOAT_EQ (parts::switchTilt ("toggle", 1), -0.41887903f);
    // The pivot grows with the scale: twice it for rocker and slide, six times for toggle.
    EXPECT_FLOAT_EQ (parts::switchPivot ("rocker", 0.5f), 1.0f);
    EXPECT_FLOAT_EQ (parts::switchPivot ("slide", 0.5f), 1.0f);
    EXPECT_FLOAT_EQ (parts::switchPivot ("toggle", 0.5f), 3.0f);
}

TEST (Parts, AddAndPlacePart)
{
    Scene scene;
    const auto knob = parts::knob ("pointer", { 1, 1, 1 }, { 0, 0, 0 }, false, 0.001f);
    // addPart returns the index of the part's first node, which placePart needs later. Three knob
    // pieces and seven single ones fill nodes 0 to 9, so the next knob takes 10 to 12.
    EXPECT_EQ (addPart (scene, knob, Mat4::translation (1, 0, 0)), 0);
    for (int i = 0; i < 7; ++i)
        addPart (scene, { knob[0] }, {});
    ASSERT_EQ (scene.nodes.size(), 10u);
    EXPECT_EQ (addPart (scene, knob, Mat4::translation (0, 2, 0)), 10);
    ASSERT_EQ (scene.nodes.size(), 13u);
    const auto& added = scene.nodes[12];
    EXPECT_EQ (added.mesh.get(), knob[2].mesh.get());
    EXPECT_TRUE (added.visible);
    expectNear (added.world.translationPart(), knob[2].placement.translationPart() + Vec3 { 0, 2, 0 });

    scene.nodes[12].flex = 0.5f;
    // Starting at 11, the first two pieces land on nodes 11 and 12. The third would need node 13
    // and is skipped without growing the scene.
    placePart (scene, 11, knob, Mat4::translation (0, 0, 5)); // the third piece falls past the end
    ASSERT_EQ (scene.nodes.size(), 13u);
    expectNear (scene.nodes[11].world.translationPart(), Vec3 { 0, 0, 5 } + knob[0].placement.translationPart());
    expectNear (scene.nodes[12].world.translationPart(), Vec3 { 0, 0, 5 } + knob[1].placement.translationPart());
    EXPECT_EQ (scene.nodes[12].flex, 0.5f);
    EXPECT_EQ (scene.nodes[12].mesh.get(), knob[2].mesh.get()); // only the matrix changed
    expectNear (scene.nodes[10].world.translationPart(), { 0, 2, 0 });
}

TEST (Parts, CacheBuildsOnceAndRetriesAfterAThrowingBuilder)
{
    int builds = 0;
    auto builder = [&builds]
    {
        ++builds;
        // The smallest mesh with a triangle: one default vertex used three times.
        return MeshData { { {} }, { 0, 0, 0 } };
    };
    const auto first = cachedMesh ("test-once", builder);
    const auto second = cachedMesh ("test-once", builder);
    EXPECT_EQ (first.get(), second.get());
    EXPECT_EQ (builds, 1);

    EXPECT_THROW (cachedMesh ("test-throwing", []() -> MeshData { throw std::runtime_error ("no"); }),
                  std::runtime_error);
    // An empty std::function throws when called. Neither failure may leave an entry behind, or the
    // next call would return it without running the builder, and the count would stay at 1.
    EXPECT_THROW (cachedMesh ("test-throwing", {}), std::bad_function_call);
    const auto built = cachedMesh ("test-throwing", builder);
    ASSERT_NE (built, nullptr);
    EXPECT_EQ (builds, 2);
}
} // namespace nq::plugins::ui3d
