/*
 * Computes a studio lighting environment from formulas: a vertical colour gradient, a horizon glow
 * and four soft rectangular lights. The same radiance function fills a chain of ever rougher
 * reflection maps and one irradiance map, built on first use and then shared by all callers. A key
 * light direction and an sRGB conversion stand beside it.
 */
#include "nq/plugins/ui3d/Textures.h"

#include <cmath>
#include <mutex>
#include <numbers>

namespace nq::plugins::ui3d
{
namespace
{
struct LightBox
{
    // A unit direction; the half sizes are measured on the plane one unit away along it.
    Vec3 centre;
    float halfWidth, halfHeight;
    Vec3 radiance;
    bool inIrradiance;
};

const LightBox* studioBoxes()
{
    static const LightBox boxes[4] = {
        { normalise ({ -0.45f, 0.8f, 0.55f }), 0.42f, 0.30f, { 15.0f, 14.2f, 13.0f }, false },
        { normalise ({ 0.85f, 0.3f, 0.45f }), 0.40f, 0.46f, { 3.4f, 3.7f, 4.1f }, true },
        { normalise ({ 0.15f, 0.7f, -0.7f }), 0.80f, 0.09f, { 7.0f, 7.0f, 7.2f }, true },
        { normalise ({ 0.0f, 1.0f, 0.1f }), 0.50f, 0.50f, { 1.5f, 1.45f, 1.4f }, true },
    };
    return boxes;
}

// Returns 1 inside and 0 outside with a smooth fade between. For half 0.3 and edge 0.1 it is 1 up
// to 0.2, 0.5 at 0.3 and 0 from 0.4.
float boxEdge (float p, float half, float edge)
{
    const auto m = std::min (edge, half);
    const auto x = (p - (half - m)) / (edge + m);
    if (x < 0.0f)
        return 1.0f;
    if (x > 1.0f)
        return 0.0f;
    return 1.0f - x * x * (3.0f - 2.0f * x);
}

Vec3 radiance (Vec3 d, float roughness, bool forIrradiance)
{
    const auto y = d.y;
    Vec3 c;
    if (y > 0.0f)
        c = { 0.24f + 0.22f * y, 0.24f + 0.21f * y, 0.25f + 0.19f * y };
    else
    {
        // Reaches the floor colour at y = -0.5 and matches the upper gradient at y = 0, so no seam
        // shows.
        const auto t = -2.0f * y;
        c = t > 1.0f ? Vec3 { 0.30f, 0.23f, 0.17f } : Vec3 { 0.24f + 0.06f * t, 0.24f - 0.01f * t, 0.25f - 0.08f * t };
    }
    const auto a = std::abs (y) / (0.08f + roughness);
    if (a < 1.0f)
        c += Vec3 { 1, 1, 1 } * (0.03f * (1.0f - a));

    const auto* boxes = studioBoxes();
    for (int i = 0; i < 4; ++i)
    {
        const auto& box = boxes[i];
        if (forIrradiance && !box.inIrradiance)
            continue;
        const auto cosine = dot (d, box.centre);
        // Skips directions behind the light or almost at right angles to it, where the division by
        // cosine would blow up.
        if (cosine <= 0.02f)
            continue;
        // A nearly vertical centre, as in the fourth box, would give almost no cross product with
        // the y axis.
        const auto tangent = normalise (std::abs (box.centre.y) >= 0.95f ? cross (box.centre, { 1, 0, 0 })
                                                                         : cross (box.centre, { 0, 1, 0 }));
        const auto bitangent = cross (tangent, box.centre);
        const auto p = std::abs (dot (d, tangent)) / cosine, q = std::abs (dot (d, bitangent)) / cosine;
        const auto edge = 0.012f + roughness;
        // Dims the light as roughness spreads it: the first box keeps all its radiance at 0 and
        // about 24 percent at 0.6.
        const auto energy =
            box.halfWidth * box.halfHeight / ((0.6f * roughness + box.halfWidth) * (0.6f * roughness + box.halfHeight));
        c += box.radiance * (energy * boxEdge (p, box.halfWidth, edge) * boxEdge (q, box.halfHeight, edge));
    }
    return c;
}

std::vector<float> latLong (int width, int height, float roughness, bool forIrradiance)
{
    std::vector<float> texels (std::size_t (width * height * 3));
    const auto pi = std::numbers::pi_v<float>;
    for (int j = 0; j < height; ++j)
    {
        const auto theta = (float (j) + 0.5f) / float (height) * pi;
        for (int k = 0; k < width; ++k)
        {
            // The middle of the map looks along +z, its left and right borders along -z; row 0 is
            // the top.
            const auto phi = ((float (k) + 0.5f) / float (width) - 0.5f) * 2.0f * pi;
            const Vec3 d { std::sin (theta) * std::sin (phi), std::cos (theta), std::sin (theta) * std::cos (phi) };
            const auto c = radiance (d, roughness, forIrradiance);
            auto* out = &texels[std::size_t ((j * width + k) * 3)];
            out[0] = c.x;
            out[1] = c.y;
            out[2] = c.z;
        }
    }
    return texels;
}

EnvironmentMap buildEnvironment()
{
    static constexpr float roughnessOfLevel[8] = { 0.0f, 0.04f, 0.1f, 0.2f, 0.36f, 0.6f, 0.95f, 1.4f };
    EnvironmentMap map;
    for (int i = 0; i < 8; ++i)
    {
        EnvironmentMap::Level level;
        // Sizes run from 512 x 256 down to 4 x 2. Each level is evaluated afresh at its own
        // roughness, not averaged from the one before.
        level.width = 512 >> i;
        level.height = 256 >> i;
        level.texels = latLong (level.width, level.height, roughnessOfLevel[i], false);
        map.levels.push_back (std::move (level));
    }
    map.irradiance = latLong (map.irradianceWidth, map.irradianceHeight, 1.3f, true);
    return map;
}
} // namespace

const EnvironmentMap& studioEnvironment()
{
    static std::once_flag flag;
    static EnvironmentMap map;
    // Concurrent first callers wait here until the map is complete; later calls only read it.
    std::call_once (flag, [] { map = buildEnvironment(); });
    return map;
}

// Repeats the first light box's centre; change both together or the direction no longer matches
// its reflection.
Vec3 studioKeyDirection() noexcept { return normalise ({ -0.45f, 0.8f, 0.55f }); }

Vec3 linearFromSrgb (std::uint32_t rgb) noexcept
{
    auto channel = [] (std::uint32_t byte)
    {
        // Bytes up to 10 take the linear branch; 128 gives about 0.216. Bits above the lower 24
        // are ignored.
        const auto c = float (byte) / 255.0f;
        return c <= 0.04045f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
    };
    return { channel ((rgb >> 16) & 0xFFu), channel ((rgb >> 8) & 0xFFu), channel (rgb & 0xFFu) };
}
} // namespace nq::plugins::ui3d
