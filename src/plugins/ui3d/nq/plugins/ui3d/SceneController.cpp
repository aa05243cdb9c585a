/*
 * Turns pointer gestures into control calls or new cameras, and keeps the camera, its flights and
 * the pick ranges. A press decides who owns the gesture, and drag and release follow that choice.
 * Camera drags and wheel turns only fill the requested camera, which the caller hands to setCamera
 * to be clamped and applied. Flights likewise advance only while the caller keeps calling
 * advanceFlight with its clock.
 */
#include "nq/plugins/ui3d/SceneController.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace nq::plugins::ui3d
{
namespace
{
float clampTo (float value, float lo, float hi) { return value < lo ? lo : std::min (value, hi); }
} // namespace

bool PickRanges::add (const char* name, int base, int count)
{
    // A name already taken is refused as well, because find stops at the first match and would
    // never reach a second range.
    if (name == nullptr || base < 0 || count <= 0 || find (name) != nullptr)
        return false;
    // Worked out in long long because base + count may pass the int range, for example base
    // 2147483000 with count 1000.
    const auto last = static_cast<long long> (base) + count - 1;
    for (const auto& r : ranges)
        if (base <= static_cast<long long> (r.base) + r.count - 1 && r.base <= last)
            return false;
    // Keeps the pointer, not a copy of the text, so the name must outlive this object; a string
    // literal does.
    ranges.push_back ({ name, base, count });
    return true;
}

const PickRanges::Range* PickRanges::find (const char* name) const noexcept
{
    for (const auto& r : ranges)
        if (std::strcmp (r.name, name) == 0)
            return &r;
    return nullptr;
}

int PickRanges::rangeOf (int id) const noexcept
{
    // With ranges 0 to 9 and 100 to 104, id 103 gives range 1 (and index 3 in indexIn), while 105
    // gives -1.
    for (size_t i = 0; i < ranges.size(); ++i)
        if (id >= ranges[i].base && id - ranges[i].base < ranges[i].count)
            return static_cast<int> (i);
    return -1;
}

int PickRanges::indexIn (int id) const noexcept
{
    const auto range = rangeOf (id);
    return range < 0 ? -1 : id - ranges[static_cast<size_t> (range)].base;
}

int PickRanges::idFor (const char* name, int index) const noexcept
{
    const auto* r = find (name);
    return r != nullptr && index >= 0 && index < r->count ? r->base + index : -1;
}

bool PickRanges::contains (const char* name, int id) const noexcept
{
    const auto* r = find (name);
    return r != nullptr && id >= r->base && id - r->base < r->count;
}

void SceneController::applyLimits (OrbitCamera& c) const noexcept
{
    const auto& l = cameraLimits;
    c.distance = clampTo (c.distance, l.minDistance, l.maxDistance);
    c.pitch = clampTo (c.pitch, l.minPitch, l.maxPitch);
    c.yaw = clampTo (c.yaw, l.minYaw, l.maxYaw);
    c.target = { clampTo (c.target.x, l.minTarget.x, l.maxTarget.x), clampTo (c.target.y, l.minTarget.y, l.maxTarget.y),
                 clampTo (c.target.z, l.minTarget.z, l.maxTarget.z) };
}

void SceneController::setCamera (const OrbitCamera& c) noexcept
{
    camera = c;
    applyLimits (camera);
    flying = false;
    following = false;
}

OrbitCamera SceneController::cameraFor (const Framing& f, int width, int height) noexcept
{
    const auto t = std::tan (f.fieldOfView / 2);
    const auto aspect = float (std::max (1, width)) / float (std::max (1, height));
    // At distance d the view reaches d * t above the centre and d * t * aspect beside it, so the
    // larger distance fits both sides. A 2 by 1 box at the default angle in a square viewport
    // needs 3.73 for its width and 1.87 for its height; 3.73 times 1.08 gives about 4.03.
    const auto distance = std::max (0.5f * f.width / (t * aspect), 0.5f * f.height / t) * f.margin;
    return { f.centre, f.yaw, f.pitch, distance, f.fieldOfView };
}

void SceneController::setHomeFraming (const Framing& framing, const CameraLimits& limits) noexcept
{
    homeFraming = framing;
    cameraLimits = limits;
}

void SceneController::followFraming (const Framing& framing) noexcept
{
    currentFraming = framing;
    following = true;
}

// Each value is mixed on its own, yaw included, so going from yaw -3 to 3 swings through 0 rather
// than across the back.
OrbitCamera SceneController::blend (const OrbitCamera& a, const OrbitCamera& b, float s) noexcept
{
    auto mix = [s] (float x, float y) { return x + s * (y - x); };
    return { { mix (a.target.x, b.target.x), mix (a.target.y, b.target.y), mix (a.target.z, b.target.z) },
             mix (a.yaw, b.yaw),
             mix (a.pitch, b.pitch),
             mix (a.distance, b.distance),
             mix (a.fieldOfView, b.fieldOfView) };
}

void SceneController::startFlight (const OrbitCamera& to, double nowMilliseconds) noexcept
{
    flightStart = camera;
    flightEnd = to;
    applyLimits (flightEnd);
    flightStartTime = nowMilliseconds;
    flying = true;
}

bool SceneController::advanceFlight (double nowMilliseconds) noexcept
{
    if (!flying)
        return false;
    // Smoothstep over the flight's time.
    const auto t = float (juce::jlimit (0.0, 1.0, (nowMilliseconds - flightStartTime) / flightMilliseconds));
    // Eases in and out: 80 ms into the 320, t is 0.25 and s is 0.156; at half time both are 0.5.
    const auto s = t * t * (3.0f - 2.0f * t);
    camera = blend (flightStart, flightEnd, s);
    if (s >= 1.0f)
        flying = false;
    // The landing step also returns true, so the caller still shows the end camera; the next call
    // returns false.
    return true;
}

Ray SceneController::rayAt (juce::Point<float> position, int width, int height) const noexcept
{
    const auto eye = camera.eye();
    const auto b = viewBasis (eye, camera.target);
    const auto w = float (std::max (1, width)), h = float (std::max (1, height));
    const auto tanHalf = std::tan (camera.fieldOfView / 2);
    // Pixel 600 of 800 gives 2 * 600 / 800 - 1 = 0.5, half way from the centre to the right edge.
    // y is turned round because pixel rows count downwards.
    const auto x = tanHalf * (w / h) * (2 * position.x / w - 1);
    const auto y = tanHalf * (1 - 2 * position.y / h);
    return { eye, normalise (b.forward + x * b.side + y * b.up) };
}

bool SceneController::project (Vec3 point, int width, int height, juce::Point<float>& out) const noexcept
{
    const auto eye = camera.eye();
    const auto b = viewBasis (eye, camera.target);
    const auto d = point - eye;
    const auto depth = dot (d, b.forward);
    if (depth <= 0.0001f)
        return false;
    const auto w = float (std::max (1, width)), h = float (std::max (1, height));
    const auto tanHalf = std::tan (camera.fieldOfView / 2);
    out = { (dot (d, b.side) / ((w / h) * depth * tanHalf) * 0.5f + 0.5f) * w,
            (0.5f - 0.5f * dot (d, b.up) / (depth * tanHalf)) * h };
    return true;
}

OrbitCamera SceneController::dragged (juce::Point<float> delta, bool pan, int height) const noexcept
{
    auto c = camera;
    if (!pan)
    {
        c.yaw -= 0.008f * delta.x;
        c.pitch += 0.008f * delta.y;
    }
    else
    {
        const auto b = viewBasis (camera.eye(), camera.target);
        // Scene units per pixel at the target's distance, so what lies at that depth keeps up with
        // the pointer: distance 1 and the default angle at height 400 give about 0.0014.
        const auto w = 2 * camera.distance * std::tan (camera.fieldOfView / 2) / float (std::max (1, height));
        c.target = c.target - (w * delta.x) * b.side + (w * delta.y) * b.up;
    }
    return c;
}

OrbitCamera SceneController::zoomed (float wheelDelta) const noexcept
{
    auto c = camera;
    // The exponential keeps the distance positive, and equal turns in and out cancel: 0.5 gives a
    // factor of 0.64, -0.5 gives 1.57.
    c.distance *= std::exp (-0.9f * wheelDelta);
    return c;
}

void SceneController::setInteraction (SceneInteraction* scene) noexcept
{
    interaction = scene;
    pressedControl = hoveredControl = -1;
}

// An id of 0 or more therefore also means that interaction is set, which press, doubleClick and
// wheel rely on when they use it without a null test.
int SceneController::pick (const Ray& ray) const { return interaction != nullptr ? interaction->controlAt (ray) : -1; }

SceneController::Outcome SceneController::press (const Ray& ray, const juce::MouseEvent& e)
{
    flying = false;
    lastMousePosition = e.position;
    if (e.mods.isLeftButtonDown() && !e.mods.isShiftDown())
    {
        pressedControl = pick (ray);
        if (pressedControl >= 0)
        {
            interaction->controlPressed (pressedControl, e);
            return Outcome::control;
        }
    }
    pressedControl = -1;
    dragging = true;
    panning = e.mods.isRightButtonDown() || e.mods.isMiddleButtonDown() || e.mods.isShiftDown();
    return Outcome::none;
}

SceneController::Outcome SceneController::drag (const juce::MouseEvent& e, int height)
{
    if (pressedControl >= 0)
    {
        if (interaction != nullptr)
            interaction->controlDragged (pressedControl, e);
        return Outcome::control;
    }
    if (!dragging)
        return Outcome::none;
    const auto delta = e.position - lastMousePosition;
    lastMousePosition = e.position;
    // The delta covers only the step since the last event and is added to the current camera, so a
    // requested camera that is not applied loses that step.
    requested = dragged (delta, panning, height);
    return Outcome::camera;
}

SceneController::Outcome SceneController::release (const juce::MouseEvent& e)
{
    dragging = false;
    if (pressedControl < 0)
        return Outcome::none;
    if (interaction != nullptr)
        interaction->controlReleased (pressedControl, e);
    // Cleared only after the callback, during which getPressedControl still names the control.
    pressedControl = -1;
    return Outcome::control;
}

SceneController::Outcome SceneController::doubleClick (const Ray& ray)
{
    if (const auto id = pick (ray); id >= 0)
    {
        interaction->controlDoubleClicked (id);
        return Outcome::control;
    }
    if (interaction != nullptr && interaction->backgroundDoubleClicked())
        return Outcome::none;
    return Outcome::flyHome;
}

SceneController::Outcome SceneController::wheel (const Ray& ray, float deltaY)
{
    if (const auto id = pick (ray); id >= 0 && interaction->controlTakesWheel (id))
    {
        interaction->controlWheel (id, deltaY);
        return Outcome::control;
    }
    requested = zoomed (deltaY);
    return Outcome::camera;
}

bool SceneController::hover (const Ray& ray)
{
    const auto id = pick (ray);
    if (id == hoveredControl)
        return false;
    hoveredControl = id;
    return true;
}
} // namespace nq::plugins::ui3d
