/*
 * Turns a cymbal model into plate dimensions and then into a mesh. cymbalShape derives the sizes,
 * cymbalSurfaceHeight gives the upper surface's height at a radius, and cymbalMesh samples that
 * curve and revolves it.
 */
#include "nq/drums/ui3d/CymbalGeometry.h"

#include "nq/plugins/ui3d/MeshGenerators.h"

#include <algorithm>
#include <vector>

namespace nq::drums::ui3d
{
CymbalShape cymbalShape (const CymbalModel& model, float scale)
{
    CymbalShape s;
    // Diameter in inches to radius in metres: 20 at scale 1 gives 0.254.
    s.radius = static_cast<float> (model.diameter) * 0.5f * 0.0254f * scale;
    s.rise = s.radius * (0.05f + 0.1f * static_cast<float> (model.brightness));
    s.bellRadius = static_cast<float> (model.bellSize) * 0.55f * s.radius;
    s.bellHeight = 0.42f * s.bellRadius;
    s.thickness = std::max (static_cast<float> (model.thickness) * 0.001f, 0.0014f);
    s.china = model.shape == nq::drums::CymbalShape::china;
    if (s.china)
    {
        s.bellHeight = 0.6f * s.bellRadius;
        s.rise *= 0.6f;
    }
    return s;
}

// bellRadius must lie above 0 and below radius, as both spans are divisors. The two curves meet at
// -bellHeight, and since 0.62 + 0.38 = 1 the rim ends a full rise lower. The china upturn starts
// with zero slope at u = 0.78, which avoids a kink.
float cymbalSurfaceHeight (const CymbalShape& s, float x) noexcept
{
    if (x <= s.bellRadius)
    {
        const float t = x / s.bellRadius;
        return -s.bellHeight * t * t * (3.0f - 2.0f * t);
    }
    const float u = (x - s.bellRadius) / (s.radius - s.bellRadius);
    float y = -s.bellHeight - s.rise * (0.62f * u + 0.38f * u * u);
    if (s.china && u > 0.78f)
    {
        const float v = (u - 0.78f) / 0.22f;
        y += 0.16f * s.radius * v * v;
    }
    return y;
}

plugins::ui3d::MeshData cymbalMesh (const CymbalShape& s)
{
    std::vector<float> radii;
    for (int j = 0; j <= 9; ++j)
        radii.push_back (0.0055f + (s.bellRadius - 0.0055f) * static_cast<float> (j) / 9.0f);
    // Starts at 1 because the bell's last radius is already bellRadius.
    for (int k = 1; k <= 30; ++k)
        radii.push_back (s.bellRadius + (s.radius - s.bellRadius) * static_cast<float> (k) / 30.0f);

    // Creases everywhere but at the ends of each surface: the corner points of the profile.
    std::vector<plugins::ui3d::ProfilePoint> profile;
    const auto last = radii.size() - 1;
    for (std::size_t i = 0; i < radii.size(); ++i)
        profile.push_back ({ radii[i], cymbalSurfaceHeight (s, radii[i]) - s.thickness, i == 0 || i == last });
    for (std::size_t i = radii.size(); i-- > 0;)
        profile.push_back ({ radii[i], cymbalSurfaceHeight (s, radii[i]), i == 0 || i == last });
    profile.push_back (profile.front());
    return plugins::ui3d::mesh::scaleExtra (plugins::ui3d::mesh::lathe (profile, 128, false), s.radius);
}
} // namespace nq::drums::ui3d
