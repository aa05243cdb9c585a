/*
 * Places the post items and the outputs in a rack beside the amps, builds its cabinet and sets a
 * recorder on top, wired to the lowest device. layoutRack needs the items' bounds and sets their
 * position, tilt and inRack, so it has to run before ports are placed. The rack measures it stores
 * also serve getRackFraming. Parts are placed in the rack's or the recorder's own axes and added
 * to layoutNodes, which isn't cleared here.
 */
#include "nq/ampsim/ui3d/room/RoomBoxes.h"
#include "nq/ampsim/ui3d/room/RoomNodes.h"
#include "nq/ampsim/ui3d/room/RoomScene.h"
#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshGenerators.h"
#include "nq/plugins/ui3d/Parts.h"

namespace nq::ampsim::ui3d
{
using namespace roomnodes;

namespace
{
constexpr float slot = 0.0889f; // two rack units

Material wood() { return surfaceMaterial ({ 0.2f, 0.11f, 0.055f }, 0.35f, Surface::woodFloor, 0.6f, 1.0f); }

Material rackBody()
{
    auto m = materials::metal ({ 0.012f, 0.012f, 0.014f }, 0.55f);
    m.surface = Surface::powder;
    return m;
}
} // namespace

void RoomScene::layoutRack (float ampLineStart)
{
    rackYaw = -0.32f;
    rackWidth = 0.5366f;
    std::vector<int> rack;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto k = items[i]->kind;
        if (items[i]->post && (k == Kind::effect || k == Kind::split || k == Kind::mix || k == Kind::pan))
            rack.push_back ((int)i);
    }
    // From the top down, devices follow their depth in the chain, then their lane; equal ones keep
    // their order in items.
    std::stable_sort (rack.begin(), rack.end(),
                      [this] (int a, int b)
                      {
                          const auto& x = *items[(size_t)a];
                          const auto& y = *items[(size_t)b];
                          return x.depth != y.depth ? x.depth < y.depth : x.lane < y.lane;
                      });
    // Added after the sort, so outputs end up at the bottom whatever their depth.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->kind == Kind::output)
            rack.push_back ((int)i);

    const auto n = (int)rack.size();
    // At least six slots and at least one left empty, which the lights below rely on. Two devices
    // give 6 slots and a height of 0.6934, seven give 8 and 0.8712.
    const auto slots = juce::jmax (6, n + 1);
    const auto height = slot * (float)slots + 0.16f;
    rackHeight = height;
    // Counts three slots as used even when fewer are, so the rack view doesn't get too tight.
    rackUsedBottom = height - 0.02f - slot * (float)juce::jmax (3, n);
    // The rack moves right as far as the amp line starts left of -0.35: a start of -0.8 gives
    // 1.4283. Both formulas meet at 0.9783, so there is no jump.
    const auto x = ampLineStart > -0.35f ? 0.9783f : 0.36f - ampLineStart + 0.2683f;
    rackOrigin = { x, 0.0f, 0.42f };
    rackBuilt = true;
    const auto r = Mat4::translation (rackOrigin) * Mat4::rotationY (rackYaw);
    // Slot 0 is at the top, 0.02 below the rack's upper edge.
    const auto slotCentre = [height] (int i) { return height - 0.02f - slot * ((float)i + 0.5f); };

    for (int i = 0; i < n; ++i)
    {
        auto& item = *items[(size_t)rack[(size_t)i]];
        // The quarter turn brings the device's top to the front, with its own z axis pointing
        // down.
        item.tilt = pi / 2;
        item.inRack = true;
        item.yaw = rackYaw;
        // Centres the bounds in the slot even when they aren't centred on the item's origin.
        // Because z points down, the middle is added: bounds from -0.05 to 0.03 lower the origin
        // by 0.01.
        item.position = r.transformPoint ({ 0.0f, slotCentre (i) + (item.boundsMin.z + item.boundsMax.z) / 2, 0.0f });
    }

