/*
 * Checks the plain data behind the 3D scenes without opening a window: matrix and camera
 * arithmetic, material presets, surface kinds, uniforms, and how scenes copy and move. Expected
 * numbers are worked out by hand and written as literals, so a changed sign, storage order or
 * default value makes a test fail. The tests share no state and can run in any order.
 */
#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/Scene.h"

#include "Expectations.h"

#include <gtest/gtest.h>

#include <numbers>
#include <utility>

namespace nq::plugins::ui3d
{
using test::expectNear;

TEST (SceneModel, RotationYTurnsPlusZTowardsPlusX)
{
    const auto half = std::numbers::pi_v<float> / 2;
    struct Case
    {
        float angle;
        Vec3 in, out;
    };
    const Case cases[] = {
        { half, { 0, 0, 1 }, { 1, 0, 0 } },
        { half, { 1, 0, 0 }, { 0, 0, -1 } },
        { -half, { 0, 0, 1 }, { -1, 0, 0 } },
        { 0.0f, { 0.3f, -2, 5 }, { 0.3f, -2, 5 } },
    };
    for (const auto& c : cases)
        expectNear (Mat4::rotationY (c.angle).transformPoint (c.in), c.out);
    // The matrix is stored column by column, so m[8] is the share of z in the new x and m[2] the
    // share of x in the new z. A transposed layout would swap their signs. At 0.7 the sine and
    // cosine differ, so mixing them up shows too.
    const auto r = Mat4::rotationY (0.7f);
    EXPECT_FLOAT_EQ (r.m[0], std::cos (0.7f));
    EXPECT_FLOAT_EQ (r.m[2], -std::sin (0.7f));
    EXPECT_FLOAT_EQ (r.m[8], std::sin (0.7f));
}

TEST (SceneModel, TransformPointAddsTranslationAndIgnoresTheFourthRow)
{
    auto m = Mat4::translation (1, 2, 3);
    m.m[3] = 5.0f; // a fourth row that a division by w would notice
    m.m[15] = 4.0f;
    // Elements 3, 7, 11 and 15 form the fourth row, so w would be 5 * 1 + 4 = 9 here, and a
    // division would turn the x of 2 into 2 / 9.
    expectNear (m.transformPoint ({ 1, 1, 1 }), { 2, 3, 4 });
}

TEST (SceneModel, ProductAppliesTheRightMatrixFirst)
{
    // The rotation takes (0, 0, 1) to (1, 0, 0), then the translation adds 1 to x, which gives 2.
    const auto m = Mat4::translation (1, 0, 0) * Mat4::rotationY (std::numbers::pi_v<float> / 2);
    expectNear (m.transformPoint ({ 0, 0, 1 }), { 2, 0, 0 });
    // The other way round the point first moves to (1, 0, 1). The quarter turn then makes z the
    // new x and -x the new z, which gives (1, 0, -1).
    const auto n = Mat4::rotationY (std::numbers::pi_v<float> / 2) * Mat4::translation (1, 0, 0);
    expectNear (n.transformPoint ({ 0, 0, 1 }), { 1, 0, -1 });
}

TEST (SceneModel, ViewBasisNeverYieldsNaN)
{
    // The line of sight is parallel to the up vector or has no length, so their cross product is
    // zero and normalising it unguarded would divide 0 by 0. The side vector has to fall back to
    // +X.
    for (auto eye : { Vec3 { 0, 5, 0 }, Vec3 { 0, 0, 0 }, Vec3 { 0, -3, 0 } })
    {
        const auto m = Mat4::lookAt (eye, { 0, 0, 0 }, { 0, 1, 0 });
        for (auto v : m.m)
            EXPECT_TRUE (std::isfinite (v));
        const auto b = viewBasis (eye, { 0, 0, 0 });
        expectNear (b.side, { 1, 0, 0 });
    }
}

TEST (SceneModel, PresetsSetTheirFields)
{
    // The preset scales the given colour by 0.46: 1 becomes 0.46 and 0.5 becomes 0.23.
    const auto tweed = materials::tweed ({ 1, 0.5f, 0 });
    expectNear (tweed.baseColour, { 0.46f, 0.23f, 0 });
    EXPECT_EQ (tweed.surface, Surface::tweed);
    EXPECT_FLOAT_EQ (tweed.bump, 1.4f);
    EXPECT_FLOAT_EQ (tweed.roughness, 0.4f);

    const auto light = materials::light ({ 1, 1, 1 }, 4);
    expectNear (light.baseColour, { 0.6f, 0.6f, 0.6f });
    // The second argument multiplies the glow, 1 * 4 = 4 per channel, so emission may exceed 1.
    expectNear (light.emissive, { 4, 4, 4 });
    EXPECT_FALSE (light.castsShadow);

    const auto paint = materials::paint ({ 0.2f, 0.3f, 0.4f }, 0.6f);
    EXPECT_EQ (paint.surface, Surface::powder);
    EXPECT_FLOAT_EQ (paint.bump, 0.5f);
    EXPECT_TRUE (paint.castsShadow);
    EXPECT_EQ (materials::chrome().metallic, 1.0f);
    EXPECT_EQ (materials::plastic ({}, 0.3f).metallic, 0.0f);

    const Material plain;
    EXPECT_EQ (plain.baseColour, (Vec3 { 0, 0, 0 }));
    EXPECT_EQ (plain.roughness, 0.0f);
    EXPECT_TRUE (plain.castsShadow);
    EXPECT_EQ (plain.surfaceScale, 1.0f);
    EXPECT_EQ (plain.opacity, 1.0f);
}

TEST (SceneModel, CopiesShareImageMeshesAndShaderSource)
{
    Material m;
    m.image = std::make_shared<ImageData>();
    const auto copy = m;
    EXPECT_EQ (copy.image.get(), m.image.get());

    Scene scene;
    scene.nodes.push_back ({ std::make_shared<MeshData>(), m, {}, true, 0, 0 });
    scene.shader = std::make_shared<ShaderSource>();
    scene.uniforms.push_back ({ "uThing", 3, { 1, 2, 3, 4, 5, 6, 7 } });
    const auto copied = scene;
    EXPECT_EQ (copied.nodes[0].mesh.get(), scene.nodes[0].mesh.get());
    EXPECT_EQ (copied.nodes[0].material.image.get(), m.image.get());
    EXPECT_EQ (copied.shader.get(), scene.shader.get());

    // If Scene lost its move constructor, for example through a declared destructor, std::move
    // would silently copy and the source would keep its nodes and shader.
    auto moved = std::move (scene);
    EXPECT_EQ (moved.nodes.size(), 1u);
    EXPECT_TRUE (scene.nodes.empty()); // NOLINT: moved-from state is part of the contract
    EXPECT_EQ (scene.shader, nullptr);
}

TEST (SceneModel, OnlyTheTexturedSurfaceKindsHaveATexture)
{
    // The probes sit on both sides of the edges: 1 and 11 have a texture, 0 and 12 do not. Far-off
    // numbers such as -1 and 1000 must give false as well.
    const std::pair<int, bool> cases[] { { 0, false },  { 1, true },   { 6, true },   { 11, true },
                                         { 12, false }, { 13, false }, { -1, false }, { 1000, false } };
    for (const auto& [value, textured] : cases)
        EXPECT_EQ (hasSurfaceTexture (static_cast<Surface> (value)), textured) << value;
}

TEST (SceneModel, UniformElementCountIgnoresARemainder)
{
    // Seven values in groups of 3 make 2 whole elements and the last value does not count; 3
    // values cannot fill a group of 4. The extra parentheses keep the commas inside the braces
    // from splitting the macro's arguments.
    EXPECT_EQ ((ShaderUniform { "a", 3, { 1, 2, 3, 4, 5, 6, 7 } }.elementCount()), 2);
    EXPECT_EQ ((ShaderUniform { "a", 4, { 1, 2, 3 } }.elementCount()), 0);
    EXPECT_EQ ((ShaderUniform { "a", 1, { 1, 2 } }.elementCount()), 2);
}

TEST (SceneModel, FreshSceneHasItsDefaults)
{
    const Scene s;
    EXPECT_TRUE (s.nodes.empty());
    EXPECT_EQ (s.shader, nullptr);
    EXPECT_TRUE (s.uniforms.empty());
    expectNear (s.keyDirection, { -0.45f, 0.8f, 0.55f });
    expectNear (s.keyColour, { 2.0f, 1.9f, 1.76f });
    expectNear (s.background, { 0.02f, 0.02f, 0.022f });
    EXPECT_FLOAT_EQ (s.environmentStrength, 1.0f);
    EXPECT_FLOAT_EQ (s.exposure, 1.0f);
    EXPECT_FLOAT_EQ (s.occlusionRadius, 0.022f);
    EXPECT_FLOAT_EQ (s.occlusionStrength, 1.0f);
    EXPECT_FLOAT_EQ (s.bloomStrength, 0.55f);
    EXPECT_FLOAT_EQ (s.topExtent, 0.0f);
    EXPECT_FLOAT_EQ (s.topHeight, 3.0f);
    expectNear (s.shadowCentre, { 0, 0, 0 });
    EXPECT_FLOAT_EQ (s.shadowRadius, 1.0f);

    // A yaw of a quarter turn at pitch 0 puts the eye on the +X side of its target, so x is 1 + 2
    // = 3.
    const OrbitCamera camera { { 1, 0, 0 }, std::numbers::pi_v<float> / 2, 0, 2, 0.5f };
    expectNear (camera.eye(), { 3, 0, 0 });
}
} // namespace nq::plugins::ui3d
