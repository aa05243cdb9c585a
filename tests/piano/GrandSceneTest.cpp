/*
 * Checks GrandScene as plain data, with no panel and no drawing. A scene is built from a
 * GrandState, may then be given a GrandMotion, and is read through its nodes, meshes, hit tests
 * and framings; the probe supplies the node indices and measures. build() has to come before
 * setMotion(), which reports no change on a scene that is not built. Meshes and lettering images
 * are shared between scenes, so several tests compare pointers and not contents.
 */
#include "nq/piano/board/BoardFile.h"
#include "GrandSceneProbe.h"

#include "nq/plugins/ui3d/MeshCache.h"
#include "nq/plugins/ui3d/Textures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nq::piano;
using namespace nq::piano::ui3d;
namespace kit = nq::plugins::ui3d;

namespace
{
// Sets only these three fields; the rest of the state keeps its defaults, so the expected numbers
// below rest on those too.
GrandScene built (ModelKind model, juce::String lettering = "SOSTAVO", float roomSize = 0.4f)
{
    GrandState state;
    state.model = model;
    state.lettering = lettering;
    state.roomSize = roomSize;
    GrandScene scene;
    scene.build (state);
    return scene;
}

// The direction has length 1, so a hit's distance is a length in the scene. The start must lie
// above whatever is to be hit.
Ray down (float x, float y, float z) { return { { x, y, z }, { 0.0f, -1.0f, 0.0f } }; }

// The two points must differ, or there is no direction to normalise.
Ray towards (Vec3 from, Vec3 to) { return { from, kit::normalise (to - from) }; }

Vec3 translationOf (const GrandScene& scene, int node)
{
    // An index of -1 would turn into a huge one in this cast, so a node that the model lacks must
    // not be asked for.
    return scene.scene.nodes[(std::size_t)node].world.translationPart();
}

/** Whether the cache already holds the key: a generator that is never asked for. */
bool cached (const std::string& key, std::shared_ptr<const MeshData>* found = nullptr)
{
    bool made = false;
    // The generator runs only on a miss, and then hands the cache an empty mesh for the key. Ask
    // only after the build that should have made the mesh.
    auto mesh = kit::cachedMesh (key,
                                 [&made]
                                 {
                                     made = true;
                                     return MeshData {};
                                 });
    if (found != nullptr)
        *found = mesh;
    return !made;
}

struct ModelCase
{
    ModelKind model;
    int bodyNodes; // with lettering
};
const ModelCase sceneModels[] { { ModelKind::SmallGrand, 22 },
                                { ModelKind::Upright, 23 },
                                { ModelKind::ConcertGrand, 22 } };
} // namespace

// Other code finds nodes by index, so the order is checked by counting: 13 room nodes, the body,
// the inside, the keys with the felt strip, and last the microphone.
TEST (GrandScene, NodesFollowInRoomBodyInsideKeyboardMicrophoneOrder)
{
    for (const auto& c : sceneModels)
        for (const bool lettering : { true, false })
        {
            SCOPED_TRACE (testing::Message() << "model " << (int)c.model << " lettering " << lettering);
            const auto scene = built (c.model, lettering ? "SOSTAVO" : "");
            const int body = c.bodyNodes - (lettering ? 0 : 1);
            // For the small grand with lettering this is 13 + 22 = 35, which puts the board's glow
            // at 38 and the first string at 43. Without lettering all of them move down by one.
            const int insideStart = 13 + body;
            EXPECT_EQ (probe (scene).boardGlowNode, insideStart + 3);
            int perKey = 0;
            // Each key has a string and a hammer node, and a damper node only where it has a
            // damper.
            for (const auto& key : probe (scene).keys)
                perKey += key.hasDamper ? 3 : 2;
            EXPECT_EQ (probe (scene).keys[0].stringNode, insideStart + 8);
            EXPECT_EQ (probe (scene).discNodes[0], insideStart + 8 + perKey);
            EXPECT_EQ (probe (scene).keys[0].keyNode, probe (scene).discNodes[13] + 1);
            EXPECT_EQ (probe (scene).micNode, probe (scene).keys[87].keyNode + 2) << "the felt strip follows the keys";
            // The microphone with its stand takes the last nine nodes.
            EXPECT_EQ ((int)scene.scene.nodes.size(), probe (scene).micNode + 9);

            int whites = 0, blacks = 0;
            for (int k = 0; k < 88; ++k)
            {
                EXPECT_EQ (probe (scene).keys[(std::size_t)k].keyNode, probe (scene).keys[0].keyNode + k);
                (probe (scene).keys[(std::size_t)k].black ? blacks : whites)++;
                // A key without a damper has a negative damper index.
                EXPECT_EQ (probe (scene).keys[(std::size_t)k].damperNode >= 0,
                           probe (scene).keys[(std::size_t)k].hasDamper);
            }
            EXPECT_EQ (whites, 52);
            EXPECT_EQ (blacks, 36);

            // Only the grand's prop starts switched off among the body's nodes.
            for (int n = 13; n < insideStart; ++n)
                EXPECT_EQ (scene.scene.nodes[(std::size_t)n].visible, n != probe (scene).propNode) << "node " << n;
            if (c.model == ModelKind::Upright)
            {
                EXPECT_EQ (probe (scene).propNode, -1);
            }
        }
}

