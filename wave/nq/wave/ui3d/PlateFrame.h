#pragma once

#include "nq/plugins/ui3d/Scene.h"

#include <juce_graphics/juce_graphics.h>

namespace nq::wave::ui3d
{
/** Where the instrument stands: the outer size of the case and the frame of the front panel (the
    plate) that maps layout pixels to the world. The plate lies flat at world height 0.06, layout x
    along world +x and layout y toward the player; the layout's top edge is at the back. */
class PlateFrame
{
public:
    /** Metres per layout pixel. */
    static constexpr float layoutScale = 0.0006f;

    /** Sizes the case and the plate for a layout of that many pixels. */
    void fit (int layoutWidth, int layoutHeight) noexcept;

    /** A layout point raised by `height` above the panel surface, as a full placement. */
    plugins::ui3d::Mat4 onPlate (float x, float y, float height) const noexcept;
    plugins::ui3d::Vec3 pointOnPlate (float x, float y, float height) const noexcept;
    /** The layout point where the ray meets the plane of the control bases; true inside the layout. */
    bool layoutPointAt (const plugins::ui3d::Ray& ray, juce::Point<float>& point) const noexcept;
    /** A ray straight down onto the point from 1 m above it. */
    static plugins::ui3d::Ray rayOnto (plugins::ui3d::Vec3 point) noexcept;

    float getBodyWidth() const noexcept { return bodyWidth; }
    float getBodyHeight() const noexcept { return bodyHeight; }
    float getBodyDepth() const noexcept { return bodyDepth; }
    /** World z of the centre of the front panel. */
    float getPlateCentreZ() const noexcept { return plateCentreZ; }

private:
    float width = 0.0f, height = 0.0f;
    plugins::ui3d::Mat4 plateMatrix;
    float bodyWidth = 0.0f, bodyHeight = 0.0f, bodyDepth = 0.0f;
    float plateCentreZ = 0.0f;
};
} // namespace nq::wave::ui3d
