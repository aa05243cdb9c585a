/*
 * Builds everything inside the case, for the grand and the upright alike: soundboard, plate,
 * bridges, strings and pins, then the nodes for each key and the glow discs. Flat parts are made
 * in the board's own coordinates and moved by place(), while parts built from at() or from the
 * string ends in keys are already in the scene and skip it. The plane values set by the body
 * builder and the string data in keys must therefore be ready first. Nodes that can change later
 * are stored in keys, discNodes and boardGlowNode.
 */
#include "nq/piano/ui3d/GrandSceneParts.h"

#include <algorithm>
#include <cmath>

namespace nq::piano::ui3d
{
using namespace parts;
using plugins::ui3d::cross;
using plugins::ui3d::dot;
using plugins::ui3d::length;

namespace
{
/** The deepest y where an edge of the outline crosses x, from 0. */
float reachAt (const Outline& outline, float x)
{
    // Starting at 0 means that an x outside the outline gives 0 and that parts in front of the
    // zero line do not count.
    float reach = 0.0f;
    for (std::size_t i = 0; i < outline.size(); ++i)
    {
        const auto& p = outline[i];
        const auto& q = outline[(i + 1) % outline.size()];
        if (x < std::min (p.x, q.x) || x > std::max (p.x, q.x))
            continue;
        const float extent = q.x - p.x;
        // An edge that runs straight back has no extent to divide by, so its first point is used;
        // its second point counts as the start of the next edge. Otherwise the depth is
        // interpolated: from (0, 1) to (2, 2), x 0.5 gives t 0.25 and a depth of 1.25.
        const float t = std::abs (extent) < 1e-6f ? 0.0f : (x - p.x) / extent;
        reach = std::max (reach, p.y + t * (q.y - p.y));
    }
    return reach;
}
} // namespace

void GrandScene::buildInside()
{
    const Vec3 across { 1.0f, 0.0f, 0.0f };
    const Vec3 normal = normalDirection();
    const Vec3 side = cross (across, normal);
    const Mat4 orient = planeOrientation();
    // The upright's board transform mirrors, so the meshes it places get their winding turned back.
    const Mat4 boardTransform = upright ? fromColumns ({ 1.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 1.0f }, { 0.0f, 1.0f, 0.0f },
                                                       { -caseCentreX, planeTop, planeFront })
                                        : Mat4::translation (-caseCentreX, planeHeight, 0.0f);
    // Only for meshes still in board coordinates; a mesh built from at() would be moved twice.
    const auto place = [this, boardTransform] (MeshData mesh)
    {
        mesh.transform (boardTransform);
        if (upright)
            flipWinding (mesh);
        return mesh;
    };

    Outline soundboard = planOf (board->outline);
    if (soundboard.size() > 2)
    {
        if (upright)
            soundboard = tidy (soundboard);
        else
        {
            // The two front corners stay sharp and only the rest is smoothed, with the same
            // subdivision as the case, so the board follows the rim. The upright keeps its
            // straight edges.
            Outline smooth { soundboard[0], soundboard[1] };
            const auto rest = spline (Outline (soundboard.begin() + 2, soundboard.end()), 6);
            smooth.insert (smooth.end(), rest.begin(), rest.end());
            soundboard = tidy (std::move (smooth));
        }
    }

    Material wood = surface (linearFromSrgb (0x9A7444), 0.0f, 0.42f, true);
    wood.surface = Surface::woodFloor;
    wood.surfaceScale = 0.45f;
    wood.bump = 0.25f;
    Material plate = materials::metal (linearFromSrgb (0xB8914E), 0.36f);
    plate.surface = Surface::powder;
    plate.bump = 0.35f;
    const Material bridge = surface (linearFromSrgb (0x7A5A34), 0.0f, 0.5f, true);
    Material plain = materials::metal ({ 0.78f, 0.80f, 0.84f }, 0.28f);
    plain.castsShadow = false;
    Material wound = materials::metal (linearFromSrgb (0xC07A3E), 0.36f);
    wound.castsShadow = false;
    Material pin = materials::nickel();
    pin.castsShadow = false;
    const Material band = surface ({ 0.02f, 0.02f, 0.02f }, 0.0f, 0.4f, false);
    const Material hammer = surface (linearFromSrgb (0xE6DFCD), 0.0f, 0.95f, false);
    const Material damper = surface ({ 0.012f, 0.012f, 0.013f }, 0.0f, 0.35f, false);
    Material disc = surface ({}, 0.0f, 0.5f, false);
    // The discs start out fully transparent and show nothing until their opacity is raised.
    disc.opacity = 0.0f;

    add (cachedMesh (meshPrefix + "soundboard",
                     [&]
                     {
                         MeshData m;
                         // The board's upper face lies at height 0, and the heights of the parts
                         // above it are measured from there.
                         addWalls (m, soundboard, -0.012f, 0.0f, true);
                         addCap (m, soundboard, 0.0f, true);
                         addCap (m, soundboard, -0.012f, false);
                         return place (std::move (m));
                     }),
         wood, {}, true);
    add (cachedMesh (meshPrefix + "plate-rim",
                     [&] { return place (ring (soundboard, offset (soundboard, -0.05f), 0.0f, 0.022f)); }),
         plate, {}, true);
    add (cachedMesh (meshPrefix + "pin-block",
                     [&]
                     {
                         const Outline block {
                             { caseMinX, -0.136f }, { caseMaxX, -0.136f }, { caseMaxX, 0.03f }, { caseMinX, 0.03f }
                         };
                         MeshData m;
                         addWalls (m, block, -0.012f, 0.03f, true);
                         addCap (m, block, 0.03f, true);
                         addCap (m, block, -0.012f, false);
                         return place (std::move (m));
                     }),
         plate, {}, true);

    // The bars are the part kept as boardGlowNode. Their points come from at(), so the mesh is
    // returned without place().
    boardGlowNode = add (cachedMesh (meshPrefix + "bars",
                                     [&]
                                     {
                                         MeshData m;
                                         const auto& lengths = board->frameBarMeters;
                                         const float n = (float)lengths.size();
                                         for (std::size_t i = 0; i < lengths.size(); ++i)
                                         {
                                             // Dividing by n + 1 spaces the bars evenly and keeps
                                             // them off the side walls: four bars stand at 1/5,
                                             // 2/5, 3/5 and 4/5 of the width.
                                             const float x =
                                                 caseMinX + (caseMaxX - caseMinX) * ((float)i + 1.0f) / (n + 1.0f);
                                             // A bar ends 0.04 before the edge of the board, or
                                             // earlier if its listed length is shorter. The
                                             // minimum of 0.2 keeps the path below in order, since
                                             // bar - 0.05 must stay behind the bend at 0.07.
                                             float bar = std::min (reachAt (soundboard, x) - 0.04f, lengths[i]);
                                             if (bar <= 0.2f)
                                                 bar = 0.2f;
                                             // Each bar rises from the front, runs level at 0.079
                                             // above the board and comes down at its far end. The
                                             // balls cover the tube's open ends.
                                             m.append (mesh::tube ({ at (x, 0.02f, 0.03f), at (x, 0.07f, 0.079f),
                                                                     at (x, bar - 0.05f, 0.079f), at (x, bar, 0.022f) },
                                                                   0.011f, 12),
                                                       {});
                                             const auto ball = mesh::sphere (0.014f, 10);
                                             m.append (ball, Mat4::translation (at (x, 0.02f, 0.03f)));
                                             m.append (ball, Mat4::translation (at (x, bar, 0.03f)));
                                         }
                                         return m;
                                     }),
                         plate, {}, true);

    add (cachedMesh (meshPrefix + "bridges",
                     [&]
                     {
                         MeshData m;
                         const auto& firsts = board->bridgeFirstKey;
                         const auto& lasts = board->bridgeLastKey;
                         // Stops at the shorter of the two lists, so a bridge without both a first
                         // and a last key is left out.
                         for (std::size_t b = 0; b < firsts.size() && b < lasts.size(); ++b)
                         {
                             // Notes are MIDI numbers with 21 as the lowest key, so note 60 is
                             // index 39. The clamp keeps notes off the keyboard within the 88
                             // entries.
                             const auto point = [&] (int note)
                             { return at (board->keyPosition[(std::size_t)std::clamp (note - 21, 0, 87)], 0.02f); };
                             std::vector<Vec3> path;
                             for (int k = firsts[b]; k <= lasts[b]; k += 3)
                                 path.push_back (point (k));
                             // Steps of three can pass over the last key, so it is added
                             // separately: keys 21 to 28 give 21, 24, 27 and 28.
                             path.push_back (point (lasts[b]));
                             m.append (mesh::tube (path, 0.018f, 10), {});
                         }
                         return m;
                     }),
         bridge, {}, true);

    const auto strings = [&] (bool woundStrings)
    {
        MeshData m;
        for (const auto& key : keys)
        {
            // The bridge decides the kind of string, so the two calls below share out all keys
            // between them and no string is built twice.
            if (key.bassBridge != woundStrings)
                continue;
            const Vec3 a = key.stringStart, b = key.stringEnd;
            const Vec3 d = plugins::ui3d::normalise (b - a);
            // Beyond its end each string continues for another 0.08 as a thinner piece and dips by
            // 0.012 towards the board.
            const Vec3 end = b + d * 0.08f - normal * 0.012f;
            for (int j = 0; j < key.strings; ++j)
            {
                // Centres the group on the key's line: three strings lie at -0.0042, 0 and 0.0042,
                // a single one at 0.
                const Vec3 o = across * (((float)j - 0.5f * (float)(key.strings - 1)) * 0.0042f);
                m.append (mesh::rod (a + o, b + o, woundStrings ? 0.0019f : 0.0009f, 5), {});
                m.append (mesh::rod (b + o, end + o, 0.0008f, 4), {});
            }
        }
        return m;
    };
    add (cachedMesh (meshPrefix + "strings-plain", [&] { return strings (false); }), plain, {}, true);
    add (cachedMesh (meshPrefix + "strings-wound", [&] { return strings (true); }), wound, {}, true);

    add (cachedMesh (
             meshPrefix + "pins",
             [&]
             {
                 MeshData m;
                 const auto peg = mesh::cylinder (0.0032f, 0.0f, 0.016f, 6, 0.0f);
                 const auto& starts = board->keyStart;
                 for (std::size_t i = 0; i < 88; ++i)
                     for (int j = 0; j < keys[i].strings; ++j)
                     {
                         // Spreads the pins over three rows, since pins this close together would
                         // run into each other in one. The first key's strings use rows 0, 1, 2
                         // and the next key starts at row 1.
                         const int row = ((int)i + j) % 3;
                         // Uses the same spacing as the strings, so each pin lines up with its own
                         // string.
                         const float x = starts[i].x + ((float)j - 0.5f * (float)(keys[i].strings - 1)) * 0.0042f;
                         m.append (peg, Mat4::translation (at (x, starts[i].y - 0.035f - 0.028f * (float)row, 0.03f)) *
                                            orient);
                     }
                 // One bar runs across the start of the strings, from the first key to the last,
                 // with 0.01 to spare at each side.
                 m.append (mesh::rod (at (starts[0].x - 0.01f, starts[0].y, 0.039f),
                                      at (starts[87].x + 0.01f, starts[87].y, 0.039f), 0.006f, 8),
                           {});
                 return m;
             }),
         pin, {}, true);

    const auto rod = unitRod();
    const auto hammerMesh =
        cachedMesh ("grand3d/hammer", [] { return mesh::roundedBox (0.009f, 0.016f, 0.02f, 0.004f, 3); });
    for (auto& key : keys)
    {
        // Lifted by 0.001 along the normal, so the band lies just above the strings it covers.
        const Vec3 a = key.stringStart + normal * 0.001f;
        const Vec3 along = (key.stringEnd + normal * 0.001f) - a;
        const Vec3 d = plugins::ui3d::normalise (along);
        // Reaches the outermost string plus a margin: three plain strings give 2 * 0.0021 + 0.0018
        // = 0.006.
        const float halfWidth = (float)(key.strings - 1) * 0.0021f + (key.bassBridge ? 0.0028f : 0.0018f);
        // Takes out the part of across that runs along the string, which leaves a direction at
        // right angles to it. Nothing is left if the string itself runs along x, so a
        // perpendicular is then made from d.
        Vec3 c = across - d * dot (across, d);
        if (length (c) < 1e-4f)
            c = Vec3 { d.y, -d.x, 0.0f };
        if (length (c) > 1e-12f)
            c = c / length (c);
        // The columns stretch the unit rod to the band's width, to the full length of the string
        // and to a thickness of 0.0016. The second column is along and not d, because its length
        // sets the length of the band.
        key.stringNode = add (rod, band, fromColumns (c * halfWidth, along, cross (c, d) * 0.0016f, a), false);
        key.hammerNode = add (hammerMesh, hammer, Mat4::identity(), false);
        if (key.hasDamper)
        {
            const int count = key.strings;
            // The width depends only on the number of strings, so that number is part of the key:
            // three strings give 0.007 + 0.009 = 0.016.
            const auto damperMesh =
                cachedMesh ("grand3d/damper/" + std::to_string (count), [count]
                            { return mesh::roundedBox (0.007f + 0.003f * (float)count, 0.016f, 0.036f, 0.003f, 2); });
            key.damperNode = add (damperMesh, damper, fromColumns (across, normal, side, key.stringStart), true);
        }
    }

    const auto discMesh =
        cachedMesh ("grand3d/glow-disc", [] { return mesh::cylinder (1.0f, 0.0f, 0.002f, 28, 0.0f); });
    for (std::size_t g = 0; g < 14; ++g)
    {
        // Picks the key in the middle of each of 14 equal stretches of the keyboard: the first
        // disc gets 3.14, so key 3, and the last 84.86, so key 84.
        const int k = std::min ((int)(((float)g + 0.5f) * 88.0f / 14.0f), 87);
        // Lies 0.0025 above the board so that the disc and the wood do not share a plane. The mesh
        // has radius 1, so its real size has to come from the node's transform.
        discCentres[g] = at (board->keyPosition[(std::size_t)k], 0.0025f);
        discNodes[g] = add (discMesh, disc, Mat4::identity(), false);
    }
}
} // namespace nq::piano::ui3d
