/*
 * Places the jacks and mic handles of the laid-out items, strings cables between the jacks and
 * finds which of them a ray points at. placePorts must run after the layout and before
 * routeCables, which looks up its jacks by item, name and direction. Both rebuild their lists from
 * nothing, so indices from portAt, cableAt and micAt last only until the next rebuild. The setters
 * at the end hold what the markers show, and recompose them on a change.
 */
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/ui3d/room/RoomScene.h"

namespace nq::ampsim::ui3d
{
using plugins::ui3d::dot;

namespace
{
constexpr float cableRadius = 0.0036f; // a cable lying on the floor
} // namespace

void RoomScene::placePorts()
{
    ports.clear();
    micHandles.clear();
    for (size_t index = 0; index < items.size(); ++index)
    {
        const auto& item = *items[index];
        const auto m = item.placement();
        // h is the top of the bounds, not a difference like w and d, so heights below count from
        // the item's own zero.
        const auto w = item.boundsMax.x - item.boundsMin.x, d = item.boundsMax.z - item.boundsMin.z,
                   h = item.boundsMax.y;
        // Takes position and facing in the item's axes and stores them in the room's. The name
        // must match the port name in a routing edge exactly, or routeCables leaves that cable
        // out.
        const auto addPort = [&] (const char* name, bool isInput, Vec3 p, Vec3 f)
        {
            Port port;
            port.item = (int)index;
            port.name = name;
            port.isInput = isInput;
            port.position = m.transformPoint (p);
            port.facing = plugins::ui3d::normalise (m.transformDirection (f), { 0.0f, 1.0f, 0.0f });
            const auto ff = port.facing;
            // The lead starts 5 cm straight out of the jack and leads down to the floor, so a
            // cable clears the housing before it turns.
            const auto p0 = port.position + ff * 0.05f;
            if (item.inRack)
                port.lead = { p0,
                              { p0.x + 0.05f * ff.x, 0.5f * p0.y, p0.z + 0.05f * ff.z },
                              { p0.x + 0.12f * ff.x, cableRadius, p0.z + 0.12f * ff.z } };
            else if (port.position.y > 0.2f)
                port.lead = { p0,
                              { p0.x + 0.05f * ff.x, 0.55f * p0.y, p0.z + 0.05f * ff.z },
                              { p0.x + 0.1f * ff.x, cableRadius, p0.z + 0.1f * ff.z + 0.06f } };
            else
                port.lead = { p0, { p0.x + 0.07f * ff.x, cableRadius, p0.z + 0.07f * ff.z } };
            ports.push_back (std::move (port));
        };

        if (item.inRack)
        {
            // A racked item is tilted a quarter turn, so its own -y points out of the back of the
            // rack. The rack body ends 0.401 behind its origin, and -0.41 puts the jack just
            // outside it.
            const auto jack = [&] (const char* name, bool isInput, float x) {
                addPort (name, isInput, { x * w, -0.41f, 0.0f }, { 0.0f, -1.0f, 0.0f });
            };
            switch (item.kind)
            {
                case Kind::input: jack ("out", false, 0.3f); break;
                case Kind::output: jack ("in", true, -0.3f); break;
                case Kind::split:
                    jack ("in", true, -0.3f);
                    jack ("a", false, 0.2f);
                    jack ("b", false, 0.36f);
                    break;
                case Kind::mix:
                    jack ("a", true, -0.36f);
                    jack ("b", true, -0.2f);
                    jack ("out", false, 0.3f);
                    break;
                default:
                    jack ("in", true, -0.3f);
                    jack ("out", false, 0.3f);
                    break;
            }
            // The jack places below are meant for items standing upright and would be wrong for a
            // tilted one.
            continue;
        }

        const Vec3 left { -1.0f, 0.0f, 0.0f }, right { 1.0f, 0.0f, 0.0f }, front { 0.0f, 0.0f, 1.0f };
        // Side jacks sit 12 mm outside the housing.
        const auto side = w / 2 + 0.012f;
        switch (item.kind)
        {
            case Kind::input: addPort ("out", false, { side, h / 2, 0.0f }, right); break;
            case Kind::output: addPort ("in", true, { -side, h / 2, 0.0f }, left); break;
            case Kind::amp:
                // The input is at the height of the control panel, or at half height when there is
                // no device to ask.
                addPort ("in", true,
                         { item.boundsMin.x + 0.05f, item.device != nullptr ? item.device->getPanelCentre().y : h / 2,
                           item.boundsMax.z },
                         front);
                addPort ("out", false, { item.boundsMax.x, item.boundsMin.y + 0.07f, 0.0f }, right);
                break;
            case Kind::cab:
            {
                // Both jacks sit around the cab's own jack position, 6 cm to either side and 3 cm
                // in front of it.
                const auto c = item.cabJack;
                addPort ("in", true, { c.x - 0.06f, c.y, c.z + 0.03f }, front);
                addPort ("out", false, { c.x + 0.06f, c.y, c.z + 0.03f }, front);
                if (item.studio != nullptr)
                {
                    // Slots 0 and 1 are the two close mics, with the handle 7 cm in front of the
                    // mic.
                    for (int slot = 0; slot < 2; ++slot)
                        micHandles.push_back ({ (int)index, slot,
                                                m.transformPoint (item.studio->micPositions[(size_t)slot] +
                                                                  Vec3 { 0.0f, 0.0f, 0.07f }) });
                    // Slot 2 is the room mic, which has a handle only while it is enabled: 1.5
                    // above the cab's zero and roomDistance in front.
                    if (item.studioState.roomEnabled)
                        micHandles.push_back (
                            { (int)index, 2, m.transformPoint ({ 0.0f, 1.5f, item.studioState.roomDistance }) });
                }
                break;
            }
            case Kind::split:
                addPort ("in", true, { -side, h / 2, 0.0f }, left);
                // The branches leave at different depths, a behind b, so their cables don't start
                // in the same place. The mix mirrors this on its left side.
                addPort ("a", false, { side, h / 2, -0.22f * d }, right);
                addPort ("b", false, { side, h / 2, 0.22f * d }, right);
                break;
            case Kind::mix:
                addPort ("a", true, { -side, h / 2, -0.22f * d }, left);
                addPort ("b", true, { -side, h / 2, 0.22f * d }, left);
                addPort ("out", false, { side, h / 2, 0.0f }, right);
                break;
            default:
            {
                const auto z = item.kind == Kind::effect && item.device != nullptr ? -0.18f * d : 0.0f;
                addPort ("in", true, { -side, h / 2, z }, left);
                addPort ("out", false, { side, h / 2, z }, right);
                break;
            }
        }
    }
}

// Returns an index into ports, or -1 when no jack matches; routeCables relies on that to skip an
// edge.
int RoomScene::findPort (int item, const juce::String& name, bool isInput) const
{
    for (size_t i = 0; i < ports.size(); ++i)
        if (ports[i].item == item && ports[i].name == name && ports[i].isInput == isInput)
            return (int)i;
    return -1;
}

void RoomScene::routeCables()
{
    cables.clear();
    // Counts only the cables drawn, so a skipped edge doesn't shift the bends of those after it.
    int made = 0;
    for (const auto& edge : chain.getRoutingDocument().getEdges())
    {
        const auto a = findItem (edge.from), b = findItem (edge.to);
        const auto o = a < 0 ? -1 : findPort (a, edge.fromPort, false);
        const auto i = b < 0 ? -1 : findPort (b, edge.toPort, true);
        if (o < 0 || i < 0)
            continue;
        const auto& out = ports[(size_t)o];
        const auto& in = ports[(size_t)i];
        const auto aInRack = items[(size_t)a]->inRack;

        std::vector<Vec3> points;
        // Close neighbours on the same side of the rack boundary are joined directly, without
        // going down to the floor. Racked units of equal size, 0.48 wide, have their out and in
        // jacks about 0.30 apart in adjacent slots, which qualifies, and 0.34 apart with one slot
        // between, which doesn't.
        if (aInRack == items[(size_t)b]->inRack && plugins::ui3d::length (out.position - in.position) < 0.32f)
        {
            const auto lo = out.lead.front(), li = in.lead.front();
            // The middle hangs below the lower end but not under half the lower jack's height plus
            // a radius. For two floor jacks at 0.03 that is max (0.016, 0.0186) = 0.0186.
            const auto sag = juce::jmax (juce::jmin (lo.y, li.y) - (aInRack ? 0.05f : 0.014f),
                                         0.5f * juce::jmin (out.position.y, in.position.y) + cableRadius);
            points = { out.position, lo, { (lo.x + li.x) / 2, sag, (lo.z + li.z) / 2 }, li, in.position };
        }
        else
        {
            // A long cable follows the output's lead down, crosses the floor and climbs the
            // input's lead, which is added in reverse because it is stored from the jack outwards.
            points.push_back (out.position);
            points.insert (points.end(), out.lead.begin(), out.lead.end());
            const auto start = out.lead.back(), end = in.lead.back();
            const auto run = end - start;
            const auto runLength = plugins::ui3d::length (run);
            if (runLength > 0.25f)
            {
                // The bend goes sideways along the floor, at right angles to the run. A run with
                // no horizontal part has no such direction and takes straight up.
                const auto flat = std::sqrt (run.x * run.x + run.z * run.z);
                const Vec3 normal =
                    flat > 1e-12f ? Vec3 { run.z / flat, 0.0f, -run.x / flat } : Vec3 { 0.0f, 1.0f, 0.0f };
                // Bends of 0.05, 0.085 and 0.12 take turns, and odd cables bend to the other side,
                // so the pattern repeats after six and parallel cables spread out. Runs under 1 m
                // bend less in proportion: 0.12 over 0.5 m becomes 0.06.
                auto amplitude = 0.05f + 0.035f * (float)(made % 3);
                if (runLength < 1.0f)
                    amplitude *= runLength;
                if (made % 2 == 1)
                    amplitude = -amplitude;
                points.push_back (start + run * 0.33f + normal * amplitude);
                points.push_back (start + run * 0.67f + normal * (0.8f * amplitude));
            }
            points.insert (points.end(), in.lead.rbegin(), in.lead.rend());
            points.push_back (in.position);
        }

        Cable cable;
        cable.from = edge.from;
        cable.fromPort = edge.fromPort;
        cable.to = edge.to;
        cable.toPort = edge.toPort;
        cable.kind = chain.describeEdge (edge).channels;
        cable.path = smooth (points, 6);
        cables.push_back (std::move (cable));
        ++made;
    }
}

// Catmull-Rom curve through the given points: 5 points at 6 samples give 4 * 6 + 1 = 25. Fewer
// than three points, or no samples, return the input as it is.
std::vector<Vec3> RoomScene::smooth (const std::vector<Vec3>& points, int samples)
{
    const auto n = (int)points.size();
    if (n < 3 || samples < 1)
        return points;
    std::vector<Vec3> result;
    result.reserve ((size_t)((n - 1) * samples + 1));
    for (int s = 0; s < n - 1; ++s)
    {
        // The ends have no outer neighbour, so the end point itself is used twice.
        const auto p0 = points[(size_t)juce::jmax (s - 1, 0)], p1 = points[(size_t)s];
        const auto p2 = points[(size_t)juce::jmin (s + 1, n - 1)], p3 = points[(size_t)juce::jmin (s + 2, n - 1)];
        for (int j = 0; j < samples; ++j)
        {
            // t stops short of 1, because the next stretch adds that joint itself; the very last
            // point is added after the loop.
            const auto t = (float)j / (float)samples;
            auto p = (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * (t * t) +
                      (-p0 + p1 * 3.0f - p2 * 3.0f + p3) * (t * t * t)) *
                     0.5f;
            // The curve can swing below its points, so the samples are lifted to rest on the
            // floor.
            p.y = juce::jmax (p.y, cableRadius);
            result.push_back (p);
        }
    }
    result.push_back (points.back());
    return result;
}

int RoomScene::portAt (const Ray& ray, float radius, float growth) const
{
    int best = -1;
    float bestT = 0.0f;
    for (size_t i = 0; i < ports.size(); ++i)
    {
        // Aims at a spot 8 mm out of the jack rather than at its face.
        const auto c = ports[i].position + ports[i].facing * 0.008f;
        const auto t = dot (c - ray.origin, ray.direction);
        // The tolerance widens with distance, so far jacks stay easy to hit: radius 0.02 and
        // growth 0.01 allow 0.05 at 3 m. The direction must have unit length for t to be a
        // distance. Among several hits the nearest along the ray wins, not the best aimed.
        if (t > 0.0f && plugins::ui3d::length (ray.origin + ray.direction * t - c) <= radius + growth * t &&
            (best < 0 || t < bestT))
        {
            best = (int)i;
            bestT = t;
        }
    }
    return best;
}

int RoomScene::cableAt (const Ray& ray, float radius) const
{
    const auto o = ray.origin, d = ray.direction;
    const auto dd = dot (d, d);
    int best = -1;
    float bestT = 0.0f;
    for (size_t c = 0; c < cables.size(); ++c)
    {
        const auto& path = cables[c].path;
        for (size_t s = 0; s + 1 < path.size(); ++s)
        {
            const auto p = path[s], e = path[s + 1] - path[s];
            const auto ee = dot (e, e), ed = dot (e, d);
            const auto w = o - p;
            // Closest approach of the ray's line and one stretch of cable. den is near zero when
            // they are parallel or the stretch has no length; its start is used then.
            const auto den = ee * dd - ed * ed;
            auto u = den > 1e-9f ? (dot (e, w) * dd - ed * dot (d, w)) / den : 0.0f;
            u = juce::jlimit (0.0f, 1.0f, u);
            // Solved again for the limited u, as the first answer may have been beyond the end of
            // the stretch.
            const auto t = (ed * u - dot (d, w)) / dd;
            // A nearest point behind the origin counts as the origin itself.
            const auto tp = juce::jmax (t, 0.0f);
            if (plugins::ui3d::length (o + d * tp - (p + e * u)) <= radius + 0.006f * tp && (best < 0 || tp < bestT))
            {
                best = (int)c;
                bestT = tp;
            }
        }
    }
    return best;
}

int RoomScene::micAt (const Ray& ray) const
{
    int best = -1;
    float bestT = 0.0f;
    for (size_t i = 0; i < micHandles.size(); ++i)
    {
        const auto& handle = micHandles[i];
        const auto t = dot (handle.position - ray.origin, ray.direction);
        // The room mic has a much larger target: at 2 m it allows 0.376 against 0.091 for a close
        // mic. The result is an index into micHandles, not a slot.
        const auto reach = (handle.slot == 2 ? 0.36f : 0.075f) + 0.008f * t;
        if (t > 0.0f && plugins::ui3d::length (ray.origin + ray.direction * t - handle.position) <= reach &&
            (best < 0 || t < bestT))
        {
            best = (int)i;
            bestT = t;
        }
    }
    return best;
}

void RoomScene::setTargetCable (int cable)
{
    // Pointer moves within the same cable cost nothing, as the markers stay as they are.
    if (cable == targetCable)
        return;
    targetCable = cable;
    composeMarkers();
    notify (false);
}

void RoomScene::setPortsShown (int item, std::optional<bool> direction)
{
    if (item == portsShownItem && direction == portsDirection)
        return;
    portsShownItem = item;
    portsDirection = direction;
    composeMarkers();
    notify (false);
}

void RoomScene::setLooseCable (std::optional<std::pair<Vec3, Vec3>> ends)
{
    // Only none after none is skipped. New ends are not compared with the old ones, so a dragged
    // cable is redrawn on each call.
    if (!ends.has_value() && !looseCable.has_value())
        return;
    looseCable = ends;
    composeMarkers();
    notify (false);
}
} // namespace nq::ampsim::ui3d
