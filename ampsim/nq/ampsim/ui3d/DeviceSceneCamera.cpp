/*
 * Works out where the camera looks and how far it may move, purely from the measurements a build
 * left in the members. Both methods split on `flat`: an upright amplifier is framed on its front
 * face, while a pedal or rack unit lies on its back and is seen from above. Lengths are metres,
 * angles radians.
 */
#include "nq/ampsim/ui3d/DeviceScene.h"

#include <cmath>

namespace nq::ampsim::ui3d
{
plugins::ui3d::Framing DeviceScene::getFraming (View view) const noexcept
{
    const float W = bodySize.x, H = bodySize.y, D = bodySize.z;
    const auto c = bodyCentre;
    plugins::ui3d::Framing f;
    f.centre = { c.x, c.y, c.z + D / 2.0f };
    f.width = W + 0.05f;
    f.height = H + 0.06f;
    f.yaw = 0.0f;
    f.pitch = 0.0f;
    f.fieldOfView = 0.5235988f;
    f.margin = 1.14f;

    if (!flat)
    {
        const bool top = look.layout == AmpLook::comboTop;
        switch (view)
        {
            case View::whole:
                f.yaw = 0.2f;
                f.pitch = 0.16f;
                if (top)
                {
                    f.pitch = 0.72f;
                    // The two factors are the cosine and sine of the 0.72 pitch: at that tilt the
                    // front shows H times the cosine and the top D times the sine. They must
                    // change together with the pitch.
                    f.height = H * 0.7518057f + D * 0.6593847f + 0.04f;
                    f.centre = { c.x, c.y + 0.2f * H, c.z + 0.25f * D };
                }
                break;
            case View::front:
                f.pitch = 0.02f;
                f.margin = 1.06f;
                break;
            case View::angled:
                f.yaw = 0.62f;
                f.pitch = 0.33f;
                f.margin = 1.2f;
                break;
            case View::panel:
                f.centre = panelCentre;
                f.width = faceWidth * faceScale * 0.62f;
                f.height = panelHeight + 0.02f;
                f.margin = 1.0f;
                f.pitch = top ? 1.2f : 0.1f;
                break;
            case View::rear:
                f.centre = { c.x, c.y, c.z - D / 2.0f };
                f.yaw = 2.8915927f;
                f.pitch = 0.14f;
                break;
        }
        return f;
    }

    f.centre = { 0.0f, enclosureHeight, 0.0f };
    f.width = W + 0.02f;
    f.margin = 1.12f;
    switch (view)
    {
        case View::whole:
            f.pitch = 1.0f;
            f.yaw = 0.18f;
            break;
        case View::front: f.pitch = 1.5f; break;
        case View::angled:
            f.pitch = 0.6f;
            f.yaw = 0.6f;
            f.margin = 1.3f;
            break;
        case View::panel: f.pitch = 1.2f; break;
        case View::rear:
            f.pitch = 0.45f;
            f.yaw = 2.7415926f;
            break;
    }
    // Needs the final pitch, so it follows the switch. With the rack's 0.034 height and 0.0869
    // depth, a pitch of 1.5 gives 0.0024 + 0.0867 + 0.02, about 0.109.
    f.height = enclosureHeight * std::cos (f.pitch) + D * std::sin (f.pitch) + 0.02f;
    if (view == View::panel)
    {
        // Replaces the height just computed to close in on half the depth, shifted towards -z,
        // where the top edge of the face lies.
        f.height = D / 2.0f;
        f.centre.z = -0.22f * D;
    }
    return f;
}

plugins::ui3d::CameraLimits DeviceScene::getCameraLimits() const noexcept
{
    plugins::ui3d::CameraLimits limits;
    limits.minYaw = -1000000.0f;
    limits.maxYaw = 1000000.0f;
    if (!flat)
    {
        const float W = bodySize.x, H = bodySize.y, D = bodySize.z;
        const auto c = bodyCentre;
        limits.minDistance = 0.18f;
        limits.maxDistance = 3.5f;
        limits.minPitch = -0.0523599f;
        limits.maxPitch = 1.3962634f;
        limits.minTarget = { c.x - 0.6f * W, 0.02f, c.z - 0.6f * D };
        limits.maxTarget = { c.x + 0.6f * W, c.y + 0.6f * H, c.z + 0.6f * D };
        return limits;
    }
    limits.minDistance = 0.07f;
    limits.maxDistance = 1.5f;
    // About 8 to 89 degrees: the camera stays above the face and stops just short of straight
    // down.
    limits.minPitch = 0.139626f;
    limits.maxPitch = 1.553343f;
    limits.minTarget = { -0.1f, 0.0f, -0.12f };
    limits.maxTarget = { 0.1f, 0.08f, 0.12f };
    return limits;
}
} // namespace nq::ampsim::ui3d
