/*
 * Answers what a pointer ray meets, converts between microphone parameters and positions, and
 * supplies the camera's framings and limits. `hitTest` tries the microphones, the keys and then
 * the body, using simple planes, boxes and outlines in place of the meshes, and keeps the
 * candidate with the smallest ray distance. `microphoneCentreFor` maps parameters to a point and
 * `microphoneAt` reverses it for dragging, so the two must change together. `placeMicrophone`
 * writes the result into the nodes and stores `micCentre` and `micAim`, which picking and the
 * microphone view read later. All of this depends on the layout left by `build`.
 */
#include "nq/piano/ui3d/GrandSceneParts.h"

#include <algorithm>
#include <cmath>

namespace nq::piano::ui3d
{
using namespace parts;
using plugins::ui3d::cross;
using plugins::ui3d::dot;
using plugins::ui3d::length;

namespace
{
constexpr float noHit = 1e9f;

// `t` counts in lengths of the ray direction. Rays nearly parallel to the plane miss, as do planes
// behind the origin or passing through it; in those last two cases `t` has still been written.
bool rayPlane (const Ray& ray, Vec3 point, Vec3 normal, float& t) noexcept
{
    const float nd = dot (normal, ray.direction);
    if (std::abs (nd) < 1e-6f)
        return false;
    t = dot (normal, point - ray.origin) / nd;
    return t > 0.0f;
}

bool rayBox (const Ray& ray, Vec3 low, Vec3 high, float& t) noexcept
{
    // Narrows the stretch of the ray that lies between both faces on each axis, and misses once it
    // is empty. Starting `nearT` at 0 rejects boxes behind the origin and gives a distance of 0
    // when the ray starts inside.
    float nearT = 0.0f, farT = 1e9f;
    const float o[] { ray.origin.x, ray.origin.y, ray.origin.z };
    const float d[] { ray.direction.x, ray.direction.y, ray.direction.z };
    const float lo[] { low.x, low.y, low.z };
    const float hi[] { high.x, high.y, high.z };
    for (int axis = 0; axis < 3; ++axis)
    {
        if (std::abs (d[axis]) < 1e-9f)
        {
            // A ray parallel to these faces never crosses them, so its origin must already lie
            // between them; dividing by its near-zero component would be useless.
            if (o[axis] < lo[axis] || o[axis] > hi[axis])
                return false;
            continue;
        }
        float t1 = (lo[axis] - o[axis]) / d[axis], t2 = (hi[axis] - o[axis]) / d[axis];
        if (t1 > t2)
            std::swap (t1, t2);
        nearT = std::max (nearT, t1);
        farT = std::min (farT, t2);
        if (nearT > farT)
            return false;
    }
    t = nearT;
    return true;
}

/** Even-odd rule. */
bool contains (const Outline& outline, float x, float y) noexcept
{
    bool inside = false;
    // With an empty outline the start value of `j` wraps around, but the loop does not run and the
    // point counts as outside.
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++)
    {
        const auto& pi = outline[i];
        const auto& pj = outline[j];
        // The first test passes just for edges that cross the height y, so horizontal edges drop
        // out before the division by their zero height.
        if ((pi.y > y) != (pj.y > y) && x < pi.x + (pj.x - pi.x) * (y - pi.y) / (pj.y - pi.y))
            inside = !inside;
    }
    return inside;
}

// The direction is not normalised again. With the rigid matrices used here, a distance along the
// new ray equals one along the original, so both can be compared with `best`.
Ray transformed (const Ray& ray, const Mat4& m) noexcept
{
    return { m.transformPoint (ray.origin), m.transformDirection (ray.direction) };
}

GrandHit hitOf (HitKind kind, int group, float t) noexcept
{
    GrandHit hit;
    hit.kind = kind;
    hit.group = group;
    hit.distance = t;
    return hit;
}
} // namespace