TEST (GrandScene, RoomFollowsTheRoomSizeAndStandsTheInstrumentInIt)
{
    struct Case
    {
        float size, width, depth, height;
    };
    // The sizes grow evenly with the room size, which is held to 0 to 1. The width is 5.6 + 6.5 *
    // size, so 0.4 gives 8.2; the depth is 6.4 + 7.5 * size and the height 2.9 + 3.4 * size. The
    // first and last cases lie outside the range and match its ends.
    const Case cases[] { { -0.5f, 5.6f, 6.4f, 2.9f },
                         { 0.0f, 5.6f, 6.4f, 2.9f },
                         { 0.4f, 8.2f, 9.4f, 4.26f },
                         { 1.0f, 12.1f, 13.9f, 6.3f },
                         { 3.0f, 12.1f, 13.9f, 6.3f } };
    // The room's nodes are used by number in this test: 1 is the ceiling, 2 the back wall, 6 the
    // rug, 7 the bench, 10 and 12 two of its legs.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        const auto scene = built (ModelKind::ConcertGrand, "SOSTAVO", c.size);
        EXPECT_NEAR (probe (scene).roomWidth, c.width, 1e-5f);
        EXPECT_NEAR (probe (scene).roomDepth, c.depth, 1e-5f);
        EXPECT_NEAR (probe (scene).roomHeight, c.height, 1e-5f);
        EXPECT_NEAR (translationOf (scene, 2).z, 0.4f - 0.5f * probe (scene).caseDepth - 0.5f * c.depth, 1e-5f)
            << "back wall";
        EXPECT_NEAR (translationOf (scene, 1).y, c.height, 1e-5f) << "ceiling";
        // The camera may go as far as 0.85 of the room's longer side: 7.99 for a room 9.4 deep.
        EXPECT_NEAR (scene.getCameraLimits().maxDistance, 0.85f * std::max (c.width, c.depth), 1e-4f);
    }
    // Built in the largest room, where a wall that moved with the room's depth would be far from
    // -0.45.
    const auto upright = built (ModelKind::Upright, "SOSTAVO", 1.0f);
    EXPECT_NEAR (translationOf (upright, 2).z, -0.45f, 1e-6f) << "the upright stays at the back wall";
    kit::Vec3 lo, hi;
    upright.scene.nodes[6].mesh->bounds (lo, hi);
    EXPECT_NEAR (lo.z, -0.4f, 1e-5f) << "the upright's rug does not follow its case";
    EXPECT_NEAR (hi.z, 1.5f, 1e-5f);
    const auto grand = built (ModelKind::ConcertGrand);
    grand.scene.nodes[6].mesh->bounds (lo, hi);
    EXPECT_NEAR (hi.z - lo.z, probe (grand).caseDepth + 1.9f, 1e-4f) << "a grand's rug is the case plus 1.9 m";
    // The bench stands 0.42 m in front of the white keys' front edge, on legs 0.62 m apart.
    EXPECT_NEAR (translationOf (upright, 7).z, probe (upright).keyBackZ + probe (upright).whiteKeyLength + 0.42f,
                 1e-6f);
    EXPECT_NEAR (translationOf (upright, 12).x - translationOf (upright, 10).x, 0.62f, 1e-6f);
}

