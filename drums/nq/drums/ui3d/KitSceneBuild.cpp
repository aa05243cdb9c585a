/*
 * Builds the studio as a list of nodes from one KitLook, in metres with y up, the drummer at
 * negative z and the kick's front toward positive z. buildKitScene makes the room and throne, then
 * the kick, whose height, depth and post position are handed on to the toms, their holder and the
 * cowbell. The piece steps gather meshes in Part objects, flush them into the scene and record a
 * PieceShape. Microphones come last, because they are skipped for a piece not recorded as present.
 */
#include "nq/drums/mixer/MicRouting.h"
#include "nq/drums/ui3d/CymbalGeometry.h"
#include "nq/drums/ui3d/DrumGeometry.h"
#include "nq/drums/ui3d/KitMaterials.h"
#include "nq/drums/ui3d/KitScene.h"
#include "nq/drums/ui3d/KitStands.h"
#include "nq/drums/ui3d/StudioRoom.h"

#include "nq/plugins/ui3d/MeshGenerators.h"

#include <cmath>

namespace nq::drums::ui3d
{
namespace
{
namespace mesh = plugins::ui3d::mesh;
using juce::MathConstants;

// The floor point under the seat, which the snare, floor toms and cymbals are turned toward. The
// cushion in buildKitScene and the pedal direction in addHiHat spell out the same -0.34, so moving
// the throne means changing all three.
constexpr Vec3 thronePosition { 0.0f, 0.0f, -0.34f };

struct Looks
{
    Material chrome = plainMaterial ("chrome", { 0.8f, 0.81f, 0.83f }, 1.0f, 0.1f);
    Material vinyl = plainMaterial ("vinyl", { 0.02f, 0.02f, 0.022f }, 0.0f, 0.55f);
    Material rubber = plainMaterial ("rubber", { 0.016f, 0.016f, 0.017f }, 0.0f, 0.85f);
    Material blackMetal = plainMaterial ("blackMetal", { 0.035f, 0.035f, 0.04f }, 1.0f, 0.38f);
    Material footboard = plainMaterial ("footboard", { 0.8f, 0.81f, 0.83f }, 1.0f, 0.3f, 8, { 0, 1, 0, 0 });
    Material beater = plainMaterial ("beater", { 0.62f, 0.6f, 0.55f }, 0.0f, 1.0f, 7, { 900, 0.5f, 0, 0 });
    Material felt = plainMaterial ("felt", { 0.3f, 0.28f, 0.25f }, 0.0f, 1.0f, 7, { 900, 0.5f, 0, 0 });
    Material cowbell = plainMaterial ("cowbell", { 0.05f, 0.05f, 0.055f }, 1.0f, 0.42f);
    Material micBody = plainMaterial ("micbody", { 0.035f, 0.035f, 0.04f }, 1.0f, 0.45f);
    Material micGrille = plainMaterial ("micgrille", { 0.8f, 0.81f, 0.83f }, 1.0f, 0.5f, 8, { 0, 0, 0, 0 });
    Material micPole = plainMaterial ("micpole", { 0.035f, 0.035f, 0.04f }, 1.0f, 0.38f);
    Material micStand = plainMaterial ("micstand", { 0.8f, 0.81f, 0.83f }, 1.0f, 0.2f);
};

Mat4 move (float x, float y, float z) { return Mat4::translation (x, y, z); }
Mat4 move (Vec3 v) { return Mat4::translation (v); }

/** Turns about the drum axis so that +x goes to (cos a, 0, sin a). */
Mat4 aroundAxis (float a) { return Mat4::rotationY (-a); }

// Maps the layout, where z is height, to world axes: (0.5, 0.3, 0.9) becomes (-0.5, 0.9, 0.3).
// Swapping two axes alone would mirror the kit; the negated x makes it a pure rotation. addDrums
// and addCymbals apply the same mapping inline with their offsets.
Vec3 worldOf (Piece piece)
{
    const auto p = piecePosition (piece);
    return { static_cast<float> (-p.x), static_cast<float> (p.z), static_cast<float> (p.y) };
}

Vec3 yAxisOf (const Mat4& m)
{
    const auto a = m.transformDirection ({ 0.0f, 1.0f, 0.0f });
    return a / plugins::ui3d::length (a);
}

// The head setting counts from 1 into selectableHeads(); 0, a negative number or one past the end
// means the model's own head. With five heads, 5 picks index 4 and 6 falls back to the model.
HeadType batterFor (const DrumModel& model, const PieceLook& piece)
{
    const auto heads = selectableHeads();
    if (piece.head >= 1 && static_cast<std::size_t> (piece.head) <= heads.size())
        return heads[static_cast<std::size_t> (piece.head - 1)];
    return model.batterHead;
}

// r and d are in metres, while the lug count is looked up from the diameter in inches. A kick has
// wires set whatever the look says, and its heavy hoops, centre bead and wood hoops stay off even
// when the model or finish has them.
DrumSpec specFor (Piece piece, const DrumModel& model, const PieceLook& pieceLook, float r, float d)
{
    DrumSpec spec;
    spec.radius = r;
    spec.depth = d;
    spec.lugCount = drumLugCount (piece, model.diameter);
    const auto family = pieceInfo (piece).family;
    spec.kick = family == Family::kick;
    spec.snare = family == Family::snare;
    spec.wires = spec.kick || pieceLook.wires;
    spec.heavyHoops = !spec.kick && model.stiffHoops;
    const auto finish = finishFor (family, pieceLook.model, model, r);
    spec.hardware = finish.hardware;
    spec.hoop = finish.hoop;
    spec.shell = finish.shell;
    spec.lugStyle = finish.lugStyle;
    spec.centreBead = !spec.kick && finish.centreBead;
    spec.woodHoops = !spec.kick && finish.woodHoops;
    spec.batter = headMaterial (batterFor (model, pieceLook), r, "batter");
    spec.resonant = headMaterial (model.resonantHead, r, "resonant");
    return spec;
}

// Has to run before addDrums and addCowbell, since it fills the four references that they and the
// tom holder are placed by. zc is the plane of the batter head, not the middle of the drum.
void addKick (Scene& scene, const KitLook& kitLook, const Looks& m, float& kickTop, float& zPost, float& zc,
              float& kickDepth)
{
    const auto& pieceLook = kitLook.pieces[static_cast<std::size_t> (Piece::kick)];
    const auto model = drumModelFor (Piece::kick, pieceLook.model);
    const float r = static_cast<float> (model.diameter) * 0.5f * 0.0254f,
                d = static_cast<float> (model.depth) * 0.0254f;
    const auto p = piecePosition (Piece::kick);
    const float yc = r + 0.031f;
    zc = static_cast<float> (p.y) - d / 2.0f;
    // The quarter turn takes local +y to world -z, toward the drummer, and local +z to world up,
    // so a local point (x, y, z) ends at (x, yc + z, zc - y). The shell runs down to local y = -d
    // and therefore reaches zc + d.
    const auto frame = move (0.0f, yc, zc) * Mat4::rotationX (-MathConstants<float>::halfPi);

    auto spec = specFor (Piece::kick, model, pieceLook, r, d);
    if (pieceLook.port)
    {
        // The port size is a diameter in centimetres, so 0.005 turns it into a radius in metres:
        // 10 gives 0.05. Without a port the resonant head keeps the parameters headMaterial gave
        // it.
        spec.resonant.parameter[1] = r;
        spec.resonant.parameter[2] = 0.005f * pieceLook.portSize;
        spec.resonant.parameter[3] = 1.0f;
    }
    Part body, heads;
    body.piece = heads.piece = static_cast<std::int32_t> (Piece::kick);
    heads.role = 1;
    body.transform = heads.transform = frame;
    buildDrum (body, heads, spec);

    for (const float s : { -1.0f, 1.0f })
    {
        body.add (m.chrome, mesh::box (0.03f, 0.05f, 0.03f), move (s * (0.93f * r + 0.012f), -0.78f * d, -0.38f * r));
        // Local z is height here, so 0.012 - yc cancels the drum's lift and puts the spur's tip 12
        // mm above the floor for a kick of any diameter.
        const Vec3 end { s * (r + 0.17f), -d - 0.07f, 0.012f - yc };
        body.add (m.chrome,
                  mesh::rod ({ s * (0.93f * r + 0.02f), 0.02f - 0.78f * d, 0.02f - 0.38f * r }, end, 0.006f, 8),
                  Mat4::identity());
        body.add (m.rubber, mesh::sphere (0.014f, 10), move (end));
    }
    // A plate on top of the shell, midway along it. Its upper face, 0.02 above the shell, is the
    // kickTop set below, and its 0.035 radius covers the foot of the tom post, which stands 0.02
    // nearer the drummer.
    body.add (m.chrome, mesh::cylinder (0.035f, 0.0f, 0.02f, 16, 0.004f),
              move (0.0f, -d / 2.0f, r) * Mat4::rotationX (MathConstants<float>::halfPi));
    body.flush (scene);
    heads.flush (scene);
    scene.pieces[0] = { { 0.0f, yc, zc }, { 0.0f, 0.0f, -1.0f }, r + 0.02f, d, 0.0f, true };

    const float z0 = zc;
    Part pedal;
    pedal.piece = 0;
    pedal.add (m.blackMetal, mesh::box (0.095f, 0.004f, 0.31f), move (0.0f, 0.014f, z0 - 0.175f));
    pedal.add (m.blackMetal, mesh::box (0.085f, 0.014f, 0.075f), move (0.0f, 0.022f, z0 - 0.295f));
    pedal.add (m.chrome, mesh::box (0.07f, 0.03f, 0.03f), move (0.0f, 0.03f, z0 - 0.018f));
    for (const float s : { -1.0f, 1.0f })
        pedal.add (m.chrome,
                   mesh::rod ({ 0.055f * s, 0.014f, z0 - 0.05f }, { 0.055f * s, 0.222f, z0 - 0.05f }, 0.0075f, 10),
                   Mat4::identity());
    pedal.add (m.chrome, mesh::rod ({ -0.062f, 0.21f, z0 - 0.05f }, { 0.062f, 0.21f, z0 - 0.05f }, 0.006f, 10),
               Mat4::identity());
    pedal.add (m.chrome, mesh::rod ({ 0.0f, 0.19f, z0 - 0.072f }, { 0.0f, 0.085f, z0 - 0.058f }, 0.0035f, 6),
               Mat4::identity());
    pedal.flush (scene);

    Part board;
    board.piece = 0;
    board.role = 5;
    // The node's origin is the heel end and the box reaches 0.235 from there toward the drum, so a
    // turn about the origin moves the toe while the heel stays put.
    board.transform = move (0.0f, 0.03f, z0 - 0.27f);
    board.add (m.footboard, mesh::box (0.082f, 0.007f, 0.235f), move (0.0f, 0.0f, 0.1175f));
    board.flush (scene);

    Part beater;
    beater.piece = 0;
    beater.role = 4;
    // The origin lies on the axle rod built above, at height 0.21 and 0.05 behind the head, so a
    // turn of this node swings shaft and beater about the axle.
    beater.transform = move (0.0f, 0.21f, z0 - 0.05f);
    beater.add (m.chrome, mesh::rod ({ -0.016f, 0, 0 }, { 0.016f, 0, 0 }, 0.018f, 14), Mat4::identity());
    beater.add (m.chrome, mesh::rod ({ 0, 0, 0 }, { 0, 0.17f, 0 }, 0.0032f, 8), Mat4::identity());
    beater.add (m.beater, mesh::rod ({ 0, 0.17f, -0.024f }, { 0, 0.17f, 0.024f }, 0.027f, 18), Mat4::identity());
    beater.flush (scene);

    kickTop = yc + r + 0.02f;
    zPost = static_cast<float> (p.y) - 0.02f;
    kickDepth = d;
}

void addDrums (Scene& scene, const KitLook& kitLook, const Looks& m, float kickTop, float zPost, float& highestRackTom)
{
    struct Entry
    {
        Piece piece;
        Vec3 offset;
        float tilt;
    };
    // The offsets shift each drum from its layout position along world axes. Tilts are in radians:
    // about 6 degrees for the snare, 24 for the rack toms and none for the floor toms, whose legs
    // rely on standing upright.
    const Entry entries[] = { { Piece::snare, { 0.07f, 0, -0.05f }, 0.1047198f },
                              { Piece::tom1, { 0.05f, 0, 0.03f }, 0.4188790f },
                              { Piece::tom2, { -0.03f, 0, 0.03f }, 0.4188790f },
                              { Piece::tom3, { -0.06f, 0, 0 }, 0.0f },
                              { Piece::tom4, { -0.08f, 0, -0.1f }, 0.0f } };
    const float twoPi = MathConstants<float>::twoPi;
    for (const auto& e : entries)
    {
        const auto q = e.piece;
        const auto& pieceLook = kitLook.pieces[static_cast<std::size_t> (q)];
        const auto model = drumModelFor (q, pieceLook.model);
        const float r = static_cast<float> (model.diameter) * 0.5f * 0.0254f,
                    d = static_cast<float> (model.depth) * 0.0254f;
        const auto p = piecePosition (q);
        Vec3 at { e.offset.x - static_cast<float> (p.x), static_cast<float> (p.z) + e.offset.y,
                  static_cast<float> (p.y) + e.offset.z };
        const bool rack = q == Piece::tom1 || q == Piece::tom2;
        Vec3 toward = thronePosition;
        if (rack)
        {
            // The frame's origin is the top head, so a tilted drum hangs d * cos below it and its
            // rim lower still; 0.6 of the rim's drop is allowed for. A 10 by 7 inch tom (r 0.127,
            // d 0.1778) is held at least 0.05 + 0.162 + 0.031 = 0.243 above kickTop. A higher
            // layout position is kept.
            at.y = std::max (at.y, kickTop + 0.05f + d * std::cos (e.tilt) + 0.6f * r * std::sin (e.tilt));
            highestRackTom = std::max (highestRackTom, at.y);
            toward = { 0.0f, 0.0f, -0.74f };
        }
        const auto frame = tiltedToward (at, toward, e.tilt);

        Part body, heads;
        body.piece = heads.piece = static_cast<std::int32_t> (q);
        heads.role = 1;
        body.transform = heads.transform = frame;
        buildDrum (body, heads, specFor (q, model, pieceLook, r, d));

        if (q == Piece::tom3 || q == Piece::tom4)
            for (int k = 0; k < 3; ++k)
            {
                // Three legs, 120 degrees apart. Subtracting at.y turns the tube's local heights
                // into heights above the floor, which holds only because these drums have no tilt:
                // 0.016 - at.y puts the foot 16 mm up.
                const float a = 0.5f + static_cast<float> (k) * twoPi / 3.0f;
                const auto turn = aroundAxis (a);
                body.add (m.chrome, mesh::box (0.03f, 0.045f, 0.04f),
                          move ((r + 0.014f) * std::cos (a), -0.36f * d, (r + 0.014f) * std::sin (a)) * turn);
                body.add (m.chrome,
                          mesh::tube ({ { r + 0.032f, 0.1f - 0.36f * d, 0 },
                                        { r + 0.032f, 0.16f - at.y, 0 },
                                        { r + 0.05f, 0.09f - at.y, 0 },
                                        { r + 0.105f, 0.016f - at.y, 0 } },
                                      0.0055f, 8),
                          turn);
                body.add (m.rubber, mesh::sphere (0.015f, 10), turn * move (r + 0.105f, 0.016f - at.y, 0.0f));
            }
        body.flush (scene);
        heads.flush (scene);
        scene.pieces[static_cast<std::size_t> (q)] = { at, yAxisOf (frame), r + 0.016f, d, 0.0f, true };

        Part stand;
        stand.piece = static_cast<std::int32_t> (q);
        if (q == Piece::snare)
        {
            // This point lies 0.075 below the shell along the tilted axis, so it is shifted
            // sideways as well. The tripod goes under it rather than under the head's centre, and
            // the arms, built in the drum's own frame, start from the same point.
            const auto basket = frame.transformPoint ({ 0.0f, -d - 0.075f, 0.0f });
            addTripod (stand, { basket.x, 0.0f, basket.z }, basket.y, 0.27f, 0.22f, 0.9f);
            stand.add (m.chrome, mesh::sphere (0.022f, 12), move (basket));
            for (int j = 0; j < 3; ++j)
            {
                const auto arm = frame * aroundAxis (0.3f + static_cast<float> (j) * twoPi / 3.0f);
                stand.add (m.chrome,
                           mesh::tube (
                               { { 0, -d - 0.075f, 0 }, { 0.75f * r, -d - 0.035f, 0 }, { r + 0.022f, -d - 0.024f, 0 } },
                               0.006f, 8),
                           arm);
                stand.add (m.rubber,
                           mesh::rod ({ r + 0.022f, -d - 0.034f, 0 }, { r + 0.022f, 0.01f - d, 0 }, 0.009f, 10), arm);
            }
        }
        else if (rack)
        {
            // The rim point nearest the holder post, in the horizontal plane; the first wins a tie.
            Vec3 nearest {};
            float best = 1e9f;
            for (int j = 0; j < 24; ++j)
            {
                const float a = static_cast<float> (j) * twoPi / 24.0f;
                const auto c =
                    frame.transformPoint ({ (r + 0.02f) * std::cos (a), -d / 2.0f, (r + 0.02f) * std::sin (a) });
                const float distance = std::hypot (c.x, c.z - zPost);
                if (distance < best)
                {
                    best = distance;
                    nearest = c;
                }
            }
            const float s = nearest.x > 0.0f ? 1.0f : -1.0f;
            // The arm leaves the post no lower than kickTop + 0.14, the height of the clamp block
            // that buildKitScene puts on it. For a higher tom it leaves 0.03 below the rim point.
            const float armY = std::max (nearest.y - 0.03f, kickTop + 0.14f);
            stand.add (m.chrome,
                       mesh::tube ({ { 0.03f * s, armY, zPost },
                                     { 0.03f * s + 0.4f * (nearest.x - 0.03f * s), armY + 0.01f, zPost },
                                     nearest },
                                   0.008f, 10),
                       Mat4::identity());
            stand.add (m.chrome, mesh::box (0.04f, 0.05f, 0.04f), move (nearest));
        }
        stand.flush (scene);
    }
}

void addCymbals (Scene& scene, const KitLook& kitLook)
{
    struct Entry
    {
        Piece piece;
        Vec3 base;
        float tilt, legAngle;
    };
    const Entry entries[] = { { Piece::crash1, { 0.66f, 0, 0.86f }, 0.2268928f, 0.2f },
                              { Piece::crash2, { -0.52f, 0, 1.02f }, 0.2268928f, 1.3f },
                              { Piece::fx, { -1.24f, 0, 1.02f }, 0.2792527f, 0.7f },
                              { Piece::ride, { -1.08f, 0, 0.4f }, 0.2792527f, 2.1f } };
    for (const auto& e : entries)
    {
        const auto q = e.piece;
        const auto& model = cymbalModelFor (q, kitLook.pieces[static_cast<std::size_t> (q)].model);
        const auto shape = cymbalShape (model, 1.0f);
        const auto p = piecePosition (q);
        // Only the fx cymbal leaves its layout position, by 0.1 along -x and 0.35 away from the
        // drummer.
        const float dx = q == Piece::fx ? -0.1f : 0.0f, dz = q == Piece::fx ? 0.35f : 0.0f;
        const Vec3 at { dx - static_cast<float> (p.x), static_cast<float> (p.z), static_cast<float> (p.y) + dz };
        const auto frame = tiltedToward (at, thronePosition, e.tilt);

        Part plate;
        plate.piece = static_cast<std::int32_t> (q);
        plate.role = 2;
        plate.transform = frame;
        plate.add (cymbalMaterial (model, shape.radius, shape.bellRadius), cymbalMesh (shape), Mat4::identity());
        if (model.shape == nq::drums::CymbalShape::stack)
        {
            // The smaller plate of a stack gets a material made from its own radii. It joins the
            // same Part, 6 mm up, and so shares the lower plate's piece, role and frame.
            const auto upper = cymbalShape (model, 0.875f);
            auto material = cymbalMaterial (model, upper.radius, upper.bellRadius);
            material.name = "cymbalUpper";
            plate.add (material, cymbalMesh (upper), move (0.0f, 0.006f, 0.0f));
        }
        plate.flush (scene);

        Part stand;
        stand.piece = static_cast<std::int32_t> (q);
        addCymbalStand (stand, e.base, frame, e.legAngle);
        stand.flush (scene);
        scene.pieces[static_cast<std::size_t> (q)] = {
            at, yAxisOf (frame), shape.radius, shape.bellHeight + shape.rise + shape.thickness + 0.01f, 0.0f, true
        };
    }
}

void addHiHat (Scene& scene, const KitLook& kitLook, const Looks& m)
{
    const auto& model = cymbalModelFor (Piece::hihat, kitLook.pieces[static_cast<std::size_t> (Piece::hihat)].model);
    const auto top = cymbalShape (model, 1.0f);
    auto bottom = top;
    // The model gives millimetres, and anything thinner than 1.4 mm is raised to that: 1.2 becomes
    // 0.0014. Only the lower plate is affected, as travel uses the upper one's thickness.
    bottom.thickness = std::max (0.0014f, static_cast<float> (model.bottomThickness) * 0.001f);
    const auto at = worldOf (Piece::hihat);
    // The distance between the two plates' origins: room for both profiles plus one thickness.
    // With bell and rise adding up to 0.03 and a thickness of 0.001 it is 0.061. The lower plate,
    // the stand's seat and the recorded shape all hang on it.
    const float travel = 2.0f * (top.bellHeight + top.rise) + top.thickness;
    const auto hihat = static_cast<std::int32_t> (Piece::hihat);
    const auto plateLook = cymbalMaterial (model, top.radius, top.bellRadius);

    Part upper;
    upper.piece = hihat;
    upper.role = 3;
    upper.transform = move (at);
    upper.add (plateLook, cymbalMesh (top), Mat4::identity());
    upper.add (m.felt, mesh::cylinder (0.017f, 0.001f, 0.01f, 14, 0.002f), Mat4::identity());
    upper.add (m.felt, mesh::cylinder (0.017f, -0.016f, -0.004f, 14, 0.002f), Mat4::identity());
    upper.add (m.chrome, mesh::cylinder (0.011f, 0.01f, 0.04f, 12, 0.002f), Mat4::identity());
    upper.add (m.chrome, mesh::rod ({ 0.011f, 0.028f, 0 }, { 0.034f, 0.028f, 0 }, 0.0035f, 8), Mat4::identity());
    upper.add (m.chrome, mesh::box (0.005f, 0.018f, 0.022f), move (0.036f, 0.028f, 0.0f));
    upper.flush (scene);

    Part lower;
    lower.piece = hihat;
    lower.transform = move (at) * move (0.0f, -travel, 0.0f) * Mat4::rotationX (MathConstants<float>::pi);
    lower.add (plateLook, cymbalMesh (bottom), Mat4::identity());
    lower.flush (scene);

    Part stand;
    stand.piece = hihat;
    const float seat = at.y - travel - 0.012f;
    const auto foot = move (at.x, 0.0f, at.z);
    addTripod (stand, { at.x, 0.0f, at.z }, seat - 0.02f, 0.26f, 0.26f, 2.6179939f);
    stand.add (m.chrome, mesh::cone (0.012f, 0.026f, seat - 0.03f, seat - 0.006f, 16), foot);
    stand.add (m.felt, mesh::cylinder (0.024f, seat - 0.006f, seat + 0.006f, 16, 0.002f), foot);
    stand.add (m.chrome, mesh::rod ({ at.x, seat - 0.05f, at.z }, { at.x, at.y + 0.11f, at.z }, 0.003f, 8),
               Mat4::identity());

    // The pedal points from the stand toward the throne.
    const float ux = 0.0f - at.x, uz = -0.34f - at.z, ul = std::hypot (ux, uz);
    const Vec3 u { ux / ul, 0.0f, uz / ul };
    // A turn about y that takes local -z to u, toward the throne. With the throne straight along
    // -z, u is (0, 0, -1) and the four entries are those of the identity, so the pedal is laid out
    // like the kick's, heel at negative z. u needs a hi-hat that does not stand on the throne's
    // own spot, or ul is 0.
    Mat4 pedalFrame;
    pedalFrame (0, 0) = -u.z;
    pedalFrame (2, 0) = u.x;
    pedalFrame (0, 2) = -u.x;
    pedalFrame (2, 2) = -u.z;
    pedalFrame = move (at.x, 0.0f, at.z) * pedalFrame;
    stand.add (m.blackMetal, mesh::box (0.09f, 0.004f, 0.3f), pedalFrame * move (0.0f, 0.012f, -0.17f));
    stand.add (m.blackMetal, mesh::box (0.085f, 0.014f, 0.07f), pedalFrame * move (0.0f, 0.02f, -0.29f));
    stand.add (m.chrome, mesh::rod ({ 0, 0.07f, -0.035f }, { 0, 0.3f, -0.004f }, 0.0035f, 6), pedalFrame);
    stand.flush (scene);

    Part board;
    board.piece = hihat;
    board.role = 5;
    // As on the kick pedal, the origin is the heel end; the toe ends at -0.265 + 0.23 = -0.035,
    // where the pull rod starts.
    board.transform = pedalFrame * move (0.0f, 0.028f, -0.265f);
    board.add (m.footboard, mesh::box (0.08f, 0.007f, 0.23f), move (0.0f, 0.0f, 0.115f));
    board.flush (scene);
    scene.pieces[static_cast<std::size_t> (Piece::hihat)] = { at,         { 0.0f, 1.0f, 0.0f },
                                                              top.radius, travel + 0.01f,
                                                              travel,     true };
}

void addCowbell (Scene& scene, const Looks& m, float kickTop, float zc, float kickDepth)
{
    const auto p = piecePosition (Piece::perc);
    const float x = static_cast<float> (-p.x);
    // Keeps the bell 0.16 to 0.24 above the kick whatever height the layout asks for, so it
    // follows a change of kick model instead of sinking into a larger drum.
    const float y = std::clamp (static_cast<float> (p.z), kickTop + 0.16f, kickTop + 0.24f);
    const float z = zc + kickDepth - 0.03f;
    const auto perc = static_cast<std::int32_t> (Piece::perc);

    Part bell;
    bell.piece = perc;
    bell.transform = move (x, y, z) * Mat4::rotationY (20.0f * MathConstants<float>::pi / 180.0f) *
                     Mat4::rotationX (-68.0f * MathConstants<float>::pi / 180.0f);
    // Four segments make the cone a tapered square box. The matrices apply from right to left: the
    // 45 degree turn first lines its flat sides up with the axes, then the scaling thins it along
    // z. The wide end, of corner radius 0.05, becomes about 0.071 by 0.044. In the other order the
    // section would come out as a slanted diamond.
    bell.add (m.cowbell, mesh::cone (0.05f, 0.03f, -0.075f, 0.075f, 4),
              Mat4::scaling ({ 1.0f, 1.0f, 0.62f }) * Mat4::rotationY (MathConstants<float>::pi / 4.0f));
    bell.flush (scene);

    Part holder;
    holder.piece = perc;
    holder.add (
        m.chrome,
        mesh::tube ({ { x, kickTop - 0.02f, z - 0.03f }, { x, y - 0.03f, z - 0.03f }, { x, y + 0.02f, z } }, 0.006f, 8),
        Mat4::identity());
    holder.add (m.chrome, mesh::box (0.035f, 0.04f, 0.04f), move (x, kickTop - 0.012f, z - 0.03f));
    holder.flush (scene);
    scene.pieces[static_cast<std::size_t> (Piece::perc)] = {
        { x, y + 0.03f, z }, { 0.0f, 1.0f, 0.0f }, 0.06f, 0.09f, 0.0f, true
    };
}

// Takes the mesh by value and moves it into shared, read-only storage. The transform is left at
// Node's default, so a microphone or stand part is not placed here; mic and segment tell which
// part it is.
void addNode (Scene& scene, MeshData meshData, const Material& material, std::int32_t piece, std::int32_t role,
              std::int32_t slot, std::int32_t segment)
{
    Node node;
    node.mesh = std::make_shared<const MeshData> (std::move (meshData));
    node.material = material;
    node.piece = piece;
    node.role = role;
    node.castsShadow = false;
    node.mic = slot;
    node.segment = segment;
    scene.nodes.push_back (std::move (node));
}

void addMicrophones (Scene& scene, const KitLook& kitLook, const Looks& m)
{
    const float twoPi = MathConstants<float>::twoPi;
    for (std::int32_t slot = 0; slot < 18; ++slot)
    {
        // Slots 12 and 13 are further microphones on pieces 0 and 1, and 14 to 17 belong to no
        // piece. The -1 of the latter has to be tested before it is used as an index, and those
        // slots are built whatever the kit holds.
        const std::int32_t piece = slot < pieceCount ? slot : slot == 12 ? 0 : slot == 13 ? 1 : -1;
        if (piece >= 0 && !scene.pieces[static_cast<std::size_t> (piece)].present)
            continue;

        MeshData body, grille;
        addMicrophoneModel (micTypeForSlot (kitLook, slot), body, grille);
        addNode (scene, std::move (body), m.micBody, piece, 6, slot, 0);
        addNode (scene, std::move (grille), m.micGrille, piece, 6, slot, 0);

        const auto kind = micStandKind (slot);
        const float armRadius = kind == 0 ? 0.004f : kind == 4 ? 0.003f : 0.0075f;
        const auto& standLook = kind == 0 || kind == 4 ? m.micPole : m.micStand;
        // The arm, and the pole below, are rods of length 1 along +y from the origin, so a
        // transform can scale them to the length and direction a stand needs.
        addNode (scene, mesh::rod ({}, { 0.0f, 1.0f, 0.0f }, armRadius, 10), standLook, piece, 7, slot, 0);
        if (kind == 1 || kind == 2)
            addNode (scene, mesh::rod ({}, { 0.0f, 1.0f, 0.0f }, 0.0065f, 10), standLook, piece, 7, slot, 1);

        // The base's shapes are appended to one mesh, so it stays a single node with segment 2
        // even when it has three legs and feet. Kinds other than 0, 1 and 4 get the tripod.
        MeshData base;
        const auto identity = Mat4::identity();
        if (kind == 0)
            base.append (mesh::box (0.03f, 0.034f, 0.022f), identity);
        else if (kind == 1)
        {
            base.append (mesh::cylinder (0.105f, 0.0f, 0.014f, 28, 0.004f), identity);
            base.append (mesh::cylinder (0.016f, 0.014f, 0.05f, 12, 0.002f), identity);
        }
        else if (kind == 4)
            base.append (mesh::cylinder (0.04f, -0.012f, 0.0f, 16, 0.002f), identity);
        else
        {
            base.append (mesh::cylinder (0.017f, 0.16f, 0.24f, 12, 0.003f), identity);
            for (int j = 0; j < 3; ++j)
            {
                const auto turn = Mat4::rotationY (0.4f + static_cast<float> (j) * twoPi / 3.0f);
                base.append (mesh::rod ({ 0.0f, 0.19f, 0.0f }, { 0.27f, 0.012f, 0.0f }, 0.0075f, 8), turn);
                base.append (mesh::sphere (0.013f, 8), turn * move (0.27f, 0.012f, 0.0f));
            }
        }
        addNode (scene, std::move (base), standLook, piece, 7, slot, 2);
    }
}
} // namespace

std::int32_t drumLugCount (Piece piece, double diameterInches) noexcept
{
    switch (pieceInfo (piece).family)
    {
        // The limits fall between whole sizes, so rounding in the diameter cannot tip the count: a
        // 22 inch kick has 8 lugs and a 24 inch one 10, a 14 inch snare 10, a 12 inch tom 6.
        case Family::kick: return diameterInches < 23.5 ? 8 : 10;
        case Family::snare: return diameterInches < 13.5 ? 8 : 10;
        default: return diameterInches < 13.5 ? 6 : 8;
    }
}

Scene buildKitScene (const KitLook& kitLook)
{
    Scene scene;
    addRoom (scene, kitLook);
    const Looks m;

    Part throne;
    addTripod (throne, thronePosition, 0.44f, 0.27f, 0.22f, 0.5f);
    const auto seat = [] (float r, float y, bool corner) { return plugins::ui3d::ProfilePoint { r, y, !corner }; };
    // The profile runs from the axis out and back to it, which closes the cushion. Its heights are
    // already above the floor, starting at the tripod's 0.44, so the move only shifts it along z.
    throne.add (m.vinyl,
                mesh::lathe ({ seat (0, 0.44f, false), seat (0.15f, 0.44f, false), seat (0.168f, 0.455f, true),
                               seat (0.172f, 0.49f, true), seat (0.16f, 0.515f, true), seat (0.11f, 0.528f, true),
                               seat (0, 0.532f, true) },
                             40, false),
                move (0.0f, 0.0f, -0.34f));
    throne.flush (scene);

    // addKick overwrites the first four, but addDrums only raises highest, so that one has to
    // start below the rack toms.
    float kickTop = 0.0f, zPost = 0.0f, zc = 0.0f, kickDepth = 0.0f, highest = 0.0f;
    addKick (scene, kitLook, m, kickTop, zPost, zc, kickDepth);
    addDrums (scene, kitLook, m, kickTop, zPost, highest);

    // One post carries both rack toms, though it is tagged as tom1. It starts 0.01 inside the
    // kick's mounting plate and rises at least 0.2 above it, past the clamp block at 0.14.
    Part holder;
    holder.piece = static_cast<std::int32_t> (Piece::tom1);
    holder.add (m.chrome,
                mesh::rod ({ 0.0f, kickTop - 0.01f, zPost },
                           { 0.0f, std::max (highest - 0.08f, kickTop + 0.2f), zPost }, 0.011f, 12),
                Mat4::identity());
    holder.add (m.chrome, mesh::box (0.085f, 0.04f, 0.04f), move (0.0f, kickTop + 0.14f, zPost));
    holder.flush (scene);

    addCymbals (scene, kitLook);
    addHiHat (scene, kitLook, m);
    addCowbell (scene, m, kickTop, zc, kickDepth);
    addMicrophones (scene, kitLook, m);

    // The view's bounds and eye point are the same for every look and are not measured from the
    // nodes, so a piece placed farther out does not widen them.
    scene.boundsCentre = { -0.05f, 0.72f, 0.28f };
    scene.boundsRadius = 1.45f;
    scene.drummerEye = { 0.0f, 1.36f, -0.46f };
    return scene;
}
} // namespace nq::drums::ui3d