GrandHit GrandScene::hitTest (const Ray& ray) const
{
    float best = noHit;
    GrandHit result;
    const auto& o = ray.origin;
    const auto& d = ray.direction;

    {
        // Finds the point of the ray closest to the pair, which holds for a direction of length 1.
        // The pair is picked as a sphere that grows with the stereo width: 0.7 gives a radius of
        // about 0.23 m.
        const float t = dot (micCentre - o, d);
        const float reach = 0.13f + 0.25f * (0.1f + 0.42f * state.width);
        if (t > 0.0f && length (micCentre - (o + d * t)) < reach)
        {
            result = hitOf (HitKind::Microphone, 5, t);
            best = t;
        }
    }

    // Black keys come first because they stand higher and cover the white ones behind them. A hit
    // there ends the loop, so the white key below cannot replace it.
    for (const bool blackKeys : { true, false })
    {
        float t = 0.0f;
        if (!rayPlane (ray, { 0.0f, keyTop + (blackKeys ? 0.011f : 0.0f), 0.0f }, { 0.0f, 1.0f, 0.0f }, t))
            continue;
        const float depth = blackKeys ? 0.095f : whiteKeyLength;
        const float z = o.z + t * d.z, x = o.x + t * d.x;
        if (z - keyBackZ < 0.0f || z - keyBackZ > depth)
            continue;
        int found = -1;
        for (int k = 0; k < 88 && found < 0; ++k)
            if (keys[(std::size_t)k].black == blackKeys &&
                std::abs (x - keys[(std::size_t)k].keyX) <= 0.5f * keys[(std::size_t)k].keyWidth)
                found = k;
        if (found >= 0 && t < best)
        {
            result = hitOf (HitKind::Key, 0, t);
            result.key = found;
            // For a white key struck 0.1125 m from its back end this gives 0.75, the spot that
            // `getKeyCentre` returns.
            result.velocity = (z - keyBackZ) / depth;
            best = t;
            break;
        }
    }

    // Which part of the inside lies over a board point: the hammer line, the strings or the board beyond the bridge.
    const auto insideGroup = [this] (float xb, float yb)
    {
        const auto& starts = board->keyStart;
        const float s0 = starts[0].x, s87 = starts[87].x;
        // Finds the nearest key by spreading the 88 string starts evenly over the width; points
        // beyond either end use the outermost key.
        const int k = std::clamp ((int)std::lround (87.0f * (xb - s0) / (s87 - s0)), 0, 87);
        const float bridgeY = board->keyPosition[(std::size_t)k].y;
        if (yb < 0.0f)
            return 3;
        // The hammer zone reaches 1.6 times as far as the strike point, but at least 0.1 m. With a
        // strike position of 0.12 and the bridge at 1.0 m it ends at 0.192 m; the strings follow
        // up to 1.02 m, and the board lies beyond.
        if (yb < std::max (0.1f, 1.6f * keys[(std::size_t)k].strikePosition * bridgeY))
            return 2;
        return yb <= bridgeY + 0.02f ? 3 : 1;
    };

    if (!upright)
    {
        const float a = lidAngle (motion.lid);
        // Turns the ray back by the lid angle instead of turning the lid, so the flat, closed
        // outline can be tested at any openness.
        const Ray closed =
            transformed (ray, Mat4::translation (lidHinge) * Mat4::rotationZ (-a) * Mat4::translation (-lidHinge));
        float t = 0.0f;
        if (rayPlane (closed, { 0.0f, planeHeight + 0.18f, 0.0f }, { 0.0f, 1.0f, 0.0f }, t))
        {
            const Vec3 q = closed.origin + closed.direction * t;
            const float bx = q.x + caseCentreX;
            bool onLid = contains (lidOutline, bx, -q.z);
            // The strip in front of `flapLine` counts as lid just while the lid is nearly closed;
            // once it rises, the flap folds away from there.
            if (!onLid && motion.lid < 0.05f)
                onLid = -q.z < flapLine && q.z < 0.185f && bx > caseMinX - 0.045f && bx < caseMaxX + 0.045f;
            if (onLid && t < best)
            {
                result = hitOf (HitKind::Lid, 4, t);
                best = t;
            }
        }

        // Looking down into the case, the ray must pass within the outline at the rim and again at
        // the strings. If it fails either test, the rim is in the way and the box below decides.
        if (d.y < 0.0f)
        {
            float tr = 0.0f, ts = 0.0f;
            if (rayPlane (ray, { 0.0f, planeHeight + 0.17f, 0.0f }, { 0.0f, 1.0f, 0.0f }, tr) &&
                rayPlane (ray, { 0.0f, planeHeight + 0.045f, 0.0f }, { 0.0f, 1.0f, 0.0f }, ts))
            {
                const Vec3 r = o + d * tr, p = o + d * ts;
                const float xb = p.x + caseCentreX, yb = -p.z;
                if (contains (caseOutline, r.x + caseCentreX, -r.z) && contains (caseOutline, xb, yb))
                {
                    if (ts < best)
                        result = hitOf (HitKind::Part, insideGroup (xb, yb), ts);
                    // Returns without trying the case box: its top is at rim height, so it would
                    // be nearer than the strings and would win.
                    return result;
                }
            }
        }
        if (rayBox (ray, { caseMinX - caseCentreX - 0.035f, planeHeight - 0.22f, -caseDepth - 0.035f },
                    { caseMaxX - caseCentreX + 0.035f, planeHeight + 0.17f, keyBackZ }, t) &&
            t < best)
        {
            result = hitOf (HitKind::Part, 1, t);
            best = t;
        }
    }
    else
    {
        const float h = 0.5f * (caseMaxX - caseMinX) + 0.055f;
        const float a = lidAngle (motion.lid);
        // The opposite sign to the lid rotation in `applyMotion`, which brings the ray into the
        // closed lid's frame.
        const Ray closed =
            transformed (ray, Mat4::translation (lidHinge) * Mat4::rotationX (a) * Mat4::translation (-lidHinge));
        float t = 0.0f;
        if (rayBox (closed, { -h, 1.25f, -0.215f }, { h, 1.27f, 0.062f }, t) && t < best)
        {
            result = hitOf (HitKind::Lid, 4, t);
            best = t;
        }
        const auto caseBox = [&]
        {
            if (rayBox (ray, { -h, 0.0f, -0.215f }, { h, 1.25f, 0.05f }, t) && t < best)
            {
                result = hitOf (HitKind::Part, 1, t);
                best = t;
            }
        };
        if (motion.lid < 0.8f)
        {
            // The front panel belongs to the lid's group until openness 0.8. Its face shares the
            // plane z = 0.05 with the case box, so it must be tested first: at equal distance the
            // strict comparison keeps the earlier hit.
            if (rayBox (ray, { -h, 0.8f, 0.03f }, { h, 1.23f, 0.05f }, t) && t < best)
            {
                result = hitOf (HitKind::Lid, 4, t);
                best = t;
            }
            caseBox();
        }
        else
        {
            bool inside = false;
            if (rayPlane (ray, { 0.0f, 0.0f, planeFront + 0.045f }, { 0.0f, 0.0f, 1.0f }, t))
            {
                const Vec3 p = o + d * t;
                const float xb = p.x + caseCentreX, yb = planeTop - p.y;
                // The opening spans the case width, from 0.14 m above the top of the string plane
                // down to the case depth, but not below a height of 0.8 m.
                inside = xb >= caseMinX && xb <= caseMaxX && yb >= -0.14f && yb <= caseDepth && p.y > 0.8f;
                if (inside && t < best)
                    result = hitOf (HitKind::Part, insideGroup (xb, yb), t);
            }
            // The box front is nearer than the strings, so testing it after a hit inside would
            // hide that hit.
            if (!inside)
                caseBox();
        }
    }

    if (result.kind == HitKind::None)
        return {};
    return result;
}