    const auto body = rackBody();
    addNode (layoutNodes, ownMesh (mesh::box (0.5366f, height, 0.4f)), body,
             r * Mat4::translation (0, height / 2, -0.201f));
    // The side boards touch the body: 0.2793 less half their 0.022 is 0.2683, half the body's
    // width. The lid overhangs them by 8 mm a side.
    const auto side = ownMesh (mesh::roundedBox (0.022f, height, 0.47f, 0.004f, 3));
    for (float s : { -1.0f, 1.0f })
        addNode (layoutNodes, side, wood(), r * Mat4::translation (0.2793f * s, height / 2, -0.165f));
    addNode (layoutNodes, ownMesh (mesh::roundedBox (0.5966f, 0.024f, 0.48f, 0.004f, 3)), wood(),
             r * Mat4::translation (0, height + 0.012f, -0.165f));
    // Covers the 0.14 left under the lowest slot.
    addNode (layoutNodes, ownMesh (mesh::roundedBox (0.4866f, 0.13f, 0.006f, 0.002f, 2)), body,
             r * Mat4::translation (0, 0.07f, 0.027f));
    auto blank = materials::metal ({ 0.022f, 0.023f, 0.026f }, 0.42f);
    blank.surface = Surface::powder;
    blank.bump = 0.4f;
    const auto blankMesh = ownMesh (mesh::roundedBox (0.4826f, 0.0849f, 0.006f, 0.002f, 2));
    // Fills the free slots; the plate is 4 mm lower than a slot, which leaves a gap between
    // neighbours.
    for (int i = n; i < slots; ++i)
        addNode (layoutNodes, blankMesh, blank, r * Mat4::translation (0, slotCentre (i), 0.027f));
    // The lights sit on the last slot, which holds a blank plate because there are more slots than
    // devices.
    for (int k = 0; k < 8; ++k)
        addPartTo (layoutNodes,
                   parts::led (k == 0 ? Vec3 { 1.0f, 0.2f, 0.05f } : Vec3 { 0.1f, 1.0f, 0.25f }, true, 0.0009f),
                   r * Mat4::translation (-0.1933f + 0.03f * (float)k, slotCentre (slots - 1), 0.03f));

    layoutRecorder (r, n, height);
}

