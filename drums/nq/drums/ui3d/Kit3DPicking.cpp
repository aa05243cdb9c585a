// What lies under the pointer in the 3D studio: rays, piece hits and their zones, screen points,
// microphone poses and picking, and the hover state.
#include "nq/drums/ui3d/Kit3DView.h"

#include "nq/drums/processor/ParameterIds.h"

#include "nq/plugins/i18n/Format.h"

#include <cmath>

namespace nq::drums::ui3d
{
namespace
{
using plugins::ui3d::normalise;

/** The horizontal direction from the drummer to the piece, at right angles to its axis. */
Vec3 outwards (const PieceShape& s, Vec3 drummerEye) noexcept
{
    const Vec3 v { s.centre.x - drummerEye.x, 0.0f, s.centre.z - drummerEye.z };
    const Vec3 out = v - plugins::ui3d::dot (v, s.axis) * s.axis;
    return plugins::ui3d::length (out) > 1e-4f ? out / plugins::ui3d::length (out) : Vec3 { 0.0f, 0.0f, 1.0f };
}

struct Basis
{
    Vec3 eye, forward, right, up;
};

Basis basisOf (const Kit3DView::Orbit& orbit) noexcept
{
    Basis b;
    b.eye = orbit.eye();
    b.forward = normalise (orbit.target - b.eye);
    b.right = normalise (plugins::ui3d::cross (b.forward, { 0.0f, 1.0f, 0.0f }));
    b.up = plugins::ui3d::cross (b.right, b.forward);
    return b;
}
} // namespace

float Kit3DView::value (Piece piece, const char* name) const
{
    if (auto* raw = state.getRawParameterValue (parameterIds::piece (piece, name)))
        return raw->load();
    return 0.0f;
}

plugins::ui3d::Ray Kit3DView::rayThrough (juce::Point<float> p) const noexcept
{
    const auto& orbit = camera.getOrbit();
    const auto b = basisOf (orbit);
    const float w = getWidth() > 0 ? static_cast<float> (getWidth()) : 1.0f;
    const float h = getHeight() > 0 ? static_cast<float> (getHeight()) : 1.0f;
    const float q = std::tan (orbit.fieldOfView / 2.0f);
    const float sx = (2.0f * p.x / w - 1.0f) * q * (w / h);
    const float sy = (1.0f - 2.0f * p.y / h) * q;
    return { b.eye, normalise (b.forward + sx * b.right + sy * b.up) };
}

std::optional<Kit3DView::Hit> Kit3DView::hitAt (juce::Point<float> point) const noexcept
{
    if (kitScene == nullptr)
        return std::nullopt;
    const auto ray = rayThrough (point);
    const Vec3 o = ray.origin, d = ray.direction;
    std::optional<Hit> best;
    const auto consider = [&best] (Piece piece, int surface, float radial, float axial, float t)
    {
        if (!best || t < best->distance)
            best = Hit { piece, surface, radial, axial, t };
    };
    for (const Piece piece : allPieces)
    {
        const auto& s = kitScene->pieces[static_cast<std::size_t> (piece)];
        if (!s.present)
            continue;
        const Vec3 a = s.axis;
        const float dn = plugins::ui3d::dot (d, a);
        const Vec3 dPerp = d - dn * a;
        const Vec3 oc = o - s.centre;
        const float h = plugins::ui3d::dot (oc, a);
        const Vec3 oPerp = oc - h * a;
        if (std::abs (dn) > 1e-6f)
        {
            for (const auto& [surface, plane] : { std::pair { 0, 0.0f }, std::pair { 2, -s.depth } })
            {
                const float t = (plane - h) / dn;
                const float rho = plugins::ui3d::length (oPerp + t * dPerp);
                if (rho <= s.radius && t > 0.0f)
                    consider (piece, surface, rho / s.radius, plane, t);
            }
        }
        const float qa = plugins::ui3d::dot (dPerp, dPerp);
        if (qa > 1e-9f)
        {
            const float qb = 2.0f * plugins::ui3d::dot (dPerp, oPerp);
            const float disc = qb * qb - 4.0f * qa * (plugins::ui3d::dot (oPerp, oPerp) - s.radius * s.radius);
            if (disc >= 0.0f)
            {
                const float t = (-qb - std::sqrt (disc)) / (2.0f * qa);
                const float z = h + dn * t;
                if (z <= 0.0f && z >= -s.depth && t > 0.0f)
                    consider (piece, 1, 1.0f, z, t);
            }
        }
    }
    return best;
}

std::optional<Piece> Kit3DView::pieceAt (juce::Point<float> point) const noexcept
{
    if (const auto hit = hitAt (point))
        return hit->piece;
    return std::nullopt;
}

std::optional<Zone> Kit3DView::zoneFor (const Hit& hit, juce::ModifierKeys mods) const noexcept
{
    const auto family = pieceInfo (hit.piece).family;
    const bool right = mods.isRightButtonDown();
    const bool shift = mods.isShiftDown();
    const auto find = [&hit] (Articulation a, float position = -2.0f, float openness = -2.0f)
    { return findZone (hit.piece, a, position, openness); };
    const bool face = hit.surface != 1;
    switch (family)
    {
        case Family::kick: return find (right ? Articulation::press : Articulation::hit);
        case Family::snare:
        case Family::tom:
            if (hit.surface == 0)
            {
                if (hit.radial > 0.9f)
                    return find (Articulation::rimshot);
                return find (Articulation::hit, hit.radial < 0.35f ? 0.12f : hit.radial < 0.7f ? 0.45f : 0.8f);
            }
            if (family == Family::tom)
                return find (Articulation::rimshot);
            return find (shift ? Articulation::hoop : Articulation::crossStick);
        case Family::hihat:
        {
            const float travel =
                kitScene != nullptr ? kitScene->pieces[static_cast<std::size_t> (hit.piece)].travel : 0.0f;
            if (hit.surface == 2 || (hit.surface == 1 && hit.axial < -0.6f * travel))
                return find (Articulation::pedal);
            if (shift)
                return find (Articulation::open, -2.0f, mods.isCtrlDown() ? 0.45f : 1.0f);
            if (hit.surface == 0)
                return find (hit.radial > 0.85f ? Articulation::closedEdge : Articulation::closedTip);
            return find (Articulation::closedEdge);
        }
        case Family::cymbal:
            if (right)
                return find (Articulation::choke);
            if (hit.surface == 1 || hit.radial > 0.85f)
                return find (Articulation::edge);
            if (face && hit.radial < 0.22f)
                return find (Articulation::bell);
            return find (Articulation::hit, hit.radial);
        case Family::perc: return find (right ? Articulation::muted : Articulation::hit);
    }
    return std::nullopt;
}

namespace
{
std::optional<juce::Point<float>> projectPoint (const Kit3DView& view, const Kit3DView::Orbit& orbit,
                                                Vec3 world) noexcept
{
    const auto viewMatrix = plugins::ui3d::Mat4::lookAt (orbit.eye(), orbit.target, { 0.0f, 1.0f, 0.0f });
    const auto clip = view.projectionMatrix() * viewMatrix;
    const float x = clip.m[0] * world.x + clip.m[4] * world.y + clip.m[8] * world.z + clip.m[12];
    const float y = clip.m[1] * world.x + clip.m[5] * world.y + clip.m[9] * world.z + clip.m[13];
    const float w = clip.m[3] * world.x + clip.m[7] * world.y + clip.m[11] * world.z + clip.m[15];
    if (!(w > 1e-4f))
        return std::nullopt;
    return juce::Point<float> ((0.5f + 0.5f * x / w) * static_cast<float> (view.getWidth()),
                               (0.5f - 0.5f * y / w) * static_cast<float> (view.getHeight()));
}
} // namespace

std::optional<juce::Point<float>> Kit3DView::getPiecePosition (Piece piece) const noexcept
{
    if (kitScene == nullptr || !kitScene->pieces[static_cast<std::size_t> (piece)].present)
        return std::nullopt;
    return projectPoint (*this, camera.getOrbit(), kitScene->pieces[static_cast<std::size_t> (piece)].centre);
}

std::optional<juce::Point<float>> Kit3DView::getMicPosition (int slot) const noexcept
{
    const auto pose = micPose (slot);
    if (!pose.valid)
        return std::nullopt;
    return projectPoint (*this, camera.getOrbit(), pose.position + 0.05f * pose.direction);
}

MicPose Kit3DView::micPose (int slot) const noexcept
{
    return kitScene != nullptr ? micPose (slot, *kitScene) : MicPose {};
}

MicPose Kit3DView::micPose (int slot, const Scene& kit) const noexcept
{
    const auto raw = [this] (const juce::String& id, float fallback)
    {
        auto* value = state.getRawParameterValue (id);
        return value != nullptr ? value->load() : fallback;
    };
    const auto shapeOf = [&kit] (Piece p) -> const PieceShape& { return kit.pieces[static_cast<std::size_t> (p)]; };
    MicPose pose;
    if (slot >= 0 && slot < pieceCount)
    {
        const auto piece = static_cast<Piece> (slot);
        const auto& s = shapeOf (piece);
        if (!s.present)
            return {};
        const float d = raw (parameterIds::piece (piece, "micDistance"), 10.0f) / 100.0f;
        if (piece == Piece::kick)
            pose = { s.centre - (d + s.depth) * s.axis, -s.axis, true };
        else
        {
            const Vec3 out = outwards (s, kit.drummerEye);
            const float m = raw (parameterIds::piece (piece, "micPosition"), 0.7f);
            pose = { s.centre + d * s.axis + (m * s.radius) * out, normalise (0.6f * s.axis + 0.8f * out), true };
        }
        return pose;
    }
    if (slot == 12)
    {
        const auto& s = shapeOf (Piece::kick);
        if (!s.present)
            return {};
        return { s.centre - (0.45f + s.depth) * s.axis + Vec3 { 0.16f, 0.04f, 0.0f }, -s.axis, true };
    }
    if (slot == 13)
    {
        const auto& s = shapeOf (Piece::snare);
        if (!s.present)
            return {};
        const Vec3 out = outwards (s, kit.drummerEye);
        return { s.centre - (0.06f + s.depth) * s.axis + (0.45f * s.radius) * out,
                 normalise (0.85f * out - 0.55f * s.axis), true };
    }
    if (slot == 14 || slot == 15)
    {
        const int pattern = stills.getThumbnailPattern() >= 0
                                ? stills.getThumbnailPattern()
                                : static_cast<int> (std::lround (raw ("oh.pattern", 0.0f)));
        const float spacing = pattern == 0 ? raw ("oh.spacing", 0.9f) : pattern == 1 ? 0.05f : 0.17f;
        const bool left = slot == 14;
        const float x = kit.boundsCentre.x + (left ? -0.5f : 0.5f) * spacing;
        const float y = std::min (kit.roomHigh.y - 0.25f, raw ("oh.height", 0.9f) + 1.15f);
        Vec3 direction { 0.0f, 1.0f, 0.0f };
        if (pattern == 1)
            direction = { left ? -0.7071068f : 0.7071068f, 0.7071068f, 0.0f };
        else if (pattern != 0)
            direction = { left ? 0.8191521f : -0.8191521f, 0.5735765f, 0.0f };
        return { { x, y, kit.boundsCentre.z }, direction, true };
    }
    if (slot == 16 || slot == 17)
    {
        const float x = kit.boundsCentre.x + (slot == 16 ? -0.45f : 0.45f);
        const float z = std::min (kit.roomHigh.z - 0.3f, kit.boundsCentre.z + raw ("room.distance", 3.5f));
        return { { x, 1.45f, z }, { 0.0f, 0.0f, 1.0f }, true };
    }
    return {};
}

int Kit3DView::micAt (juce::Point<float> point) const noexcept
{
    if (kitScene == nullptr)
        return -1;
    const auto ray = rayThrough (point);
    int best = -1;
    float bestT = 0.0f;
    for (int slot = 0; slot < 18; ++slot)
    {
        const auto pose = micPose (slot);
        if (!pose.valid)
            continue;
        const Vec3 p = pose.position + 0.05f * pose.direction;
        const float t = plugins::ui3d::dot (p - ray.origin, ray.direction);
        const float reach = (slot < 14 ? 0.055f : 0.08f) + 0.012f * t;
        if (t > 0.0f && plugins::ui3d::length (p - (ray.origin + t * ray.direction)) <= reach &&
            (best < 0 || t < bestT))
        {
            best = slot;
            bestT = t;
        }
    }
    return best;
}

juce::String Kit3DView::micName (int slot) const
{
    if (slot == 16 || slot == 17)
        return juce::translate ("Room microphones");
    if (slot == 14 || slot == 15)
        return juce::translate ("Overheads");
    juce::String piece;
    if (slot == 12 || slot == 13)
        piece = juce::translate (channelName (slot == 12 ? Channel::kickOut : Channel::snareBottom));
    else if (slot >= 0 && slot < pieceCount)
        piece = juce::translate (pieceInfo (static_cast<Piece> (slot)).name);
    else
        return {};
    return plugins::i18n::format (juce::translate ("{piece} microphone"), { { "piece", piece } });
}

juce::RangedAudioParameter* Kit3DView::micDragParameter (int slot) const
{
    if (slot == 16 || slot == 17)
        return state.getParameter ("room.distance");
    if (slot == 14 || slot == 15)
        return state.getParameter ("oh.height");
    if (slot >= 0 && slot < pieceCount)
        return state.getParameter (parameterIds::piece (static_cast<Piece> (slot), "micDistance"));
    return nullptr;
}

void Kit3DView::mouseDown (const juce::MouseEvent& event)
{
    camera.press();
    pointer.press (event.position,
                   event.mods.isLeftButtonDown() && !event.mods.isRightButtonDown() ? micAt (event.position) : -1);
}

void Kit3DView::mouseMove (const juce::MouseEvent& event)
{
    const int m = micAt (event.position);
    if (pointer.hoverMicrophone (m))
    {
        needsPublish = true;
        setMouseCursor (m >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
        if (m >= 0)
            setTooltip (plugins::i18n::format (juce::translate ("{mic}: click to set up, drag up or down to move it"),
                                               { { "mic", micName (m) } }));
        else
            setTooltip ({});
    }
    if (pointer.getHoverMic() >= 0)
        return;

    const auto hit = hitAt (event.position);
    const auto zone = hit ? zoneFor (*hit, event.mods) : std::nullopt;
    const std::optional<Piece> piece = hit ? std::optional<Piece> (hit->piece) : std::nullopt;
    const int note = zone ? zone->note : -1;
    if (!pointer.hoverPiece (piece, note))
        return;
    needsPublish = true;
    if (zone)
        setTooltip (
            plugins::i18n::format (juce::translate ("{piece}: {zone} (note {note}) - click plays this spot; Alt quiet, "
                                                    "right-click mutes, hi-hat: Shift open, +Ctrl half"),
                                   { { "piece", juce::translate (pieceInfo (hit->piece).name) },
                                     { "zone", juce::translate (zone->name) },
                                     { "note", juce::String (note) } }));
    else
        setTooltip ({});
}

void Kit3DView::mouseExit (const juce::MouseEvent&)
{
    if (pointer.leave())
        needsPublish = true;
}

void Kit3DView::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto hit = hitAt (event.position);
    if (!hit)
        return;
    selected = hit->piece;
    if (onPieceSelected)
        onPieceSelected (hit->piece);
    setCameraPreset (CameraPreset::detail, true);
}

void Kit3DView::closeDock()
{
    if (docked.close())
        needsPublish = true;
}
} // namespace nq::drums::ui3d
