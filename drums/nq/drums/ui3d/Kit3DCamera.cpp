// The 3D studio's camera: preset framings, the room fit, the constraint every camera passes
// through, wheel zoom, the button row and the projection.
#include "nq/drums/ui3d/Kit3DView.h"

#include <cmath>

namespace nq::drums::ui3d
{
namespace
{
constexpr float halfTurn = juce::MathConstants<float>::pi;
constexpr float deg30 = 0.5235988f;

struct Box
{
    Vec3 low, high;
    bool contains (Vec3 p) const noexcept
    {
        return p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y && p.z >= low.z && p.z <= high.z;
    }
};

/** The room less a margin at the walls, the floor and (more) the ceiling: where the eye may be. */
Box innerRoom (const Scene& kit) noexcept
{
    return { { kit.roomLow.x + 0.15f, kit.roomLow.y + 0.05f, kit.roomLow.z + 0.15f },
             { kit.roomHigh.x - 0.15f, kit.roomHigh.y - 0.25f, kit.roomHigh.z - 0.15f } };
}

float lengthOf (Vec3 v) noexcept { return std::sqrt (v.x * v.x + v.y * v.y + v.z * v.z); }
} // namespace

Kit3DView::Orbit Kit3DView::roomOrbit (const Scene& kit) noexcept
{
    Orbit o;
    const float depth = kit.roomHigh.z - kit.roomLow.z;
    const float width = kit.roomHigh.x - kit.roomLow.x;
    const float m = std::max (depth, width);
    o.distance = m > 14.0f ? 13.3f : 0.95f * m;
    o.target = { 0.0f, std::min (0.3f * (kit.roomHigh.y - kit.roomLow.y), 1.1f),
                 kit.boundsCentre.z + std::min (0.22f * depth, 1.6f) };
    o.yaw = 0.5585054f;
    o.pitch = 0.4188790f;
    o.fieldOfView = 0.8028514f;
    const auto inner = innerRoom (kit);
    const Vec3 direction { 0.48410532f, 0.40673664f, 0.77473044f };
    for (int round = 0; round < 120; ++round)
    {
        if (inner.contains (o.target + o.distance * direction))
            break;
        o.distance *= 0.97f;
    }
    return o;
}

Kit3DView::Orbit Kit3DView::orbitFor (CameraPreset preset) const noexcept
{
    const Scene* kit = kitScene.get();
    const Vec3 c = kit != nullptr ? kit->boundsCentre : Vec3 { 0.0f, 0.7f, 0.3f };
    Orbit o { c, 0.0f, 0.2f, 3.0f, 0.5934120f };
    const bool kick = selected == Piece::kick;
    switch (preset)
    {
        case CameraPreset::overview:
            o.target = { c.x, 0.78f, c.z };
            o.yaw = 0.4712389f;
            o.pitch = 0.2617994f;
            o.fieldOfView = deg30;
            break;
        case CameraPreset::drummer:
            if (kit != nullptr)
            {
                o.target = { c.x, 0.62f, c.z + 0.12f };
                const Vec3 e = kit->drummerEye;
                const float d = lengthOf (e - o.target);
                o.yaw = std::atan2 (e.x - o.target.x, e.z - o.target.z);
                o.pitch = std::asin (std::clamp (d > 0.0f ? (e.y - 0.62f) / d : 0.0f, -1.0f, 1.0f));
                o.distance = d;
            }
            else
            {
                o.target = { 0.0f, 0.62f, 0.42f };
                o.yaw = halfTurn;
                o.pitch = std::asin (0.642779f);
                o.distance = 1.1356937f;
            }
            o.fieldOfView = 1.0122910f;
            break;
        case CameraPreset::front:
            o.target = c;
            o.yaw = 0.0f;
            o.pitch = 0.0872665f;
            o.distance = 3.6f;
            o.fieldOfView = deg30;
            break;
        case CameraPreset::top:
            o.target = { c.x, 0.5f, c.z };
            o.yaw = 0.0f;
            o.pitch = 1.5009831f;
            o.distance = 2.6f;
            o.fieldOfView = 0.8377581f;
            break;
        case CameraPreset::detail:
        {
            const PieceShape s = kit != nullptr ? kit->pieces[static_cast<std::size_t> (selected)] : PieceShape {};
            const Vec3 e = kit != nullptr ? kit->drummerEye : Vec3 { 0.0f, 0.0f, -0.4f };
            o.target = s.centre - (0.3f * s.depth) * s.axis;
            const float u = s.centre.x >= 0.0f ? 0.35f : -0.35f;
            o.yaw = kick ? 0.5585054f : std::atan2 (e.x - s.centre.x + u, e.z - s.centre.z - 0.25f);
            o.pitch = kick ? 0.2094395f : 0.5934120f;
            o.distance = 0.42f + 3.6f * s.radius;
            o.fieldOfView = deg30;
            break;
        }
        case CameraPreset::room:
            if (kit != nullptr)
                o = roomOrbit (*kit);
            break;
    }
    return o;
}

void Kit3DView::constrain (Orbit& o) const noexcept
{
    o.pitch = std::clamp (o.pitch, -0.0698132f, 1.5358899f);
    const Scene* kit = kitScene.get();
    if (kit == nullptr)
    {
        o.distance = std::clamp (o.distance, 0.28f, 6.5f);
        return;
    }
    const float diagonal = lengthOf (kit->roomHigh - kit->roomLow);
    const float limit = 0.6f * diagonal > 6.5f ? 0.6f * diagonal : 6.5f;
    o.distance = std::clamp (o.distance, 0.28f, limit);
    const auto inner = innerRoom (*kit);
    o.target.x = std::min (std::max (o.target.x, inner.low.x), inner.high.x);
    o.target.y = std::min (std::max (o.target.y, inner.low.y), inner.high.y);
    o.target.z = std::min (std::max (o.target.z, inner.low.z), inner.high.z);
    for (int round = 0; round < 90; ++round)
    {
        if (inner.contains (o.eye()))
            break;
        o.distance *= 0.965f;
    }
}

void Kit3DView::setCameraPreset (CameraPreset preset, bool animate)
{
    cameraPreset = preset;
    auto goal = orbitFor (preset);
    constrain (goal);
    camera.glideTo (goal, animate);
    needsPublish = true;
    updateButtons();
    if (onViewChanged)
        onViewChanged();
}

void Kit3DView::setSelected (Piece piece)
{
    if (piece == selected)
        return;
    selected = piece;
    needsPublish = true;
    if (cameraPreset == CameraPreset::detail && !camera.isFree())
        setCameraPreset (CameraPreset::detail, true);
}

void Kit3DView::setQuality (plugins::ui3d::Quality)
{
    // Whatever is asked for, the studio renders at medium: its shader is tuned for it.
    if (quality == plugins::ui3d::Quality::medium)
        return;
    quality = plugins::ui3d::Quality::medium;
    sceneView.setQuality (quality);
    sharedValid = false;
    needsPublish = true;
    updateButtons();
    if (onViewChanged)
        onViewChanged();
}

void Kit3DView::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    auto next = camera.getOrbit();
    next.distance *= std::exp (-1.4f * wheel.deltaY);
    constrain (next);
    camera.takeOver();
    camera.setOrbit (next);
    updateButtons();
    pushCamera();
}