TEST (GrandScene, MeshesAreMadeOncePerModelAndShared)
{
    const auto first = built (ModelKind::SmallGrand);
    const auto again = built (ModelKind::SmallGrand);
    // Meshes shaped by the model's own case and strings. The number in their key is the model: 0
    // for the small grand, 2 for the concert grand.
    const char* perModel[] { "rim",       "bottom", "lid",     "flap",          "soundboard",    "plate-rim",
                             "pin-block", "bars",   "bridges", "strings-plain", "strings-wound", "pins" };
    for (const auto* name : perModel)
        EXPECT_TRUE (cached (std::string ("grand3d/0/") + name)) << name;
    // These keys hold no model number, so every model uses the same mesh.
    for (const auto* key : { "grand3d/unit-rod", "grand3d/hammer", "grand3d/glow-disc", "grand3d/bench-seat",
                             "grand3d/bench-frame", "grand3d/bench-leg", "grand3d/leg", "grand3d/caster",
                             "grand3d/pedal", "grand3d/lettering", "grand3d/mic-pencil", "grand3d/mic-ring",
                             "stand-base", "stand-joint", "grand3d/damper/1", "grand3d/damper/3" })
        EXPECT_TRUE (cached (key)) << key;

    std::shared_ptr<const MeshData> rim;
    ASSERT_TRUE (cached ("grand3d/0/rim", &rim));
    // Node 13 is the first body node, the rim. Equal pointers show that the mesh is shared and not
    // merely alike.
    EXPECT_EQ (first.scene.nodes[13].mesh, rim);
    EXPECT_EQ (again.scene.nodes[13].mesh, rim) << "a second build reuses the model's meshes";
    EXPECT_EQ (first.scene.nodes[(std::size_t)probe (first).keys[0].keyNode].mesh,
               again.scene.nodes[(std::size_t)probe (again).keys[0].keyNode].mesh);

    const auto concert = built (ModelKind::ConcertGrand);
    std::shared_ptr<const MeshData> concertRim;
    ASSERT_TRUE (cached ("grand3d/2/rim", &concertRim));
    EXPECT_NE (concertRim, rim) << "a new model has meshes of its own";
    EXPECT_EQ (concert.scene.nodes[13].mesh, concertRim);
    EXPECT_TRUE (cached ("grand3d/0/rim")) << "and leaves the first model's in the cache";
}

TEST (GrandScene, KeysFillTheKeyboardWithBlackKeysOnTheBorders)
{
    for (const auto& c : sceneModels)
    {
        const auto scene = built (c.model);
        // The 52 white keys fill the width evenly; black keys take no width of their own.
        const float pitch = (probe (scene).keyboardRight - probe (scene).keyboardLeft) / 52.0f;
        EXPECT_NEAR (probe (scene).keys[0].keyX, probe (scene).keyboardLeft + 0.5f * pitch, 1e-6f);
        EXPECT_NEAR (probe (scene).keys[87].keyX + 0.5f * pitch, probe (scene).keyboardRight, 1e-5f);
        // Starts at 1 because a black key is placed from the key on its left. That key is white,
        // so half a pitch further is the border between two white keys.
        for (std::size_t k = 1; k < 88; ++k)
            if (probe (scene).keys[k].black)
            {
                EXPECT_NEAR (probe (scene).keys[k].keyX, probe (scene).keys[k - 1].keyX + 0.5f * pitch, 1e-5f) << k;
                EXPECT_NEAR (probe (scene).keys[k].keyWidth, 0.46f * pitch, 1e-7f);
            }
    }
}

