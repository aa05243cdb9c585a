/*
 * Builds one fixed scene and camera for tests of rendered pictures, and averages small patches of
 * those pictures. The named points are tied to the geometry and the key light, so a test can
 * project them into the image and compare the patches it finds there. Moving a node, the light or
 * the camera shifts what such tests measure.
 */
#pragma once

#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshGenerators.h"
#include "nq/plugins/ui3d/Scene.h"

#include <juce_graphics/juce_graphics.h>

namespace nq::plugins::ui3d::test
{
/** Floor, box, sphere, an emissive light high up and a transparent quad in front, lit from the left. */
struct ReferenceScene
{
    static constexpr Vec3 lightPosition { -0.45f, 0.75f, -0.2f };
    // From here towards the key light, x falls by 0.15 while y rises by 0.175, which meets the
    // side of the 0.3 high box. From openFloor the way is clear.
    static constexpr Vec3 shadowedFloor { 0.3f, 0.0f, 0.0f };
    static constexpr Vec3 openFloor { -0.7f, 0.0f, 0.55f };

    static Scene make (float bloomStrength = 0.55f)
    {
        Scene s;
        s.keyDirection = { -0.6f, 0.7f, 0.0f };
        s.shadowRadius = 1.2f;
        s.bloomStrength = bloomStrength;
        s.background = { 0.05f, 0.06f, 0.08f };
        auto add = [&s] (MeshData mesh, Material material, Mat4 world)
        {
            s.nodes.push_back (
                { std::make_shared<const MeshData> (std::move (mesh)), std::move (material), world, true, 0, 0 });
        };
        // Tests index the nodes by this order: floor 0, box 1, chrome sphere 2, light 3, glass 4.
        add (mesh::floorPlane (2.0f, 1.6f), materials::paint ({ 0.22f, 0.2f, 0.18f }, 0.7f), {});
        add (mesh::box (0.3f, 0.3f, 0.3f), materials::plastic ({ 0.6f, 0.1f, 0.08f }, 0.4f),
             Mat4::translation (0, 0.15f, 0));
        add (mesh::sphere (0.12f, 32), materials::chrome(), Mat4::translation (-0.35f, 0.12f, 0.25f));
        add (mesh::sphere (0.05f, 24), materials::light ({ 1.0f, 0.85f, 0.6f }, 40.0f),
             Mat4::translation (lightPosition));
        auto glass = materials::plastic ({ 0.2f, 0.5f, 0.9f }, 0.1f);
        glass.opacity = 0.4f;
        glass.doubleSided = true;
        add (mesh::plane (0.35f, 0.25f), glass, Mat4::translation (0.05f, 0.14f, 0.5f));
        return s;
    }

    static OrbitCamera camera() { return { { 0, 0.2f, 0 }, 0.0f, 0.55f, 2.0f, 0.75f }; }
};

/** Mean of the pixels within `radius` of a point (clamped to the image), as 0..255 floats. */
inline Vec3 meanAround (const juce::Image& image, juce::Point<float> at, int radius)
{
    Vec3 sum {};
    int count = 0;
    for (int y = juce::roundToInt (at.y) - radius; y <= juce::roundToInt (at.y) + radius; ++y)
        for (int x = juce::roundToInt (at.x) - radius; x <= juce::roundToInt (at.x) + radius; ++x)
            if (x >= 0 && y >= 0 && x < image.getWidth() && y < image.getHeight())
            {
                const auto c = image.getPixelAt (x, y);
                sum += Vec3 { float (c.getRed()), float (c.getGreen()), float (c.getBlue()) };
                ++count;
            }
    // A radius of 2 averages 25 pixels, or 9 at an image corner. A patch wholly outside the image
    // gives zero rather than a division by zero.
    return count > 0 ? sum / float (count) : sum;
}

inline float brightness (Vec3 c) { return (c.x + c.y + c.z) / 3.0f; }
} // namespace nq::plugins::ui3d::test
