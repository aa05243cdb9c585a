/*
 * Checks stands and microphones by measuring the geometry they produce. Stand builders add to a
 * Part, which is flushed into a Scene so that its vertices can be read, either as a bounding box
 * through extentOf or filtered by material and position. Expected sizes are worked out from the
 * arguments given to the builders, or from a second, simpler stand built for comparison.
 */
#include "nq/drums/ui3d/KitStands.h"

#include <gtest/gtest.h>

namespace
{
using namespace nq::drums::ui3d;

struct Extent
{
    Vec3 low, high;
};

// The box starts inside out at plus and minus 1e9, so the first vertex sets both corners; a part
// without vertices would return low above high. Positions are read straight from the meshes,
// without applying any node transform.
Extent extentOf (Part& part)
{
    Scene scene;
    part.flush (scene);
    Extent e { { 1e9f, 1e9f, 1e9f }, { -1e9f, -1e9f, -1e9f } };
    for (const auto& node : scene.nodes)
        for (const auto& v : node.mesh->vertices)
        {
            e.low = { std::min (e.low.x, v.position.x), std::min (e.low.y, v.position.y),
                      std::min (e.low.z, v.position.z) };
            e.high = { std::max (e.high.x, v.position.x), std::max (e.high.y, v.position.y),
                       std::max (e.high.z, v.position.z) };
        }
    return e;
}

TEST (KitStands, TripodClampAndReach)
{
    // The first two collars equal 0.55 times the height plus 0.1: 0.44 gives 0.342 and 1.2 gives
    // 0.76. For the third that would be 0.43, below its hinge at 0.5, and the collar comes out at
    // 0.58 instead.
    const std::tuple<float, float, float> cases[] = { { 0.44f, 0.22f, 0.342f },
                                                      { 1.2f, 0.3f, 0.76f },
                                                      { 0.6f, 0.5f, 0.58f } };
    for (const auto& [height, hinge, collar] : cases)
        EXPECT_NEAR (tripodCollar (height, hinge), collar, 1e-6f) << height;

    Part part;
    addTripod (part, { 1.0f, 0.0f, 2.0f }, 1.2f, 0.3f, 0.3f, 0.0f);
    const auto e = extentOf (part);
    EXPECT_NEAR (e.high.y, 1.2f, 0.01f);
    EXPECT_NEAR (e.low.y, 0.0f, 0.005f); // the rubber feet reach the floor
    EXPECT_NEAR (e.high.x, 1.0f + 0.3f + 0.022f, 0.01f);
}

TEST (KitStands, CymbalStandsStraightUnderOrOnABoom)
{
    // A cymbal right above its base: the tripod stands under the tilter point, not at the base.
    Part straight;
    const auto above = Mat4::translation (0.5f, 1.4f, 0.5f);
    addCymbalStand (straight, { 0.48f, 0.0f, 0.5f }, above, 0.0f);
    const auto s = extentOf (straight);
    Part alone;
    // The reference tripod stands at x 0.5, the cymbal's, not at the base's 0.48. A stand left at
    // the base would be 0.02 off, far beyond the 1e-4 tolerance.
    addTripod (alone, { 0.5f, 0.0f, 0.5f }, 1.4f - 0.055f, 0.3f, 0.3f, 0.0f);
    const auto t = extentOf (alone);
    EXPECT_NEAR (s.low.x, t.low.x, 1e-4f);
    EXPECT_NEAR (s.high.x, t.high.x, 1e-4f);
    EXPECT_NEAR (s.low.z, t.low.z, 1e-4f);
    EXPECT_NEAR (s.high.y, 1.4f + 0.038f, 0.02f);

    // Far from its base: a boom, and the mast is never below 0.7 m.
    Part boom;
    addCymbalStand (boom, { 0.0f, 0.0f, 0.0f }, Mat4::translation (1.5f, 0.9f, 0.0f), 0.0f);
    Scene scene;
    boom.flush (scene);
    bool rubberEndCap = false;
    float mastTop = 0.0f;
    for (const auto& node : scene.nodes)
        for (const auto& v : node.mesh->vertices)
        {
            // The feet are rubber too, so only rubber above 0.5 m counts as the boom's end cap.
            if (std::string_view (node.material.name) == "rubber")
                rubberEndCap = rubberEndCap || v.position.y > 0.5f;
            else if (std::hypot (v.position.x, v.position.z) < 0.025f)
                mastTop = std::max (mastTop, v.position.y);
        }
    EXPECT_TRUE (rubberEndCap);
    // The mast would be 0.16 m for this low cymbal; it is held at 0.7 m, under the boom clamp.
    EXPECT_NEAR (mastTop, 0.7f + 0.022f, 2e-3f);
}

TEST (KitStands, TiltLeansTowardTheTargetAndSlotsPickStands)
{
    const Vec3 position { 1.0f, 0.5f, 1.0f };
    // Straight above and straight below leave no horizontal direction to lean in. The result must
    // then be exactly upright, whatever the angle asked for.
    for (const Vec3 target : { Vec3 { 1.0f, 3.0f, 1.0f }, Vec3 { 1.0f, -2.0f, 1.0f } })
    {
        const auto m = tiltedToward (position, target, 0.7f);
        EXPECT_EQ (m.transformDirection ({ 0, 1, 0 }).y, 1.0f);
        EXPECT_EQ (m.translationPart().x, 1.0f);
    }
    EXPECT_EQ (tiltedToward (position, { 3.0f, 0.0f, 1.0f }, 0.0f).transformDirection ({ 0, 1, 0 }).y, 1.0f);

    // The target lies along x and lower down, yet its height does not alter the lean: up becomes
    // (sin 0.5, cos 0.5, 0), about (0.479, 0.878, 0).
    const auto leaning = tiltedToward (position, { 3.0f, 0.0f, 1.0f }, 0.5f);
    const auto up = leaning.transformDirection ({ 0, 1, 0 });
    EXPECT_NEAR (up.x, std::sin (0.5f), 1e-5f);
    EXPECT_NEAR (up.y, std::cos (0.5f), 1e-5f);
    EXPECT_NEAR (up.z, 0.0f, 1e-6f);
    EXPECT_NEAR (leaning.translationPart().y, 0.5f, 1e-6f);

    const std::pair<int, int> kinds[] = { { 0, 1 },  { 1, 0 },  { 2, 0 },  { 6, 2 },  { 7, 2 }, { 11, 2 },
                                          { 12, 1 }, { 13, 0 }, { 14, 4 }, { 15, 4 }, { 17, 3 } };
    for (const auto& [slot, kind] : kinds)
        EXPECT_EQ (micStandKind (slot), kind) << slot;
}

TEST (KitStands, MicrophoneModelsByType)
{
    // Returns the top of the body and the bottom of the grille, in that order.
    const auto heightOf = [] (int type)
    {
        MeshData body, grille;
        addMicrophoneModel (type, body, grille);
        Vec3 lo, hi, glo, ghi;
        body.bounds (lo, hi);
        grille.bounds (glo, ghi);
        return std::pair { hi.y, glo.y };
    };
    EXPECT_NEAR (heightOf (0).first, 0.135f, 1e-4f);
    // Types out of range are clamped: -3 builds the same height as 0, and 9 below matches 4.
    EXPECT_NEAR (heightOf (-3).first, 0.135f, 1e-4f);
    EXPECT_NEAR (heightOf (3).first, 0.15f, 1e-4f);
    EXPECT_NEAR (heightOf (3).second, -0.024f, 1e-4f);
    EXPECT_NEAR (heightOf (1).second, 0.036f - 1.55f * 0.034f, 1e-3f);
    EXPECT_NEAR (heightOf (4).second, 0.03f - 0.055f, 1e-4f);
    EXPECT_EQ (heightOf (9), heightOf (4));
}
} // namespace