TEST (GrandScene, MotionLightsOnlyWithTheLidOpenAndFollowsTheLid)
{
    auto scene = built (ModelKind::SmallGrand);
    const auto& nodes = scene.scene.nodes;
    // Key 40 has more resonance than string level, key 41 has both equal, and key 39 is left alone
    // for comparison.
    GrandMotion m;
    m.keyDown[40] = 0.5f;
    m.stringLevel[40] = 0.5f;
    m.resonance[40] = 0.6f;
    m.stringLevel[41] = 0.5f;
    m.resonance[41] = 0.5f;
    m.strike[40] = 1.0f;
    m.boardLevel.fill (0.8f);

    // An opening of 0.02 still counts as closed: strings, hammers and discs stay hidden whatever
    // their levels.
    for (const float lid : { 0.0f, 0.02f })
    {
        m.lid = lid;
        scene.setMotion (m);
        EXPECT_FALSE (nodes[(std::size_t)probe (scene).keys[40].stringNode].visible);
        EXPECT_FALSE (nodes[(std::size_t)probe (scene).keys[40].hammerNode].visible);
        EXPECT_FALSE (nodes[(std::size_t)probe (scene).discNodes[6]].visible);
        // This matrix element is 0 while a key is level, as key 39 shows below, and not 0 once the
        // key tilts.
        EXPECT_NE (nodes[(std::size_t)probe (scene).keys[40].keyNode].world.m[9], 0.0f) << "a held key still dips";
        EXPECT_GT (nodes[(std::size_t)probe (scene).keys[40].keyNode].material.emissive.x, 0.0f) << "and glows";
    }
    m.lid = 1.0f;
    scene.setMotion (m);
    // nodes and band are references into the scene, so they show the result of each setMotion
    // without being fetched again.
    const auto& band = nodes[(std::size_t)probe (scene).keys[40].stringNode];
    EXPECT_TRUE (band.visible);
    // The level enters as its square: 0.6 gives 0.36, and the factor becomes 0.12 + 0.9 * 0.36 =
    // 0.444.
    const auto blue = kit::linearFromSrgb (0x7FB4FF) * (0.12f + 0.9f * 0.36f);
    EXPECT_NEAR (band.material.emissive.z, blue.z, 1e-5f) << "resonance stronger than the string shows blue";
    // Here 0.5 squared is 0.25, so the factor is 0.35 + 2.6 * 0.25 = 1. Key 41 has string and
    // resonance equal, and a tie keeps the warm colour.
    const auto warm = kit::linearFromSrgb (0xFFE3A6) * (0.35f + 2.6f * 0.25f);
    EXPECT_NEAR (nodes[(std::size_t)probe (scene).keys[41].stringNode].material.emissive.x, warm.x, 1e-5f);
    EXPECT_TRUE (nodes[(std::size_t)probe (scene).keys[40].hammerNode].visible);
    EXPECT_TRUE (nodes[(std::size_t)probe (scene).discNodes[6]].visible);
    EXPECT_EQ (nodes[(std::size_t)probe (scene).keys[39].keyNode].world.m[9], 0.0f) << "a key that is up stays level";

    // The hammer stays where the last strike left it once its flash ends.
    const auto hammerAt = nodes[(std::size_t)probe (scene).keys[40].hammerNode].world.translationPart();
    m.strike[40] = 0.0f;
    scene.setMotion (m);
    EXPECT_FALSE (nodes[(std::size_t)probe (scene).keys[40].hammerNode].visible);
    EXPECT_EQ (nodes[(std::size_t)probe (scene).keys[40].hammerNode].world.translationPart(), hammerAt);
}

TEST (GrandScene, GrandLidFoldsItsFlapAndRaisesItsProp)
{
    auto scene = built (ModelKind::ConcertGrand);
    const auto& nodes = scene.scene.nodes;
    GrandMotion m;
    m.lid = 0.15f;
    scene.setMotion (m);
    // A point on the fold stays on the lid; a point of the flap in front of it stands at right angles to the lid.
    const auto& lid = nodes[(std::size_t)probe (scene).lidNode].world;
    const auto& flap = nodes[(std::size_t)probe (scene).flapNode].world;
    // scene.at gives a point in the world, while the lid and flap transforms expect x from the
    // board's origin and height from the string plane. This shift turns the one into the other.
    const Mat4 toBoard = Mat4::translation (probe (scene).caseCentreX, -probe (scene).planeHeight, 0.0f);
    const auto onLid = (lid * toBoard).transformPoint (scene.at (0.7f, probe (scene).flapLine, 0.19f));
    const auto onFlap = (flap * toBoard).transformPoint (scene.at (0.7f, probe (scene).flapLine, 0.19f));
    // The same fold point carried by both nodes must meet; a gap would mean that the flap has come
    // off the lid.
    EXPECT_NEAR (kit::length (onLid - onFlap), 0.0f, 1e-5f);
    const auto front = (flap * toBoard).transformPoint (scene.at (0.7f, probe (scene).flapLine - 0.2f, 0.19f));
    const auto lidNormal = lid.transformDirection ({ 0.0f, 1.0f, 0.0f });
    // The flap's direction runs along the lid's normal, so the two are square to each other. The
    // absolute value accepts either sense of the normal.
    EXPECT_NEAR (std::abs (kit::dot (kit::normalise (front - onFlap), lidNormal)), 1.0f, 1e-4f);

    // The prop appears between 0.06 and 0.062, so a lid that is barely open is shown without it.
    for (const auto& [open, shown] :
         { std::pair { 0.06f, false }, std::pair { 0.062f, true }, std::pair { 1.0f, true } })
    {
        m.lid = open;
        scene.setMotion (m);
        EXPECT_EQ (nodes[(std::size_t)probe (scene).propNode].visible, shown) << open;
    }
    // Fully open, the prop's upper end meets the lid's underside.
    const auto& prop = nodes[(std::size_t)probe (scene).propNode].world;
    const auto top = prop.transformPoint ({ 0.0f, 1.0f, 0.0f });
    const auto hingeToTop = top - probe (scene).lidHinge;
    // The angle at the hinge between the horizontal and the prop's end is 0.66 radians, about 38
    // degrees, which is the lid's full opening.
    EXPECT_NEAR (std::atan2 (hingeToTop.y, hingeToTop.x), 0.66f, 1e-4f);
}

