#pragma once

#include "nq/plugins/ui3d/SceneView.h"

namespace nq::drums::ui3d
{
/** The studio's camera: where it is, the glide to a preset's framing (0.4 s, smoothstep), and
    whether the user has taken it over since the last preset. Message thread. */
class StudioCamera
{
public:
    using Orbit = plugins::ui3d::OrbitCamera;

    const Orbit& getOrbit() const noexcept { return orbit; }
    /** Moves the camera as a drag would, without a transition (tests and automation). */
    void setOrbit (const Orbit& newOrbit) noexcept { orbit = newOrbit; }
    /** Puts the camera there with no transition running. */
    void place (const Orbit& start) noexcept;
    /** Starts the way to a preset's goal, turning the short way round; jumps there unless animated. */
    void glideTo (Orbit goal, bool animate) noexcept;
    /** Advances a running glide; true when the camera moved. */
    bool step (double seconds) noexcept;
    /** The user takes the camera: a glide ends where it is and no preset is lit any more. */
    void takeOver() noexcept;
    /** Remembers the camera at a mouse-down, for the drag that follows. */
    void press() noexcept { pressOrbit = orbit; }
    const Orbit& getPressOrbit() const noexcept { return pressOrbit; }

    bool isFree() const noexcept { return freeCamera; }
    /** Progress of the glide, 1 when none runs. */
    float getTransition() const noexcept { return transition; }

private:
    Orbit orbit { { 0.0f, 0.0f, 0.0f }, 0.0f, 0.2f, 3.0f, 0.5934120f };
    Orbit orbitFrom { {}, 0.0f, 0.0f, 0.0f, 0.0f };
    Orbit orbitTo = orbit;
    float transition = 1.0f;
    bool freeCamera = false;
    Orbit pressOrbit = orbit;
};
} // namespace nq::drums::ui3d
