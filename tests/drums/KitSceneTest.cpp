/*
 * Builds kit scenes from KitLook values with buildKitScene and checks the node list that comes
 * back. pieceRuns and rolesOf boil the nodes down to an order of pieces and a set of roles,
 * leaving out microphone nodes, which are checked apart by slot. Other tests build two scenes and
 * compare them node by node, which works because equal looks, or looks differing in the port
 * alone, must give the same number of nodes in the same order.
 */
#include "nq/drums/kit/Catalogs.h"
#include "nq/drums/ui/KitDrawing.h"
#include "nq/drums/ui3d/KitScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace
{
using namespace nq::drums;
using namespace nq::drums::ui3d;

// Resets the entries of pieces alone; the other KitLook fields, such as roomType, keep their
// defaults.
KitLook zeroLook()
{
    KitLook look;
    for (auto& piece : look.pieces)
        piece = {};
    return look;
}

/** The pieces of the non-microphone nodes in order, runs collapsed. */
std::vector<int> pieceRuns (const Scene& scene)
{
    std::vector<int> runs;
    for (const auto& node : scene.nodes)
        if (node.mic < 0 && (runs.empty() || runs.back() != node.piece))
            runs.push_back (node.piece);
    return runs;
}

// Microphone nodes are left out even if they carry a piece number, so their roles 6 and 7 cannot
// leak into a drum's set.
std::set<int> rolesOf (const Scene& scene, Piece piece)
{
    std::set<int> roles;
    for (const auto& node : scene.nodes)
        if (node.piece == static_cast<int> (piece) && node.mic < 0)
            roles.insert (node.role);
    return roles;
}

TEST (KitScene, AssemblesEveryPieceInOrderWithItsRoles)
{
    const auto scene = buildKitScene (zeroLook());
    for (const auto& shape : scene.pieces)
        EXPECT_TRUE (shape.present);
    // Order matters here, not just membership. Piece 2 appears twice because its nodes come in two
    // runs, one before 3, 4 and 5 and one after them, and 6 follows 10.
    EXPECT_EQ (pieceRuns (scene), (std::vector<int> { -1, 0, 1, 2, 3, 4, 5, 2, 7, 8, 9, 10, 6, 11 }));
    EXPECT_EQ (rolesOf (scene, Piece::kick), (std::set<int> { 0, 1, 4, 5 }));
    EXPECT_EQ (rolesOf (scene, Piece::snare), (std::set<int> { 0, 1 }));
    EXPECT_EQ (rolesOf (scene, Piece::crash1), (std::set<int> { 0, 2 }));
    EXPECT_EQ (rolesOf (scene, Piece::hihat), (std::set<int> { 0, 3, 5 }));

    // All eighteen microphones, each a body, a grille and its stand parts, in slot order.
    std::vector<int> slots;
    for (const auto& node : scene.nodes)
        if (node.mic >= 0)
        {
            EXPECT_TRUE (node.role == 6 || node.role == 7);
            EXPECT_FALSE (node.castsShadow);
            // Runs are collapsed, so a slot whose nodes were split up would be listed twice and
            // break the count of 18.
            if (slots.empty() || slots.back() != node.mic)
                slots.push_back (node.mic);
        }
    // An assertion that stops the test, since the loop below indexes slots up to 17.
    ASSERT_EQ (slots.size(), 18u);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ (slots[static_cast<std::size_t> (i)], i);

    EXPECT_EQ (scene.boundsRadius, 1.45f);
    EXPECT_EQ (scene.pieces[static_cast<std::size_t> (Piece::hihat)].travel > 0.0f, true);
    EXPECT_EQ (scene.pieces[static_cast<std::size_t> (Piece::snare)].travel, 0.0f);
}

TEST (KitScene, SameLookSameScene)
{
    KitLook look;
    look.pieces[0].model = 2;
    look.roomType = 2;
    const auto a = buildKitScene (look);
    const auto b = buildKitScene (look);
    ASSERT_EQ (a.nodes.size(), b.nodes.size());
    for (std::size_t i = 0; i < a.nodes.size(); ++i)
    {
        EXPECT_STREQ (a.nodes[i].material.name, b.nodes[i].material.name);
        EXPECT_EQ (a.nodes[i].mesh->vertices.size(), b.nodes[i].mesh->vertices.size());
        // Compares bytes, not values within a tolerance: the build must repeat every float
        // exactly, and even 0.0 against -0.0 would fail.
        EXPECT_EQ (std::memcmp (a.nodes[i].transform.m, b.nodes[i].transform.m, sizeof (a.nodes[i].transform.m)), 0);
        EXPECT_EQ (std::memcmp (a.nodes[i].mesh->vertices.data(), b.nodes[i].mesh->vertices.data(),
                                a.nodes[i].mesh->vertices.size() * sizeof (a.nodes[i].mesh->vertices[0])),
                   0);
    }
}

TEST (KitScene, LugCountsAndRackTomHeight)
{
    // Both piece and size decide the count: a 14-inch snare has 10 lugs while a 14-inch tom3 has
    // 8, and a kick drops from 10 to 8 between 24 and 22 inches.
    const std::tuple<Piece, double, int> lugs[] = { { Piece::kick, 24, 10 },  { Piece::kick, 22, 8 },
                                                    { Piece::snare, 14, 10 }, { Piece::snare, 13, 8 },
                                                    { Piece::tom1, 12, 6 },   { Piece::tom3, 14, 8 } };
    for (const auto& [piece, inches, count] : lugs)
        EXPECT_EQ (drumLugCount (piece, inches), count) << inches;

    const auto look = zeroLook();
    const auto scene = buildKitScene (look);
    const auto kick = drumModelFor (Piece::kick, 0);
    // Half an inch is 0.0127 m, so this turns a diameter in inches into a radius in metres: 22
    // inches gives 0.2794.
    const float kr = static_cast<float> (kick.diameter) * 0.0127f;
    const float kickTop = kr + 0.031f + kr + 0.02f;
    for (const Piece tom : { Piece::tom1, Piece::tom2 })
    {
        const auto model = drumModelFor (tom, 0);
        const float r = static_cast<float> (model.diameter) * 0.0127f, d = static_cast<float> (model.depth) * 0.0254f;
        // 24 degrees in radians.
        const float tilt = 0.4188790f;
        // The lowest centre allowed: 0.05 above the kick's top, plus the tilted shell's depth and
        // 0.6 of its radius, both projected onto the vertical. The 1e-5 absorbs float rounding.
        EXPECT_GE (scene.pieces[static_cast<std::size_t> (tom)].centre.y,
                   kickTop + 0.05f + d * std::cos (tilt) + 0.6f * r * std::sin (tilt) - 1e-5f);
    }
    // The cowbell stays within its clamp above the kick.
    const float y = scene.pieces[static_cast<std::size_t> (Piece::perc)].centre.y - 0.03f;
    EXPECT_GE (y, kickTop + 0.16f - 1e-5f);
    EXPECT_LE (y, kickTop + 0.24f + 1e-5f);
}

TEST (KitScene, ThePortChangesOnlyTheResonantHead)
{
    auto look = zeroLook();
    const auto closed = buildKitScene (look);
    look.pieces[0].port = true;
    look.pieces[0].portSize = 10.0f;
    const auto open = buildKitScene (look);
    // Nodes are paired by index below, so a port that added or removed a node would make the
    // comparison meaningless.
    ASSERT_EQ (closed.nodes.size(), open.nodes.size());
    int differing = 0;
    for (std::size_t i = 0; i < open.nodes.size(); ++i)
    {
        const auto& a = closed.nodes[i].material;
        const auto& b = open.nodes[i].material;
        if (a.parameter == b.parameter)
            continue;
        ++differing;
        EXPECT_STREQ (b.name, "resonant");
        EXPECT_EQ (open.nodes[i].piece, 0);
        EXPECT_FLOAT_EQ (b.parameter[2], 0.05f);
        EXPECT_FLOAT_EQ (b.parameter[3], 1.0f);
        EXPECT_EQ (a.parameter[0], b.parameter[0]);
    }
    // Zero would mean the port had no effect on the materials, more than one that it spilled onto
    // another node.
    EXPECT_EQ (differing, 1);
}
} // namespace