TEST (GrandScene, UprightFrontPanelsFadeAsTheLidOpens)
{
    auto scene = built (ModelKind::Upright);
    const auto& nodes = scene.scene.nodes;
    struct Case
    {
        float lid, opacity;
        bool visible, shadow;
    };
    // At 0.75 the panels are half faded and still drawn, but already cast no shadow. At zero
    // opacity they are hidden altogether, not drawn as clear surfaces.
    for (const auto& c : { Case { 0.3f, 1.0f, true, true }, Case { 0.75f, 0.5f, true, false },
                           Case { 0.95f, 0.0f, false, false }, Case { 1.0f, 0.0f, false, false } })
    {
        GrandMotion m;
        m.lid = c.lid;
        scene.setMotion (m);
        for (const int index : probe (scene).frontPanelNodes)
        {
            const auto& panel = nodes[(std::size_t)index];
            EXPECT_NEAR (panel.material.opacity, c.opacity, 1e-5f) << c.lid;
            EXPECT_EQ (panel.visible, c.visible) << c.lid;
            EXPECT_EQ (panel.material.castsShadow, c.shadow) << c.lid;
        }
    }
}

// The result tells the caller whether geometry has moved. It is true only when the lid differs
// from the last motion, so changes of level or colour do not count.
TEST (GrandScene, SetMotionReportsOnlyLidChangesOfABuiltScene)
{
    GrandScene unbuilt;
    GrandMotion m;
    m.lid = 0.5f;
    EXPECT_FALSE (unbuilt.setMotion (m));

    auto scene = built (ModelKind::SmallGrand);
    EXPECT_TRUE (scene.setMotion (m));
    EXPECT_FALSE (scene.setMotion (m));
    m.stringLevel[10] = 1.0f;
    EXPECT_FALSE (scene.setMotion (m)) << "levels move no geometry";
    m.lid = std::nanf ("");
    // A value that is not a number is unequal even to itself, so each call with it reports a
    // change.
    EXPECT_TRUE (scene.setMotion (m));
    EXPECT_TRUE (scene.setMotion (m)) << "not a number never equals";
}

TEST (GrandScene, HitTestFindsKeysBlackOverWhite)
{
    const auto scene = built (ModelKind::SmallGrand);
    int black = 0;
    // Stops at key 1, as key 0 is white. The white key to its left, used below, therefore exists.
    while (!probe (scene).keys[(std::size_t)black].black)
        ++black;
    // Just beside the joint of the two white keys under the black one.
    const float x =
        probe (scene).keys[(std::size_t)black].keyX + 0.1f * probe (scene).keys[(std::size_t)black - 1].keyWidth;
    // Starts above both kinds of key, so the ray meets the higher black key first where there is
    // one.
    const float y = probe (scene).keyTop + 0.2f;

    // A black key ends between 0.09 and 0.1 from the back. A ray just in front of that end reaches
    // the white key below it.
    auto hit = scene.hitTest (down (x, y, probe (scene).keyBackZ + 0.09f));
    EXPECT_EQ (hit.kind, HitKind::Key);
    EXPECT_EQ (hit.key, black);
    hit = scene.hitTest (down (x, y, probe (scene).keyBackZ + 0.1f));
    EXPECT_EQ (hit.kind, HitKind::Key);
    EXPECT_FALSE (probe (scene).keys[(std::size_t)hit.key].black);
    // A key belongs to no part group, which is given as 0.
    EXPECT_EQ (hit.group, 0);

    // The middle of key 3, whose nearest black key sits on its border and is too narrow to reach
    // this far.
    const float white = probe (scene).keys[(std::size_t)black + 2].keyX;
    // The hit's velocity is the plain fraction of the key's length, 0 at the back and 1 at the
    // front. The panel turns it into the velocity that is played. The rays stay just inside the
    // ends so that they do meet the key.
    EXPECT_NEAR (
        scene.hitTest (down (white, y, probe (scene).keyBackZ + 0.9999f * probe (scene).whiteKeyLength)).velocity, 1.0f,
        1e-3f);
    EXPECT_NEAR (
        scene.hitTest (down (white, y, probe (scene).keyBackZ + 0.0001f * probe (scene).whiteKeyLength)).velocity, 0.0f,
        1e-3f);

    // Starts in front of the instrument and points away from it. A miss carries no key, distance 0
    // and the middle velocity 0.5.
    const auto nothing = scene.hitTest ({ { 0.0f, 1.0f, 3.0f }, { 0.0f, 0.0f, 1.0f } });
    EXPECT_EQ (nothing.kind, HitKind::None);
    EXPECT_EQ (nothing.key, -1);
    EXPECT_EQ (nothing.velocity, 0.5f);
    EXPECT_EQ (nothing.distance, 0.0f);
}

