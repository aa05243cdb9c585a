/*
 * Builds the fixed shell of the room and the changing overlay of cables, selection outline, port
 * markers and recorder lights, and answers ray tests against the recorder and its desk. The
 * overlay lives at the end of scene.nodes, behind the first baseNodeCount nodes, and
 * composeMarkers() rebuilds it whole from the scene's state fields. A state change therefore sets
 * its fields, composes and then notifies, as setRecorderState() does. The recorder parts depend on
 * rackBuilt and on the placement of the rack.
 */
#include "nq/ampsim/ui3d/room/RoomNodes.h"
#include "nq/ampsim/ui3d/room/RoomScene.h"
#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshGenerators.h"

namespace nq::ampsim::ui3d
{
using namespace roomnodes;

namespace
{
// In the recorder's own coordinates: keys 0 to 4 run from x = -0.07 to 0.07 with key 2 in the
// middle. The lit keys in composeMarkers() repeat this x and z, so both must change together.
Vec3 keyCentre (int key) { return { -0.07f + 0.035f * (float)key, 0.058f, 0.092f }; }

// Tests a sphere of radius limit around the point. The direction must have unit length, as t is
// used as a distance along the ray; points behind the origin fail. The distance is stored in along
// even when the test fails.
bool nearRay (const Ray& ray, Vec3 point, float limit, float* along = nullptr)
{
    const auto t = dot (point - ray.origin, ray.direction);
    if (along != nullptr)
        *along = t;
    return t > 0.0f && length (ray.origin + ray.direction * t - point) < limit;
}
} // namespace

void RoomScene::addEnvironment()
{
    environmentNodes.clear();
    // Turns an upright plane to lie flat, facing up.
    const auto flat = Mat4::rotationX (-pi / 2);
    const auto plainMaterial = [] (Vec3 colour, float roughness, Surface surface, float bump)
    { return surfaceMaterial (colour, roughness, surface, 1.0f, bump, false); };

    // Centred at z = 2.5 and 7.0 deep, the floor runs from -1.0, the plane the slat walls stand
    // against, to the front wall at 6.0; the side walls share that span.
    addNode (environmentNodes, cachedMesh ("room-floor", [] { return mesh::plane (9.2f, 7.0f); }),
             plainMaterial ({ 0.115f, 0.068f, 0.036f }, 0.36f, Surface::woodFloor, 1.0f),
             Mat4::translation (0, 0, 2.5f) * flat);
    const auto border = plainMaterial ({ 0.11f, 0.095f, 0.075f }, 0.95f, Surface::carpet, 1.0f);
    // Border and rug lie 0.002 and 0.004 above the floor so that the three planes do not flicker
    // into each other. The rug is 0.2 smaller both ways, which leaves a border 0.1 wide.
    addNode (environmentNodes, cachedMesh ("room-rug-border", [] { return mesh::plane (4.3f, 3.1f); }), border,
             Mat4::translation (0, 0.002f, 0.85f) * flat);
    auto rug = border;
    rug.baseColour = { 0.022f, 0.026f, 0.034f };
    addNode (environmentNodes, cachedMesh ("room-rug", [] { return mesh::plane (4.1f, 2.9f); }), rug,
             Mat4::translation (0, 0.004f, 0.85f) * flat);

    const auto wall = plainMaterial ({ 0.03f, 0.033f, 0.042f }, 0.92f, Surface::plaster, 0.3f);
    const auto side = cachedMesh ("room-wall-side", [] { return mesh::plane (7.0f, 3.3f); });
    addNode (environmentNodes, side, wall, Mat4::translation (-4.6f, 1.65f, 2.5f) * Mat4::rotationY (pi / 2));
    addNode (environmentNodes, side, wall, Mat4::translation (4.6f, 1.65f, 2.5f) * Mat4::rotationY (-pi / 2));
    addNode (environmentNodes, cachedMesh ("room-wall-front", [] { return mesh::plane (9.2f, 3.3f); }), wall,
             Mat4::translation (0, 1.65f, 6.0f) * Mat4::rotationY (pi));

    const auto absorber = cachedMesh ("room-absorber", [] { return mesh::roundedBox (0.9f, 1.2f, 0.07f, 0.01f, 2); });
    const auto foam = plainMaterial ({ 0.03f, 0.03f, 0.034f }, 0.97f, Surface::foam, 1.0f);
    // Three panels a side at z = 0.1, 1.35 and 2.6. At 0.07 thick around 4.56 they end just short
    // of the wall at 4.6.
    for (float s : { -1.0f, 1.0f })
        for (int j = 0; j < 3; ++j)
            addNode (environmentNodes, absorber, foam,
                     Mat4::translation (4.56f * s, 1.45f, 0.1f + 1.25f * (float)j) * Mat4::rotationY (-s * pi / 2));
}

void RoomScene::composeMarkers()
{
    // Cuts off the previous overlay. The minimum keeps resize() from growing the list with empty
    // nodes when it is shorter than baseNodeCount.
    scene.nodes.resize ((size_t)juce::jmin (baseNodeCount, (int)scene.nodes.size()));
    auto& nodes = scene.nodes;

    const auto isPreviewed = [this] (const juce::String& nodeId)
    {
        return std::any_of (previewSaved.begin(), previewSaved.end(),
                            [&] (const auto& saved) {
                                // The saved index is checked against the current items before use.
                                return saved.first >= 0 && saved.first < (int)items.size() &&
                                       items[(size_t)saved.first]->nodeId == nodeId;
                            });
    };
    for (size_t c = 0; c < cables.size(); ++c)
    {
        const auto& cable = cables[c];
        // A cable with an end on a previewed item is left out while the preview lasts.
        if (isPreviewed (cable.from) || isPreviewed (cable.to))
            continue;
        const auto stereo = cable.kind == 2;
        const auto colour = stereo            ? Vec3 { 0.0385f, 0.143f, 0.55f }
                            : cable.kind == 1 ? Vec3 { 0.495f, 0.198f, 0.011f }
                                              : Vec3 { 0.11f, 0.11f, 0.11f };
        const auto glow = stereo            ? Vec3 { 0.07f, 0.26f, 1.0f }
                          : cable.kind == 1 ? Vec3 { 0.9f, 0.36f, 0.02f }
                                            : Vec3 { 0.2f, 0.2f, 0.2f };
        const auto marked = (int)c == targetCable || (int)c == selectedCable;
        // The target wins over the selection when a cable is both. Other cables keep a faint glow
        // of 0.1, and marked ones are also half as thick again, for example 0.0054 instead of
        // 0.0036.
        const auto factor = (int)c == targetCable ? 3.0f : (int)c == selectedCable ? 1.6f : 0.1f;
        auto material = materials::plastic (colour, 0.5f);
        material.emissive = glow * factor;
        const auto radius = marked ? (stereo ? 0.00675f : 0.0054f) : (stereo ? 0.0045f : 0.0036f);
        addNode (nodes, ownMesh (mesh::tube (cable.path, radius, 8)), material, {});
    }

    if (looseCable.has_value())
    {
        const auto path = looseCablePath (looseCable->first, looseCable->second);
        auto material = materials::plastic ({ 0.55f, 0.44f, 0.165f }, 0.5f);
        material.emissive = { 2.2f, 1.76f, 0.66f };
        addNode (nodes, ownMesh (mesh::tube (path, 0.00468f, 8)), material, {});
    }

    if (selectedItem >= 0 && selectedItem < (int)items.size())
    {
        const auto& item = *items[(size_t)selectedItem];
        // A racked item has neighbours close by, so its outline is tight and sits at 90 % of its
        // height; elsewhere it runs wider, just above the item's base.
        const auto m = item.inRack ? 0.004f : 0.018f;
        const auto h = item.inRack ? 0.9f * item.boundsMax.y : 0.006f;
        const auto lo = item.boundsMin, hi = item.boundsMax;
        // The first corner is repeated to close the loop. Points are in the item's coordinates, so
        // its placement carries the outline along when the item is turned or raised.
        const std::vector<Vec3> outline { { lo.x - m, h, lo.z - m },
                                          { hi.x + m, h, lo.z - m },
                                          { hi.x + m, h, hi.z + m },
                                          { lo.x - m, h, hi.z + m },
                                          { lo.x - m, h, lo.z - m } };
        const auto big = item.kind == Kind::amp || item.kind == Kind::cab;
        addNode (nodes, ownMesh (mesh::tube (outline, big ? 0.0035f : 0.0022f, 6)),
                 materials::light ({ 0.07f, 0.26f, 1.0f }, 2.2f), item.placement());
    }

    const auto marker = cachedMesh ("room-port-marker", [] { return mesh::sphere (0.013f, 14); });
    for (const auto& port : ports)
    {
        const auto ofItem = portsShownItem >= 0 && port.item == portsShownItem;
        // With a direction set, ports of that direction show on all items, plus both kinds on
        // portsShownItem; without one, just that item's ports show. If portsDirection is true,
        // other items show their inputs alone.
        const auto shown = portsDirection.has_value() ? (port.isInput == *portsDirection || ofItem) : ofItem;
        if (!shown)
            continue;
        const auto colour = port.isInput ? Vec3 { 0.15f, 0.55f, 1.0f } : Vec3 { 1.0f, 0.6f, 0.1f };
        addNode (nodes, marker, materials::light (colour, portsDirection.has_value() ? 5.0f : 2.5f),
                 Mat4::translation (port.position + port.facing * 0.012f));
    }

    composeGag();

    // What follows is placed by recorderPlacement, so it needs the rack; the markers above must be
    // composed before this return.
    if (!rackBuilt)
        return;
    const auto keyLit =
        cachedMesh ("recorder-key-lit", [] { return mesh::roundedBox (0.0305f, 0.0086f, 0.0225f, 0.002f, 2); });
    const auto litKey = [&] (int key, Vec3 colour)
    {
        addNode (nodes, keyLit, materials::light (colour, 3.0f),
                 recorderPlacement * Mat4::translation (-0.07f + 0.035f * (float)key, 0.0562f, 0.092f));
    };
    const auto recording = recorderState == 2 || recorderState == 3;
    const Vec3 recordColour = recorderState == 2 ? Vec3 { 1.0f, 0.06f, 0.04f } : Vec3 { 1.0f, 0.55f, 0.05f };
    // State 3 with track 1 and loop on lights key 1 amber and key 4 blue, with an amber lamp.
    // Another track number lights no track key, but the lamp still shows the state.
    if (recording && (recorderTrack == 0 || recorderTrack == 1))
        litKey (recorderTrack, recordColour);
    if (recorderState == 1)
        litKey (2, { 0.1f, 1.0f, 0.25f });
    if (recorderLoop)
        litKey (4, { 0.15f, 0.45f, 1.0f });
    if (recorderState != 0)
    {
        const auto colour = recorderState == 2   ? Vec3 { 1.0f, 0.08f, 0.05f }
                            : recorderState == 3 ? Vec3 { 1.0f, 0.55f, 0.05f }
                                                 : Vec3 { 0.1f, 1.0f, 0.25f };
        addNode (nodes, cachedMesh ("recorder-lamp", [] { return mesh::sphere (0.005f, 10); }),
                 materials::light (colour, 6.0f), recorderPlacement * Mat4::translation (-0.14f, 0.056f, 0.092f));
    }
}

// Runs a Catmull-Rom curve from a through a sagging middle to b and returns 21 points: ten per
// segment plus b.
std::vector<Vec3> RoomScene::looseCablePath (Vec3 a, Vec3 b)
{
    // The sag is a quarter of the distance: ends 1.0 apart at height 0.5 give a middle at 0.25,
    // and the floor limit stops longer cables from sinking through.
    const Vec3 middle { (a.x + b.x) / 2, juce::jmax (0.0036f, juce::jmin (a.y, b.y) - 0.25f * length (b - a)),
                        (a.z + b.z) / 2 };
    // Doubling the end points makes the outer segments end on them.
    const Vec3 control[] = { a, a, middle, b, b };
    std::vector<Vec3> path;
    for (int s = 0; s < 2; ++s)
        for (int j = 0; j < 10; ++j)
        {
            // t stops at 0.9, since the next segment starts with the point at 1.0; b is added
            // after the loops for the same reason.
            const auto t = (float)j / 10.0f;
            const auto p0 = control[s], p1 = control[s + 1], p2 = control[s + 2], p3 = control[s + 3];
            auto p = (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * (t * t) +
                      (-p0 + p1 * 3.0f - p2 * 3.0f + p3) * (t * t * t)) *
                     0.5f;
            // The curve can swing below its control points, so limiting the middle alone would not
            // keep it above the floor.
            p.y = juce::jmax (p.y, 0.0036f);
            path.push_back (p);
        }
    b.y = juce::jmax (b.y, 0.0036f);
    path.push_back (b);
    return path;
}

void RoomScene::setRecorderState (int state, int track, bool loop)
{
    // Returning early makes repeated calls with an unchanged state cheap, as the overlay is
    // otherwise rebuilt and listeners are told.
    if (state == recorderState && track == recorderTrack && loop == recorderLoop)
        return;
    recorderState = state;
    recorderTrack = track;
    recorderLoop = loop;
    composeMarkers();
    notify (false);
}

// Returns the hit key nearest along the ray, or -1. The radius 0.0165 is under half the key
// spacing of 0.035, so the spheres do not overlap, but a slanting ray can still cross two.
int RoomScene::recorderKeyAt (const Ray& ray) const
{
    if (!rackBuilt)
        return -1;
    int best = -1;
    float bestT = 0.0f;
    for (int k = 0; k < 5; ++k)
    {
        float t = 0.0f;
        if (nearRay (ray, recorderPlacement.transformPoint (keyCentre (k)), 0.0165f, &t) && (best < 0 || t < bestT))
        {
            best = k;
            bestT = t;
        }
    }
    return best;
}

// This sphere encloses the keys too, so a ray on a key generally passes this test as well; ask
// recorderKeyAt() first to tell them apart.
bool RoomScene::recorderAt (const Ray& ray) const
{
    return rackBuilt && nearRay (ray, recorderPlacement.transformPoint ({ 0.0f, 0.03f, 0.0f }), 0.17f);
}

// Takes the rack's yaw so that the view faces the desk squarely however the rack is turned. The
// placement has meaning once the rack is built.
plugins::ui3d::Framing RoomScene::getRecorderFraming() const
{
    plugins::ui3d::Framing framing;
    framing.centre = recorderPlacement.transformPoint ({ 0.0f, 0.05f, 0.0f });
    framing.width = 0.5f;
    framing.height = 0.34f;
    framing.yaw = rackYaw;
    framing.pitch = 0.95f;
    framing.fieldOfView = pi / 6;
    framing.margin = 1.08f;
    return framing;
}

// Intersects the ray with an upright plane 0.03 in front of rackOrigin and tests the hit against
// the rack's width and height plus a margin.
bool RoomScene::isOverDesk (const Ray& ray) const
{
    if (!rackBuilt)
        return false;
    const Vec3 across { std::cos (rackYaw), 0.0f, -std::sin (rackYaw) };
    const Vec3 out { std::sin (rackYaw), 0.0f, std::cos (rackYaw) };
    const auto denominator = dot (out, ray.direction);
    // Accepts rays that run against the outward direction, so the desk is hit from the front; the
    // small limit also keeps near-parallel rays out of the division.
    if (denominator > -0.0001f)
        return false;
    // With yaw 0, a ray starting 2.0 in front of rackOrigin and pointing straight at it gives
    // (0.03 - 2.0) / -1 = 1.97.
    const auto t = (0.03f - dot (out, ray.origin - rackOrigin)) / denominator;
    if (t <= 0.0f)
        return false;
    const auto p = ray.origin + ray.direction * t;
    const auto up = p.y - rackOrigin.y;
    return std::abs (dot (across, p - rackOrigin)) < 0.12f + 0.5f * rackWidth && up > -0.05f && up < rackHeight + 0.15f;
}
} // namespace nq::ampsim::ui3d
