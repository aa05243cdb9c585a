/*
 * Draws its icons from fixed coordinates, with y growing downwards, by calling the geometry
 * helpers in one switch. A matching case appends its shapes and returns true; any other value
 * leaves the path untouched, so the caller can hand the same path on. Two icons that point right
 * come from a left-pointing drawing that goes into a scratch path first and reaches the icon
 * through a mirror. Parts that should look joined overlap by a few hundredths, which the non-zero
 * fill merges into one area.
 */
#include "nq/ui/look/IconGeometry.h"
#include "nq/ui/look/IconShapes.h"

namespace nq::ui
{

using namespace nq::ui;

/** Mirrors a drawing left to right; the icons that only point the other way use it. */
static void addMirrored (juce::Path& icon, juce::Path drawing)
{
    // x becomes 1 - x, so a tip at 0.08 lands at 0.92. Mirroring also reverses the turn of the
    // contours. That does no harm while the mirrored drawing is alone in the icon, but where it
    // overlapped unmirrored shapes the two would cancel into holes.
    drawing.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (1.0f, 0.0f));
    icon.addPath (drawing);
}

static void addRewind (juce::Path& icon)
{
    polygon (icon, { { 0.5f, 0.25f }, { 0.5f, 0.75f }, { 0.08f, 0.5f } });
    polygon (icon, { { 0.92f, 0.25f }, { 0.92f, 0.75f }, { 0.5f, 0.5f } });
}

static void addMoveLeft (juce::Path& icon)
{
    rect (icon, 0.78f, 0.15f, 0.1f, 0.7f, true);
    // The shaft starts at 0.28, inside the head, whose base is at 0.08 + 0.24 = 0.32; without the
    // overlap a hairline could show between them.
    line (icon, 0.28f, 0.5f, 0.68f, 0.5f);
    arrowHead (icon, 0.08f, 0.5f, -1.0f, 0.0f, 0.24f, 0.36f);
}

