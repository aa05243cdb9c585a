/*
 * Turns a room type and size into box and plane geometry around a kit that stays near the origin.
 * addRoom first settles the limits x0..x1, z0..z1 and the height h, and everything after that is
 * placed from them, so a change there moves the walls, dressing and lights together. The helpers
 * above it choose colours and materials by room index. All meshes collect in one Part, which is
 * flushed into the scene at the end.
 */
#include "nq/drums/ui3d/StudioRoom.h"

#include "nq/drums/room/RoomShape.h"
#include "nq/drums/ui3d/KitMaterials.h"

#include "nq/plugins/ui3d/MeshGenerators.h"

#include <cmath>

namespace nq::drums::ui3d
{
namespace
{
namespace mesh = plugins::ui3d::mesh;

Material surface (const char* name, Vec3 colour, float roughness, float clearcoat, std::int32_t custom,
                  std::array<float, 4> parameter = {})
{
    Material m;
    m.name = name;
    m.baseColour = colour;
    m.metallic = 0.0f;
    m.roughness = roughness;
    m.clearcoat = clearcoat;
    m.opacity = 1.0f;
    m.custom = custom;
    m.parameter = parameter;
    m.emissive = {};
    return m;
}

// Rooms 0 and 1 share the default floor.
Material floorFor (int room)
{
    switch (room)
    {
        case 2: return surface ("floor", { 0.34f, 0.21f, 0.11f }, 0.34f, 0.6f, 4);
        case 3: return surface ("floor", { 0.3f, 0.28f, 0.25f }, 0.55f, 0.25f, 6);
        case 4: return surface ("floor", { 0.16f, 0.16f, 0.165f }, 0.8f, 0.0f, 6);
        default: return surface ("floor", { 0.24f, 0.145f, 0.08f }, 0.34f, 0.6f, 4);
    }
}

// The index is not checked here and must be 0..4. addRoom clamps only to the size of the room
// table, so a further room there needs a colour here too.
Vec3 wallColour (int room)
{
    constexpr Vec3 colours[] = { { 0.115f, 0.125f, 0.135f },
                                 { 0.3f, 0.3f, 0.31f },
                                 { 0.26f, 0.15f, 0.075f },
                                 { 0.42f, 0.4f, 0.36f },
                                 { 0.17f, 0.075f, 0.055f } };
    return colours[room];
}

Vec3 ceilingColour (int room)
{
    if (room == 2)
        return { 0.2f, 0.12f, 0.06f };
    if (room == 4)
        return { 0.05f, 0.05f, 0.055f };
    // Rooms without a ceiling colour of their own take the wall colour at 80 %.
    return wallColour (room) * 0.8f;
}

const Material& panelMaterial (int room, int k)
{
    // Function statics are built once and live on, so the returned reference stays valid after the
    // call.
    static const Material fabricDark =
        surface ("fabricDark", { 0.035f, 0.038f, 0.045f }, 1.0f, 0.0f, 7, { 420, 1, 0, 0 });
    static const Material fabricWarm = surface ("fabricWarm", { 0.2f, 0.075f, 0.03f }, 1.0f, 0.0f, 7, { 420, 1, 0, 0 });
    static const Material fabricGrey =
        surface ("fabricGrey", { 0.12f, 0.125f, 0.13f }, 1.0f, 0.0f, 7, { 420, 1, 0, 0 });
    static const Material slats = surface ("slats", { 0.36f, 0.21f, 0.1f }, 0.5f, 0.0f, 10);
    // Along a wall k counts up: room 0 repeats warm, dark, grey.
    if (room == 0)
        return k % 3 == 0 ? fabricWarm : k % 3 == 1 ? fabricDark : fabricGrey;
    // Room 1 puts slats at even k and alternates the fabrics between them: slats, grey, slats,
    // dark.
    if (room == 1)
        return k % 2 == 0 ? slats : k % 4 == 1 ? fabricGrey : fabricDark;
    return slats;
}

Mat4 at (float x, float y, float z) { return Mat4::translation (x, y, z); }
} // namespace

void addRoom (Scene& scene, const KitLook& look)
{
    const auto rooms = roomDefinitions();
    const int t = std::clamp (look.roomType, 0, static_cast<int> (rooms.size()) - 1);
    const float s = std::clamp (look.roomSize, 0.5f, 2.0f);
    const auto& row = rooms[static_cast<std::size_t> (t)];

    // The minimum applies after scaling, so the smallest size still leaves 5 m of width, centred
    // on x = 0.
    const float w = std::max (static_cast<float> (row.width) * s, 5.0f);
    const float x0 = -w / 2.0f, x1 = w / 2.0f, xc = 0.0f;
    float lz = static_cast<float> (row.length) * s, z0 = -1.52f, z1 = 3.68f;
    // Up to 5.2 m the room keeps the fixed limits -1.52..3.68, which are exactly 5.2 m apart.
    if (lz <= 5.2f)
        lz = 5.2f;
    else
    {
        // Longer rooms first grow only towards z1; beyond 6 m, 30 % of the length lies behind z =
        // 0.28. A length of 8 m gives z0 = 0.28 - 2.4 = -2.12 and z1 = 5.88. At 6 m both cases
        // give -1.52, so the wall does not jump as the size changes.
        z0 = 0.3f * lz > 1.8f ? 0.28f - 0.3f * lz : -1.52f;
        z1 = z0 + lz;
    }
    const float zc = (z0 + z1) / 2.0f;
    const float h = std::max (static_cast<float> (row.height) * s, 2.5f);

    Part part;
    part.castsShadow = false;

    part.add (floorFor (t), mesh::floorPlane (w, lz), at (xc, 0.0f, zc));
    const auto wall = surface ("wall", wallColour (t), 0.92f, 0.0f, 6);
    // The four walls are the same kind of plane, turned by 0, 180, 90 and -90 degrees about y so
    // that each faces its own way. The ceiling is a floor plane turned over about x.
    part.add (wall, mesh::plane (w, h), at (xc, h / 2.0f, z0));
    part.add (wall, mesh::plane (w, h), at (xc, h / 2.0f, z1) * Mat4::rotationY (juce::MathConstants<float>::pi));
    part.add (wall, mesh::plane (lz, h),
              at (x0, h / 2.0f, zc) * Mat4::rotationY (juce::MathConstants<float>::pi / 2.0f));
    part.add (wall, mesh::plane (lz, h),
              at (x1, h / 2.0f, zc) * Mat4::rotationY (-juce::MathConstants<float>::pi / 2.0f));
    part.add (surface ("ceiling", ceilingColour (t), 0.92f, 0.0f, 6), mesh::floorPlane (w, lz),
              at (xc, h, zc) * Mat4::rotationX (juce::MathConstants<float>::pi));

    // Centre x and z, then the half sizes, of the 2.9 by 2.4 m box below. The material gets the
    // same four numbers, so box and rug values must change together.
    scene.rug = { -0.08f, 0.22f, 1.45f, 1.2f };
    part.add (surface ("rug", { 0.11f, 0.028f, 0.03f }, 1.0f, 0.0f, 5, scene.rug), mesh::box (2.9f, 0.012f, 2.4f),
              at (-0.08f, 0.006f, 0.22f));

    const auto frame = surface ("frame", { 0.02f, 0.02f, 0.022f }, 0.6f, 0.0f, 0);
    if (t <= 2)
    {
        // Panels start 0.45 m above the floor and end at least 0.25 m below the ceiling; h is at
        // least 2.5, so ph is at least 1.8.
        const float ph = std::min (h - 0.7f, 2.0f);
        const float yp = 0.45f + ph / 2.0f;
        part.add (panelMaterial (2, 0), mesh::box (3.0f, ph, 0.09f), at (0.0f, yp, z0 + 0.045f));
        // The frame is 8 cm larger and 3 cm shallower than the panel, so it shows as a 4 cm border
        // behind it.
        part.add (frame, mesh::box (3.08f, ph + 0.08f, 0.06f), at (0.0f, yp, z0 + 0.03f));

        // Counts the panels that fit on each side of the centre one and clear the side wall by
        // 0.15 m. A width of 8 m gives (4 - 1.7) / 1.4 = 1.64, so one a side; at 5 m there are
        // none.
        const int n = std::min (4, static_cast<int> ((x1 - 1.7f) / 1.4f));
        for (int i = 0; i < n; ++i)
            for (const int side : { -1, 1 })
                part.add (panelMaterial (t, i + (side > 0 ? 1 : 0)), mesh::box (1.2f, ph, 0.1f),
                          at (static_cast<float> (side) * (2.35f + 1.4f * static_cast<float> (i)), yp, z0 + 0.05f));

        const int m = std::min (12, static_cast<int> ((lz - 0.7f) / 1.75f));
        for (int side = 0; side < 2; ++side)
            for (int j = 0; j < m; ++j)
                part.add (panelMaterial (t, side + j), mesh::box (0.1f, 0.9f * ph, 1.25f),
                          at (side == 0 ? x0 + 0.05f : x1 - 0.05f, yp, z0 + 0.95f + 1.75f * static_cast<float> (j)));

        // The row is centred on x = 0: four panels stand at -2.625, -0.875, 0.875 and 2.625.
        const int q = std::min (10, static_cast<int> ((w - 0.6f) / 1.75f));
        for (int i = 0; i < q; ++i)
            part.add (panelMaterial (t, i + 1), mesh::box (1.3f, 0.9f * ph, 0.1f),
                      at ((static_cast<float> (i) - static_cast<float> (q - 1) / 2.0f) * 1.75f, yp, z1 - 0.05f));
    }
    else if (t == 3)
    {
        const auto stone = surface ("stone", { 0.5f, 0.47f, 0.42f }, 0.92f, 0.0f, 6);
        // One pair of columns for each full 3.2 m of length: 8 m gives two, at z0 + 1.6 and z0 +
        // 4.8.
        const int n = std::min (6, static_cast<int> (lz / 3.2f));
        for (int i = 0; i < n; ++i)
            for (const int side : { -1, 1 })
                part.add (
                    stone, mesh::box (0.5f, h, 0.5f),
                    at (static_cast<float> (side) * (x1 - 1.4f), h / 2.0f, z0 + 1.6f + 3.2f * static_cast<float> (i)));
    }
    else
    {
        auto steel = surface ("steel", { 0.06f, 0.065f, 0.07f }, 0.6f, 0.0f, 0);
        steel.metallic = 0.6f;
        // Each frame is a beam touching the ceiling and two posts touching the side walls,
        // repeated every 3.5 m.
        const int n = std::min (8, static_cast<int> (lz / 3.5f));
        for (int i = 0; i < n; ++i)
        {
            const float zi = z0 + 1.75f + 3.5f * static_cast<float> (i);
            part.add (steel, mesh::box (w, 0.28f, 0.16f), at (xc, h - 0.14f, zi));
            for (const int side : { -1, 1 })
                part.add (steel, mesh::box (0.16f, h, 0.2f),
                          at (static_cast<float> (side) * (x1 - 0.08f), h / 2.0f, zi));
        }
    }

    part.add (frame, mesh::box (w, 0.09f, 0.02f), at (xc, 0.045f, z0 + 0.01f));
    part.add (frame, mesh::box (w, 0.09f, 0.02f), at (xc, 0.045f, z1 - 0.01f));
    part.add (frame, mesh::box (0.02f, 0.09f, lz), at (x0 + 0.01f, 0.045f, zc));
    part.add (frame, mesh::box (0.02f, 0.09f, lz), at (x1 - 0.01f, 0.045f, zc));

    // The colours are right for panels 3.08 m up and grow with the square of the height above 0.8 m.
    const float ly = std::min (h - 0.12f, 7.0f);
    // The divisor is 2.28 squared, for 3.08 m less 0.8 m, so f is 1 there. The lowest room has ly
    // = 2.38 and f = 0.48.
    const float f = (ly - 0.8f) * (ly - 0.8f) / 5.1984f;
    scene.lights[0] = { { -1.7f, ly, 1.6f }, { 0.75f, 0.5f }, Vec3 { 34.0f, 31.0f, 27.0f } * f };
    scene.lights[1] = { { 2.0f, ly, 1.9f }, { 0.6f, 0.45f }, Vec3 { 6.0f, 7.0f, 8.5f } * f };
    // Keeps 0.6 m from the wall at z0 but goes no further back than -1.5, however deep the room
    // is.
    scene.lights[2] = { { 0.3f, ly, std::max (z0 + 0.6f, -1.5f) }, { 0.85f, 0.35f }, Vec3 { 13.0f, 12.0f, 10.5f } * f };
    static constexpr const char* lightNames[] = { "light0", "light1", "light2" };
    for (std::size_t i = 0; i < scene.lights.size(); ++i)
    {
        const auto& light = scene.lights[i];
        auto panel = surface (lightNames[i], { 0.5f, 0.5f, 0.5f }, 0.5f, 0.0f, 9);
        // The visible panel glows in the colour of its light, including the height factor.
        panel.emissive = light.colour;
        const float sx = 2.0f * light.halfSize[0], sz = 2.0f * light.halfSize[1];
        const auto p = light.position;
        part.add (panel, mesh::floorPlane (sx, sz),
                  at (p.x, p.y, p.z) * Mat4::rotationX (juce::MathConstants<float>::pi));
        part.add (frame, mesh::box (sx + 0.06f, 0.1f, sz + 0.06f), at (p.x, ly + 0.055f, p.z));
        // Lamps hang on a rod only when the ceiling is well above them. In low rooms the gap is
        // 0.12 m and the housing nearly fills it.
        if (h - ly > 0.3f)
            part.add (frame, mesh::cylinder (0.012f, ly + 0.1f, h, 8, 0.0f), at (p.x, 0.0f, p.z));
    }

    part.flush (scene);
    scene.roomLow = { x0, 0.0f, z0 };
    scene.roomHigh = { x1, h, z1 };
}
} // namespace nq::drums::ui3d
