/*
 * Maps rays to panels, keeps the selected panel's outline up to date and computes the camera's
 * framings and limits. panelAt goes through the plate's layout coordinates, and
 * backgroundDoubleClicked reuses it with the ray that controlAt stored. The framings are derived
 * from the body size or a panel's bounds, so they follow the layout.
 */
#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/Textures.h"
#include "nq/wave/ui/WaveLookAndFeel.h"
#include "nq/wave/ui3d/SceneUnits.h"
#include "nq/wave/ui3d/WaveScene.h"

#include <cmath>

// Panel selection, picking on the plate and the camera framings.
namespace nq::wave::ui3d
{
namespace
{

float radians (float degrees) { return degrees * 0.017453292f; }
} // namespace

bool WaveScene::layoutPointAt (const Ray& ray, juce::Point<float>& point) const noexcept
{
    return plate.layoutPointAt (ray, point);
}

Ray WaveScene::rayOnto (Vec3 point) noexcept { return PlateFrame::rayOnto (point); }

// Returns -1 off the plate or between panels; where panels overlap, the first in the list wins.
int WaveScene::panelAt (const Ray& ray) const noexcept
{
    juce::Point<float> point;
    if (!layoutPointAt (ray, point))
        return -1;
    for (size_t i = 0; i < layout.panels.size(); ++i)
        if (layout.panels[i].bounds.toFloat().contains (point))
            return static_cast<int> (i);
    return -1;
}

void WaveScene::selectPanel (int index)
{
    // When select returns false, the outlines are not applied again and no change is reported.
    if (!outlines.select (index))
        return;
    updateSelection();
    changed (false);
}

void WaveScene::updateSelection() { outlines.apply (scene, layout); }

bool WaveScene::backgroundDoubleClicked()
{
    // Uses the ray of the last pick, so it depends on controlAt having run for this pointer
    // position. False tells the caller that no panel was hit or that nobody listens.
    const auto panel = panelAt (lastRay);
    if (panel < 0 || !onPanelChosen)
        return false;
    onPanelChosen (panel);
    return true;
}

plugins::ui3d::Framing WaveScene::getFraming (View view) const noexcept
{
    plugins::ui3d::Framing framing;
    framing.yaw = 0.0f;
    framing.fieldOfView = radians (30.0f);
    framing.margin = 1.08f;
    switch (view)
    {
        case View::fromAbove:
            framing.centre = { 0.0f, 0.03f, 0.0f };
            framing.width = plate.getBodyWidth() + 0.03f;
            // The factors are the sine and cosine of the 88.5 degree pitch: the body's depth and
            // height as they appear from that angle. The whole-device view does the same for 60
            // degrees, so a new pitch needs new factors.
            framing.height = 0.9996573f * plate.getBodyDepth() + 0.026176995f * plate.getBodyHeight() + 0.02f;
            framing.pitch = radians (88.5f);
            break;
        case View::keyboard:
            // The middle of the white keys.
            framing.centre = { 0.0f, 0.044f, 0.5f * plate.getBodyDepth() - 0.012f - 0.0675f };
            framing.width = 0.72f * plate.getBodyWidth();
            framing.height = 0.16f;
            framing.pitch = radians (26.0f);
            break;
        case View::wholeDevice:
        default:
            framing.centre = { 0.0f, 0.03f, 0.0f };
            framing.width = plate.getBodyWidth() + 0.03f;
            framing.height = 0.8660254f * plate.getBodyDepth() + 0.49999997f * plate.getBodyHeight() + 0.02f;
            framing.pitch = radians (60.0f);
            break;
    }
    return framing;
}

plugins::ui3d::Framing WaveScene::getPanelFraming (int index) const noexcept
{
    // An index outside the list, such as the -1 from panelAt, falls back to the whole device.
    if (index < 0 || index >= static_cast<int> (layout.panels.size()))
        return getFraming (View::wholeDevice);
    const auto& bounds = layout.panels[static_cast<size_t> (index)].bounds;
    plugins::ui3d::Framing framing;
    framing.centre =
        pointOnPlate (static_cast<float> (bounds.getX()) + static_cast<float> (bounds.getWidth()) / 2.0f,
                      static_cast<float> (bounds.getY()) + static_cast<float> (bounds.getHeight()) / 2.0f, 0.0016f);
    framing.width = 1.12f * static_cast<float> (bounds.getWidth()) * layoutScale;
    // The panel's depth as seen from 68 degrees.
    framing.height = 1.12f * (static_cast<float> (bounds.getHeight()) * layoutScale * 0.92718387f) + 0.02f;
    framing.yaw = 0.0f;
    framing.pitch = radians (68.0f);
    framing.fieldOfView = radians (30.0f);
    framing.margin = 1.08f;
    return framing;
}

plugins::ui3d::CameraLimits WaveScene::getCameraLimits() const noexcept
{
    plugins::ui3d::CameraLimits limits;
    limits.minDistance = 0.09f;
    limits.maxDistance = 3.0f;
    // The pitches of the framings above, from 26 to 88.5 degrees, all lie inside this range; a new
    // one has to as well. The yaw bounds are so wide that turning is in effect unlimited.
    limits.minPitch = radians (10.0f);
    limits.maxPitch = radians (89.0f);
    limits.minYaw = -1000000.0f;
    limits.maxYaw = 1000000.0f;
    limits.minTarget = { -0.6f * plate.getBodyWidth(), 0.0f, -0.6f * plate.getBodyDepth() };
    limits.maxTarget = { 0.6f * plate.getBodyWidth(), 0.15f, 0.6f * plate.getBodyDepth() };
    return limits;
}
} // namespace nq::wave::ui3d
