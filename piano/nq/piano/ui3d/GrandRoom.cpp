/*
 * Sizes the room from `state.roomSize` and fills it with the floor, ceiling, four walls, a rug and
 * the player's bench. It runs inside `build` after the case extents and `keyBackZ` are known,
 * because the room, rug and bench are placed relative to the instrument. The room dimensions stay
 * in members, where `getCameraLimits` reads them to bound the camera distance.
 */
#include "nq/piano/ui3d/GrandSceneParts.h"

namespace nq::piano::ui3d
{
using namespace parts;

void GrandScene::buildRoom()
{
    // Out-of-range values take the size at the nearer end. A value of 0.4 gives 8.2 m by 9.4 m and
    // a height of 4.26 m.
    const float t = state.roomSize;
    if (t < 0.0f)
    {
        roomWidth = 5.6f;
        roomDepth = 6.4f;
        roomHeight = 2.9f;
    }
    else if (t > 1.0f)
    {
        roomWidth = 12.1f;
        roomDepth = 13.9f;
        roomHeight = 6.3f;
    }
    else
    {
        roomWidth = 5.6f + 6.5f * t;
        roomDepth = 6.4f + 7.5f * t;
        roomHeight = 2.9f + 3.4f * t;
    }
    const float w = roomWidth, d = roomDepth, h = roomHeight;

    // A grand's room is centred a little in front of the middle of its case; an upright stands at the back wall.
    const float z0 = upright ? -0.45f : 0.4f - 0.5f * caseDepth - 0.5f * d;
    const float z1 = z0 + d;
    const float zc = 0.5f * (z0 + z1);
    // The bench centre lies 0.42 m in front of the white keys' front edge.
    const float zb = keyBackZ + whiteKeyLength + 0.42f;
    float zr0 = -0.4f, zr1 = 1.5f;
    if (!upright)
    {
        // Makes the rug run from 0.6 m behind the tail of the case to z = 1.3, whatever the case
        // depth.
        const float centre = 0.35f - 0.5f * caseDepth;
        zr0 = centre - 0.5f * (caseDepth + 1.9f);
        zr1 = centre + 0.5f * (caseDepth + 1.9f);
    }

    Material floor = surface ({ 0.2f, 0.13f, 0.08f }, 0.0f, 0.4f, false);
    floor.surface = Surface::woodFloor;
    Material wall = surface ({ 0.2f, 0.196f, 0.188f }, 0.0f, 0.9f, false);
    wall.surface = Surface::plaster;
    wall.bump = 0.2f;
    Material rug = surface (linearFromSrgb (0x3A1F1C), 0.0f, 0.95f, false);
    rug.surface = Surface::carpet;
    Material seat = surface ({ 0.012f, 0.011f, 0.011f }, 0.0f, 0.55f, true);
    seat.surface = Surface::tolex;
    const Material black = surface ({ 0.006f, 0.006f, 0.007f }, 0.0f, 0.06f, true);

    constexpr float quarter = juce::MathConstants<float>::halfPi;
    // A plane faces +z until it is turned; each rotation here points the surface into the room.
    // The back wall at `z0` already faces that way and needs none. These meshes depend on the room
    // size, so they are made per build and not cached under a fixed name.
    add (shared (mesh::plane (w, d)), floor, Mat4::translation (0.0f, 0.0f, zc) * Mat4::rotationX (-quarter), true);
    add (shared (mesh::plane (w, d)), wall, Mat4::translation (0.0f, h, zc) * Mat4::rotationX (quarter), true);
    add (shared (mesh::plane (w, h)), wall, Mat4::translation (0.0f, 0.5f * h, z0), true);
    add (shared (mesh::plane (w, h)), wall, Mat4::translation (0.0f, 0.5f * h, z1) * Mat4::rotationY (2.0f * quarter),
         true);
    add (shared (mesh::plane (d, h)), wall, Mat4::translation (-0.5f * w, 0.5f * h, zc) * Mat4::rotationY (quarter),
         true);
    add (shared (mesh::plane (d, h)), wall, Mat4::translation (0.5f * w, 0.5f * h, zc) * Mat4::rotationY (-quarter),
         true);
    add (shared (block ({ -1.45f, 0.0f, zr0 }, { 1.45f, 0.006f, zr1 }, 0.002f)), rug, Mat4::identity(), true);

    add (cachedMesh ("grand3d/bench-seat", [] { return mesh::roundedBox (0.74f, 0.07f, 0.36f, 0.02f, 4); }), seat,
         Mat4::translation (0.0f, 0.485f, zb), true);
    add (cachedMesh ("grand3d/bench-frame", [] { return mesh::roundedBox (0.70f, 0.05f, 0.32f, 0.004f, 2); }), black,
         Mat4::translation (0.0f, 0.43f, zb), true);
    // The legs are 0.41 m tall and the frame's underside is at 0.405 m, so they end slightly
    // inside it and no gap shows.
    const auto leg = cachedMesh ("grand3d/bench-leg", [] { return mesh::cone (0.016f, 0.024f, 0.0f, 0.41f, 12); });
    for (const float x : { -0.31f, 0.31f })
        for (const float dz : { -0.13f, 0.13f })
            add (leg, black, Mat4::translation (x, 0.0f, zb + dz), true);
}
} // namespace nq::piano::ui3d
