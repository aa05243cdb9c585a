/*
 * Turns a ray through the room into the item or point it meets, and works out how the camera
 * should frame an item, the rack or the whole rig. toLocal takes a ray into an item's own axes, so
 * itemAt can test an upright box and pointOnSurface a level plane whatever the item's yaw and
 * tilt. The framings read the positions, bounds and rack measures stored by the layout, so they
 * hold only until the next layout.
 */
#include "nq/ampsim/ui3d/room/RoomNodes.h"
#include "nq/ampsim/ui3d/room/RoomScene.h"

namespace nq::ampsim::ui3d
{
using namespace roomnodes;

namespace
{
constexpr float nothing = 1e9f;

/** The ray parameter at which the ray reaches the height: 3 m along it when it runs level or
    away, at most 20 m. */
float alongTo (float height, Vec3 origin, Vec3 direction)
{
    // Keeps the division below away from a direction that hardly rises or falls.
    if (std::abs (direction.y) < 1e-5f)
        return 3.0f;
    // From a height of 1.5 with direction.y at -0.5, the floor is met at (0 - 1.5) / -0.5 = 3. At
    // -0.05 it would be 30, so the limit of 20 yields a point still above the floor.
    const auto t = (height - origin.y) / direction.y;
    return t <= 0.0f ? 3.0f : juce::jmin (t, 20.0f);
}
} // namespace

Ray RoomScene::toLocal (int index, const Ray& ray) const
{
    const auto& item = *items[(size_t)index];
    // Takes off the position, then the yaw, then the tilt. The index isn't checked and must be
    // valid.
    const auto inverse = Mat4::rotationX (-item.tilt) * Mat4::rotationY (-item.yaw);
    Ray local;
    local.origin = inverse.transformPoint (ray.origin - item.position);
    const auto d = inverse.transformDirection (ray.direction);
    // Unit length makes the ray parameter a distance, so itemAt can compare hits on differently
    // turned items. A zero direction becomes straight up instead of a division by zero.
    local.direction = length (d) > 1e-12f ? d / length (d) : Vec3 { 0.0f, 1.0f, 0.0f };
    return local;
}

// Slab test: the ray's stretch inside the box is narrowed axis by axis, and the box is missed once
// that stretch is empty. The nearest entry wins; on a tie the earlier item stays.
int RoomScene::itemAt (const Ray& ray, float* distance) const
{
    auto best = nothing;
    int result = -1;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = *items[i];
        const auto local = toLocal ((int)i, ray);
        // The box grows by 4 mm at the sides and the top, but not at the bottom.
        const float lo[] = { item.boundsMin.x - 0.004f, item.boundsMin.y, item.boundsMin.z - 0.004f };
        const float hi[] = { item.boundsMax.x + 0.004f, item.boundsMax.y + 0.004f, item.boundsMax.z + 0.004f };
        const float o[] = { local.origin.x, local.origin.y, local.origin.z };
        const float d[] = { local.direction.x, local.direction.y, local.direction.z };
        // Starting at 0 gives a ray that begins inside a box the distance 0, and rules out boxes
        // behind the origin, whose exit is negative.
        float entry = 0.0f, exit = nothing;
        bool hit = true;
        for (int axis = 0; axis < 3 && hit; ++axis)
        {
            // Parallel to this pair of faces the ray is between them all along or not at all, and
            // dividing would blow up.
            if (std::abs (d[axis]) < 1e-7f)
            {
                hit = o[axis] >= lo[axis] && o[axis] <= hi[axis];
                continue;
            }
            // With faces at -0.25 and 0.25, origin 1 and direction -0.5, this gives 2.5 and 1.5;
            // the swap puts the entry first.
            auto t0 = (lo[axis] - o[axis]) / d[axis], t1 = (hi[axis] - o[axis]) / d[axis];
            if (t0 > t1)
                std::swap (t0, t1);
            entry = juce::jmax (entry, t0);
            exit = juce::jmin (exit, t1);
            hit = entry <= exit;
        }
        if (hit && entry < best)
        {
            best = entry;
            result = (int)i;
        }
    }
    // Written on a miss too, as 1e9, so the return value of -1 is what tells a miss.
    if (distance != nullptr)
        *distance = best;
    return result;
}