Vec3 GrandScene::getKeyCentre (int key) const noexcept
{
    // An index out of range gives the centre of the first or last key.
    const auto& k = keys[(std::size_t)std::clamp (key, 0, 87)];
    if (k.black)
        return { k.keyX, keyTop + 0.011f, keyBackZ + 0.0475f };
    return { k.keyX, keyTop, keyBackZ + 0.75f * whiteKeyLength };
}

Vec3 GrandScene::microphoneCentreFor (float position, float distance) const noexcept
{
    const float u = std::clamp (position, 0.0f, 1.0f) - 0.5f;
    const float v = std::clamp (distance, 0.0f, 1.0f);
    // The pair stays 0.15 m within each side of the case: for a width of 1.5 m, positions 0 to 1
    // cover x from -0.6 to 0.6.
    const float x = (caseMaxX - caseMinX - 0.3f) * u;
    if (upright)
        return { x, 1.5f + 0.35f * v, -0.06f + 1.31f * v };
    const float low = planeHeight + 0.045f + 0.3f;
    // The distance moves the pair on a straight line, from 0.3 m above the strings near the
    // keyboard to a height of 1.75 m, 1.5 m behind the tail.
    return { x, low + (1.75f - low) * v, -0.36f + (0.36f - 1.5f - caseDepth) * v };
}

