/*
 * Builds icons out of simple shapes that are all added to one path as closed, filled outlines.
 * Strokes are turned into areas first, so an icon can be painted with a single fill. Every shape
 * ends up in addArea, which flattens curves and gives outer contours the same direction. That lets
 * parts overlap without leaving gaps under the non-zero winding rule, which a JUCE path uses by
 * default.
 */
#include "nq/ui/look/IconGeometry.h"

#include "nq/plugins/ui/Polyline.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace nq::ui
{

// Fine enough that a circle of the whole unit square keeps a round edge at several hundred pixels.
static constexpr float unitSquareTolerance = 0.0005f;

// Adds a shape with its outer contour running clockwise on screen. Two overlapping parts with
// opposite directions would cancel each other out and leave a hole where they cross.
void addArea (juce::Path& icon, const juce::Path& shape)
{
    std::vector<std::vector<juce::Point<float>>> contours;
    juce::PathFlatteningIterator it (shape, {}, unitSquareTolerance);

    while (it.next())
    {
        // Index 0 marks the first segment of a sub-path. Its start point opens a new contour;
        // after that only end points are added.
        if (it.subPathIndex == 0 || contours.empty())
            contours.push_back ({ { it.x1, it.y1 } });

        contours.back().push_back ({ it.x2, it.y2 });
    }

    // Signed area in screen coordinates (y downwards): positive when the outline runs clockwise. The
    // largest contour is the outer one; turning all contours together keeps holes as holes.
    double largest = 0.0;

    for (auto& contour : contours)
    {
        double area = 0.0;

        for (size_t i = 0; i < contour.size(); ++i)
        {
            auto a = contour[i];
            auto b = contour[(i + 1) % contour.size()];
            // The sum is twice the signed area, which is enough to compare sizes and signs. The
            // square (0,0), (1,0), (1,1), (0,1) gives 2, so it is clockwise and stays as it is.
            area += (double)a.x * b.y - (double)b.x * a.y;
        }

        if (std::abs (area) > std::abs (largest))
            largest = area;
    }

    const bool reverse = largest < 0.0;

    for (auto& contour : contours)
    {
        // Fewer than three points enclose no area.
        if (contour.size() < 3)
            continue;

        if (reverse)
            std::reverse (contour.begin(), contour.end());

        icon.startNewSubPath (contour.front());

        for (size_t i = 1; i < contour.size(); ++i)
            icon.lineTo (contour[i]);

        icon.closeSubPath();
    }
}

// Adds a straight bar with square ends that stop exactly at the two points. A line without length
// is left out, which also avoids dividing by zero below.
void line (juce::Path& icon, float x1, float y1, float x2, float y2)
{
    const juce::Point<float> a { x1, y1 }, b { x2, y2 };
    const auto length = a.getDistanceFrom (b);

    if (length <= 0.0f)
        return;

    const auto half = lineThickness * 0.5f;
    // Points sideways from the line and is half the thickness long. From (0,0) to (1,0) it is (0,
    // half), so the bar reaches equally far to both sides.
    const juce::Point<float> normal { -(y2 - y1) / length * half, (x2 - x1) / length * half };

    juce::Path quad;
    quad.addQuadrilateral (a.x + normal.x, a.y + normal.y, b.x + normal.x, b.y + normal.y, b.x - normal.x,
                           b.y - normal.y, a.x - normal.x, a.y - normal.y);
    addArea (icon, quad);
}

// Adds the border of a shape as an area centred on its edge, so half of the thickness lies outside
// the shape.
void outline (juce::Path& icon, const juce::Path& shape, float thickness)
{
    juce::Path stroked;
    // The high accuracy factor is needed because the shapes are only about one unit in size; at
    // the normal setting curves would be split too coarsely.
    juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (stroked, shape, {}, 1000.0f);
    addArea (icon, stroked);
}

void circleOutline (juce::Path& icon, float centreX, float centreY, float radius)
{
    juce::Path circle;
    circle.addEllipse (centreX - radius, centreY - radius, radius * 2.0f, radius * 2.0f);
    outline (icon, circle);
}

void rect (juce::Path& icon, float x, float y, float width, float height, bool filled)
{
    juce::Path r;
    r.addRectangle (x, y, width, height);

    if (filled)
        addArea (icon, r);
    else
        outline (icon, r);
}

void disc (juce::Path& icon, float centreX, float centreY, float radius)
{
    juce::Path circle;
    circle.addEllipse (centreX - radius, centreY - radius, radius * 2.0f, radius * 2.0f);
    addArea (icon, circle);
}

static juce::Path pathThrough (std::initializer_list<juce::Point<float>> points, bool closed)
{
    return plugins::ui::polyline (points, closed);
}

void polygon (juce::Path& icon, std::initializer_list<juce::Point<float>> corners)
{
    addArea (icon, pathThrough (corners, true));
}

void polyline (juce::Path& icon, std::initializer_list<juce::Point<float>> points, bool closed)
{
    outline (icon, pathThrough (points, closed));
}

void arcOutline (juce::Path& icon, float centreX, float centreY, float radiusX, float radiusY, float fromAngle,
                 float toAngle, float thickness)
{
    juce::Path arc;
    // JUCE measures these angles in radians, clockwise from the top. The last argument starts a
    // new sub-path, so no line leads into the arc.
    arc.addCentredArc (centreX, centreY, radiusX, radiusY, 0.0f, fromAngle, toAngle, true);
    outline (icon, arc, thickness);
}

// The two bars cross in the middle, which stays filled because addArea gives both the same
// direction.
void plusSign (juce::Path& icon, float centreX, float centreY, float halfSize)
{
    line (icon, centreX, centreY - halfSize, centreX, centreY + halfSize);
    line (icon, centreX - halfSize, centreY, centreX + halfSize, centreY);
}

// Adds a filled triangle with its point at the tip. The direction may have any length except zero,
// for which nothing is drawn.
void arrowHead (juce::Path& icon, float tipX, float tipY, float dirX, float dirY, float length, float width)
{
    const auto norm = std::hypot (dirX, dirY);

    if (norm <= 0.0f)
        return;

    const auto ux = dirX / norm, uy = dirY / norm;
    // The base lies behind the tip, against the direction. With the tip at (1, 0.5), direction (2,
    // 0) and length and width 0.2, its middle is (0.8, 0.5) and its corners are (0.8, 0.6) and
    // (0.8, 0.4).
    const auto baseX = tipX - ux * length, baseY = tipY - uy * length;
    const auto half = width * 0.5f;
    polygon (icon,
             { { tipX, tipY }, { baseX - uy * half, baseY + ux * half }, { baseX + uy * half, baseY - ux * half } });
}

} // namespace nq::ui