Vec3 RoomScene::pointOnSurface (int index, const Ray& ray, float lift) const
{
    const auto& item = *items[(size_t)index];
    const auto local = toLocal (index, ray);
    // The plane is the item's top in its own axes, raised by lift. It isn't cut off at the box, so
    // the point may lie beside the item.
    const auto t = alongTo (item.boundsMax.y + lift, local.origin, local.direction);
    return item.placement().transformPoint (local.origin + local.direction * t);
}

Vec3 RoomScene::pointAtHeight (const Ray& ray, float height)
{
    return ray.origin + ray.direction * alongTo (height, ray.origin, ray.direction);
}

bool RoomScene::isOverBoard (const Ray& ray) const
{
    // boardWidth is a full width and boardHalfDepth a half depth, hence the different factors. A
    // width of 1 accepts x within 0.95 of the centre, which includes a margin of 0.45.
    const auto p = pointAtHeight (ray, 0.022f);
    return std::abs (p.x) < 0.45f + 0.5f * boardWidth && std::abs (p.z - 1.12f) < 0.25f + boardHalfDepth;
}

void RoomScene::getRowAxes (int index, Vec3& along, Vec3& across, Vec3& up) const
{
    const auto& item = *items[(size_t)index];
    const auto m = item.placement();
    along = m.transformDirection ({ 1.0f, 0.0f, 0.0f });
    up = m.transformDirection ({ 0.0f, 1.0f, 0.0f });
    across = m.transformDirection ({ 0.0f, 0.0f, 1.0f });
    // A racked item stands on its back edge, so its own z axis runs down the rack and becomes the
    // direction of the row.
    if (item.inRack)
        std::swap (along, across);
}

bool RoomScene::controlsReachable (int index, const plugins::ui3d::OrbitCamera& camera) const
{
    const auto& item = *items[(size_t)index];
    if (item.device == nullptr)
        return false;
    const auto centre = item.placement().transformPoint ((item.boundsMin + item.boundsMax) * 0.5f);
    return length (camera.eye() - centre) < (item.kind == Kind::amp ? 2.1f : 0.95f);
}

plugins::ui3d::Framing RoomScene::getHomeFraming() const
{
    constexpr float yaw = 0.24f, pitch = 0.4f, fov = 0.593412f;
    const auto lo = rigMin, hi = rigMax;
    plugins::ui3d::Framing framing;
    framing.centre = { (lo.x + hi.x) / 2, hi.y / 2, (lo.z + hi.z) / 2 };
    framing.yaw = yaw;
    framing.pitch = pitch;
    framing.fieldOfView = fov;
    framing.margin = 1.05f;

    const Vec3 right { std::cos (yaw), 0.0f, -std::sin (yaw) };
    const Vec3 up { -std::sin (yaw) * std::sin (pitch), std::cos (pitch), -std::cos (yaw) * std::sin (pitch) };
    const Vec3 view { -std::sin (yaw) * std::cos (pitch), -std::sin (pitch), -std::cos (yaw) * std::cos (pitch) };
    const auto k = std::tan (fov / 2);
    // The starting values keep the view at least 0.6 by 0.4, however small the rig.
    float w = 0.3f, h = 0.2f;
    for (float x : { lo.x, hi.x })
        for (float y : { 0.0f, hi.y })
            for (float z : { lo.z, hi.z })
            {
                // Finds the half size needed at the centre's distance for this corner to be in
                // view. A corner 1 m nearer than the centre has dot (view, p) = -1 and adds k,
                // about 0.31, to the height and twice that to the width, which assumes a picture
                // twice as wide as high.
                const auto p = Vec3 { x, y, z } - framing.centre;
                w = juce::jmax (w, std::abs (dot (right, p)) - 2 * k * dot (view, p));
                h = juce::jmax (h, std::abs (dot (up, p)) - k * dot (view, p));
            }
    framing.width = 2 * w;
    framing.height = 2 * h;
    return framing;
}