bool GrandScene::microphoneAt (const Ray& ray, float& position, float& distance) const noexcept
{
    const Vec3 a = microphoneCentreFor (0.5f, 0.0f);
    const Vec3 span = microphoneCentreFor (0.5f, 1.0f) - a;
    // Position moves the pair along x and distance along `span`, so all its places lie in one
    // plane, whose normal is perpendicular to both.
    const Vec3 n = plugins::ui3d::normalise (cross ({ 1.0f, 0.0f, 0.0f }, span), { 0.0f, 1.0f, 0.0f });
    const float nd = dot (n, ray.direction);
    if (std::abs (nd) < 1e-6f)
        return false;
    const float t = dot (n, a - ray.origin) / nd;
    if (t <= 0.0f)
        return false;
    const Vec3 p = ray.origin + ray.direction * t;
    // Reverses the linear mapping: with a case 1.5 m wide, x = 0.3 gives 0.75. The distance is the
    // share of `span` covered by the point's projection. Clamping holds the pair at its limits
    // when the ray points past them.
    position = std::clamp (p.x / (caseMaxX - caseMinX - 0.3f) + 0.5f, 0.0f, 1.0f);
    distance = std::clamp (dot (p - a, span) / dot (span, span), 0.0f, 1.0f);
    return true;
}

void GrandScene::placeMicrophone()
{
    // Without the nodes from `buildMicrophone` there is nothing to place, and the centre and aim
    // stay as they were.
    if (micNode < 0)
        return;
    const Vec3 c = microphoneCentreFor (state.micPosition, state.micDistance);
    micCentre = c;
    Vec3 standPoint;
    if (upright)
    {
        micAim = { c.x, 1.0f, planeFront + 0.045f };
        standPoint = { -0.5f * (caseMaxX - caseMinX) - 0.6f, 0.0f, c.z };
    }
    else
    {
        micAim = { c.x, planeHeight + 0.045f, -std::min (0.4f * caseDepth, 0.5f) };
        // Keeps the stand at least 0.5 m behind the tail, even when the pair hangs over the
        // strings, and at least 0.35 m behind the pair when that is farther back.
        standPoint = { c.x, 0.0f, std::min (c.z - 0.35f, -(caseDepth + 0.5f)) };
    }

    const float w = state.width;
    float spacing = 0.52f, halfBar = 0.28f, splay = 40.0f;
    if (w < 0.0f)
    {
        spacing = 0.1f;
        halfBar = 0.07f;
        splay = 12.0f;
    }
    else if (w <= 1.0f)
    {
        // A width of 0.7 gives a spacing of 0.394 m, a half bar of 0.217 m and a splay of 31.6
        // degrees. The bar extends 2 cm past each microphone. Widths above 1 keep the starting
        // values, which are also those for exactly 1.
        spacing = 0.1f + 0.42f * w;
        halfBar = 0.5f * spacing + 0.02f;
        splay = 12.0f + 28.0f * w;
    }
    splay = juce::degreesToRadians (splay);

    auto& nodes = scene.nodes;
    // The offsets follow the order in which `buildMicrophone` adds the parts.
    const auto node = [&] (int i) -> Mat4& { return nodes[(std::size_t) (micNode + i)].world; };
    const Vec3 s = standPoint;
    const Vec3 x { 1.0f, 0.0f, 0.0f };
    const Vec3 joint { s.x, c.y + 0.28f, s.z };
    node (0) = Mat4::translation (s);
    node (1) = between ({ s.x, 0.01f, s.z }, joint, 0.009f, 0.009f, x);
    node (2) = between (joint, { c.x, c.y + 0.03f, c.z }, 0.006f, 0.006f, x);
    node (3) = Mat4::translation (joint);
    // The bar runs along x, so the side vector must be y here; x would be parallel to it.
    node (4) = between ({ c.x - halfBar, c.y + 0.03f, c.z }, { c.x + halfBar, c.y + 0.03f, c.z }, 0.005f, 0.005f,
                        { 0.0f, 1.0f, 0.0f });

    const Vec3 aim = plugins::ui3d::normalise (micAim - c);
    for (int i = 0; i < 2; ++i)
    {
        const float sign = i == 0 ? -1.0f : 1.0f;
        const Vec3 capsule { c.x + sign * 0.5f * spacing, c.y, c.z };
        // The aim has no x component, because `micAim` shares its x with the centre. Adding x
        // therefore turns each microphone outwards by exactly the splay angle, the first to -x and
        // the second to +x.
        const Vec3 r = aim * std::cos (splay) + x * (sign * std::sin (splay));
        float yaw = 0.0f, pitch = std::asin (1.0f);
        if (length (r) > 1e-12f)
        {
            const Vec3 u = r / length (r);
            yaw = std::atan2 (u.x, u.z);
            pitch = std::asin (std::clamp (u.y, -1.0f, 1.0f));
        }
        // Turns the pencil's +z axis onto `u`: first the pitch, negated because a positive turn
        // about x lowers +z, then the yaw. The front end stays at `capsule`.
        const Mat4 body = Mat4::translation (capsule) * Mat4::rotationY (yaw) * Mat4::rotationX (-pitch);
        node (5 + 2 * i) = body;
        // The ring sits 5 cm behind the front end, measured along the turned pencil.
        node (6 + 2 * i) = body * Mat4::translation (0.0f, 0.0f, -0.05f);
    }
}

