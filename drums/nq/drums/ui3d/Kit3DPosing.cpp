// Turns the motion state and the microphone poses into the renderer scene's matrices, flex and
// highlight, writing a node only when something changed.
#include "nq/drums/ui3d/Kit3DView.h"

#include "nq/drums/processor/ParameterIds.h"
#include "nq/drums/ui3d/KitStands.h"

#include <cmath>
#include <cstring>

namespace nq::drums::ui3d
{
namespace
{
using plugins::ui3d::cross;
using plugins::ui3d::dot;
using plugins::ui3d::normalise;

// Columns are stored one after another: column c fills elements 4c to 4c + 2, so t lands in
// elements 12 to 14. The fourth element of each column keeps the value Mat4's default constructor
// gives it.
Mat4 withColumns (Vec3 x, Vec3 y, Vec3 z, Vec3 t) noexcept
{
    Mat4 m;
    const Vec3 columns[4] = { x, y, z, t };
    for (int c = 0; c < 4; ++c)
    {
        m.m[4 * c] = columns[c].x;
        m.m[4 * c + 1] = columns[c].y;
        m.m[4 * c + 2] = columns[c].z;
    }
    return m;
}

/** Right-handed rotation by angle about a unit axis (Rodrigues). */
Mat4 rotationAbout (Vec3 axis, float angle) noexcept
{
    const float c = std::cos (angle), s = std::sin (angle), k = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    return withColumns ({ c + k * x * x, k * x * y + s * z, k * x * z - s * y },
                        { k * x * y - s * z, c + k * y * y, k * y * z + s * x },
                        { k * x * z + s * y, k * y * z - s * x, c + k * z * z }, {});
}

// The tilt is expressed in the node's own axes, because the caller multiplies it on the right of
// the built matrix. swingA turns about the horizontal axis across the line to the drummer, so a
// positive angle leans the top towards the drummer; swingB turns about that line itself.
Mat4 tiltOf (const Mat4& built, Vec3 drummerEye, const PieceMotion& m) noexcept
{
    const Vec3 t = built.translationPart();
    float dx = drummerEye.x - t.x, dz = drummerEye.z - t.z;
    const float len = std::sqrt (dx * dx + dz * dz);
    // An eye straight above or below the piece gives no horizontal direction, so -z stands in and
    // nothing is divided by a length near zero.
    if (len > 1e-4f)
    {
        dx /= len;
        dz /= len;
    }
    else
    {
        dx = 0.0f;
        dz = -1.0f;
    }
    const Vec3 d { dx, 0.0f, dz }, e { dz, 0.0f, -dx };
    const Vec3 cx { built.m[0], built.m[1], built.m[2] }, cy { built.m[4], built.m[5], built.m[6] },
        cz { built.m[8], built.m[9], built.m[10] };
    // Dotting with the built columns carries each world direction into node space; normalising
    // removes any scale the columns hold, since rotationAbout() needs a unit axis.
    const Vec3 dl = normalise ({ dot (d, cx), dot (d, cy), dot (d, cz) });
    const Vec3 el = normalise ({ dot (e, cx), dot (e, cy), dot (e, cz) });
    return rotationAbout (el, m.swingA) * rotationAbout (dl, m.swingB);
}

/** The unit rod from (0, 0, 0) to (0, 1, 0) stretched to run from p to q. */
Mat4 rodBetween (Vec3 p, Vec3 q) noexcept
{
    const Vec3 v = q - p;
    const float len = plugins::ui3d::length (v);
    // Without a length there is no direction to derive axes from, so the result is an upright stub
    // 0.001 high at p.
    if (len < 1e-4f)
        return withColumns ({ 1.0f, 0.0f, 0.0f }, { 0.0f, 0.001f, 0.0f }, { 0.0f, 0.0f, 1.0f }, p);
    const Vec3 unit = v / len;
    // The reference must not be parallel to the rod, or the cross product vanishes. Near vertical,
    // from |y| = 0.9, it switches from the y axis to the x axis.
    const Vec3 ref = std::abs (unit.y) >= 0.9f ? Vec3 { 1.0f, 0.0f, 0.0f } : Vec3 { 0.0f, 1.0f, 0.0f };
    const Vec3 x = normalise (cross (ref, unit));
    const Vec3 z = cross (x, unit);
    // Only the y column carries the length; x and z are unit vectors, so a longer rod does not get
    // thicker.
    return withColumns (x, v, z, p);
}

bool samePose (const plugins::ui3d::Node& node, const Mat4& world, float flex, float highlight) noexcept
{
    // Exact comparison: a NaN anywhere counts as a change.
    for (int i = 0; i < 16; ++i)
        if (!(node.world.m[i] == world.m[i]))
            return false;
    return node.flex == flex && node.highlight == highlight;
}

// Slots 14 and 15 form one pair, 16 and 17 the other: (14, 15) matches, (15, 16) does not. Slots
// below 14 and a dock target of -1 or 1000 never match.
bool sameMicPair (int a, int b) noexcept { return a >= 14 && b >= 14 && a < 18 && b < 18 && (a < 16) == (b < 16); }
} // namespace

// A microphone body is turned so that its y axis follows the pose direction. Nodes of other roles
// are stand parts: the stand kind of the slot fixes all end points first, then node.segment picks
// the one part this node draws.
Mat4 Kit3DView::micNodeMatrix (const Scene& kit, const Node& node) const noexcept
{
    const int slot = node.mic;
    const auto pose = micPose (slot, kit);
    const Vec3 dir = pose.direction;
    if (node.role == static_cast<std::int32_t> (Role::microphone))
    {
        const Vec3 ref = std::abs (dir.y) < 0.9f ? Vec3 { 0.0f, 1.0f, 0.0f } : Vec3 { 1.0f, 0.0f, 0.0f };
        const Vec3 s = normalise (cross (dir, ref));
        return withColumns (s, dir, cross (s, dir), pose.position);
    }

    const Vec3 a = pose.position + (slot < 14 ? 0.12f : 0.15f) * dir;
    // Slots 12 and 13 borrow the shape of the kick and the snare. A slot without a piece keeps the
    // default shape.
    PieceShape shape;
    shape.present = true;
    if (slot >= 0 && slot < pieceCount)
        shape = kit.pieces[static_cast<std::size_t> (slot)];
    else if (slot == 12)
        shape = kit.pieces[static_cast<std::size_t> (Piece::kick)];
    else if (slot == 13)
        shape = kit.pieces[static_cast<std::size_t> (Piece::snare)];

    Vec3 base {}, armFrom {}, armTo {}, poleFrom {}, poleTo {};
    bool hasPole = false;
    switch (micStandKind (slot))
    {
        // Clamp at the rim: the part of v along the axis is removed, which leaves the radial
        // direction towards the microphone. With radius 0.18 the base sits 0.184 from the axis.
        // Slot 13 clamps 0.012 short of the full depth instead of 0.012 below the centre.
        case 0:
        {
            const Vec3 v = pose.position - shape.centre;
            const Vec3 r = v - dot (v, shape.axis) * shape.axis;
            const Vec3 n =
                plugins::ui3d::length (r) > 1e-4f ? r / plugins::ui3d::length (r) : Vec3 { 0.0f, 0.0f, 1.0f };
            const float off = slot == 13 ? shape.depth - 0.012f : 0.012f;
            base = shape.centre + (shape.radius + 0.004f) * n - off * shape.axis;
            armFrom = base;
            armTo = a;
            break;
        }
        case 1:
        {
            const Vec3 b = a + 0.17f * dir;
            const float top = a.y + 0.03f;
            base = { b.x, 0.0f, b.z };
            armFrom = { b.x, 0.04f, b.z };
            armTo = poleFrom = { b.x, top, b.z };
            poleTo = a;
            hasPole = true;
            break;
        }
        // Boom stand placed outside the kit: it stands 0.34 beyond the piece's radius, on the side
        // facing away from the kit's centre. A piece at that centre has no such side and takes a
        // fixed unit direction.
        case 2:
        {
            float nx = shape.centre.x - kit.boundsCentre.x, nz = shape.centre.z - kit.boundsCentre.z;
            const float len = std::sqrt (nx * nx + nz * nz);
            if (len > 0.001f)
            {
                nx /= len;
                nz /= len;
            }
            else
            {
                nx = 0.3f / 1.0440307f;
                nz = 1.0f / 1.0440307f;
            }
            const Vec3 b = shape.centre + (shape.radius + 0.34f) * Vec3 { nx, 0.0f, nz };
            // The joint clears both the piece and the microphone: with the centre at 1.0 and a.y
            // at 1.15, the larger of 1.22 and 1.27 wins.
            const float top = std::max (shape.centre.y + 0.22f, a.y + 0.12f);
            base = { b.x, 0.0f, b.z };
            armFrom = { b.x, 0.2f, b.z };
            armTo = poleFrom = { b.x, top, b.z };
            poleTo = a;
            hasPole = true;
            break;
        }
        case 3:
            base = { a.x, 0.0f, a.z };
            armFrom = { a.x, 0.2f, a.z };
            armTo = a;
            break;
        default:
            base = { a.x, kit.roomHigh.y, a.z };
            armFrom = a;
            armTo = { a.x, kit.roomHigh.y, a.z };
            break;
    }
    switch (node.segment)
    {
        case 0: return rodBetween (armFrom, armTo);
        // Stands without a pole still own this node, so it shrinks to the stub that rodBetween()
        // returns for equal ends.
        case 1: return hasPole ? rodBetween (poleFrom, poleTo) : rodBetween (armFrom, armFrom);
        default: return Mat4::translation (base);
    }
}

// Node i of out belongs to node i of kit, so fillShared() has to run on the same kit first. With
// still set, motion and highlights are left out, but the hi-hat gap and the microphone positions
// still apply. Returns true when at least one node was written.
bool Kit3DView::poseShared (const Scene& kit, plugins::ui3d::Scene& out, bool still) const
{
    jassert (out.nodes.size() == kit.nodes.size());
    float gap = 0.0f;
    if (auto* raw = state.getRawParameterValue (parameterIds::piece (Piece::hihat, "gap")))
        gap = std::clamp (raw->load(), 0.0f, 1.0f) * 0.014f;

    bool changed = false;
    const PieceMotion rest {};
    const std::size_t count = std::min (out.nodes.size(), kit.nodes.size());
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& node = kit.nodes[i];
        Mat4 world = node.transform;
        float flex = 0.0f, highlight = 0.0f;
        if (node.mic >= 0)
        {
            world = micNodeMatrix (kit, node);
            if (!still)
            {
                // The docked microphone outranks the hovered one, and the partner of a pair lights
                // up with it.
                if (node.mic == docked.getTarget() || sameMicPair (node.mic, docked.getTarget()))
                    highlight = 0.45f;
                else if (node.mic == pointer.getHoverMic() || sameMicPair (node.mic, pointer.getHoverMic()))
                    highlight = 0.25f;
            }
        }
        else if (node.piece >= 0 && node.piece < pieceCount)
        {
            const auto piece = static_cast<Piece> (node.piece);
            const auto& m = still ? rest : motion.of (piece);
            const Mat4& M = node.transform;
            switch (static_cast<Role> (node.role))
            {
                case Role::heads: flex = still ? 0.0f : getMotion (piece); break;
                case Role::cymbal: world = M * tiltOf (M, kit.drummerEye, m); break;
                case Role::hatTop:
                    // The lift comes before the tilt, so the cymbal tilts about its raised origin.
                    world = M * Mat4::translation (0.0f, gap, 0.0f) * tiltOf (M, kit.drummerEye, m);
                    break;
                // Runs from -38 degrees at beater 0 to +5 degrees at beater 1.
                case Role::beater: world = M * Mat4::rotationX (-0.6632251f + 0.7504916f * m.beater); break;
                case Role::footboard:
                    // The hi-hat pedal follows the gap and not the beater: -4.8 degrees when
                    // closed, -12 degrees when fully open. Other pedals go from -14 to -4 degrees
                    // as the beater travels.
                    if (piece == Piece::hihat)
                        world = M * Mat4::rotationX (-0.2094395f * (0.4f + 0.6f * gap / 0.014f));
                    else
                        world = M * Mat4::rotationX (-0.2443461f + 0.1745329f * m.beater);
                    break;
                default: break;
            }
            if (!still)
            {
                if (piece == selected)
                    highlight = 0.2f;
                else if (pointer.getHoverPiece() == piece)
                    highlight = 0.1f;
                // Glow adds to the selection or hover value: a selected piece with glow 1 reaches
                // 0.5.
                highlight += 0.3f * m.glow;
            }
        }
        auto& target = out.nodes[i];
        // Untouched nodes keep the result false, which lets publishFrame() skip sending the scene.
        if (!samePose (target, world, flex, highlight))
        {
            target.world = world;
            target.flex = flex;
            target.highlight = highlight;
            changed = true;
        }
    }
    return changed;
}

float Kit3DView::getMotion (Piece piece) const noexcept { return motion.displacement (piece); }

bool Kit3DView::advanceMotion (double seconds) { return motion.advance (seconds, hitLevel, look); }
} // namespace nq::drums::ui3d