plugins::ui3d::Framing RoomScene::getItemFraming (int index) const
{
    if (index < 0 || index >= (int)items.size())
        return getHomeFraming();
    const auto& item = *items[(size_t)index];
    const auto size = item.boundsMax - item.boundsMin;
    const auto p = item.placement();
    plugins::ui3d::Framing framing;
    framing.margin = 1.08f;
    framing.fieldOfView = 0.523599f;
    framing.yaw = item.yaw;
    if (item.kind == Kind::cab)
    {
        framing.yaw = 0.55f;
        framing.pitch = 0.24f;
        framing.fieldOfView = 0.593412f;
        framing.height = 1.2f * size.y;
        if (item.studio != nullptr)
        {
            // Reaches past the farther mic cable point. At z 0.3 and 0.2, r is 0.42, so the centre
            // moves 0.168 forward and the width grows by 0.252.
            const auto r =
                juce::jmax (0.25f, 0.12f + item.studio->micCablePoints[0].z, 0.12f + item.studio->micCablePoints[1].z);
            framing.centre = { item.position.x, item.position.y + size.y / 2, item.position.z + 0.4f * r };
            framing.width = 1.25f * size.x + 0.6f * r;
        }
        else
        {
            framing.centre = { item.position.x, item.position.y + size.y / 2, item.position.z + 0.1f };
            framing.width = 1.25f * size.x + 0.15f;
        }
    }
    else if (item.kind == Kind::amp && item.device != nullptr && item.device->getLook().layout == AmpLook::comboTop)
    {
        // This panel is on top, so the camera looks down steeply and the height comes from the
        // item's depth.
        framing.centre = p.transformPoint (item.device->getPanelCentre());
        framing.width = 1.04f * size.x;
        framing.height = 1.9f * size.z;
        framing.pitch = 1.12f;
    }
    else if (item.kind == Kind::amp)
    {
        framing.centre = p.transformPoint ((item.boundsMin + item.boundsMax) * 0.5f) + Vec3 { 0.0f, 0.09f, 0.0f };
        framing.width = 1.06f * size.x;
        framing.height = 1.2f * size.y + 0.2f;
        framing.pitch = 0.16f;
    }
    else
    {
        // Aims at the item's top face: seen from above on the floor, but nearly level in the rack,
        // where that face points forward.
        framing.centre = p.transformPoint ({ 0.0f, size.y, 0.0f });
        framing.width = item.inRack ? 1.12f * size.x : 1.9f * size.x;
        framing.height = item.inRack ? 2.2f * size.z : 1.25f * size.z;
        framing.pitch = item.inRack ? 0.06f : 1.02f;
    }
    return framing;
}

plugins::ui3d::Framing RoomScene::getRackFraming() const
{
    plugins::ui3d::Framing framing;
    // Frames only the stretch from rackUsedBottom to the top. With up to three devices that is
    // 0.2867, giving a height of about 0.4.
    framing.centre =
        rackOrigin + Mat4::rotationY (rackYaw).transformDirection ({ 0.0f, (rackHeight + rackUsedBottom) / 2, 0.03f });
    framing.width = 1.12f * rackWidth;
    framing.height = 1.25f * (rackHeight - rackUsedBottom) + 0.04f;
    framing.yaw = rackYaw;
    framing.pitch = 0.1f;
    framing.fieldOfView = 0.523599f;
    framing.margin = 1.08f;
    return framing;
}

plugins::ui3d::CameraLimits RoomScene::getCameraLimits() const
{
    plugins::ui3d::CameraLimits limits;
    limits.minDistance = 0.16f;
    limits.maxDistance = 14.0f;
    limits.minPitch = 0.0261799f;
    limits.maxPitch = 1.53589f;
    limits.minYaw = -1.45f;
    limits.maxYaw = 1.45f;
    // The limit moves back with a deep rig: rigMin.z of -2 gives -5.6, and it is never nearer than
    // -4.6.
    limits.minTarget = { -4.3f, 0.0f, juce::jmin (rigMin.z, -1.0f) - 3.6f };
    limits.maxTarget = { 4.3f, 2.4f, 4.6f };
    return limits;
}
} // namespace nq::ampsim::ui3d
