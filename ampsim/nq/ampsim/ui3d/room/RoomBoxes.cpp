/*
 * Builds the labelled boxes that stand for routing nodes, the scenes that show one item by itself,
 * and the room drawn around a cab. Everything is appended as nodes with a mesh, a material and a
 * matrix, with y pointing up. buildBox reports the bounds of what it made, and the preview
 * functions use such bounds to set shadows or to fit a rack around the unit. addCabRoom works on a
 * scene item instead and reads its studio state and bounds, so both have to be set before it runs.
 */
#include "nq/ampsim/ui3d/room/RoomBoxes.h"

#include "nq/ampsim/ui3d/room/RoomNodes.h"
#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshGenerators.h"
#include "nq/plugins/ui3d/Parts.h"

namespace nq::ampsim::ui3d
{
using namespace roomnodes;

namespace
{
// size holds width, height and depth. body and led are floating-point colours, while label is
// packed ARGB as juce::Colour takes it.
struct BoxLook
{
    Vec3 size;
    Vec3 body;
    juce::uint32 label;
    Vec3 led;
};

BoxLook lookFor (RoomScene::Kind kind)
{
    using K = RoomScene::Kind;
    switch (kind)
    {
        case K::input: return { { 0.11f, 0.046f, 0.125f }, { 0.45f, 0.1f, 0.012f }, 0xfffff3e0, { 0.1f, 1.0f, 0.25f } };
        case K::output:
            return { { 0.3f, 0.046f, 0.17f }, { 0.014f, 0.014f, 0.016f }, 0xffd8dde6, { 0.1f, 1.0f, 0.25f } };
        case K::split:
            return { { 0.092f, 0.036f, 0.118f }, { 0.3f, 0.31f, 0.33f }, 0xff101214, { 1.0f, 0.55f, 0.05f } };
        case K::mix: return { { 0.125f, 0.04f, 0.118f }, { 0.025f, 0.07f, 0.16f }, 0xffe8eefc, { 0.15f, 0.5f, 1.0f } };
        case K::pan: return { { 0.075f, 0.036f, 0.112f }, { 0.05f, 0.13f, 0.07f }, 0xffe6f5e8, { 0.1f, 1.0f, 0.25f } };
        // Any kind without a case of its own gets this small dark box.
        default: return { { 0.09f, 0.036f, 0.11f }, { 0.03f, 0.03f, 0.034f }, 0xffe8e8ea, { 0.1f, 1.0f, 0.25f } };
    }
}

Material labelMaterial (const juce::Image& image)
{
    auto m = surfaceMaterial ({ 1.0f, 1.0f, 1.0f }, 0.4f);
    m.image = toImageData (image);
    return m;
}
} // namespace

juce::Image labelImage (const juce::String& text, int height, juce::Colour colour, float fontHeight, float minimumScale)
{
    // The picture starts fully transparent, so only the letters carry colour. Six pixels stay free
    // at each side; text too long for the remaining 244 is squeezed down to minimumScale and then
    // cut with an ellipsis. A scale of 1 allows no squeezing.
    juce::Image image (juce::Image::ARGB, 256, height, true);
    juce::Graphics g (image);
    g.setColour (colour);
    g.setFont (plugins::ui::makeFont (fontHeight, juce::Font::bold));
    g.drawFittedText (text, { 6, 0, 244, height }, juce::Justification::centred, 1, minimumScale);
    return image;
}

void buildBox (std::vector<Node>& nodes, RoomScene::Kind kind, const juce::String& label, Vec3& min, Vec3& max,
               bool rack)
{
    const auto look = lookFor (kind);
    // A rack panel is built lying down like the boxes, its face up and its height along z;
    // makeRackPreview stands such a unit upright.
    const auto size = rack ? Vec3 { 0.4826f, 0.034f, 0.0869f } : look.size;
    const auto w = size.x, h = size.y, d = size.z;

    auto body = materials::paint (look.body, 0.42f);
    body.metallic = 0.3f;
    body.surface = Surface::powder;
    body.bump = 0.5f;
    addNode (nodes, ownMesh (mesh::roundedBox (w, h, d, 0.005f, 4)), body, Mat4::translation (0, h / 2, 0));

    const auto lw = rack ? 0.16f : 0.88f * w;
    const auto ld = rack ? 0.04f : 0.36f * d;
    // The picture takes the proportions of the label area, so the letters are not stretched. The
    // input box gets 256 * 0.045 / 0.0968, about 119 rows; for the rack, 256 * 0.04 / 0.16 is just
    // the 64 given.
    const auto ih = rack ? 64 : juce::jmax (24, juce::roundToInt (256.0f * ld / lw));
    // Lifted by 0.0004 so that label and top surface do not compete for the same depth, and moved
    // towards -z, which leaves the front free for the lamp.
    addNode (nodes, ownMesh (mesh::decalQuad (lw, ld)),
             labelMaterial (labelImage (label, ih, juce::Colour (look.label), 0.62f * (float)ih, 1.0f)),
             Mat4::translation (0, h + 0.0004f, -0.16f * d) * Mat4::rotationX (-pi / 2));

    addPartTo (nodes, parts::led (look.led, true, 0.0009f),
               Mat4::translation (0, h, 0.26f * d) * Mat4::rotationX (-pi / 2));

    if (!rack)
    {
        // side is -1 for the left wall and 1 for the right; the same sign places the jack and
        // turns it outwards. Inputs go left and outputs right, so a split has one jack left and
        // two right, and a mix the reverse.
        auto jack = [&] (float side, float z) {
            addPartTo (nodes, parts::jack(),
                       Mat4::translation (side * w / 2, h / 2, z) * Mat4::rotationY (side * pi / 2));
        };
        using K = RoomScene::Kind;
        switch (kind)
        {
            case K::input: jack (1, 0); break;
            case K::output: jack (-1, 0); break;
            case K::split:
                jack (-1, 0);
                jack (1, -0.22f * d);
                jack (1, 0.22f * d);
                break;
            case K::mix:
                jack (-1, -0.22f * d);
                jack (-1, 0.22f * d);
                jack (1, 0);
                break;
            default:
                jack (-1, 0);
                jack (1, 0);
                break;
        }
    }
    // The bounds describe the body alone; the raised label, the lamp and the jacks are not
    // counted.
    min = { -w / 2, 0.0f, -d / 2 };
    max = { w / 2, h, d / 2 };
}

Scene RoomScene::makeBoxScene (Kind kind, const juce::String& label, Vec3& min, Vec3& max, bool rack)
{
    Scene box;
    // min and max are filled in by this call. The qualified name reaches the free function above.
    ampsim::ui3d::buildBox (box.nodes, kind, label.toUpperCase(), min, max, rack);
    return box;
}

Scene RoomScene::makePreviewScene (const Scene& source, Vec3 min, Vec3 max)
{
    Scene preview;
    auto floor = surfaceMaterial ({ 0.05f, 0.032f, 0.02f }, 0.4f, Surface::woodFloor, 1.0f, 1.0f, false);
    addNode (preview.nodes, cachedMesh ("room-preview-floor", [] { return mesh::plane (6.0f, 6.0f); }), floor,
             Mat4::rotationX (-pi / 2));
    preview.nodes.insert (preview.nodes.end(), source.nodes.begin(), source.nodes.end());
    preview.keyDirection = { -0.4f, 0.85f, 0.6f };
    preview.keyColour = { 2.2f, 2.05f, 1.85f };
    preview.background = { 0.012f, 0.013f, 0.016f };
    // Shadow and occlusion scale with the item. An input box has a diagonal of about 0.173, which
    // gives an occlusion radius of about 0.0104; the limits take effect below a diagonal of 0.1
    // and above about 0.83.
    const auto diagonal = length (max - min);
    preview.occlusionRadius = juce::jlimit (0.006f, 0.05f, 0.06f * diagonal);
    preview.shadowCentre = (min + max) * 0.5f;
    // Half the diagonal just reaches the corners, so 0.75 leaves a margin around the item.
    preview.shadowRadius = 0.75f * diagonal;
    return preview;
}

// min and max come in as the bounds of the unit and go out as those of the rack around it.
Scene RoomScene::makeRackPreview (const Scene& source, Vec3& min, Vec3& max)
{
    const auto width = max.x - min.x, depth = max.z - min.z, cx = (min.x + max.x) / 2;
    const auto rackW = width + 0.024f, rackH = depth + 0.06f;
    // (x, y, z) -> (x - cx, max.z + 0.04 - z, y): the unit's face turns to the viewer.
    Mat4 upright;
    // The matrix is stored by columns, with the translation in 12 to 14. The unit's front edge, at
    // max.z, lands at height 0.04 and its back edge at depth + 0.04, which leaves 0.02 below the
    // roof.
    upright.m[0] = 1.0f;
    upright.m[5] = 0.0f;
    upright.m[6] = 1.0f;
    upright.m[9] = -1.0f;
    upright.m[10] = 0.0f;
    upright.m[12] = -cx;
    upright.m[13] = max.z + 0.04f;

    Scene rack;
    for (auto node : source.nodes)
    {
        // Multiplying from the left turns each node after its own placement, so the unit moves as
        // one body.
        node.world = upright * node.world;
        rack.nodes.push_back (std::move (node));
    }
    auto body = materials::metal ({ 0.012f, 0.012f, 0.014f }, 0.55f);
    body.surface = Surface::powder;
    // The front of this block is at z = -0.001, just behind the unit's underside, which now stands
    // at z = 0.
    addNode (rack.nodes, ownMesh (mesh::box (rackW, rackH, 0.12f)), body, Mat4::translation (0, rackH / 2, -0.061f));
    addNode (rack.nodes, ownMesh (mesh::roundedBox (rackW, 0.024f, 0.006f, 0.002f, 2)),
             materials::metal ({ 0.16f, 0.165f, 0.175f }, 0.35f), Mat4::translation (0, 0.015f, 0.027f));
    const auto wood = surfaceMaterial ({ 0.2f, 0.11f, 0.055f }, 0.35f, Surface::woodFloor, 0.6f, 1.0f);
    const auto cheek = ownMesh (mesh::roundedBox (0.018f, rackH, 0.19f, 0.004f, 3));
    for (float side : { -1.0f, 1.0f })
        addNode (rack.nodes, cheek, wood, Mat4::translation (side * (rackW / 2 + 0.009f), rackH / 2, -0.03f));
    addNode (rack.nodes, ownMesh (mesh::roundedBox (rackW + 0.074f, 0.02f, 0.2f, 0.004f, 3)), wood,
             Mat4::translation (0, rackH + 0.01f, -0.03f));

    // Read before max is overwritten: the height of the lying unit is now its reach towards the
    // viewer.
    const auto sourceTop = max.y;
    min = { -(rackW / 2 + 0.02f), 0.0f, -0.12f };
    max = { rackW / 2 + 0.02f, rackH + 0.02f, sourceTop };
    return rack;
}

void RoomScene::addCabRoom (Item& item)
{
    const auto& room = item.studioState.room;
    const auto r = item.studioState.roomDistance;
    // The cab stands at the origin and the walls are placed relative to it. These values hold
    // while the room is not enabled.
    float xL = -1.3f, xR = 1.3f, zF = -0.8f, zB = 1.5f, h = 2.4f;
    if (room.enabled)
    {
        const auto ox = (float)room.cabinetX, oz = (float)room.cabinetZ;
        xL = -juce::jmin (ox, 2.3f);
        xR = juce::jmin (2.3f, (float)room.width - ox);
        zF = -juce::jmin (oz, 1.3f);
        // Both arguments of the outer jmin are at least r + 0.6, so the front keeps that distance
        // even in a shorter room. With r = 1 and 4 left in front of the cab it stands at 3; with
        // only 2 left, at 2.
        zB = juce::jmin (juce::jmax (3.0f, r + 0.8f), juce::jmax (r + 0.6f, (float)room.length - oz));
        h = juce::jmin ((float)room.height, 3.3f);
    }
    const auto w = xR - xL, depth = zB - zF, cx = (xL + xR) / 2, cz = (zF + zB) / 2;

    Material walls;
    Material floor;
    if (!room.enabled)
    {
        walls = surfaceMaterial ({ 0.035f, 0.035f, 0.04f }, 0.97f, Surface::foam, 1.0f, 1.0f, false);
        floor = surfaceMaterial ({ 0.028f, 0.028f, 0.03f }, 0.95f, Surface::carpet, 1.0f, 1.0f, false);
    }
    else
    {
        const auto a2 = (float)room.wallAbsorption[1], a5 = (float)room.floorAbsorption[1];
        if (a2 >= 0.6f)
            walls = surfaceMaterial ({ 0.045f, 0.045f, 0.05f }, 0.95f, Surface::foam, 1.0f, 1.0f, false);
        else
        {
            // Walls that absorb less are drawn lighter: 0.1 gives 0.36, while from 0.5 up to the
            // foam limit the value stays at 0.16.
            const auto f = 0.16f + 0.5f * juce::jmax (0.0f, 0.5f - a2);
            walls = surfaceMaterial ({ f, 0.98f * f, 0.94f * f }, 0.9f, Surface::plaster, 1.0f, 0.2f, false);
        }
        floor = a5 >= 0.08f ? surfaceMaterial ({ 0.03f, 0.03f, 0.032f }, 0.95f, Surface::carpet, 1.0f, 1.0f, false)
                            : surfaceMaterial ({ 0.2f, 0.13f, 0.08f }, 0.4f, Surface::woodFloor, 1.0f, 1.0f, false);
    }
    item.cabRoomMin = { xL, 0.0f, zF };
    item.cabRoomMax = { xR, h, zB };

    auto& nodes = item.nodes;
    addNode (nodes, ownMesh (mesh::plane (w, depth)), floor,
             Mat4::translation (cx, 0.003f, cz) * Mat4::rotationX (-pi / 2));
    addNode (nodes, ownMesh (mesh::plane (w, h)), walls, Mat4::translation (cx, h / 2, zF));
    // Both side walls share one mesh and are turned to face into the room. No ceiling is added,
    // and the front gets a glazed frame instead of a wall.
    const auto side = ownMesh (mesh::plane (depth, h));
    addNode (nodes, side, walls, Mat4::translation (xL, h / 2, cz) * Mat4::rotationY (pi / 2));
    addNode (nodes, side, walls, Mat4::translation (xR, h / 2, cz) * Mat4::rotationY (-pi / 2));

    const auto frame = materials::metal ({ 0.02f, 0.02f, 0.022f }, 0.45f);
    addNode (nodes, ownMesh (mesh::box (w, 0.1f, 0.1f)), frame, Mat4::translation (cx, 0.05f, zB));
    addNode (nodes, ownMesh (mesh::box (w, 0.07f, 0.1f)), frame, Mat4::translation (cx, h - 0.035f, zB));
    const auto post = ownMesh (mesh::box (0.07f, h, 0.1f));
    addNode (nodes, post, frame, Mat4::translation (xL + 0.035f, h / 2, zB));
    addNode (nodes, post, frame, Mat4::translation (xR - 0.035f, h / 2, zB));

    auto glass = surfaceMaterial ({ 0.55f, 0.75f, 0.9f }, 0.04f, Surface::none, 1.0f, 1.0f, false);
    glass.opacity = 0.04f;
    glass.doubleSided = true;
    // The pane fills the frame exactly: 0.14 is the width of both posts, 0.17 the height of sill
    // and head together, and it starts on top of the 0.1 sill.
    addNode (nodes, ownMesh (mesh::plane (w - 0.14f, h - 0.17f)), glass,
             Mat4::translation (cx, 0.1f + (h - 0.17f) / 2, zB));

    auto strip = materials::light ({ 1.0f, 0.72f, 0.42f }, 3.2f);
    strip.castsShadow = false;
    addNode (nodes, ownMesh (mesh::box (w - 0.2f, 0.015f, 0.02f)), strip,
             Mat4::translation (cx, h - 0.09f, zB - 0.07f));

    // The plate sits at x = 0, in front of the cab, unless a side wall is closer than 0.3: with xL
    // = -0.1 it moves to 0.2. In a very narrow room the right-hand limit wins.
    const auto px = juce::jmin (xR - 0.3f, juce::jmax (0.0f, xL + 0.3f));
    auto plate = materials::metal ({ 0.3f, 0.31f, 0.33f }, 0.4f);
    plate.surface = Surface::brushed;
    addNode (nodes, ownMesh (mesh::roundedBox (0.24f, 0.11f, 0.03f, 0.004f, 3)), plate,
             Mat4::translation (px, 0.17f, zB + 0.055f));
    addPartTo (nodes, parts::jack(), Mat4::translation (px - 0.06f, 0.17f, zB + 0.07f));
    addPartTo (nodes, parts::jack(), Mat4::translation (px + 0.06f, 0.17f, zB + 0.07f));

    const auto m = item.boundsMin, mx = item.boundsMax;
    // The points run in order from the front frame down to the floor, past the right side of the
    // cab, round behind it and up to its back at 0.3 of its height. They use the item's bounds, so
    // a wider cab pushes the cable outwards.
    const std::vector<Vec3> cable { { px + 0.5f, 0.12f, zB - 0.06f },
                                    { px + 0.55f, 0.0036f, zB - 0.25f },
                                    { mx.x + 0.25f, 0.0036f, zB / 2 },
                                    { mx.x + 0.2f, 0.0036f, m.z - 0.15f },
                                    { 0.3f * mx.x, 0.0036f, m.z - 0.2f },
                                    { 0.0f, 0.3f * mx.y - 0.1f, m.z - 0.08f },
                                    { 0.0f, 0.3f * mx.y, m.z } };
    addNode (nodes, ownMesh (mesh::tube (smooth (cable, 5), 0.0034f, 6)), materials::rubber(), {});
    item.cabJack = { px, 0.17f, zB + 0.055f };
}
} // namespace nq::ampsim::ui3d
