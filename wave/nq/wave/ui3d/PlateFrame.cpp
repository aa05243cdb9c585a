/*
 * Converts between layout pixels, with y running down, and the 3D scene, where the plate lies
 * flat. fit must run first, because the other conversions use its sizes and matrix.
 */
#include "nq/wave/ui3d/PlateFrame.h"

#include "nq/wave/ui3d/SceneUnits.h"

#include <cmath>

namespace nq::wave::ui3d
{
using plugins::ui3d::Mat4;

void PlateFrame::fit (int layoutWidth, int layoutHeight) noexcept
{
    width = static_cast<float> (layoutWidth);
    height = static_cast<float> (layoutHeight);
    const auto plateWidth = width * layoutScale;
    const auto plateDepth = height * layoutScale;
    bodyWidth = plateWidth + 0.044f;
    bodyHeight = 0.064f;
    // A strip behind the panel, the panel, a gap, the key bed and a front lip.
    bodyDepth = plateDepth + 0.05f + 0.012f + 0.135f + 0.012f;
    // The body is centred on z = 0 and the plate starts 0.05 in front of its back edge.
    plateCentreZ = 0.05f - bodyDepth / 2.0f + plateDepth / 2.0f;
    // The rotation lays the plate down: its local y points to the back and h upwards. The origin
    // is the front left corner, hence height - y in onPlate.
    plateMatrix = Mat4::translation (-plateWidth / 2.0f, 0.06f, plateCentreZ + plateDepth / 2.0f) *
                  Mat4::rotationX (-wave::ui3d::halfPi);
}

Mat4 PlateFrame::onPlate (float x, float y, float h) const noexcept
{
    return plateMatrix * Mat4::translation (x * layoutScale, (height - y) * layoutScale, h);
}

plugins::ui3d::Vec3 PlateFrame::pointOnPlate (float x, float y, float h) const noexcept
{
    return onPlate (x, y, h).translationPart();
}

bool PlateFrame::layoutPointAt (const plugins::ui3d::Ray& ray, juce::Point<float>& point) const noexcept
{
    // A ray almost parallel to the plate has no usable hit, and t <= 0 lies behind its origin.
    if (std::abs (ray.direction.y) < 1e-6f)
        return false;
    const auto t = (wave::ui3d::baseHeight - ray.origin.y) / ray.direction.y;
    if (t <= 0.0f)
        return false;
    const auto hit = ray.origin + ray.direction * t;
    // Undoes the centring: hit.x = 0 gives width / 2. The point is written even when it lies
    // outside and the result is false.
    point = { (hit.x + 0.5f * width * layoutScale) / layoutScale,
              (hit.z - plateCentreZ + 0.5f * height * layoutScale) / layoutScale };
    return point.x >= 0.0f && point.x <= width && point.y >= 0.0f && point.y <= height;
}

plugins::ui3d::Ray PlateFrame::rayOnto (plugins::ui3d::Vec3 point) noexcept
{
    return { { point.x, point.y + 1.0f, point.z }, { 0.0f, -1.0f, 0.0f } };
}
} // namespace nq::wave::ui3d