bool addClipIcon (juce::Path& icon, Icon which)
{
    constexpr auto pi = juce::MathConstants<float>::pi;

    switch (which)
    {
        case Icon::expanded: polygon (icon, { { 0.2f, 0.3f }, { 0.8f, 0.3f }, { 0.5f, 0.75f } }); return true;

        case Icon::collapsed: polygon (icon, { { 0.3f, 0.2f }, { 0.75f, 0.5f }, { 0.3f, 0.8f } }); return true;

        case Icon::rewind: addRewind (icon); return true;

        case Icon::fastForward:
        {
            juce::Path rewind;
            addRewind (rewind);
            addMirrored (icon, rewind);
            return true;
        }

        case Icon::punch:
            polyline (icon, { { 0.32f, 0.2f }, { 0.14f, 0.2f }, { 0.14f, 0.8f }, { 0.32f, 0.8f } }, false);
            polyline (icon, { { 0.68f, 0.2f }, { 0.86f, 0.2f }, { 0.86f, 0.8f }, { 0.68f, 0.8f } }, false);
            disc (icon, 0.5f, 0.5f, 0.1f);
            return true;

        case Icon::preRoll:
            polyline (icon, { { 0.9f, 0.2f }, { 0.72f, 0.2f }, { 0.72f, 0.8f }, { 0.9f, 0.8f } }, false);
            line (icon, 0.06f, 0.5f, 0.42f, 0.5f);
            // The head's base lies at 0.6 - 0.2 = 0.4, so the shaft ending at 0.42 runs into it,
            // and the tip stops short of the bracket at 0.72.
            arrowHead (icon, 0.6f, 0.5f, 1.0f, 0.0f, 0.2f, 0.3f);
            return true;

        case Icon::postRoll:
            polyline (icon, { { 0.1f, 0.2f }, { 0.28f, 0.2f }, { 0.28f, 0.8f }, { 0.1f, 0.8f } }, false);
            line (icon, 0.42f, 0.5f, 0.76f, 0.5f);
            arrowHead (icon, 0.94f, 0.5f, 1.0f, 0.0f, 0.2f, 0.3f);
            return true;

        case Icon::speakerMuted:
            addLoudspeaker (icon, -0.04f);
            line (icon, 0.6f, 0.36f, 0.9f, 0.64f);
            line (icon, 0.6f, 0.64f, 0.9f, 0.36f);
            return true;

        case Icon::zoom:
            circleOutline (icon, 0.42f, 0.42f, 0.27f);
            line (icon, 0.6f, 0.6f, 0.9f, 0.9f);
            return true;

        case Icon::glueTube:
            polyline (icon, { { 0.3f, 0.08f }, { 0.7f, 0.08f }, { 0.64f, 0.5f }, { 0.36f, 0.5f } }, true);
            line (icon, 0.5f, 0.5f, 0.5f, 0.66f);
            disc (icon, 0.5f, 0.85f, 0.085f);
            // Together with the disc this forms a drop: at y = 0.82 the disc reaches about 0.0795
            // to either side of its centre, so the triangle's corners at 0.075 are hidden inside
            // it.
            polygon (icon, { { 0.5f, 0.7f }, { 0.575f, 0.82f }, { 0.425f, 0.82f } });
            return true;

        case Icon::moveLeft: addMoveLeft (icon); return true;

        case Icon::moveRight:
        {
            juce::Path left;
            addMoveLeft (left);
            addMirrored (icon, left);
            return true;
        }

        case Icon::normalize:
            line (icon, 0.08f, 0.12f, 0.92f, 0.12f);
            line (icon, 0.08f, 0.88f, 0.92f, 0.88f);
            // A pair holds the position and half height of one bar. The tallest runs from 0.5 -
            // 0.29 = 0.21 to 0.79 and stays clear of the two horizontal lines, whose inner edges
            // are at 0.165 and 0.835.
            for (auto [x, half] : { std::pair { 0.2f, 0.12f }, std::pair { 0.35f, 0.22f }, std::pair { 0.5f, 0.29f },
                                    std::pair { 0.65f, 0.22f }, std::pair { 0.8f, 0.12f } })
                line (icon, x, 0.5f - half, x, 0.5f + half);
            return true;

        case Icon::reverse:
            // The angles run from 9 o'clock over 12 to 3 o'clock, so the left end is at (0.18,
            // 0.58), in line with the arrowhead below it.
            arcOutline (icon, 0.5f, 0.58f, 0.32f, 0.32f, -pi * 0.5f, pi * 0.5f);
            arrowHead (icon, 0.18f, 0.84f, 0.0f, 1.0f, 0.24f, 0.3f);
            return true;

        case Icon::invertPhase:
            circleOutline (icon, 0.5f, 0.5f, 0.3f);
            line (icon, 0.14f, 0.86f, 0.86f, 0.14f);
            return true;

        case Icon::range:
            line (icon, 0.2f, 0.1f, 0.2f, 0.9f);
            line (icon, 0.8f, 0.1f, 0.8f, 0.9f);
            rect (icon, 0.2f, 0.34f, 0.6f, 0.32f, true);
            return true;

        case Icon::stretch:
            rect (icon, 0.06f, 0.15f, 0.1f, 0.7f, true);
            rect (icon, 0.84f, 0.15f, 0.1f, 0.7f, true);
            line (icon, 0.36f, 0.5f, 0.64f, 0.5f);
            arrowHead (icon, 0.22f, 0.5f, -1.0f, 0.0f, 0.18f, 0.3f);
            arrowHead (icon, 0.78f, 0.5f, 1.0f, 0.0f, 0.18f, 0.3f);
            return true;

        case Icon::silence:
            polyline (icon,
                      { { 0.04f, 0.5f },
                        { 0.11f, 0.22f },
                        { 0.19f, 0.78f },
                        { 0.26f, 0.5f },
                        { 0.74f, 0.5f },
                        { 0.81f, 0.22f },
                        { 0.89f, 0.78f },
                        { 0.96f, 0.5f } },
                      false);
            return true;

        case Icon::gain:
            // For these three bars y plus height is 0.9, so they stand on one baseline; change
            // both numbers together.
            rect (icon, 0.08f, 0.66f, 0.15f, 0.24f, true);
            rect (icon, 0.29f, 0.5f, 0.15f, 0.4f, true);
            rect (icon, 0.5f, 0.32f, 0.15f, 0.58f, true);
            line (icon, 0.82f, 0.9f, 0.82f, 0.3f);
            arrowHead (icon, 0.82f, 0.08f, 0.0f, -1.0f, 0.24f, 0.28f);
            return true;

        case Icon::fadeIn: polygon (icon, { { 0.1f, 0.85f }, { 0.9f, 0.85f }, { 0.9f, 0.15f } }); return true;

        case Icon::fadeOut: polygon (icon, { { 0.1f, 0.15f }, { 0.1f, 0.85f }, { 0.9f, 0.85f } }); return true;

        case Icon::zoomFit:
            rect (icon, 0.3f, 0.3f, 0.4f, 0.4f, false);
            arrowHead (icon, 0.04f, 0.5f, -1.0f, 0.0f, 0.16f, 0.26f);
            arrowHead (icon, 0.96f, 0.5f, 1.0f, 0.0f, 0.16f, 0.26f);
            return true;

        case Icon::routing:
            rect (icon, 0.08f, 0.1f, 0.28f, 0.28f, false);
            rect (icon, 0.64f, 0.62f, 0.28f, 0.28f, false);
            // Leaves the first box at the middle of its right side and enters the second at the
            // middle of its top, 0.64 + 0.14 = 0.78; moving a box means moving these points too.
            polyline (icon, { { 0.36f, 0.24f }, { 0.78f, 0.24f }, { 0.78f, 0.62f } }, false);
            return true;

        case Icon::history:
            for (auto y : { 0.25f, 0.5f, 0.75f })
                line (icon, 0.42f, y, 0.92f, y);
            line (icon, 0.2f, 0.92f, 0.2f, 0.3f);
            arrowHead (icon, 0.2f, 0.08f, 0.0f, -1.0f, 0.24f, 0.3f);
            return true;

        case Icon::overview:
            rect (icon, 0.05f, 0.3f, 0.9f, 0.4f, false);
            rect (icon, 0.36f, 0.3f, 0.28f, 0.4f, true);
            return true;

        case Icon::wand:
            line (icon, 0.1f, 0.9f, 0.6f, 0.4f);
            plusSign (icon, 0.76f, 0.24f, 0.14f);
            plusSign (icon, 0.32f, 0.2f, 0.09f);
            plusSign (icon, 0.84f, 0.64f, 0.09f);
            return true;

        case Icon::retrospective:
            disc (icon, 0.66f, 0.5f, 0.25f);
            line (icon, 0.36f, 0.5f, 0.22f, 0.5f);
            arrowHead (icon, 0.04f, 0.5f, -1.0f, 0.0f, 0.2f, 0.3f);
            return true;

        case Icon::star:
        {
            juce::Path star;
            // The start angle 0 points one tip straight up. The lowest tips reach only 0.45 * cos
            // 36 degrees = 0.364 below the centre, so the star spans about 0.07 to 0.88 in height.
            star.addStar ({ 0.5f, 0.52f }, 5, 0.2f, 0.45f, 0.0f);
            addArea (icon, star);
            return true;
        }

        default: return false;
    }
}

} // namespace nq::ui
