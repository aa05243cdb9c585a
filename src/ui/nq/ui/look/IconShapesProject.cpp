/*
 * Builds its icons in one switch that keeps no state, so a value gives the same drawing each time.
 * Plain shapes go straight into the icon through the helpers. Drawings that must be turned or
 * mirrored are first collected in a scratch path and transformed there, which keeps the transform
 * off anything else. Shapes made with the library's own path calls pass through outline or
 * addArea, which turn them into areas that fit the others. The metronome is the exception to the
 * non-zero fill: it switches its path to even-odd.
 */
#include "nq/ui/look/IconGeometry.h"
#include "nq/ui/look/IconShapes.h"

#include <cmath>

namespace nq::ui
{

using namespace nq::ui;

/** The circle arrow of undo; redo is its mirror image. */
static void addUndoArrow (juce::Path& icon)
{
    // Open between 10 and 12 o'clock; the arrowhead sits on the left end and points into the gap.
    const auto from = -0.25f, to = juce::MathConstants<float>::twoPi - 1.25f;
    // The end angle is the greater one, so the arc sweeps clockwise the long way round, about 5.28
    // radians, and leaves a gap of 1 radian.
    arcOutline (icon, 0.5f, 0.56f, 0.32f, 0.32f, from, to);
    // A point at angle a clockwise from 12 o'clock lies at (sin a, -cos a) from the centre, since
    // y grows downwards. Here that gives about (0.196, 0.459).
    const auto endX = 0.5f + 0.32f * std::sin (to), endY = 0.56f - 0.32f * std::cos (to);
    // (cos a, sin a) is the clockwise tangent at the arc's end. The tip goes 0.16 along it, and
    // with a length of 0.22 the base sits 0.06 back on the stroke, so no gap shows at the joint.
    arrowHead (icon, endX + 0.16f * std::cos (to), endY + 0.16f * std::sin (to), std::cos (to), std::sin (to), 0.22f,
               0.3f);
}

/** Upright scissors; the cut icon tilts the same drawing. */
void addScissors (juce::Path& icon)
{
    circleOutline (icon, 0.31f, 0.76f, 0.13f);
    circleOutline (icon, 0.69f, 0.76f, 0.13f);
    // The blades start on the rings, about 0.13 from the ring centres, and cross at x = 0.5 and a
    // y of about 0.4.
    line (icon, 0.38f, 0.65f, 0.66f, 0.06f);
    line (icon, 0.62f, 0.65f, 0.34f, 0.06f);
}

bool addProjectIcon (juce::Path& icon, Icon which)
{
    constexpr auto pi = juce::MathConstants<float>::pi;

    switch (which)
    {
        case Icon::newDocument:
            line (icon, 0.25f, 0.1f, 0.6f, 0.1f);
            line (icon, 0.6f, 0.1f, 0.8f, 0.3f);
            line (icon, 0.8f, 0.3f, 0.8f, 0.9f);
            line (icon, 0.8f, 0.9f, 0.25f, 0.9f);
            line (icon, 0.25f, 0.9f, 0.25f, 0.1f);
            line (icon, 0.52f, 0.45f, 0.52f, 0.75f);
            line (icon, 0.37f, 0.6f, 0.67f, 0.6f);
            return true;

        case Icon::openFolder:
            polyline (
                icon,
                { { 0.1f, 0.8f }, { 0.1f, 0.2f }, { 0.36f, 0.2f }, { 0.44f, 0.3f }, { 0.78f, 0.3f }, { 0.78f, 0.44f } },
                false);
            polyline (icon, { { 0.1f, 0.8f }, { 0.26f, 0.48f }, { 0.95f, 0.48f }, { 0.8f, 0.8f } }, true);
            return true;

        case Icon::save:
            rect (icon, 0.15f, 0.15f, 0.7f, 0.7f, false);
            rect (icon, 0.3f, 0.15f, 0.4f, 0.22f, true);
            rect (icon, 0.3f, 0.6f, 0.4f, 0.25f, false);
            return true;

        case Icon::export_:
            polyline (icon, { { 0.15f, 0.32f }, { 0.15f, 0.85f }, { 0.68f, 0.85f }, { 0.68f, 0.62f } }, false);
            line (icon, 0.38f, 0.62f, 0.78f, 0.22f);
            polyline (icon, { { 0.56f, 0.15f }, { 0.85f, 0.15f }, { 0.85f, 0.44f } }, false);
            return true;

        case Icon::addAudio:
            polyline (icon,
                      { { 0.04f, 0.5f },
                        { 0.14f, 0.3f },
                        { 0.24f, 0.7f },
                        { 0.34f, 0.18f },
                        { 0.44f, 0.82f },
                        { 0.54f, 0.5f } },
                      false);
            plusSign (icon, 0.79f, 0.5f, 0.15f);
            return true;

        case Icon::instrument:
            rect (icon, 0.1f, 0.25f, 0.8f, 0.5f, false);
            line (icon, 0.37f, 0.25f, 0.37f, 0.75f);
            line (icon, 0.63f, 0.25f, 0.63f, 0.75f);
            // The short keys are centred on the dividers: 0.3 + 0.14 / 2 = 0.37 and 0.56 + 0.07 =
            // 0.63.
            rect (icon, 0.3f, 0.25f, 0.14f, 0.28f, true);
            rect (icon, 0.56f, 0.25f, 0.14f, 0.28f, true);
            return true;

        case Icon::layers:
            polyline (icon, { { 0.5f, 0.12f }, { 0.88f, 0.32f }, { 0.5f, 0.52f }, { 0.12f, 0.32f } }, true);
            // Left open, because only the lower edges of this sheet show from under the one above.
            polyline (icon, { { 0.12f, 0.52f }, { 0.5f, 0.72f }, { 0.88f, 0.52f } }, false);
            polyline (icon, { { 0.12f, 0.7f }, { 0.5f, 0.9f }, { 0.88f, 0.7f } }, false);
            return true;

        case Icon::fx:
            disc (icon, 0.16f, 0.5f, 0.08f);
            // The arcs spread 0.75 radians to either side of 3 o'clock. The largest reaches x =
            // 0.16 + 0.66 = 0.82 and, with sin 0.75 of about 0.68, y from 0.05 to 0.95, so there
            // is little room for a larger radius.
            for (auto radius : { 0.24f, 0.45f, 0.66f })
                arcOutline (icon, 0.16f, 0.5f, radius, radius, pi * 0.5f - 0.75f, pi * 0.5f + 0.75f);
            return true;

        case Icon::undo: addUndoArrow (icon); return true;

        case Icon::redo:
        {
            juce::Path undo;
            addUndoArrow (undo);
            // Mirrors about x = 0.5. The contours now turn the other way, which doesn't show
            // because nothing else is in this icon.
            undo.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (1.0f, 0.0f));
            icon.addPath (undo);
            return true;
        }

        case Icon::settings:
            circleOutline (icon, 0.5f, 0.5f, 0.2f);
            for (int k = 0; k < 8; ++k)
            {
                // Steps of an eighth of a turn, counted from 3 o'clock, unlike the angles of
                // arcOutline. For k = 0 the tooth runs from (0.8, 0.5) to (0.94, 0.5), clear of
                // the ring, whose outer edge is 0.245 from the centre.
                const auto a = (float)k * 2.0f * pi / 8.0f;
                line (icon, 0.5f + 0.3f * std::cos (a), 0.5f + 0.3f * std::sin (a), 0.5f + 0.44f * std::cos (a),
                      0.5f + 0.44f * std::sin (a));
            }
            return true;

        case Icon::plug:
            line (icon, 0.4f, 0.08f, 0.4f, 0.32f);
            line (icon, 0.6f, 0.08f, 0.6f, 0.32f);
            polygon (icon, { { 0.26f, 0.3f },
                             { 0.74f, 0.3f },
                             { 0.74f, 0.56f },
                             { 0.58f, 0.72f },
                             { 0.42f, 0.72f },
                             { 0.26f, 0.56f } });
            line (icon, 0.5f, 0.7f, 0.5f, 0.94f);
            return true;

        case Icon::pointer:
            polygon (icon, { { 0.28f, 0.08f },
                             { 0.28f, 0.8f },
                             { 0.44f, 0.65f },
                             { 0.56f, 0.92f },
                             { 0.67f, 0.87f },
                             { 0.55f, 0.61f },
                             { 0.76f, 0.61f } });
            return true;

        case Icon::scissors: addScissors (icon); return true;

        case Icon::eraser:
        {
            juce::Path bar;
            bar.addRoundedRectangle (0.2f, 0.33f, 0.6f, 0.26f, 0.07f);
            // Turned about its own centre, 0.33 + 0.26 / 2 = 0.46, so the bar tilts in place,
            // about 34 degrees anticlockwise.
            bar.applyTransform (juce::AffineTransform::rotation (-0.6f, 0.5f, 0.46f));
            addArea (icon, bar);
            line (icon, 0.1f, 0.88f, 0.9f, 0.88f);
            return true;
        }

        case Icon::pencil:
        {
            juce::Path pencil;
            polygon (pencil, { { 0.08f, 0.5f }, { 0.28f, 0.39f }, { 0.28f, 0.61f } });
            rect (pencil, 0.3f, 0.4f, 0.54f, 0.2f, false);
            line (pencil, 0.7f, 0.4f, 0.7f, 0.6f);
            // The pencil is drawn lying with its tip to the left; 45 degrees anticlockwise bring
            // the tip from (0.08, 0.5) to about (0.2, 0.8).
            pencil.applyTransform (juce::AffineTransform::rotation (-pi * 0.25f, 0.5f, 0.5f));
            icon.addPath (pencil);
            return true;
        }

        case Icon::trackLanes:
            rect (icon, 0.1f, 0.15f, 0.2f, 0.7f, false);
            line (icon, 0.1f, 0.38f, 0.3f, 0.38f);
            line (icon, 0.1f, 0.62f, 0.3f, 0.62f);
            rect (icon, 0.4f, 0.18f, 0.5f, 0.14f, true);
            rect (icon, 0.4f, 0.43f, 0.3f, 0.14f, true);
            rect (icon, 0.4f, 0.68f, 0.42f, 0.14f, true);
            return true;

        case Icon::magnet:
        {
            juce::Path u;
            u.startNewSubPath (0.26f, 0.3f);
            u.lineTo (0.26f, 0.5f);
            // Going down from 1.5 pi to 0.5 pi leads from 9 o'clock through the bottom to 3
            // o'clock. The false continues the left leg instead of starting a new sub-path, so the
            // stroke is one piece.
            u.addCentredArc (0.5f, 0.5f, 0.24f, 0.24f, 0.0f, pi * 1.5f, pi * 0.5f, false);
            u.lineTo (0.74f, 0.3f);
            outline (icon, u, 0.198f);
            // The caps are as wide as the stroke: 0.26 - 0.198 / 2 = 0.161 and 0.74 - 0.099 =
            // 0.641. A new thickness needs new caps.
            rect (icon, 0.161f, 0.1f, 0.198f, 0.17f, true);
            rect (icon, 0.641f, 0.1f, 0.198f, 0.17f, true);
            return true;
        }

        case Icon::panelLeft:
            rect (icon, 0.1f, 0.15f, 0.8f, 0.7f, false);
            rect (icon, 0.1f, 0.15f, 0.25f, 0.7f, true);
            return true;

        case Icon::panelBottom:
            rect (icon, 0.1f, 0.15f, 0.8f, 0.7f, false);
            rect (icon, 0.1f, 0.6f, 0.8f, 0.25f, true);
            return true;

        case Icon::faders:
            for (auto [x, capY] : { std::pair { 0.22f, 0.3f }, std::pair { 0.5f, 0.66f }, std::pair { 0.78f, 0.45f } })
            {
                line (icon, x, 0.1f, x, 0.9f);
                rect (icon, x - 0.1f, capY - 0.06f, 0.2f, 0.12f, true);
            }
            return true;

        case Icon::keys:
            rect (icon, 0.05f, 0.28f, 0.9f, 0.44f, false);
            // Five keys are 0.9 / 5 = 0.18 wide each, and the loop draws the four borders between
            // them, from 0.23 to 0.77.
            for (int k = 1; k < 5; ++k)
                line (icon, 0.05f + 0.18f * (float)k, 0.28f, 0.05f + 0.18f * (float)k, 0.72f);
            return true;

        case Icon::goToStart:
            rect (icon, 0.2f, 0.22f, 0.1f, 0.56f, true);
            polygon (icon, { { 0.78f, 0.22f }, { 0.78f, 0.78f }, { 0.32f, 0.5f } });
            return true;

        case Icon::play: polygon (icon, { { 0.28f, 0.2f }, { 0.78f, 0.5f }, { 0.28f, 0.8f } }); return true;

        case Icon::stop: rect (icon, 0.25f, 0.25f, 0.5f, 0.5f, true); return true;

        case Icon::record: disc (icon, 0.5f, 0.5f, 0.25f); return true;

        case Icon::loop:
        {
            juce::Path arcs;
            // The true starts a new sub-path, so no straight line joins the two arcs. The second
            // arc is this one turned by pi.
            arcs.addCentredArc (0.5f, 0.5f, 0.32f, 0.26f, 0.0f, 1.15f * pi, 1.95f * pi, true);
            arcs.addCentredArc (0.5f, 0.5f, 0.32f, 0.26f, 0.0f, 0.15f * pi, 0.95f * pi, true);
            outline (icon, arcs);
            polygon (icon, { { 0.82f, 0.4f }, { 0.66173166f, 0.19807146f }, { 0.923693f, 0.16532628f } });
            // The first arrowhead after half a turn: (x, y) becomes (1 - x, 1 - y), so (0.82, 0.4)
            // gives (0.18, 0.6). Change both together.
            polygon (icon, { { 0.18f, 0.6f }, { 0.33826834f, 0.8019286f }, { 0.07630697f, 0.8346737f } });
            return true;
        }

        case Icon::metronome:
            polygon (icon, { { 0.5f, 0.12f }, { 0.2f, 0.88f }, { 0.8f, 0.88f } });
            // From here on even-odd: the inner triangle cuts a hole, and the arm shows as a gap where it
            // crosses the body.
            icon.setUsingNonZeroWinding (false);
            // The rule applies to the whole path at filling time: a point covered an even number
            // of times stays empty. Inside this triangle the count is 2, a hole. The arm raises it
            // to 3 there and shows, makes it 2 on the body's rim and leaves a gap, and is 1
            // outside.
            polygon (icon, { { 0.5f, 0.3f }, { 0.32f, 0.78f }, { 0.68f, 0.78f } });
            line (icon, 0.5f, 0.75f, 0.7f, 0.3f);
            return true;

        default: return false;
    }
}

} // namespace nq::ui