void Kit3DView::updateButtons() { buttons.light (static_cast<int> (cameraPreset), camera.isFree(), quality); }

void Kit3DView::layoutButtons() { buttons.layout (getWidth(), getHeight()); }

void Kit3DView::resized()
{
    sceneView.setBounds (getLocalBounds());
    layoutButtons();
    docked.layout (getWidth());
    needsPublish = true;
}

void Kit3DView::visibilityChanged()
{
    needsPublish = true;
    lastTickSeconds = 0.0;
}

void Kit3DView::paint (juce::Graphics&) {}

plugins::ui3d::Mat4 Kit3DView::projectionMatrix() const noexcept
{
    const float f = 1.0f / std::tan (camera.getOrbit().fieldOfView / 2.0f);
    const float w = getWidth() > 0 ? static_cast<float> (getWidth()) : 1.0f;
    const float h = getHeight() > 0 ? static_cast<float> (getHeight()) : 1.0f;
    plugins::ui3d::Mat4 m;
    std::fill (std::begin (m.m), std::end (m.m), 0.0f);
    m.m[0] = f / (w / h);
    m.m[5] = f;
    m.m[10] = -1.0033389f;
    m.m[11] = -1.0f;
    m.m[14] = -0.1001669f;
    return m;
}

plugins::ui3d::OrbitCamera Kit3DView::toCamera (const Orbit& o) noexcept { return o; }
} // namespace nq::drums::ui3d