void RoomScene::layoutRecorder (const Mat4& rack, int rackItems, float height)
{
    // height + 0.024 is the lid's upper face. The slight extra turn keeps the recorder from
    // standing square to the rack.
    const auto d = rack * Mat4::translation (-0.02f, height + 0.024f, -0.15f) * Mat4::rotationY (0.07f);
    recorderPlacement = d;
    const auto at = [&d] (float x, float y, float z) { return d * Mat4::translation (x, y, z); };

    auto body = materials::metal ({ 0.085f, 0.09f, 0.1f }, 0.5f);
    body.surface = Surface::powder;
    body.bump = 0.3f;
    addNode (layoutNodes, ownMesh (mesh::roundedBox (0.37f, 0.052f, 0.235f, 0.008f, 4)), body, at (0, 0.026f, 0));
    addNode (layoutNodes, ownMesh (mesh::roundedBox (0.35f, 0.002f, 0.215f, 0.004f, 2)),
             materials::metal ({ 0.42f, 0.43f, 0.45f }, 0.38f), at (0, 0.0526f, 0));

    const auto hub = cachedMesh ("recorder-hub", [] { return mesh::cylinder (0.0085f, 0.0f, 0.0016f, 12, 0.0f); });
    // The layers of a track are stacked by height, with the lower face of each at or below the top
    // of the one under it, so no gap shows.
    for (int track = 0; track < 2; ++track)
    {
        const auto x = track == 0 ? -0.088f : 0.088f;
        addNode (layoutNodes, ownMesh (mesh::roundedBox (0.118f, 0.003f, 0.08f, 0.004f, 2)),
                 materials::plastic ({ 0.012f, 0.012f, 0.014f }, 0.3f), at (x, 0.054f, -0.052f));
        addNode (layoutNodes, ownMesh (mesh::roundedBox (0.102f, 0.004f, 0.064f, 0.003f, 2)),
                 materials::plastic ({ 0.16f, 0.16f, 0.17f }, 0.35f), at (x, 0.056f, -0.052f));
        addNode (layoutNodes, ownMesh (mesh::box (0.09f, 0.0008f, 0.022f)),
                 materials::plastic (track == 0 ? Vec3 { 0.9f, 0.36f, 0.02f } : Vec3 { 0.07f, 0.26f, 1.0f }, 0.6f),
                 at (x, 0.0584f, -0.07f));
        addNode (layoutNodes, ownMesh (mesh::box (0.062f, 0.0008f, 0.022f)),
                 materials::plastic ({ 0.02f, 0.02f, 0.022f }, 0.1f), at (x, 0.0584f, -0.044f));
        for (float s : { -1.0f, 1.0f })
            addNode (layoutNodes, hub, materials::plastic ({ 0.85f, 0.85f, 0.82f }, 0.4f),
                     at (x + s * 0.019f, 0.0586f, -0.044f));
    }
    const auto knob = cachedMesh ("recorder-knob", [] { return mesh::cylinder (0.0085f, 0.0f, 0.012f, 16, 0.002f); });
    for (int k = 0; k < 6; ++k)
        addNode (layoutNodes, knob, materials::plastic ({ 0.03f, 0.03f, 0.032f }, 0.4f),
                 at (-0.15f + 0.034f * (float)k, 0.0536f, 0.035f));
    auto meter = materials::light ({ 1.0f, 0.62f, 0.22f }, 0.45f);
    meter.castsShadow = false;
    for (int k = 0; k < 2; ++k)
        addNode (layoutNodes, ownMesh (mesh::box (0.05f, 0.0012f, 0.03f)), meter,
                 at (0.085f + 0.062f * (float)k, 0.054f, 0.03f));

    static const char* const labels[] = { "REC A", "REC B", "PLAY", "STOP", "LOOP" };
    const auto key = cachedMesh ("recorder-key", [] { return mesh::roundedBox (0.03f, 0.008f, 0.022f, 0.002f, 2); });
    // The colour goes by position: the first two keys are red, so both REC labels have to stay at
    // the front of the list.
    for (int k = 0; k < 5; ++k)
    {
        const auto x = -0.07f + 0.035f * (float)k;
        addNode (layoutNodes, key,
                 materials::plastic (k < 2 ? Vec3 { 0.55f, 0.06f, 0.05f } : Vec3 { 0.75f, 0.75f, 0.72f }, 0.45f),
                 at (x, 0.056f, 0.092f));
        auto print = surfaceMaterial ({ 1.0f, 1.0f, 1.0f }, 0.5f, Surface::none, 1.0f, 1.0f, false);
        print.image = toImageData (ampsim::ui3d::labelImage (labels[k], 80, juce::Colour (0xff101214), 49.6f, 0.7f));
        // Turned to lie flat, half a millimetre above the metal plate, whose top is at 0.0536, so
        // the two surfaces don't coincide and flicker.
        addNode (layoutNodes, ownMesh (mesh::decalQuad (0.03f, 0.0094f)), print,
                 at (x, 0.0541f, 0.073f) * Mat4::rotationX (-pi / 2));
    }

    // Height of the lowest device's middle: with two devices and a height of 0.6934 it is 0.54. An
    // empty rack has no such slot and takes a fixed height.
    const auto ye = rackItems > 0 ? height - 0.02f - slot * ((float)rackItems - 1 + 0.5f) : 0.14f;
    // Runs out of the recorder's back, over the lid's rear edge at -0.405, down behind the rack
    // and into its back. The two transforms bring both ends into room coordinates, so the tube
    // needs no placement of its own.
    const std::vector<Vec3> points { d.transformPoint ({ 0.12f, 0.026f, -0.1175f }),
                                     d.transformPoint ({ 0.12f, 0.021f, -0.1675f }),
                                     rack.transformPoint ({ 0.11f, height - 0.016f, -0.445f }),
                                     rack.transformPoint ({ 0.1f, (height + 0.024f + ye) / 2, -0.45f }),
                                     rack.transformPoint ({ 0.1f, ye, -0.43f }),
                                     rack.transformPoint ({ 0.1f, ye, -0.402f }) };
    auto cable = materials::plastic ({ 0.0385f, 0.143f, 0.55f }, 0.5f);
    cable.emissive = { 0.007f, 0.026f, 0.1f };
    addNode (layoutNodes, ownMesh (mesh::tube (smooth (points, 6), 0.0045f, 8)), cable, {});
}
} // namespace nq::ampsim::ui3d
