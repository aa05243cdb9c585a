/*
 * Places the eye; at yaw and pitch 0 it lies on +z from the target.
 */
#include "nq/plugins/ui3d/Scene.h"

namespace nq::plugins::ui3d
{
Vec3 OrbitCamera::eye() const noexcept
{
    const auto cp = std::cos (pitch);
    return target + distance * Vec3 { cp * std::sin (yaw), std::sin (pitch), cp * std::cos (yaw) };
}
} // namespace nq::plugins::ui3d
