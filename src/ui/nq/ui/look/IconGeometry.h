#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>

/** The building blocks of the icons: everything is added to the icon as a filled area in the unit
    square, and every area is added turning the same way, so that overlapping parts of an icon filled
    with the non-zero rule add up instead of cancelling into holes. */
namespace nq::ui
{

/** Thickness of everything in an icon that looks like a line. */
inline constexpr float lineThickness = 0.09f;

/** Adds a closed shape (or a stroke turned into an area) as filled area, flattened and turned so that
    its outer contour runs clockwise on screen; inner contours keep their opposite turn (holes stay). */
void addArea (juce::Path& icon, const juce::Path& shape);

/** A straight line of the line thickness with square ends. */
void line (juce::Path& icon, float x1, float y1, float x2, float y2);

/** The shape's stroke (mitered joints, square ends) as an area. */
void outline (juce::Path& icon, const juce::Path& shape, float thickness = lineThickness);

/** Outline of a circle. */
void circleOutline (juce::Path& icon, float centreX, float centreY, float radius);

/** A rectangle, filled or as its outline. */
void rect (juce::Path& icon, float x, float y, float width, float height, bool filled);

/** A filled circle. */
void disc (juce::Path& icon, float centreX, float centreY, float radius);

/** A filled polygon (a triangle, the star, a loudspeaker ...). */
void polygon (juce::Path& icon, std::initializer_list<juce::Point<float>> corners);

/** The outline of an open (closed = false) or closed polyline. */
void polyline (juce::Path& icon, std::initializer_list<juce::Point<float>> points, bool closed);

/** The outline of an arc around a centre; angles in radians clockwise from 12 o'clock. */
void arcOutline (juce::Path& icon, float centreX, float centreY, float radiusX, float radiusY, float fromAngle,
                 float toAngle, float thickness = lineThickness);

/** A plus sign of two lines, reaching halfSize from the centre. */
void plusSign (juce::Path& icon, float centreX, float centreY, float halfSize);

/** A filled triangular arrowhead with its tip at (tipX, tipY), pointing along (dirX, dirY). */
void arrowHead (juce::Path& icon, float tipX, float tipY, float dirX, float dirY, float length = 0.2f,
                float width = 0.26f);

} // namespace nq::ui
