/*
 * Checks the studio picture's data without drawing it: first how parameters become a StudioState,
 * then how StudioScene::build turns a state into nodes, speaker centres, microphone positions and
 * camera limits. Most scene tests start from fourByTwelve(), change a few fields, build, and
 * compare with numbers worked out by hand. Nodes are found by their index or by their cached mesh,
 * so the order in which build adds parts is something these tests rely on: cabinet, speakers,
 * grille, microphones, room. The last test calls addMic directly to look at one microphone and its
 * stand.
 */
#include "DeviceFixtures.h"

#include "nq/ampsim/cab/CabModule.h"
#include "nq/ampsim/ui3d/StudioScene.h"
#include "nq/ampsim/ui3d/StyleColour.h"

#include "nq/plugins/ui3d/MeshCache.h"

#include <cmath>

namespace
{
using namespace nq::ampsim::devices3d::test;
using nq::ampsim::CabModule;
using nq::ampsim::ui3d::StudioScene;
using nq::ampsim::ui3d::StudioState;
using ui3d::Vec3;

CabModule& cabOf (Rig& rig) { return *dynamic_cast<CabModule*> (rig.processor.getChain()->findModule ("cab")); }

/** The 0.76 m cube-ish cabinet with four speakers at (+-0.17, +-0.17). */
StudioState fourByTwelve()
{
    // Fields not set here keep StudioState's defaults. The speaker radius of 0.122 expected in
    // later tests therefore does not come from this function.
    StudioState s;
    s.cabId = "test-412";
    s.width = 0.76;
    s.height = 0.76;
    s.depth = 0.36;
    s.speakerPositions = { { -0.17, 0.17 }, { 0.17, 0.17 }, { -0.17, -0.17 }, { 0.17, -0.17 } };
    return s;
}

TEST (StudioState, ReadsTheCabinetsParametersWithTheirFallbacks)
{
    Rig rig;
    const nq::ampsim::RigAssetStore assets;
    auto& cab = cabOf (rig);
    const auto& models = cab.getModels();
    const auto& speakers = cab.getSpeakers();
    // The test indexes the second cabinet and the second speaker, so it must stop here if the
    // lists are shorter.
    ASSERT_GT (models.size(), 1u);
    ASSERT_GT (speakers.size(), 1u);

    setPlain (rig, "cab.model", 1.0f);
    const auto& model = models[1];
    // Returns a copy of the speaker the cabinet names, or the first in the list if no id matches.
    const auto ownSpeaker = [&]
    {
        for (const auto& sp : speakers)
            if (sp.id == model.defaultSpeaker)
                return sp;
        return speakers.front();
    }();
    struct Case
    {
        int speaker;
        double coneRadius;
    };
    // Speaker value 0 means the cabinet's own speaker and list entries start at 1, so 2 selects
    // speakers[1].
    for (const auto& c : { Case { 0, ownSpeaker.coneRadius }, Case { 2, speakers[1].coneRadius } })
    {
        setPlain (rig, "cab.speaker", static_cast<float> (c.speaker));
        // An override of -1 leaves the choice to cab.model, which was set to 1 and so gives
        // models[1].
        const auto state = nq::ampsim::ui3d::readStudioState (rig.parameters, cab, assets, -1);
        EXPECT_EQ (state.cabId, model.id);
        EXPECT_EQ (state.speakerPositions.size(), model.speakers.size());
        EXPECT_FLOAT_EQ (state.coneRadius, static_cast<float> (c.coneRadius)) << c.speaker;
    }

    setPlain (rig, "cab.mic2Distance", 12.0f);
    auto state = nq::ampsim::ui3d::readStudioState (rig.parameters, cab, assets, 0);
    EXPECT_EQ (state.cabId, models[0].id) << "the override wins over the parameter";
    // Compared with the parameter's own value instead of a literal 12, so the check holds even if
    // the parameter's range rounds it.
    EXPECT_NEAR (state.mics[1].distance,
                 rig.parameter ("cab.mic2Distance").convertFrom0to1 (rig.parameter ("cab.mic2Distance").getValue()),
                 1e-5f);
    // The test never sets a room microphone type, so this is what an untouched rig yields.
    EXPECT_EQ (state.roomMicType, cab.getMics()[1].id);
    state = nq::ampsim::ui3d::readStudioState (rig.parameters, cab, assets, 1000);
    EXPECT_EQ (state.cabId, models.back().id) << "an override past the list takes the last cabinet";
}

TEST (StudioState, StyleColoursNeedSixDigits)
{
    // Key "c" has three digits, "d" has eight and "f" has none, so they take the fallback. The
    // doubled hash of "e" is accepted because only the six digits after it count.
    const auto style = juce::JSON::parse (
        R"({ "a": "#c8a96a", "b": "c8a96a", "c": "#fff", "d": "#ffc8a96a", "e": "##c8a96a", "f": "" })");
    const juce::Colour fallback (0xff010203);
    using nq::ampsim::ui3d::styleColour;
    EXPECT_EQ (styleColour (style, "a", fallback).getARGB(), 0xffc8a96au);
    EXPECT_EQ (styleColour (style, "b", fallback), styleColour (style, "a", fallback));
    EXPECT_EQ (styleColour (style, "e", fallback), styleColour (style, "a", fallback));
    for (const auto* key : { "c", "d", "f", "missing" })
        EXPECT_EQ (styleColour (style, key, fallback), fallback) << key;
    // A void var has no properties at all, which must end in the fallback as well.
    EXPECT_EQ (styleColour (juce::var(), "a", fallback), fallback);
}

TEST (StudioState, SameGeometryIgnoresDampingAndSpeakerValuesButNotTheirCount)
{
    const auto base = fourByTwelve();
    auto other = base;
    other.damping = 0.9;
    // Moving a speaker leaves the geometry equal. Code that needs a rebuild after such a move
    // can't rely on sameGeometry to ask for it.
    other.speakerPositions[0] = { 0.0, 0.0 };
    EXPECT_TRUE (base.sameGeometry (other));
    // Each entry makes one change that must count as new geometry. NaN equals nothing, not even
    // itself, so a NaN width always reads as changed. std::function lets the different lambda
    // types share one array.
    const std::function<void (StudioState&)> changes[] = {
        [] (StudioState& s) { s.speakerPositions.pop_back(); },
        [] (StudioState& s) { s.mics[1].distance = 4.0f; },
        [] (StudioState& s) { s.grille = false; },
        [] (StudioState& s) { s.room.length = 7.0; },
        [] (StudioState& s) { s.roomDistance = 3.0f; },
        [] (StudioState& s) { s.width = std::nan (""); },
    };
    for (size_t i = 0; i < std::size (changes); ++i)
    {
        // A fresh copy for each change, so that no earlier change can hide one that goes
        // unnoticed.
        auto changed = base;
        changes[i](changed);
        EXPECT_FALSE (base.sameGeometry (changed)) << i;
    }
}

TEST (StudioScene, SpeakersKeepTheirPlacesOrFallBackToOneCentredSpeaker)
{
    StudioScene scene;
    scene.build (fourByTwelve());
    // Half of 0.76 less a border of 0.04 and a gap of 0.004.
    EXPECT_FLOAT_EQ (scene.baffleHalfWidth, 0.336f);
    ASSERT_EQ (scene.speakerCentres.size(), 4u);
    // Centres are relative to the middle of the cabinet, not to the floor, hence the negative y of
    // the lower speakers.
    EXPECT_EQ (scene.speakerCentres[3], (Vec3 { 0.17f, -0.17f, 0.0f }));
    EXPECT_FLOAT_EQ (scene.speakerRadius, 0.122f);

    // Four speakers share one cone, cap and magnet mesh.
    const auto cone = scene.scene.nodes[3].mesh;
    // Speakers begin at node 3 with three nodes each, cone first, so node 6 is the second
    // speaker's cone.
    EXPECT_EQ (scene.scene.nodes[6].mesh, cone);
    // The mesh cache finds meshes by key, so getting the same mesh back shows that build used
    // exactly this key. It starts with the cone radius in six decimals, and the empty builder only
    // serves as an argument the lookup needs.
    EXPECT_EQ (cone, ui3d::cachedMesh ("speaker-cone/0.122000/0.022000/0.040000", [] { return ui3d::MeshData {}; }));

    auto close = fourByTwelve();
    close.speakerPositions = { { 0.0, 0.1 }, { 0.2, 0.1 } }; // 0.2 apart, less than 2.2 R
    scene.build (close);
    // The least spacing is 2.2 x 0.122 = 0.2684, so 0.2 is too close and one centred speaker
    // replaces both. The regular layout passes with 0.34.
    ASSERT_EQ (scene.speakerCentres.size(), 1u);
    EXPECT_EQ (scene.speakerCentres[0], Vec3 {});

    auto clamped = fourByTwelve();
    clamped.speakerPositions = { { 5.0, 5.0 }, { 6.0, 6.0 } }; // both clamp onto one corner
    scene.build (clamped);
    // After clamping the two lie 0 apart, so the spacing rule must run on the clamped positions
    // and not on the given ones.
    EXPECT_EQ (scene.speakerCentres.size(), 1u);

    auto large = fourByTwelve();
    large.width = 0.3;
    large.speakerPositions = { { 0.0, 0.0 } };
    scene.build (large);
    // The narrow cabinet has a half width of 0.15 - 0.018 - 0.004 = 0.128. Divided by 1.1 that is
    // about 0.116, below the usual 0.122, so the speaker shrinks to fit the baffle.
    EXPECT_NEAR (scene.speakerRadius, std::min (scene.baffleHalfWidth, scene.baffleHalfHeight) / 1.1f, 1e-6f);

    auto none = fourByTwelve();
    none.speakerPositions.clear();
    scene.build (none);
    // An empty list stays empty: the single centred speaker replaces positions that clash, not
    // missing ones.
    EXPECT_TRUE (scene.speakerCentres.empty());
    EXPECT_FLOAT_EQ (scene.micAims[0].x, 0.0f) << "close microphones over the baffle's centre";
}

TEST (StudioScene, BordersBacksCoveringAndGrille)
{
    StudioScene scene;
    struct Case
    {
        double width;
        float halfWidth; // W/2 - border - 0.004
    };
    // The border shrinks with the cabinet: 0.018 at a width of 0.3 and 0.04 at 0.76, which gives
    // half widths of 0.128 and 0.336.
    for (const auto& c : { Case { 0.3, 0.15f - 0.018f - 0.004f }, Case { 0.76, 0.38f - 0.04f - 0.004f } })
    {
        auto s = fourByTwelve();
        s.width = c.width;
        scene.build (s);
        EXPECT_NEAR (scene.baffleHalfWidth, c.halfWidth, 1e-6f) << c.width;
    }

    // An open back too small to open stays closed, and its jack plate sits at the centre height.
    auto open = fourByTwelve();
    open.openBack = true;
    open.openFraction = 0.05;
    scene.build (open);
    // Fetches the shared mesh by its key so that the plate's node can be found without knowing its
    // index.
    const auto plate = ui3d::cachedMesh ("cab-jack-plate", [] { return ui3d::MeshData {}; });
    const auto plateY = [&scene, &plate]
    {
        for (const auto& node : scene.scene.nodes)
            if (node.mesh == plate)
                return node.world.translationPart().y;
        return -1.0f;
    };
    EXPECT_FLOAT_EQ (plateY(), scene.cabCentreY);
    open.openFraction = 1.0;
    scene.build (open);
    // A real opening takes up the middle of the back, so the plate has to move below the centre.
    EXPECT_LT (plateY(), scene.cabCentreY);

    struct Covering
    {
        juce::uint32 colour;
        ui3d::Surface surface;
    };
    // The surface follows from the covering's colour. The two greys differ only in brightness yet
    // get different surfaces, so a light covering becomes tweed even without any hue.
    for (const auto& c : { Covering { 0xff1a1a1a, ui3d::Surface::tolex }, Covering { 0xffc8a96a, ui3d::Surface::tweed },
                           Covering { 0xff808080, ui3d::Surface::tweed } })
    {
        auto s = fourByTwelve();
        s.coveringColour = juce::Colour (c.colour);
        scene.build (s);
        EXPECT_EQ (scene.scene.nodes[0].material.surface, c.surface) << std::hex << c.colour;
    }

    // The grille node stays in place when hidden; patterns pick its texture.
    const auto grilleIndex = 3 + 3 * 4;
    // The grille follows three cabinet nodes and three nodes for each of four speakers, which
    // makes its index 15. An empty pattern gives plain cloth at full scale.
    for (const auto& [pattern, surface, scale] : { std::tuple { "diamond", ui3d::Surface::basketweave, 1.0f },
                                                   { "mesh", ui3d::Surface::cloth, 0.6f },
                                                   { "", ui3d::Surface::cloth, 1.0f } })
    {
        auto s = fourByTwelve();
        s.pattern = pattern;
        // Hiding only clears the node's visible flag. Its material is still filled in and the
        // indices of later nodes don't shift.
        s.grille = false;
        scene.build (s);
        const auto& grille = scene.scene.nodes[grilleIndex].material;
        EXPECT_EQ (grille.surface, surface) << pattern;
        EXPECT_FLOAT_EQ (grille.surfaceScale, scale);
        EXPECT_FALSE (scene.scene.nodes[grilleIndex].visible);
    }
}

TEST (StudioScene, SlantedFrontsLeanBackAboveTheCentreLine)
{
    auto s = fourByTwelve();
    s.slant = true;
    // Axis 0 and distance 0 put the aim straight on the first speaker's centre, so only the slant
    // moves it back.
    s.mics[0].axis = 0.0f;
    s.mics[0].distance = 0.0f;
    StudioScene scene;
    scene.build (s);
    // First speaker at (-0.17, 0.17): aim z = 0.0135 - 0.17 x 0.21 x 0.98194.
    EXPECT_NEAR (scene.micAims[0].z, -0.02156f, 2e-5f);
    // A distance of 0 is raised to 0.002 so the capsule never touches the surface it aims at.
    EXPECT_NEAR (scene.micPositions[0].z, scene.micAims[0].z + 0.002f, 1e-6f);
    // x is half the width of 0.76, and y is 0.012 more than the height of 0.76.
    EXPECT_EQ (scene.boundsMax, (Vec3 { 0.38f, 0.772f, 0.02f }));
    // Upper speakers move back and tilt; lower ones stay upright.
    const auto& upper = scene.scene.nodes[3].world;
    // Node 9 = 3 + 3 x 2 is the cone of the third speaker, which sits at y = -0.17 below the line
    // where the slant begins.
    const auto& lower = scene.scene.nodes[9].world;
    EXPECT_LT (upper.translationPart().z, 0.0f);
    EXPECT_FLOAT_EQ (lower.translationPart().z, 0.0f);
    // Element (1, 2) is the y part of the speaker's own z axis: zero when upright, positive when
    // the front leans back.
    EXPECT_GT (upper (1, 2), 0.0f) << "the speaker's axis turns upwards";
    EXPECT_FLOAT_EQ (lower (1, 2), 0.0f);
}

TEST (StudioScene, MicrophonesStandWhereTheirParametersPutThem)
{
    struct Case
    {
        float axis, distance, angle;
        Vec3 direction;
        float offset; // x from the speaker centre in cone radii
    };
    const float s60 = std::sin (juce::degreesToRadians (60.0f)), c60 = 0.5f;
    // Axis counts in cone radii, distance in centimetres and angle in degrees. The turn is
    // mirrored by the sign of the axis, so an off-centre microphone points back towards the
    // speaker's middle. Angles are kept between 0 and 89: 120 gives the sine and cosine of 89
    // degrees, and -10 gives a straight aim.
    for (const auto& c :
         { Case { 0.0f, 20.0f, 0.0f, { 0, 0, -1 }, 0.0f }, Case { 0.5f, 5.0f, 60.0f, { -s60, 0, -c60 }, 0.5f },
           Case { -0.5f, 5.0f, 60.0f, { s60, 0, -c60 }, -0.5f },
           Case { 0.0f, 0.0f, 120.0f, { -0.9998477f, 0, -0.0174524f }, 0.0f },
           Case { 0.0f, 3.0f, -10.0f, { 0, 0, -1 }, 0.0f } })
    {
        auto state = fourByTwelve();
        state.mics[0] = { "dynamic", c.axis, c.distance, c.angle };
        StudioScene scene;
        scene.build (state);
        const auto aim = scene.micAims[0];
        // The first speaker is at x = -0.17, so an axis of 0.5 aims at -0.17 + 0.061 = -0.109.
        EXPECT_NEAR (aim.x, -0.17f + c.offset * 0.122f, 1e-6f);
        EXPECT_NEAR (aim.z, 0.0135f, 1e-6f);
        // 20 becomes 0.2 and 0 becomes the minimum of 0.002. The angle turns the microphone but
        // leaves this gap alone.
        EXPECT_NEAR (scene.micPositions[0].z - aim.z, std::max (0.002f, c.distance * 0.01f), 1e-6f);
        // The small dynamic's cable leaves 0.157 behind the capsule along the aim.
        const auto cable = scene.micCablePoints[0] - scene.micPositions[0];
        EXPECT_NEAR (ui3d::length (cable), 0.157f, 1e-5f);
        // Two unit vectors have a dot product of -1 only when they are opposite, so this checks
        // the aim through the cable's direction.
        EXPECT_NEAR (ui3d::dot (ui3d::normalise (cable), c.direction), -1.0f, 1e-4f) << c.axis << " " << c.angle;
    }

    StudioScene scene;
    auto state = fourByTwelve();
    state.mics[0].distance = 20.0f;
    scene.build (state);
    const auto mic = scene.getFraming (StudioScene::View::mic1);
    EXPECT_FLOAT_EQ (mic.width, 0.34f);
    EXPECT_FLOAT_EQ (mic.yaw, 1.05f);
    // A view outside the enum must still give a usable framing: the origin at width 1.
    const auto odd = scene.getFraming (static_cast<StudioScene::View> (9));
    EXPECT_EQ (odd.centre, Vec3 {});
    EXPECT_FLOAT_EQ (odd.width, 1.0f);
}

TEST (StudioScene, RoomsGetTheirMaterialsAndLimits)
{
    const auto& rooms = nq::ampsim::RoomModel::all();
    // The rows below use indices 1 to 4 and expect these rooms in this order.
    ASSERT_EQ (rooms.size(), 5u);
    struct Case
    {
        int room;
        ui3d::Surface walls, floor;
        float wallShade;
        float maxDistance;
    };
    for (const auto& c : { Case { 1, ui3d::Surface::foam, ui3d::Surface::carpet, 0.045f, 2.0f },
                           Case { 2, ui3d::Surface::plaster, ui3d::Surface::carpet, 0.16f, 5.0f },
                           Case { 3, ui3d::Surface::plaster, ui3d::Surface::woodFloor, 0.335f, 8.0f },
                           Case { 4, ui3d::Surface::plaster, ui3d::Surface::woodFloor, 0.31f, 30.0f } })
    {
        const auto& spec = rooms[static_cast<size_t> (c.room)].room;
        auto state = fourByTwelve();
        state.roomEnabled = true;
        // The braces fill the room by position, so the values must stay in the order in which its
        // fields are declared.
        state.room = { true,
                       spec.width,
                       spec.height,
                       spec.length,
                       { spec.wallLow, spec.wallMid, spec.wallHigh },
                       { spec.floorLow, spec.floorMid, spec.floorHigh },
                       spec.cabinetX,
                       spec.rearWallToFront };
        StudioScene scene;
        scene.build (state);
        // Cabinet, microphones, then floor, ceiling and four walls, then the two room microphones.
        const auto roomMicNodes = 2 * (2 + 5);
        const auto& nodes = scene.scene.nodes;
        // Counts back from the end, past 14 room microphone nodes and six planes. The number of
        // cabinet and close microphone nodes then doesn't matter.
        const auto first = nodes.size() - static_cast<size_t> (roomMicNodes) - 6;
        EXPECT_EQ (nodes[first].material.surface, c.floor) << c.room;
        // Floor and ceiling come first, so first + 2 is the first of the four walls.
        EXPECT_EQ (nodes[first + 2].material.surface, c.walls) << c.room;
        EXPECT_NEAR (nodes[first + 2].material.baseColour.x, c.wallShade, 1e-5f) << c.room;
        EXPECT_FALSE (nodes[first + 3].material.castsShadow);
        EXPECT_FLOAT_EQ (scene.getCameraLimits().maxDistance, c.maxDistance);
        EXPECT_FLOAT_EQ (scene.scene.environmentStrength, 1.15f);

        StudioScene inRoom;
        // Must be set before build, which decides from it whether to add the planes.
        inRoom.inRoom = true;
        inRoom.build (state);
        EXPECT_EQ (inRoom.scene.nodes.size(), nodes.size() - 6) << "room microphones but no planes";
    }

    auto dry = fourByTwelve();
    StudioScene studio;
    studio.build (dry);
    // With no room set up the camera gets the limit of 8, and a single floor node stands in for
    // the six planes.
    EXPECT_FLOAT_EQ (studio.getCameraLimits().maxDistance, 8.0f);
    const auto withFloor = studio.scene.nodes.size();
    StudioScene inRoom;
    inRoom.inRoom = true;
    inRoom.build (dry);
    EXPECT_EQ (inRoom.scene.nodes.size(), withFloor - 1) << "neither planes nor a floor";
}

TEST (StudioScene, AddMicBuildsBodyRingAndStand)
{
    struct Case
    {
        const char* type;
        bool ring;
        size_t nodes;
    };
    // Every stand adds five nodes and a ring adds one. The measurement type has a body of one node
    // where the others have two.
    for (const auto& c : { Case { "condenser", false, 2 + 5 }, Case { "condenser", true, 3 + 5 },
                           Case { "measurement", true, 1 + 1 + 5 }, Case { "broadcast", false, 2 + 5 } })
    {
        StudioScene scene;
        // A fully transparent colour means no ring. The last argument picks the side on which the
        // stand is placed.
        scene.addMic (c.type, { 0, 1, 0.2f }, { 0, 0, -1 },
                      c.ring ? juce::Colours::red : juce::Colours::transparentBlack, -1.0f);
        EXPECT_EQ (scene.scene.nodes.size(), c.nodes) << c.type << c.ring;
    }

    // Types and their cable points; "broadcast" is the large dynamic, unknown ids the small one.
    for (const auto& [type, cable] : { std::pair { "", Vec3 { 0, 0, 0.157f } },
                                       { "no-such", Vec3 { 0, 0, 0.157f } },
                                       { "broadcast", Vec3 { 0, 0, 0.17f } },
                                       { "dynamic-supercardioid", Vec3 { 0, 0.075f, 0.012f } } })
    {
        StudioScene scene;
        scene.addMic (type, { 0, 1, 0 }, { 0, 0, -1 }, juce::Colours::transparentBlack, 1.0f);
        // The microphone stands at y = 1 and aims along -z, so the height is taken off and a
        // positive z lies behind the capsule. The supercardioid's cable leaves 0.075 above the
        // capsule instead of straight behind it.
        EXPECT_NEAR (scene.cablePoint.y - 1.0f, cable.y, 1e-5f) << type;
        EXPECT_NEAR (scene.cablePoint.z, cable.z, 1e-5f) << type;
    }

    // The stand: 0.32 behind the clip and 0.1 to the side; poles at least 0.25 high.
    const auto poleTop = [] (Vec3 position, Vec3 direction, float side)
    {
        StudioScene scene;
        scene.addMic ("dynamic", position, direction, juce::Colours::transparentBlack, side);
        // The joint mesh marks the top of the pole, so its node gives the position to check.
        const auto joint = ui3d::cachedMesh ("stand-joint", [] { return ui3d::MeshData {}; });
        for (const auto& node : scene.scene.nodes)
            if (node.mesh == joint)
                return node.world.translationPart();
        // Returned when no joint exists; it is far from every expected value, so the checks fail.
        return Vec3 { -9, -9, -9 };
    };
    // The clip holds the body at 0.6 of its 0.157 length, 0.0942 behind the capsule. The first
    // pole is then expected at z = 0.1 + 0.0942 + 0.32 = 0.5142.
    const float grip = 0.6f * 0.157f;
    const auto close = poleTop ({ 0, 0.3f, 0.1f }, { 0, 0, -1 }, -1.0f);
    EXPECT_NEAR (close.x, -0.1f, 1e-5f);
    EXPECT_NEAR (close.z, 0.1f + grip + 0.32f, 1e-5f);
    EXPECT_NEAR (close.y, 0.3f + 0.12f, 1e-5f);
    // 0.05 + 0.12 = 0.17 would be too low, so the minimum of 0.25 applies.
    EXPECT_NEAR (poleTop ({ 0, 0.05f, 0 }, { 0, 0, -1 }, 1.0f).y, 0.25f, 1e-6f);
    EXPECT_NEAR (poleTop ({ 0, 1.5f, 0 }, { 0, 0, -1 }, 1.0f).y, 1.62f, 1e-5f);
    // A vertical aim has no horizontal part to step back along, so normalising it must not produce
    // NaN and only the sideways 0.1 remains.
    const auto down = poleTop ({ 0, 1.0f, 0 }, { 0, -1, 0 }, 1.0f);
    EXPECT_NEAR (down.x, 0.1f, 1e-5f) << "aimed straight down: no back offset";
    EXPECT_NEAR (down.z, 0.0f, 1e-5f);
}
} // namespace
