/*
 * Moves the camera between orbits over 0.4 seconds. glideTo sets the ends, step advances the blend
 * until transition reaches 1, and takeOver stops it where it is.
 */
#include "nq/drums/ui3d/StudioCamera.h"

#include "nq/plugins/ui3d/SceneController.h"

namespace nq::drums::ui3d
{
void StudioCamera::place (const Orbit& start) noexcept
{
    orbit = orbitFrom = orbitTo = start;
    transition = 1.0f;
}

void StudioCamera::glideTo (Orbit goal, bool animate) noexcept
{
    constexpr float studioHalfTurn = juce::MathConstants<float>::pi;
    freeCamera = false;
    orbitFrom = orbit;
    // Whole turns are removed so the glide takes the short way: from 10 to 350 degrees it heads
    // for -10.
    while (goal.yaw - orbitFrom.yaw > studioHalfTurn)
        goal.yaw -= 2.0f * studioHalfTurn;
    while (goal.yaw - orbitFrom.yaw < -studioHalfTurn)
        goal.yaw += 2.0f * studioHalfTurn;
    orbitTo = goal;
    if (animate)
        transition = 0.0f;
    else
    {
        orbit = orbitTo;
        transition = 1.0f;
    }
}

bool StudioCamera::step (double seconds) noexcept
{
    if (transition >= 1.0f)
        return false;
    float t = transition + static_cast<float> (seconds) / 0.4f;
    float s = 0.0f;
    if (t >= 1.0f)
        t = s = 1.0f;
    else if (t >= 0.0f)
        s = t * t * (3.0f - 2.0f * t);
    transition = t;
    orbit = plugins::ui3d::SceneController::blend (orbitFrom, orbitTo, s);
    // The final step also returns true, so the caller can still draw the end position.
    return true;
}

void StudioCamera::takeOver() noexcept
{
    transition = 1.0f;
    freeCamera = true;
}
} // namespace nq::drums::ui3d
