#pragma once

#include "nq/plugins/ui3d/SceneView.h"

#include <functional>

namespace nq::ampsim::ui3d
{
class RoomScene;

/**
    How the room's camera moves besides the mouse: the framing of each kind of view (the whole rig,
    the pedalboard, one item, the rack, a cab and its room), keyboard flight, and the shake when a
    drink blows an amp. It works the panel's scene view; when its timer runs is the panel's.
    Message thread only.
*/
class RoomCameraMoves
{
public:
    RoomCameraMoves (const RoomScene& scene, plugins::ui3d::SceneView& view);

    /** The framing of a view type for a module (see RoomPanel::showViewOf), remembered as the last
        view; a view whose item is missing falls back to the whole rig, type 0. */
    plugins::ui3d::Framing framingFor (int type, const juce::String& moduleId);
    int getViewType() const noexcept { return viewType; }
    const juce::String& getViewModuleId() const noexcept { return viewModuleId; }

    /** Whether a key is held; the keyboard's state unless replaced. */
    void setKeyState (std::function<bool (int keyCode)> isDown) { isKeyDown = std::move (isDown); }
    /** True while any of the sixteen flight keys is held. */
    bool flyKeyDown() const;
    void startFlight() noexcept { flying = true; }
    bool isFlying() const noexcept { return flying; }
    /** One flight step from the held keys; without any, or without the focus, the flight ends and
        this returns false. */
    bool flyStep (bool hasFocus);

    /** A blow-up begins: the camera to come back to is the current one. */
    void startShake();
    /** Advances the blow-up's shake by `seconds`: it shakes from 0.3 s to 0.9 s, then comes back. */
    void shake (float seconds);

private:
    const RoomScene& scene;
    plugins::ui3d::SceneView& view;
    std::function<bool (int keyCode)> isKeyDown = [] (int keyCode)
    { return juce::KeyPress::isKeyCurrentlyDown (keyCode); };
    int viewType = 0;
    juce::String viewModuleId;
    bool flying = false;
    bool shaking = false;
    float shakeTime = 0.0f;
    plugins::ui3d::OrbitCamera savedCamera;

    JUCE_DECLARE_NON_COPYABLE (RoomCameraMoves)
};
} // namespace nq::ampsim::ui3d
