/*
 * Answers questions about a circuit scene that is already built, and recolours its nodes for
 * selection and activity. Both effects share one emissive value per node: activity overwrites it
 * and selection adds a fixed tint, so each has to account for what the other left there. The spots
 * tie part ids to node ranges and pick spheres, and highlighting, close framing and picking all
 * search that list. Nodes are changed in place; the boolean results tell the caller whether the
 * selection or a shown step changed.
 */
#include "nq/ampsim/ui3d/CircuitScene.h"

#include "nq/plugins/ui3d/MeshGenerators.h"
#include "nq/plugins/ui3d/Materials.h"

#include <cmath>

namespace nq::ampsim::ui3d
{
namespace
{
using plugins::ui3d::Vec3;

constexpr Vec3 selectionTint { CircuitScene::selectionGlow[0], CircuitScene::selectionGlow[1],
                               CircuitScene::selectionGlow[2] };

// Decides which nodes take the highlight. Adding and removing the tint both ask it, so a node's
// opacity must not cross this limit while its part is selected, or the emission would not return
// to its former value.
bool isOpaque (const plugins::ui3d::Node& node) { return node.material.opacity >= 0.999f; }

// Rounds to the nearest step and clamps values outside 0 to 1: 0.47 in 10 steps gives 4.7 and so
// step 5.
int stepOf (float value, int steps)
{
    if (value < 0.0f)
        return 0;
    if (value > 1.0f)
        return steps;
    return static_cast<int> (std::nearbyint (value * static_cast<float> (steps)));
}
} // namespace

Vec3 CircuitScene::netColour (Net net) noexcept
{
    // Without a default label a compiler can warn when a net is added that has no colour; none and
    // unlisted values reach the return below.
    switch (net)
    {
        case Net::plate: return { 0.03f, 0.13f, 0.62f };
        case Net::grid: return { 0.04f, 0.36f, 0.08f };
        case Net::cathode: return { 0.62f, 0.62f, 0.58f };
        case Net::screen: return { 0.75f, 0.24f, 0.02f };
        case Net::supply: return { 0.55f, 0.02f, 0.02f };
        case Net::ground: return { 0.85f, 0.42f, 0.22f };
        case Net::signalIn:
        case Net::signalOut: return { 0.62f, 0.47f, 0.06f };
        case Net::none: break;
    }
    return {};
}

plugins::ui3d::Piece CircuitScene::wire (const std::vector<Vec3>& path, Vec3 colour, float radius)
{
    plugins::ui3d::Piece piece;
    piece.mesh = std::make_shared<const plugins::ui3d::MeshData> (plugins::ui3d::mesh::tube (path, radius, 8));
    piece.material = plugins::ui3d::materials::plastic (colour, 0.8f);
    piece.material.surface = plugins::ui3d::Surface::cloth;
    piece.material.surfaceScale = 0.12f;
    return piece;
}

bool CircuitScene::isSelectedNode (int node) const noexcept
{
    if (selectedId.isEmpty())
        return false;
    for (const auto& spot : spots)
        if (spot.id == selectedId && node >= spot.firstNode && node < spot.firstNode + spot.nodeCount)
            return true;
    return false;
}

bool CircuitScene::setSelected (const juce::String& partId)
{
    if (partId == selectedId)
        return false;
    const auto tint = [this] (const juce::String& id, float sign)
    {
        if (id.isEmpty())
            return;
        for (const auto& spot : spots)
            if (spot.id == id)
                for (int i = spot.firstNode; i < spot.firstNode + spot.nodeCount; ++i)
                    if (i >= 0 && i < static_cast<int> (scene.nodes.size()))
                    {
                        auto& node = scene.nodes[static_cast<size_t> (i)];
                        if (isOpaque (node))
                            node.material.emissive += selectionTint * sign;
                    }
    };
    // The old tint has to go while selectedId still names the old part. An unknown id is stored as
    // well, but tints nothing.
    tint (selectedId, -1.0f);
    selectedId = partId;
    tint (selectedId, 1.0f);
    return true;
}

bool CircuitScene::setActivity (const CircuitActivity& activity)
{
    bool changed = false;
    const auto nodeCount = static_cast<int> (scene.nodes.size());
    // Activity writes absolute emission; a selected part keeps its highlight on top of it, so
    // that deselecting later takes away exactly what selecting added.
    const auto write = [&] (int index, Vec3 emissive)
    {
        if (index < 0 || index >= nodeCount)
            return;
        auto& node = scene.nodes[static_cast<size_t> (index)];
        node.material.emissive = isOpaque (node) && isSelectedNode (index) ? emissive + selectionTint : emissive;
    };
    for (const auto& link : glows)
    {
        int level = 0, drive = 0;
        const auto found = activity.sections.find (link.sectionId.toStdString());
        if (found != activity.sections.end())
        {
            level = stepOf (found->second.level, 10);
            drive = stepOf (found->second.drive, 5);
        }
        // The node numbers are part of the key so that two links of one section with different
        // nodes keep separate entries; with a shared one the second would look up to date and
        // never be written. A new entry starts at 0, 0, so a link at rest is not written on the
        // first call.
        const auto key = link.sectionId + juce::String (link.heaterNode) + ":" + juce::String (link.wireNode);
        auto& cached = glowCache.try_emplace (key, 0, 0).first->second;
        if (cached == std::pair { level, drive })
            continue;
        cached = { level, drive };
        changed = true;
        // The steps become fractions again, so the light matches the cached step exactly. The
        // heater keeps a base glow: level 0.5 gives the factor 1.2 + 2.0 = 3.2 and level 0 still
        // 1.2, while plate and wire add nothing at zero.
        const float h = static_cast<float> (level) / 10.0f, o = static_cast<float> (drive) / 5.0f;
        write (link.heaterNode, Vec3 { 1.0f, 0.36f, 0.07f } * (1.2f + 4.0f * h));
        write (link.plateNode, { 1.6f * o, 0.16f * o, 0.032f * o });
        write (link.wireNode, { 1.4f * h, 1.008f * h, 0.168f * h });
    }
    return changed;
}

plugins::ui3d::Framing CircuitScene::getFraming (bool steep) const noexcept
{
    // The front edge stays at z = 0.09 and each further row extends the board 0.27 backwards.
    // Three rows give D = 0.76 and a centre at z = -0.29.
    const float D = 0.22f + 0.27f * static_cast<float> (rowCount - 1);
    const float pitch = steep ? 1.15f : 0.85f;
    plugins::ui3d::Framing f;
    f.centre = { boardWidth / 2.0f, 0.015f, 0.09f - D / 2.0f };
    f.width = boardWidth + 0.05f;
    // Depth and an allowance of 0.1 for height, both foreshortened by the pitch: a steeper look
    // shows more of the depth and less of the height.
    f.height = D * std::sin (pitch) + 0.1f * std::cos (pitch);
    f.yaw = 0.0f;
    f.pitch = pitch;
    f.fieldOfView = 0.5235988f;
    f.margin = 1.05f;
    return f;
}

plugins::ui3d::Framing CircuitScene::getFramingFor (const juce::String& partId) const noexcept
{
    // Several spots can share an id; the first one is framed.
    for (const auto& spot : spots)
        if (spot.id == partId)
        {
            plugins::ui3d::Framing f;
            f.centre = spot.centre;
            f.width = 0.16f;
            f.height = 0.1f;
            f.yaw = 0.25f;
            f.pitch = 0.62f;
            f.fieldOfView = 0.5235988f;
            f.margin = 1.08f;
            return f;
        }
    return getFraming (false);
}

plugins::ui3d::CameraLimits CircuitScene::getCameraLimits() const noexcept
{
    plugins::ui3d::CameraLimits limits;
    limits.minDistance = 0.06f;
    limits.maxDistance = 4.0f;
    limits.minPitch = 0.10471976f;
    limits.maxPitch = 1.5533431f;
    limits.minYaw = -1.4835298f;
    limits.maxYaw = 1.4835298f;
    // The back limit is the back edge that getFraming implies, 0.09 - D, so it has to follow the
    // same row spacing.
    limits.minTarget = { -0.05f, 0.0f, -0.13f - 0.27f * static_cast<float> (rowCount - 1) };
    limits.maxTarget = { boardWidth + 0.05f, 0.12f, 0.09f };
    return limits;
}

juce::String CircuitScene::componentAt (const plugins::ui3d::Ray& ray) const
{
    float best = 1.0e9f;
    const ComponentSpot* hit = nullptr;
    for (const auto& spot : spots)
    {
        // Distance along the ray to its point nearest the centre, which holds for a direction of
        // unit length. A centre behind the origin gives t <= 0 and is skipped.
        const float t = plugins::ui3d::dot (spot.centre - ray.origin, ray.direction);
        if (t <= 0.0f || t >= best)
            continue;
        if (plugins::ui3d::length (ray.origin + ray.direction * t - spot.centre) <= spot.radius)
        {
            best = t;
            hit = &spot;
        }
    }
    return hit != nullptr ? hit->id : juce::String();
}

bool CircuitScene::getComponentPosition (const juce::String& partId, Vec3& out) const
{
    // With an unknown id, out keeps its old value.
    for (const auto& spot : spots)
        if (spot.id == partId)
        {
            out = spot.centre;
            return true;
        }
    return false;
}
} // namespace nq::ampsim::ui3d