TEST (GrandScene, MicrophoneWinsOverWhatLiesBehindButNotOverANearerKey)
{
    const auto scene = built (ModelKind::SmallGrand);
    const auto through =
        scene.hitTest (down (probe (scene).micCentre.x, probe (scene).micCentre.y + 1.0f, probe (scene).micCentre.z));
    EXPECT_EQ (through.kind, HitKind::Microphone);
    EXPECT_EQ (through.group, 5);

    const auto key = scene.getKeyCentre (40);
    // Starts beyond the key as seen from the microphone, so the ray meets the key after a third of
    // its way and the microphone only at the end. The nearer one has to win.
    const auto from = key + (key - probe (scene).micCentre) * 0.5f;
    const auto first = scene.hitTest (towards (from, probe (scene).micCentre));
    EXPECT_EQ (first.kind, HitKind::Key);
    EXPECT_EQ (first.key, 40);
}

TEST (GrandScene, GrandLidAndInsideAnswerByPlace)
{
    auto scene = built (ModelKind::ConcertGrand);
    GrandMotion m;
    m.lid = 0.0f;
    scene.setMotion (m);
    // Board x less the case's centre is scene x, and scene z is the negative of board y, so a z of
    // -0.1 is 0.1 back on the board.
    const float cx = 0.74f - probe (scene).caseCentreX;
    // Over the front strip, in front of the fold line: the lid while it is (nearly) closed.
    EXPECT_EQ (scene.hitTest (down (cx, 2.0f, -0.1f)).kind, HitKind::Lid);
    // An opening of 0.05 is enough to bare the front strip, while further back the lid still
    // answers.
    m.lid = 0.05f;
    scene.setMotion (m);
    EXPECT_EQ (scene.hitTest (down (cx, 2.0f, -0.1f)).kind, HitKind::Part);
    EXPECT_EQ (scene.hitTest (down (cx, 2.0f, -1.0f)).kind, HitKind::Lid) << "the lid outline counts always";

    m.lid = 1.0f;
    scene.setMotion (m);
    const int k = 40;
    const auto start = probe (scene).board->keyStart[k], bridge = probe (scene).board->keyPosition[k];
    // Halfway between the string's start and its bridge, so that moving along the board passes the
    // start, the string and the soundboard in turn.
    const float x = 0.5f * (start.x + bridge.x) - probe (scene).caseCentreX;
    struct Case
    {
        float boardY;
        int group;
    };
    // Group 3 is the strings and group 1 the body and soundboard. The middle of the string gives
    // 3, and 0.15 beyond the bridge gives 1.
    for (const auto& c : { Case { 0.05f, 2 }, Case { 0.6f * bridge.y, 3 }, Case { bridge.y + 0.15f, 1 } })
    {
        // The ray starts below the closed lid's height of 0.19, so that only what lies inside can
        // answer.
        const auto hit = scene.hitTest (down (x, probe (scene).planeHeight + 0.175f, -c.boardY));
        EXPECT_EQ (hit.kind, HitKind::Part) << c.boardY;
        EXPECT_EQ (hit.group, c.group) << c.boardY;
    }
    // The same place that gave the strings from 0.175 gives the case when the ray starts at 0.1;
    // the starting height alone makes the difference.
    const auto below = scene.hitTest (down (x, probe (scene).planeHeight + 0.1f, -0.6f * bridge.y));
    EXPECT_EQ (below.kind, HitKind::Part);
    EXPECT_EQ (below.group, 1) << "from below the rim only the case box answers";
}