Framing GrandScene::getFraming (View view) const noexcept
{
    // These values stand for a view that the switch does not know; the known views replace the
    // centre, size and angles and keep the field of view and margin.
    Framing f;
    f.centre = {};
    f.width = 1.0f;
    f.height = 1.0f;
    f.yaw = 0.0f;
    f.pitch = 0.0f;
    f.fieldOfView = 0.5934f;
    f.margin = 1.08f;
    const float w = caseMaxX - caseMinX, depth = caseDepth;
    const auto set = [&f] (Vec3 centre, float width, float height, float yaw, float pitch)
    {
        f.centre = centre;
        f.width = width;
        f.height = height;
        f.yaw = yaw;
        f.pitch = pitch;
    };
    switch (view)
    {
        case View::Overview:
            if (upright)
                set ({ -0.15f, 0.95f, 0.15f }, 2.6f, 2.15f, 0.55f, 0.2f);
            else
                set ({ 0.0f, 0.85f, -0.36f * depth }, depth + 1.5f, 1.75f, 0.82f, 0.3f);
            break;
        case View::Keyboard:
            set ({ 0.0f, keyTop, keyBackZ + 0.04f }, keyboardRight - keyboardLeft + 0.3f, 0.55f, 0.0f, 0.72f);
            break;
        case View::Inside:
            if (upright)
                set ({ 0.0f, 0.95f, planeFront }, w + 0.25f, 0.75f, 0.3f, 0.1f);
            else
                set ({ 0.1f, planeHeight, -0.42f * depth }, w + 0.2f, 0.75f * depth, 0.95f, 0.95f);
            break;
        case View::Above:
            if (upright)
                set ({ 0.0f, 0.8f, 0.2f }, 2.2f, 1.6f, 0.0f, 1.5f);
            else
                set ({ 0.0f, planeHeight, -0.4f * depth }, w + 0.9f, depth + 1.2f, 0.0f, 1.5f);
            break;
        case View::Microphone:
            // Looks at a point 35 % of the way from the pair to its aim, so this view follows the
            // microphones and needs `placeMicrophone` to have run.
            set (micCentre + (micAim - micCentre) * 0.35f, 1.7f, 1.2f, upright ? 1.0f : 1.25f, 0.3f);
            break;
        default: break;
    }
    return f;
}

CameraLimits GrandScene::getCameraLimits() const noexcept
{
    CameraLimits limits;
    limits.minDistance = 0.35f;
    // Scales with the longer side of the room: 9.4 m allows about 8 m.
    limits.maxDistance = 0.85f * std::max (roomWidth, roomDepth);
    limits.minPitch = 0.0349f;
    // Just short of a right angle, which keeps the camera off the vertical while still admitting
    // the 1.5 of the view from above.
    limits.maxPitch = 1.5359f;
    limits.minYaw = -juce::MathConstants<float>::pi;
    limits.maxYaw = juce::MathConstants<float>::pi;
    // The target may go 2 m behind the tail, so deeper cases get more room.
    limits.minTarget = { -2.2f, 0.05f, -(2.0f + caseDepth) };
    limits.maxTarget = { 2.2f, 2.4f, 2.4f };
    return limits;
}
} // namespace nq::piano::ui3d
