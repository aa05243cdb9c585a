#include "nq/ampsim/ui3d/room/RoomPanel.h"

#include "nq/ampsim/chain/RigChain.h"

#include <cmath>

namespace nq::ampsim::ui3d
{
namespace
{
bool anyHeld (const std::function<bool (int)>& isDown, std::initializer_list<int> keys)
{
    for (auto key : keys)
        if (isDown (key))
            return true;
    return false;
}
} // namespace

void RoomPanel::showViewOf (int type, const juce::String& moduleId, bool animate)
{
    viewType = type;
    viewModuleId = moduleId;
    const auto index = scene.findItemForModule (moduleId);
    const auto* item = itemOrNull (index);
    auto framing = scene.getHomeFraming();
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
        bool any = false;
        float minX = 0, maxX = 0, minZ = 0, maxZ = 0, topY = 0;
        for (const auto& candidate : scene.items)
        {
            const auto kind = candidate->kind;
            if (!(kind == RoomScene::Kind::input || (isRowKind (kind) && !candidate->post)))
                continue;
            const auto centre = candidate->placement().transformPoint ((candidate->boundsMin + candidate->boundsMax) * 0.5f);
            const auto half = 0.5f * juce::jmax (candidate->boundsMax.x - candidate->boundsMin.x, candidate->boundsMax.z - candidate->boundsMin.z);
            const auto top = candidate->position.y + candidate->boundsMax.y;
            if (!any)
            {
                minX = centre.x - half, maxX = centre.x + half, minZ = centre.z - half, maxZ = centre.z + half, topY = top;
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
    view.showFraming (framing, animate);
}

bool RoomPanel::flyKeyDown() const
{
    return anyHeld (isKeyDown, { 'w', 'a', 's', 'd', 'q', 'e', 'W', 'A', 'S', 'D', 'Q', 'E', juce::KeyPress::upKey, juce::KeyPress::downKey,
                                 juce::KeyPress::leftKey, juce::KeyPress::rightKey });
}

void RoomPanel::fly()
{
    const auto forward = (anyHeld (isKeyDown, { 'w', 'W', juce::KeyPress::upKey }) ? 1.0f : 0.0f) - (anyHeld (isKeyDown, { 's', 'S', juce::KeyPress::downKey }) ? 1.0f : 0.0f);
    const auto strafe = (anyHeld (isKeyDown, { 'd', 'D' }) ? 1.0f : 0.0f) - (anyHeld (isKeyDown, { 'a', 'A' }) ? 1.0f : 0.0f);
    const auto turn = (anyHeld (isKeyDown, { juce::KeyPress::rightKey }) ? 1.0f : 0.0f) - (anyHeld (isKeyDown, { juce::KeyPress::leftKey }) ? 1.0f : 0.0f);
    const auto lift = (anyHeld (isKeyDown, { 'e', 'E' }) ? 1.0f : 0.0f) - (anyHeld (isKeyDown, { 'q', 'Q' }) ? 1.0f : 0.0f);

    if ((forward == 0.0f && strafe == 0.0f && turn == 0.0f && lift == 0.0f) || !hasKeyboardFocus (true))
    {
        flying = false;
        startTimerHz (6);
        return;
    }
    auto camera = view.getCamera();
    const auto step = (camera.distance * 0.9f + 0.6f) / 60.0f;
    camera.target.x += -std::sin (camera.yaw) * forward * step + std::cos (camera.yaw) * strafe * step;
    camera.target.y += lift * step;
    camera.target.z += -std::cos (camera.yaw) * forward * step - std::sin (camera.yaw) * strafe * step;
    camera.yaw -= turn * 0.022f;
    view.setCamera (camera, false);
}

bool RoomPanel::keyPressed (const juce::KeyPress& key)
{
    const auto& mods = key.getModifiers();
    if (key == juce::KeyPress::deleteKey || key == juce::KeyPress::backspaceKey)
    {
        deleteSelection();
        return true;
    }
    if (mods.isCtrlDown() && !mods.isShiftDown() && (key.getKeyCode() == 'z' || key.getKeyCode() == 'Z'))
    {
        chain.undoRouting();
        return true;
    }
    if (!mods.isCtrlDown() && flyKeyDown())
    {
        flying = true;
        startTimerHz (60);
        return true;
    }
    if (mods.isCtrlDown() && (((key.getKeyCode() == 'z' || key.getKeyCode() == 'Z') && mods.isShiftDown()) || key.getKeyCode() == 'y' || key.getKeyCode() == 'Y'))
    {
        chain.redoRouting();
        return true;
    }
    return false;
}
} // namespace nq::ampsim::ui3d
