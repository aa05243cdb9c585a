/*
 * Assembles its icons from lines, rectangles, discs and arcs, one switch case per icon. Static
 * helpers hold the drawings that several cases repeat, so a change to the curve, the keyboard or
 * the flag shows in each icon that uses it. The loudspeaker is shared beyond this group: the muted
 * speaker draws it too, with another offset. Later shapes don't hide earlier ones, they add to one
 * silhouette, so a detail is visible only where it falls on unfilled space.
 */
#include "nq/ui/look/IconGeometry.h"
#include "nq/ui/look/IconShapes.h"

namespace nq::ui
{

using namespace nq::ui;

/** The zigzag through two points that the three automation icons share. */
static void addAutomationCurve (juce::Path& icon)
{
    line (icon, 0.1f, 0.8f, 0.38f, 0.3f);
    line (icon, 0.38f, 0.3f, 0.62f, 0.62f);
    line (icon, 0.62f, 0.62f, 0.9f, 0.2f);
    // The discs, 0.08 in radius, cover the bends where two separate lines of half thickness 0.045
    // meet and would otherwise leave a notch.
    disc (icon, 0.38f, 0.3f, 0.08f);
    disc (icon, 0.62f, 0.62f, 0.08f);
}

/** A keyboard outline below the octave arrows. */
static void addKeyboardOutline (juce::Path& icon)
{
    rect (icon, 0.1f, 0.55f, 0.8f, 0.33f, false);
    line (icon, 0.37f, 0.55f, 0.37f, 0.88f);
    line (icon, 0.63f, 0.55f, 0.63f, 0.88f);
}

void addLoudspeaker (juce::Path& icon, float offsetX)
{
    // The offset moves the shape sideways only: with -0.02 it spans x from 0.06 to 0.46. Its
    // corners mirror each other about y = 0.5.
    const auto x = offsetX;
    polygon (icon, { { x + 0.08f, 0.37f },
                     { x + 0.26f, 0.37f },
                     { x + 0.48f, 0.16f },
                     { x + 0.48f, 0.84f },
                     { x + 0.26f, 0.63f },
                     { x + 0.08f, 0.63f } });
}

/** A flag on a pole whose foot is at (poleX, bottom). */
static void addFlag (juce::Path& icon, float poleX, float bottom)
{
    line (icon, poleX, 0.06f, poleX, bottom);
    // 0.045 is half the line thickness, so the flag begins flush with the pole's left edge; it has
    // to change together with lineThickness.
    polygon (icon, { { poleX - 0.045f, 0.06f }, { poleX + 0.33f, 0.2f }, { poleX - 0.045f, 0.36f } });
}

bool addEditingIcon (juce::Path& icon, Icon which)
{
    constexpr auto pi = juce::MathConstants<float>::pi;

    switch (which)
    {
        case Icon::automation: addAutomationCurve (icon); return true;

        case Icon::automationRead:
            addAutomationCurve (icon);
            polygon (icon, { { 0.68f, 0.72f }, { 0.68f, 0.98f }, { 0.92f, 0.85f } });
            return true;

        case Icon::automationWrite:
            addAutomationCurve (icon);
            // Corner plus radius gives the centre: the disc fills the square from (0.68, 0.72) to
            // (0.94, 0.98), the same corner that the triangle of automationRead takes.
            disc (icon, 0.68f + 0.13f, 0.72f + 0.13f, 0.13f);
            return true;

        case Icon::rowsSmaller:
            // Rows 0.12 high at a step of 0.22 leave 0.1 between them, the same gap as between the
            // two rows of rowsLarger.
            for (auto y : { 0.22f, 0.44f, 0.66f })
                rect (icon, 0.15f, y, 0.7f, 0.12f, true);
            return true;

        case Icon::rowsLarger:
            rect (icon, 0.15f, 0.15f, 0.7f, 0.3f, true);
            rect (icon, 0.15f, 0.55f, 0.7f, 0.3f, true);
            return true;

        case Icon::plus:
            // Both bars are centred, as 0.42 + 0.16 / 2 = 0.5. They turn the same way, so their
            // crossing stays filled.
            rect (icon, 0.42f, 0.15f, 0.16f, 0.7f, true);
            rect (icon, 0.15f, 0.42f, 0.7f, 0.16f, true);
            return true;

        case Icon::minus: rect (icon, 0.15f, 0.42f, 0.7f, 0.16f, true); return true;

        case Icon::cut:
        {
            juce::Path scissors;
            addScissors (scissors);
            // An eighth of a turn clockwise about the middle of the unit square. A rotation,
            // unlike a mirror, keeps the turn of the contours, so the result can be appended as it
            // is.
            scissors.applyTransform (juce::AffineTransform::rotation (pi * 0.25f, 0.5f, 0.5f));
            icon.addPath (scissors);
            return true;
        }

        case Icon::copy:
            rect (icon, 0.1f, 0.1f, 0.52f, 0.52f, false);
            rect (icon, 0.38f, 0.38f, 0.52f, 0.52f, false);
            return true;

        case Icon::paste:
            rect (icon, 0.18f, 0.15f, 0.64f, 0.77f, false);
            rect (icon, 0.34f, 0.06f, 0.32f, 0.16f, true);
            line (icon, 0.3f, 0.48f, 0.7f, 0.48f);
            line (icon, 0.3f, 0.68f, 0.6f, 0.68f);
            return true;

        case Icon::duplicate:
            rect (icon, 0.05f, 0.25f, 0.38f, 0.5f, true);
            rect (icon, 0.55f, 0.25f, 0.4f, 0.5f, false);
            plusSign (icon, 0.75f, 0.5f, 0.11f);
            return true;

        case Icon::glue:
            rect (icon, 0.06f, 0.3f, 0.32f, 0.4f, true);
            rect (icon, 0.62f, 0.3f, 0.32f, 0.4f, true);
            // Bridges exactly the gap between the blocks, from 0.06 + 0.32 = 0.38 to 0.62.
            rect (icon, 0.38f, 0.45f, 0.24f, 0.1f, true);
            line (icon, 0.5f, 0.18f, 0.5f, 0.82f);
            return true;

        case Icon::trash:
            polyline (icon, { { 0.25f, 0.3f }, { 0.75f, 0.3f }, { 0.7f, 0.9f }, { 0.3f, 0.9f } }, true);
            line (icon, 0.14f, 0.2f, 0.86f, 0.2f);
            rect (icon, 0.4f, 0.07f, 0.2f, 0.09f, true);
            line (icon, 0.43f, 0.42f, 0.43f, 0.78f);
            line (icon, 0.57f, 0.42f, 0.57f, 0.78f);
            return true;

        case Icon::octaveDown:
            line (icon, 0.28f, 0.25f, 0.88f, 0.25f);
            arrowHead (icon, 0.08f, 0.25f, -1.0f, 0.0f, 0.22f, 0.3f);
            addKeyboardOutline (icon);
            return true;

        case Icon::octaveUp:
            line (icon, 0.12f, 0.25f, 0.72f, 0.25f);
            arrowHead (icon, 0.92f, 0.25f, 1.0f, 0.0f, 0.22f, 0.3f);
            addKeyboardOutline (icon);
            return true;

        case Icon::pluginWindow:
            rect (icon, 0.1f, 0.12f, 0.8f, 0.76f, false);
            rect (icon, 0.1f, 0.12f, 0.8f, 0.16f, true);
            circleOutline (icon, 0.5f, 0.6f, 0.16f);
            line (icon, 0.5f, 0.62f, 0.5f, 0.46f);
            return true;

        case Icon::midiPort:
            circleOutline (icon, 0.4f, 0.6f, 0.3f);
            disc (icon, 0.25f, 0.64f, 0.055f);
            disc (icon, 0.4f, 0.48f, 0.055f);
            disc (icon, 0.55f, 0.64f, 0.055f);
            line (icon, 0.96f, 0.04f, 0.8f, 0.2f);
            // Head and shaft lie on the diagonal x + y = 1, which also passes through the circle's
            // centre (0.4, 0.6), so the arrow points at the middle of the circle.
            arrowHead (icon, 0.68f, 0.32f, -1.0f, 1.0f, 0.2f, 0.24f);
            return true;

        case Icon::bake:
            rect (icon, 0.1f, 0.12f, 0.8f, 0.78f, false);
            rect (icon, 0.22f, 0.42f, 0.56f, 0.36f, false);
            disc (icon, 0.3f, 0.27f, 0.055f);
            disc (icon, 0.46f, 0.27f, 0.055f);
            line (icon, 0.32f, 0.54f, 0.68f, 0.54f);
            return true;

        case Icon::lock:
            arcOutline (icon, 0.5f, 0.34f, 0.18f, 0.18f, -pi * 0.5f, pi * 0.5f);
            // The legs continue the arc's ends at 0.5 - 0.18 = 0.32 and 0.68 and run 0.04 into the
            // body, which starts at 0.46.
            line (icon, 0.32f, 0.34f, 0.32f, 0.5f);
            line (icon, 0.68f, 0.34f, 0.68f, 0.5f);
            rect (icon, 0.2f, 0.46f, 0.6f, 0.44f, true);
            return true;

        case Icon::speaker:
            addLoudspeaker (icon, -0.02f);
            // An angle of pi * 0.5 is 3 o'clock, so both arcs are centred on the cone's axis; this
            // one spans 0.7 radians, about 40 degrees, to either side.
            arcOutline (icon, 0.5f, 0.5f, 0.18f, 0.18f, pi * 0.5f - 0.7f, pi * 0.5f + 0.7f);
            arcOutline (icon, 0.5f, 0.5f, 0.36f, 0.36f, pi * 0.5f - 0.8f, pi * 0.5f + 0.8f);
            return true;

        case Icon::saveAs:
            rect (icon, 0.1f, 0.28f, 0.62f, 0.62f, false);
            rect (icon, 0.22f, 0.28f, 0.36f, 0.2f, true);
            plusSign (icon, 0.8f, 0.2f, 0.14f);
            return true;

        case Icon::clock:
            circleOutline (icon, 0.5f, 0.5f, 0.38f);
            // 0.545 is the centre plus half a line thickness, so this hand reaches past the pivot
            // and joins the other hand, which passes through nearly the same point.
            line (icon, 0.5f, 0.545f, 0.5f, 0.24f);
            line (icon, 0.46f, 0.48f, 0.7f, 0.62f);
            return true;

        case Icon::sliders:
            for (auto [y, knobX] :
                 { std::pair { 0.22f, 0.66f }, std::pair { 0.5f, 0.34f }, std::pair { 0.78f, 0.56f } })
            {
                line (icon, 0.08f, y, 0.92f, y);
                disc (icon, knobX, y, 0.09f);
            }
            return true;

        case Icon::eye:
        {
            juce::Path eye;
            eye.startNewSubPath (0.06f, 0.5f);
            // A quadratic curve goes only halfway towards its control point: with 0.08 the upper
            // edge peaks at 0.5 * 0.5 + 0.5 * 0.08 = 0.29, and the lower one likewise at 0.71.
            eye.quadraticTo (0.5f, 0.08f, 0.94f, 0.5f);
            eye.quadraticTo (0.5f, 0.92f, 0.06f, 0.5f);
            // Closing makes the left corner a mitered joint like the right one; left open, the
            // stroke would have two loose ends there.
            eye.closeSubPath();
            outline (icon, eye);
            disc (icon, 0.5f, 0.5f, 0.12f);
            return true;
        }

        case Icon::markerAdd:
            addFlag (icon, 0.28f, 0.62f);
            plusSign (icon, 0.64f, 0.76f, 0.15f);
            return true;

        case Icon::markerPrevious:
            addFlag (icon, 0.6f, 0.94f);
            line (icon, 0.24f, 0.66f, 0.5f, 0.66f);
            arrowHead (icon, 0.04f, 0.66f, -1.0f, 0.0f, 0.22f, 0.28f);
            return true;

        case Icon::markerNext:
            addFlag (icon, 0.14f, 0.94f);
            // Starts to the right of the pole, whose edge is at 0.14 + 0.045 = 0.185, so that
            // arrow and pole stay apart.
            line (icon, 0.26f, 0.66f, 0.72f, 0.66f);
            arrowHead (icon, 0.94f, 0.66f, 1.0f, 0.0f, 0.22f, 0.28f);
            return true;

        case Icon::folder:
            polyline (
                icon,
                { { 0.1f, 0.2f }, { 0.38f, 0.2f }, { 0.46f, 0.3f }, { 0.9f, 0.3f }, { 0.9f, 0.8f }, { 0.1f, 0.8f } },
                true);
            line (icon, 0.1f, 0.42f, 0.9f, 0.42f);
            return true;

        default: return false;
    }
}

} // namespace nq::ui
