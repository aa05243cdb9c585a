/*
 * Works out where the room's camera should look and moves it in small steps. framingFor only
 * computes and remembers a view and leaves applying it to the caller, while flight and shake take
 * the camera from the scene view or the saved one, change a copy and set it back. Neither keeps a
 * clock: each call is one step. The shake swings around the saved camera, so startShake has to
 * come before a run of shake calls.
 */
#include "nq/ampsim/ui3d/room/RoomCameraMoves.h"

#include "nq/ampsim/ui3d/room/RoomScene.h"

#include <cmath>

namespace nq::ampsim::ui3d
{
namespace
{
bool anyRoomKeyHeld (const std::function<bool (int)>& isDown, std::initializer_list<int> keys)
{
    for (auto key : keys)
        if (isDown (key))
            return true;
    return false;
}

/** The camera the panel keeps to return to after a shake, before any was taken. */
plugins::ui3d::OrbitCamera initialRoomCamera()
{
    plugins::ui3d::OrbitCamera camera;
    camera.fieldOfView = 0.5585053f;
    return camera;
}
} // namespace

RoomCameraMoves::RoomCameraMoves (const RoomScene& roomScene, plugins::ui3d::SceneView& sceneView)
    : scene (roomScene), view (sceneView), savedCamera (initialRoomCamera())
{
}

plugins::ui3d::Framing RoomCameraMoves::framingFor (int type, const juce::String& moduleId)
{
    viewType = type;
    viewModuleId = moduleId;
    const auto& items = scene.getItems();
    const auto index = scene.findItemForModule (moduleId);
    // An index outside the list gives a null item, which the views of types 2 and 4 test before
    // using it.
    const auto* item = index >= 0 && index < (int)items.size() ? items[(size_t)index].get() : nullptr;
    auto framing = scene.getHomeFraming();
    // Falling back also sets viewType to 0, so the remembered type matches what is framed; the
    // module id stays as it was asked for.
    const auto home = [this, &framing]
    {
        framing = scene.getHomeFraming();
        viewType = 0;
    };

    if (type == 0)
        home();
    else if (type == 2)
    {
        if (item != nullptr)
            framing = scene.getItemFraming (index);
        else
            home();
    }
    else if (type == 4)
    {
        if (item != nullptr)
        {
            // The view widens with the room distance until e reaches 3.4. A distance of 1 gives e
            // = 1.4, a centre 0.7 further along z and sizes of 1.68 and 2.02.
            const auto e = juce::jmin (item->studioState.roomDistance + 0.4f, 3.4f);
            framing = { { item->position.x, item->position.y + 0.6f, item->position.z + 0.5f * e },
                        juce::jmax (1.2f * e, 1.6f),
                        1.6f + 0.3f * e,
                        0.7f,
                        0.45f,
                        0.6632251f,
                        1.08f };
        }
        else
            home();
    }
    else if (type == 3)
        framing = scene.getRackFraming();
    else
    {
        // Every remaining type frames the input box together with the row items that are not
        // marked post.
        bool any = false;
        float minX = 0, maxX = 0, minZ = 0, maxZ = 0, topY = 0;
        for (const auto& candidate : items)
        {
            const auto kind = candidate->kind;
            if (!(kind == RoomScene::Kind::input || (isRowKind (kind) && !candidate->post)))
                continue;
            const auto centre =
                candidate->placement().transformPoint ((candidate->boundsMin + candidate->boundsMax) * 0.5f);
            // Half the longer side counts in both directions, so an item turned by a quarter still
            // fits: 0.11 by 0.125 gives 0.0625 each way.
            const auto half = 0.5f * juce::jmax (candidate->boundsMax.x - candidate->boundsMin.x,
                                                 candidate->boundsMax.z - candidate->boundsMin.z);
            const auto top = candidate->position.y + candidate->boundsMax.y;
            // The first item sets the limits; growing them from zero would pull the origin into
            // the view.
            if (!any)
            {
                minX = centre.x - half, maxX = centre.x + half, minZ = centre.z - half, maxZ = centre.z + half,
                topY = top;
                any = true;
            }
            minX = juce::jmin (minX, centre.x - half);
            maxX = juce::jmax (maxX, centre.x + half);
            minZ = juce::jmin (minZ, centre.z - half);
            maxZ = juce::jmax (maxZ, centre.z + half);
            topY = juce::jmax (topY, top);
        }
        if (any)
            framing = { { (minX + maxX) * 0.5f, topY, (minZ + maxZ) * 0.5f },
                        (maxX - minX) * 1.15f + 0.1f,
                        (maxZ - minZ) * 1.1f + 0.1f,
                        0.0f,
                        0.95f,
                        0.5235988f,
                        1.08f };
        else
            home();
    }
    return framing;
}

bool RoomCameraMoves::flyKeyDown() const
{
    return anyRoomKeyHeld (isKeyDown,
                           { 'w', 'a', 's', 'd', 'q', 'e', 'W', 'A', 'S', 'D', 'Q', 'E', juce::KeyPress::upKey,
                             juce::KeyPress::downKey, juce::KeyPress::leftKey, juce::KeyPress::rightKey });
}

bool RoomCameraMoves::flyStep (bool hasFocus)
{
    const auto held = [this] (std::initializer_list<int> keys)
    { return anyRoomKeyHeld (isKeyDown, keys) ? 1.0f : 0.0f; };
    // Opposite keys cancel out: with just W and S held all four values are zero, which ends the
    // flight as if no key were down.
    const auto forward = held ({ 'w', 'W', juce::KeyPress::upKey }) - held ({ 's', 'S', juce::KeyPress::downKey });
    const auto strafe = held ({ 'd', 'D' }) - held ({ 'a', 'A' });
    const auto turn = held ({ juce::KeyPress::rightKey }) - held ({ juce::KeyPress::leftKey });
    const auto lift = held ({ 'e', 'E' }) - held ({ 'q', 'Q' });

    if ((forward == 0.0f && strafe == 0.0f && turn == 0.0f && lift == 0.0f) || !hasFocus)
    {
        flying = false;
        return false;
    }
    auto camera = view.getCamera();
    // Steps grow with the distance to the target: at 2 each call moves (1.8 + 0.6) / 60 = 0.04.
    // The constant part keeps the flight going when the camera is very close.
    const auto step = (camera.distance * 0.9f + 0.6f) / 60.0f;
    // The target is moved, and the orbiting camera goes with it. At yaw 0 forward is -z and right
    // is +x; yaw turns both together.
    camera.target.x += -std::sin (camera.yaw) * forward * step + std::cos (camera.yaw) * strafe * step;
    camera.target.y += lift * step;
    camera.target.z += -std::cos (camera.yaw) * forward * step - std::sin (camera.yaw) * strafe * step;
    camera.yaw -= turn * 0.022f;
    view.setCamera (camera, false);
    return true;
}

void RoomCameraMoves::startShake()
{
    shakeTime = 0.0f;
    savedCamera = view.getCamera();
}

void RoomCameraMoves::shake (float seconds)
{
    shakeTime += seconds;
    if (shakeTime > 0.3f && shakeTime < 0.9f)
    {
        auto& random = juce::Random::getSystemRandom();
        // Every jolt starts from the saved camera, not from the previous jolt, so the offsets, at
        // most 0.006 in yaw and 0.004 in pitch, do not add up.
        auto camera = savedCamera;
        camera.yaw += (random.nextFloat() - 0.5f) * 0.012f;
        camera.pitch += (random.nextFloat() - 0.5f) * 0.008f;
        view.setCamera (camera, false);
        shaking = true;
    }
    else if (shakeTime >= 0.9f && shaking)
    {
        // Clearing the flag makes this happen once; further calls then leave the camera alone.
        view.setCamera (savedCamera, false);
        shaking = false;
    }
    else if (shakeTime <= 0.3f)
    {
        // Until the shaking starts, the saved camera follows the view, so moves made during the
        // first 0.3 s are kept.
        if (shaking)
        {
            view.setCamera (savedCamera, false);
            shaking = false;
        }
        else
            savedCamera = view.getCamera();
    }
}
} // namespace nq::ampsim::ui3d