TEST (GrandScene, UprightStringsArePickableOnlyWithTheLidWellOpen)
{
    auto scene = built (ModelKind::Upright);
    // Looks straight at the front from 2 m, at a height of 1 m, where the front panel hides the
    // strings while it is closed.
    const Ray front { { 0.0f, 1.0f, 2.0f }, { 0.0f, 0.0f, -1.0f } };
    GrandMotion m;
    m.lid = 0.7f;
    scene.setMotion (m);
    EXPECT_EQ (scene.hitTest (front).kind, HitKind::Lid) << "the front panel answers as the lid";
    m.lid = 0.8f;
    scene.setMotion (m);
    const auto hit = scene.hitTest (front);
    EXPECT_EQ (hit.kind, HitKind::Part);
    // The group depends on where the ray meets the strings, so only group 4 is ruled out.
    EXPECT_NE (hit.group, 4);
    // The pick surface lies 0.045 in front of planeFront, so the distance is the ray's start at 2
    // less that place.
    EXPECT_NEAR (hit.distance, 2.0f - (probe (scene).planeFront + 0.045f), 1e-5f);
}

TEST (GrandScene, MicrophoneRayRoundTripClampsAndRefusesParallelRays)
{
    for (const auto& c : sceneModels)
    {
        const auto scene = built (c.model);
        const Vec3 eye { 1.2f, 2.6f, 2.5f };
        // Starts outside the valid range of 0 to 1, so a call that left the values unset would
        // fail the checks.
        float position = -1.0f, distance = -1.0f;
        // microphoneCentreFor and microphoneAt undo each other: a ray from the eye to the centre
        // for 0.3 and 0.6 has to give these two values back.
        ASSERT_TRUE (scene.microphoneAt (towards (eye, scene.microphoneCentreFor (0.3f, 0.6f)), position, distance));
        EXPECT_NEAR (position, 0.3f, 1e-4f);
        EXPECT_NEAR (distance, 0.6f, 1e-4f);

        const auto nearEnd = scene.microphoneCentreFor (0.5f, 0.0f), farEnd = scene.microphoneCentreFor (0.5f, 1.0f);
        // Aims half the whole travel beyond the far end, which would be a distance of 1.5, and
        // expects exactly 1.
        ASSERT_TRUE (scene.microphoneAt (towards (eye, farEnd + (farEnd - nearEnd) * 0.5f), position, distance));
        EXPECT_EQ (distance, 1.0f);

        // Marks both values, so that the checks at the end show that a refused ray leaves them
        // untouched. A drag can then keep its last place.
        position = distance = 7.0f;
        // The line from the near to the far end lies in the surface the microphone moves in, so a
        // ray along it never meets that surface.
        const Ray parallel { eye, kit::normalise (farEnd - nearEnd) };
        EXPECT_FALSE (scene.microphoneAt (parallel, position, distance));
        EXPECT_FALSE (scene.microphoneAt ({ eye, kit::normalise (eye - nearEnd) }, position, distance))
            << "pointing away";
        EXPECT_EQ (position, 7.0f);
        EXPECT_EQ (distance, 7.0f);
    }
}

TEST (GrandScene, StereoWidthSpacesThePairWithinItsLimits)
{
    // The spacing is 0.1 + 0.42 * width with the width held to 0 to 1: 0.5 gives 0.31, and the
    // outer cases give the two ends.
    for (const auto& [width, spacing] :
         { std::pair { -1.0f, 0.1f }, std::pair { 0.5f, 0.31f }, std::pair { 2.0f, 0.52f } })
    {
        GrandState state;
        state.width = width;
        GrandScene scene;
        scene.build (state);
        // Counted from the microphone's first node, 5 and 7 are the left and right capsules and 8
        // is the right one's ring.
        const auto left = translationOf (scene, probe (scene).micNode + 5),
                   right = translationOf (scene, probe (scene).micNode + 7);
        EXPECT_NEAR (right.x - left.x, spacing, 1e-5f) << width;
        EXPECT_NEAR (kit::length (translationOf (scene, probe (scene).micNode + 8) - right), 0.05f, 1e-5f)
            << "the ring sits at the capsule's front";
    }
}

