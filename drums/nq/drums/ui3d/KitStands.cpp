/*
 * Builds the stands and microphones of the studio from rods, cylinders, boxes and spheres, and
 * works out placements for tilted objects. A cymbal stand derives its joint from the cymbal's
 * matrix, then either sets a tripod straight below it or adds a boom from a tripod at the given
 * base. Stand pieces are mostly laid out in the part's own coordinates, while the hardware that
 * clamps the cymbal goes through the cymbal's matrix and tilts with it.
 */
#include "nq/drums/ui3d/KitStands.h"

#include "nq/drums/ui3d/KitMaterials.h"

#include "nq/plugins/ui3d/MeshGenerators.h"

#include <cmath>

namespace nq::drums::ui3d
{
namespace
{
namespace mesh = plugins::ui3d::mesh;

Material chrome() { return plainMaterial ("chrome", { 0.8f, 0.81f, 0.83f }, 1.0f, 0.1f); }
Material rubber() { return plainMaterial ("rubber", { 0.016f, 0.016f, 0.017f }, 0.0f, 0.85f); }
Material felt() { return plainMaterial ("felt", { 0.3f, 0.28f, 0.25f }, 0.0f, 1.0f, 7, { 900, 0.5f, 0, 0 }); }

void rod (Part& part, const Material& material, Vec3 a, Vec3 b, float radius, int segments)
{
    part.add (material, mesh::rod (a, b, radius, segments), Mat4::identity());
}
} // namespace

float tripodCollar (float height, float hinge) noexcept
{
    return std::max (std::min (0.1f + 0.55f * height, height - 0.05f), hinge + 0.08f);
}

void addTripod (Part& part, Vec3 base, float height, float spread, float hinge, float legAngle)
{
    const auto metal = chrome();
    const float x = base.x, y = base.y, z = base.z;
    const float collar = tripodCollar (height, hinge);
    rod (part, metal, { x, y + 0.05f, z }, { x, y + collar, z }, 0.0135f, 14);
    // The thinner upper tube starts 0.02 below the collar's top, inside the lower tube, so no gap
    // shows at the joint.
    rod (part, metal, { x, y + collar - 0.02f, z }, { x, y + height, z }, 0.0095f, 12);

    const auto at = Mat4::translation (base);
    part.add (metal, mesh::cylinder (0.021f, hinge - 0.02f, hinge + 0.02f, 14, 0.003f), at);
    part.add (metal, mesh::cylinder (0.019f, 0.075f, 0.105f, 14, 0.003f), at);
    part.add (metal, mesh::cylinder (0.019f, collar - 0.035f, collar, 14, 0.003f), at);

    rod (part, metal, { x + 0.019f, y + collar - 0.018f, z }, { x + 0.045f, y + collar - 0.018f, z }, 0.004f, 8);
    part.add (metal, mesh::box (0.006f, 0.022f, 0.026f), Mat4::translation (x + 0.048f, y + collar - 0.018f, z));

    const auto feet = rubber();
    for (int k = 0; k < 3; ++k)
    {
        // The legs stand 120 degrees apart, and legAngle turns all three together, for instance to
        // keep them clear of a neighbour.
        const float t = static_cast<float> (k) * 2.0f * juce::MathConstants<float>::pi / 3.0f + legAngle;
        const float c = std::cos (t), s = std::sin (t);
        const Vec3 h { x + 0.024f * c, y + hinge, z + 0.024f * s };
        const Vec3 f { x + spread * c, y + 0.016f, z + spread * s };
        // This offset is horizontal and at right angles to the leg's direction, so adding and
        // subtracting it gives two parallel bars 0.014 apart.
        const Vec3 o { -0.007f * s, 0.0f, 0.007f * c };
        rod (part, metal, h + o, f + o, 0.0042f, 6);
        rod (part, metal, h - o, f - o, 0.0042f, 6);
        // The brace runs from the low ring on the mast to a point 55 percent of the way down the
        // leg, midway between its two bars.
        rod (part, metal, { x + 0.02f * c, y + 0.09f, z + 0.02f * s }, h + (f - h) * 0.55f, 0.004f, 6);
        const Vec3 out { c, 0.0f, s };
        rod (part, feet, f - out * 0.012f, f + out * 0.022f, 0.014f, 10);
    }
}

void addCymbalStand (Part& part, Vec3 base, const Mat4& m, float legAngle)
{
    Vec3 a = m.transformDirection ({ 0.0f, 1.0f, 0.0f });
    const float al = length (a);
    // Dividing by the length removes any scale in the matrix, so the distances below stay in scene
    // units; a collapsed axis falls back to straight up.
    a = al <= 1e-12f ? Vec3 { 0.0f, 1.0f, 0.0f } : a / al;
    const Vec3 c = m.transformPoint ({});
    const Vec3 p = c - a * 0.055f;
    const float d = std::hypot (p.x - base.x, p.z - base.z);
    const auto metal = chrome();

    // With the joint almost above the base a boom would have no clear direction, so the tripod
    // moves under the joint, on the floor at y 0.
    if (d < 0.05f)
    {
        addTripod (part, { p.x, 0.0f, p.z }, p.y, 0.3f, 0.3f, legAngle);
    }
    else
    {
        // The mast ends lower the farther the boom reaches: a joint at height 1.2 and distance 0.4
        // gives 0.88. It is never shorter than 0.7.
        const float mast = std::max (p.y - 0.18f - 0.35f * d, 0.7f);
        addTripod (part, base, mast, 0.32f, 0.32f, legAngle);
        const Vec3 top = base + Vec3 { 0.0f, mast, 0.0f };
        const Vec3 span = p - top;
        const float sl = length (span);
        // The boom's tail extends 0.16 past the mast top, away from the cymbal; with no span to
        // follow it hangs straight down.
        const Vec3 start = sl <= 1e-12f ? top - Vec3 { 0.0f, 0.16f, 0.0f } : top - span / sl * 0.16f;
        rod (part, metal, start, p, 0.0075f, 10);
        part.add (metal, mesh::sphere (0.022f, 12), Mat4::translation (top));
        part.add (rubber(), mesh::sphere (0.011f, 8), Mat4::translation (start));
    }

    part.add (metal, mesh::sphere (0.015f, 12), Mat4::translation (p));
    rod (part, metal, p, c + a * 0.038f, 0.003f, 8);

    const auto pads = felt();
    // The stack leaves the space from -0.003 to 0.002 along the cymbal's axis free between the two
    // felts, where the cymbal sits.
    part.add (metal, mesh::cylinder (0.016f, -0.02f, -0.016f, 14, 0.0f), m);
    part.add (pads, mesh::cylinder (0.019f, -0.016f, -0.003f, 14, 0.003f), m);
    part.add (pads, mesh::cylinder (0.019f, 0.002f, 0.014f, 14, 0.003f), m);
    part.add (metal, mesh::cylinder (0.008f, 0.014f, 0.024f, 10, 0.0f), m);
    part.add (metal, mesh::box (0.034f, 0.008f, 0.004f), m * Mat4::translation (0.0f, 0.022f, 0.0f));
}

Mat4 tiltedToward (Vec3 position, Vec3 target, float angle) noexcept
{
    const float dx = target.x - position.x, dz = target.z - position.z;
    const float h = std::sqrt (dx * dx + dz * dz);
    if (h < 1e-4f || std::abs (angle) < 1e-5f)
        return Mat4::translation (position);

    // Rodrigues' rotation about the horizontal axis across the direction to the target.
    const Vec3 k { dz / h, 0.0f, -dx / h };
    // The axis k is a horizontal unit vector, so k.y is 0. For a target along +X and an angle of
    // 0.5, +Y turns to about (0.48, 0.88, 0).
    const float c = std::cos (angle), s = std::sin (angle), t = 1.0f - c;
    Mat4 r;
    r (0, 0) = c + t * k.x * k.x;
    r (0, 1) = t * k.x * k.y - s * k.z;
    r (0, 2) = t * k.x * k.z + s * k.y;
    r (1, 0) = t * k.y * k.x + s * k.z;
    r (1, 1) = c + t * k.y * k.y;
    r (1, 2) = t * k.y * k.z - s * k.x;
    r (2, 0) = t * k.z * k.x - s * k.y;
    r (2, 1) = t * k.z * k.y + s * k.x;
    r (2, 2) = c + t * k.z * k.z;
    // The rotation applies first, about the object's own origin; the reverse order would swing its
    // position around the scene's origin.
    return Mat4::translation (position) * r;
}

std::int32_t micStandKind (std::int32_t slot) noexcept
{
    if (slot == 0 || slot == 12)
        return 1;
    // These slots index allPieces directly, so reordering that table changes their stands.
    // Negative slots and those above 15 fall through to 3.
    if (slot >= 1 && slot <= 11)
    {
        const auto family = pieceInfo (allPieces[static_cast<std::size_t> (slot)]).family;
        return family == Family::snare || family == Family::tom ? 0 : 2;
    }
    if (slot == 13)
        return 0;
    if (slot == 14 || slot == 15)
        return 4;
    return 3;
}

void addMicrophoneModel (std::int32_t type, MeshData& body, MeshData& grille)
{
    const auto identity = Mat4::identity();
    switch (type)
    {
        case 1:
            body.append (mesh::cylinder (0.012f, 0.085f, 0.125f, 14, 0.002f), identity);
            // The stretch makes the sphere reach from about -0.017 to 0.089, so it overlaps the
            // handle that starts at 0.085.
            grille.append (mesh::sphere (0.034f, 18),
                           Mat4::translation (0.0f, 0.036f, 0.0f) * Mat4::scaling ({ 1.0f, 1.55f, 1.0f }));
            return;
        case 2:
            body.append (mesh::cylinder (0.0095f, 0.012f, 0.115f, 14, 0.001f), identity);
            grille.append (mesh::cylinder (0.0098f, -0.006f, 0.012f, 14, 0.001f), identity);
            return;
        case 3:
            body.append (mesh::cylinder (0.024f, 0.058f, 0.15f, 20, 0.004f), identity);
            grille.append (mesh::cylinder (0.0255f, -0.024f, 0.058f, 20, 0.008f), identity);
            return;
        default: break;
    }
    // Zero and negative types share this model; types above 3 get the box-shaped grille below.
    if (type <= 0)
    {
        body.append (mesh::cylinder (0.011f, 0.022f, 0.135f, 16, 0.002f), identity);
        grille.append (mesh::cylinder (0.0135f, -0.012f, 0.022f, 16, 0.003f), identity);
        return;
    }
    body.append (mesh::cylinder (0.01f, 0.085f, 0.125f, 12, 0.001f), identity);
    grille.append (mesh::box (0.046f, 0.11f, 0.026f), Mat4::translation (0.0f, 0.03f, 0.0f));
}
} // namespace nq::drums::ui3d
