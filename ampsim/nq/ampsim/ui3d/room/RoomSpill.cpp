/*
 * Builds one moment of a drink spilled over an item: for the time t it appends the nodes of a
 * spreading puddle, a stream over the front edge, foam, sparks and smoke. Nothing is kept between
 * calls, so the picture follows from the arguments alone. Puddle and foam draw their random
 * numbers from a seed made of the item's id and keep their shape from call to call, while the
 * sparks are seeded from t and flicker. The stages start at different times and overlap.
 */
#include "nq/ampsim/ui3d/room/RoomGag.h"
#include "nq/ampsim/ui3d/room/RoomNodes.h"
#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshGenerators.h"

namespace nq::ampsim::ui3d
{
using namespace roomnodes;

namespace
{
// The scale is the rightmost factor, so it stretches the mesh about its own origin before m places
// it, and the translation stays unscaled.
Mat4 scaled (const Mat4& m, Vec3 s) { return m * Mat4::scaling (s); }
} // namespace

void addSpill (std::vector<Node>& nodes, const RoomScene::Item& item, const Mat4& p, Vec3 spot, float t)
{
    const auto beer = item.drink == 2;
    const auto liquid =
        materials::plastic (beer ? Vec3 { 0.2f, 0.105f, 0.012f } : Vec3 { 0.035f, 0.016f, 0.006f }, 0.035f);
    const auto progress = (t - 0.15f) / 1.6f;
    if (progress > 0.0f)
    {
        // Eases out, fast at first and then settling: at t = 0.95 progress is 0.5 and e is already
        // 0.75; from t = 1.75 on e stays 1.
        const auto e = 1.0f - std::pow (1.0f - juce::jmin (progress, 1.0f), 2.0f);
        const Vec3 f { spot.x - 0.105f, spot.y, spot.z + 0.035f };
        // The same id gives the same sequence on each call, so blobs grow in place instead of
        // jumping. Droplets and foam draw from this generator too, so adding, removing or
        // reordering a draw changes the shapes that come after it.
        juce::Random random (item.nodeId.hashCode64());
        const auto film =
            ampsim::ui3d::gagMesh ("film", [] { return mesh::cylinder (1.0f, 0.0f, 0.0005f, 28, 0.0004f); });
        const auto blob = [&] (Vec3 c, float rx, float rz, float lift) {
            addNode (nodes, film, liquid,
                     scaled (p * Mat4::translation (c.x, c.y + lift + 0.0003f, c.z), { rx, 1.0f, rz }));
        };

        blob (f, 0.015f + 0.075f * e, 0.012f + 0.05f * e, 0.0f);
        for (int i = 1; i <= 7; ++i)
        {
            // Each of the seven lobes gets its own seventh of the circle and is shifted by at most
            // 0.6 of that sector, so the outline is uneven but has no large hole.
            const auto a = ((float)i - 1.0f + 0.6f * random.nextFloat()) * 2.0f * pi / 7.0f;
            const auto d = (0.045f + 0.045f * random.nextFloat()) * e;
            const auto rz = (0.022f + 0.03f * random.nextFloat()) * e + 0.004f;
            const auto rx = (0.9f + 0.5f * random.nextFloat()) * rz;
            // The small lift, different for each lobe, keeps overlapping films from lying in
            // exactly the same plane.
            blob ({ f.x + 1.3f * d * std::cos (a), f.y, f.z + 0.8f * d * std::sin (a) }, rx, rz, 0.00002f * (float)i);
        }
        // The droplets are not scaled by e: they appear at full size and final position as soon as
        // the spill starts.
        for (int i = 0; i < 6; ++i)
        {
            const auto a = 2.0f * pi * random.nextFloat();
            const auto d = 0.12f + 0.07f * random.nextFloat();
            const auto s = 0.003f + 0.006f * random.nextFloat();
            blob ({ f.x + 1.2f * d * std::cos (a), f.y, f.z + 0.7f * d * std::sin (a) }, s, s, 0.0f);
        }

        const auto q = (t - 0.6f) / 1.4f;
        if (q > 0.0f)
        {
            // Up to g = 1 the stream crosses the top, which it finishes at q = 0.625, or t =
            // 1.475. The rest, up to 1.6 at t = 2, drives the drip down the front.
            const auto g = 1.6f * juce::jmin (q, 1.0f);
            const auto z0 = f.z + 0.03f;
            const auto run = (item.boundsMax.z - z0) * juce::jmin (g, 1.0f);
            addNode (
                nodes,
                ampsim::ui3d::gagMesh ("rivulet", [] { return mesh::roundedBox (1.0f, 0.0005f, 1.0f, 0.0002f, 2); }),
                liquid,
                scaled (p * Mat4::translation (f.x + 0.01f, item.boundsMax.y + 0.0005f, z0 + run / 2),
                        { 0.011f, 1.0f, juce::jmax (run, 0.002f) }));
            // With g = 1.3 the drip is 0.08 long, and at the full 1.6 it is 0.16. The drop sits at
            // its lower end and moves down with it.
            if (g > 1.0f)
            {
                const auto d = (g - 1.0f) * 0.16f / 0.6f;
                addNode (
                    nodes,
                    ampsim::ui3d::gagMesh ("drip", [] { return mesh::roundedBox (1.0f, 1.0f, 0.0006f, 0.0002f, 2); }),
                    liquid,
                    scaled (p * Mat4::translation (f.x + 0.01f, item.boundsMax.y - d / 2, item.boundsMax.z + 0.0006f),
                            { 0.008f, juce::jmax (d, 0.002f), 1.0f }));
                addNode (nodes, ampsim::ui3d::gagMesh ("drop", [] { return mesh::sphere (0.006f, 10); }), liquid,
                         scaled (p * Mat4::translation (f.x + 0.01f, item.boundsMax.y - d, item.boundsMax.z + 0.002f),
                                 { 1.0f, 1.3f, 1.0f }));
            }
        }

        if (beer)
        {
            // Bubbles keep their size until t = 2 and then shrink over 6 units of t. Below 0.05,
            // from about t = 7.7, they are left out altogether.
            const auto k = t <= 2.0f ? 1.0f : juce::jmax (0.0f, 1.0f - (t - 2.0f) / 6.0f);
            if (k > 0.05f)
            {
                const auto foam = ampsim::ui3d::gagMesh ("foam", [] { return mesh::sphere (1.0f, 8); });
                for (int i = 0; i < 16; ++i)
                {
                    const auto a = 2.0f * pi * random.nextFloat();
                    const auto d = (0.05f + 0.035f * random.nextFloat()) * e;
                    const auto s = (0.003f + 0.004f * random.nextFloat()) * k;
                    addNode (nodes, foam, materials::plastic ({ 0.85f, 0.82f, 0.72f }, 0.7f),
                             scaled (p * Mat4::translation (f.x + 1.3f * d * std::cos (a), f.y + 0.001f,
                                                            f.z + 0.8f * d * std::sin (a)),
                                     { s, 0.6f * s, s }));
                }
            }
        }
    }

    const auto cx = (item.boundsMin.x + item.boundsMax.x) / 2, cz = (item.boundsMin.z + item.boundsMax.z) / 2;
    const auto top = item.boundsMax.y;
    if (t > 0.3f && t < 1.3f)
    {
        // The seed changes 30 times per unit of t, so calls within one step show the same sparks
        // and the next step shows new ones. At t = 0.5 the step is 15.
        juce::Random random ((juce::int64)std::floor (30.0f * t) * 7919 + 13);
        const auto spark = ampsim::ui3d::gagMesh ("spark", [] { return mesh::sphere (0.006f, 8); });
        const auto width = item.boundsMax.x - item.boundsMin.x;
        for (int i = 0; i < 9; ++i)
        {
            const auto x = cx + 0.8f * (random.nextFloat() - 0.5f) * width;
            const auto y = top + 0.22f * random.nextFloat();
            const auto z = cz + 0.2f * (random.nextFloat() - 0.5f);
            addNode (nodes, spark, materials::light ({ 1.0f, 0.75f, 0.3f }, 9.0f), p * Mat4::translation (x, y, z));
        }
        // Drawn once per step, after the sparks, so the flash is there in roughly six steps out of
        // ten.
        if (random.nextFloat() < 0.6f)
            addNode (nodes, ampsim::ui3d::gagMesh ("flash", [] { return mesh::sphere (0.035f, 12); }),
                     materials::light ({ 0.8f, 0.85f, 1.0f }, 14.0f),
                     p * Mat4::translation (cx + 0.3f * (random.nextFloat() - 0.5f), top + 0.03f, cz));
    }

    if (t > 0.5f)
    {
        const auto smoke = ampsim::ui3d::gagMesh ("smoke", [] { return mesh::sphere (1.0f, 14); });
        const auto fade = juce::jmin ((t - 0.5f) / 1.5f, 1.0f);
        for (int i = 0; i < 12; ++i)
        {
            auto u = (float)i / 12.0f + 0.22f * t;
            // Keeps the fraction only, so each puff rises from u = 0 to 1 and starts again at the
            // bottom. Puff 6 at t = 1 has u = 0.5 + 0.22 = 0.72.
            u -= std::floor (u);
            auto material = materials::plastic ({ 0.2f, 0.2f, 0.21f }, 1.0f);
            // Opacity reaches zero as u nears 1, which hides the jump back to the bottom; fade
            // brings the whole plume in between t = 0.5 and 2.
            material.opacity = (1.0f - u) * 0.34f * fade;
            const auto radius = 0.035f + 0.13f * u;
            addNode (nodes, smoke, material,
                     scaled (p * Mat4::translation (
                                     cx + (float)((i % 3) - 1) * 0.12f + 0.1f * std::sin (6.0f * u + 1.7f * (float)i),
                                     top + 0.02f + 0.95f * u, cz + 0.06f * std::cos (5.0f * u + (float)i)),
                             { radius, 0.85f * radius, radius }));
        }
    }
}
} // namespace nq::ampsim::ui3d