TEST (GrandScene, FramingsAndCameraLimits)
{
    const auto grand = built (ModelKind::ConcertGrand);
    const auto overview = grand.getFraming (GrandScene::View::Overview);
    EXPECT_NEAR (overview.centre.z, -0.36f * probe (grand).caseDepth, 1e-6f);
    EXPECT_NEAR (overview.width, probe (grand).caseDepth + 1.5f, 1e-6f);
    EXPECT_NEAR (overview.yaw, 0.82f, 1e-6f);
    // 0.5934 radians is 34 degrees.
    EXPECT_NEAR (overview.fieldOfView, 0.5934f, 1e-6f);
    const auto keyboard = grand.getFraming (GrandScene::View::Keyboard);
    EXPECT_NEAR (keyboard.width, probe (grand).keyboardRight - probe (grand).keyboardLeft + 0.3f, 1e-6f);
    EXPECT_NEAR (grand.getFraming (GrandScene::View::Microphone).yaw, 1.25f, 1e-6f);
    // A number that is none of the views gets the default framing, so the view still has a usable
    // width.
    const auto other = grand.getFraming ((GrandScene::View)7);
    EXPECT_EQ (other.centre, Vec3 {});
    EXPECT_EQ (other.width, 1.0f);
    EXPECT_EQ (other.margin, 1.08f);

    const auto upright = built (ModelKind::Upright);
    EXPECT_NEAR (upright.getFraming (GrandScene::View::Overview).width, 2.6f, 1e-6f);
    EXPECT_NEAR (upright.getFraming (GrandScene::View::Microphone).yaw, 1.0f, 1e-6f);

    const auto limits = grand.getCameraLimits();
    EXPECT_EQ (limits.minDistance, 0.35f);
    // 88 degrees, just short of straight down.
    EXPECT_NEAR (limits.maxPitch, 1.5359f, 1e-6f);
    EXPECT_NEAR (limits.minTarget.z, -(2.0f + probe (grand).caseDepth), 1e-6f);
    EXPECT_EQ (limits.maxTarget, (Vec3 { 2.2f, 2.4f, 2.4f }));
}

TEST (GrandScene, GrandCaseFollowsTheBoardOutline)
{
    const auto scene = built (ModelKind::ConcertGrand);
    const auto& board = probe (scene).board->outline;
    // A straight front 0.14 ahead of board y 0, then the board's curve from its third point on, smoothed.
    ASSERT_EQ (probe (scene).caseOutline.size(), 6 * (board.size() - 3) + 1 + 2);
    EXPECT_NEAR (probe (scene).caseOutline[0].y, -0.14f, 1e-6f);
    EXPECT_NEAR (probe (scene).caseOutline[1].x, probe (scene).caseMaxX, 1e-6f);
    EXPECT_NEAR (probe (scene).caseOutline[2].x, board[2].x, 1e-6f);
    EXPECT_NEAR (probe (scene).caseOutline[2].y, board[2].y, 1e-6f);
    EXPECT_NEAR (probe (scene).caseOutline.back().x, board.back().x, 1e-6f);
    EXPECT_NEAR (probe (scene).caseOutline.back().y, board.back().y, 1e-6f);

    // The rim's top at 0.97, the bottom board's underside at 0.58.
    kit::Vec3 lo, hi;
    scene.scene.nodes[13].mesh->bounds (lo, hi);
    // The mesh measures height from the string plane, so planeHeight is added to get the height
    // above the floor.
    EXPECT_NEAR (hi.y + probe (scene).planeHeight, 0.97f, 1e-5f);
    scene.scene.nodes[14].mesh->bounds (lo, hi);
    EXPECT_NEAR (lo.y + probe (scene).planeHeight, 0.58f, 1e-5f);
    // Pedals: una corda left, sustain right of the lyre's centre, all at 0.135.
    const float centre = 0.5f * (probe (scene).keyboardLeft + probe (scene).keyboardRight);
    EXPECT_NEAR (probe (scene).pedalPivots[0].x, centre - 0.08f, 1e-6f);
    EXPECT_NEAR (probe (scene).pedalPivots[2].x, centre + 0.08f, 1e-6f);
    EXPECT_EQ (probe (scene).pedalPivots[1].y, 0.135f);
}

TEST (GrandScene, LetteringIsOneImagePerText)
{
    const auto a = letteringImage ("SOSTAVO");
    // Compares the images' identity: the same text gives the same image again, not an equal copy.
    EXPECT_EQ (a, letteringImage ("SOSTAVO"));
    EXPECT_NE (a, letteringImage ("OTHER"));
    ASSERT_EQ (a->width, 512);
    ASSERT_EQ (a->height, 48);
    int inked = 0;
    // Each pixel has four bytes with the opacity last, so the walk starts at 3 and reads every
    // fourth byte. Of the 24576 pixels, more than 200 must be over half opaque.
    for (std::size_t i = 3; i < a->pixels.size(); i += 4)
        inked += a->pixels[i] > 128 ? 1 : 0;
    EXPECT_GT (inked, 200);
    // The middle row carries the text, the top row is clear.
    EXPECT_EQ (a->pixels[3], 0);
}
