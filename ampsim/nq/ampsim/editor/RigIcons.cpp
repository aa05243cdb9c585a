/*
 * Builds each pictogram as a path from fixed fractions of a unit square, so one scale by the
 * caller fits an icon to its button. Three small helpers append open lines, closed shapes and
 * centred circles to the path under construction, and the icon functions combine these with JUCE's
 * own shapes. The functions share no mutable state and can be called in any order. One icon is
 * derived from another, by mirroring undo; the others stand alone, so changing their numbers
 * affects no other icon here.
 */
#include "nq/ampsim/editor/RigIcons.h"

#include <initializer_list>

namespace nq::ampsim::rigicons
{
namespace
{
using P = juce::Point<float>;

// Appends one sub-path and leaves what the path already holds untouched. The list must hold at
// least one point, because the first is read before the loop tests for the end.
void polyline (juce::Path& path, std::initializer_list<P> points, bool closed = false)
{
    auto it = points.begin();
    path.startNewSubPath (*it);
    for (++it; it != points.end(); ++it)
        path.lineTo (*it);
    // Closing gives the last corner a proper line join; merely returning to the first point would
    // leave two loose stroke ends there.
    if (closed)
        path.closeSubPath();
}

void line (juce::Path& path, P from, P to) { polyline (path, { from, to }); }

void circleAt (juce::Path& path, float cx, float cy, float diameter)
{
    // JUCE places an ellipse by its top left corner, hence the shift by half the diameter: centre
    // 0.3 with diameter 0.1 starts at 0.25.
    path.addEllipse (cx - diameter / 2, cy - diameter / 2, diameter, diameter);
}
} // namespace

juce::Path amp()
{
    juce::Path p;
    p.addRoundedRectangle (0.08f, 0.24f, 0.84f, 0.52f, 0.06f);
    line (p, { 0.08f, 0.46f }, { 0.92f, 0.46f });
    // The circles sit at y = 0.61, midway between the dividing line at 0.46 and the case's lower
    // edge at 0.24 + 0.52 = 0.76.
    for (const auto x : { 0.3f, 0.5f, 0.7f })
        circleAt (p, x, 0.61f, 0.1f);
    return p;
}

juce::Path cab()
{
    juce::Path p;
    p.addRoundedRectangle (0.16f, 0.1f, 0.68f, 0.8f, 0.06f);
    // Both circles share the centre (0.5, 0.5): 0.3 + 0.4 / 2 and 0.45 + 0.1 / 2. Change position
    // and size together to keep them concentric.
    p.addEllipse (0.3f, 0.3f, 0.4f, 0.4f);
    p.addEllipse (0.45f, 0.45f, 0.1f, 0.1f);
    return p;
}

juce::Path pedal()
{
    juce::Path p;
    p.addRoundedRectangle (0.27f, 0.1f, 0.46f, 0.8f, 0.07f);
    // The upper pair is centred at x = 0.4 and 0.6, mirrored about the larger circle's centre at
    // 0.41 + 0.09 = 0.5.
    p.addEllipse (0.34f, 0.2f, 0.12f, 0.12f);
    p.addEllipse (0.54f, 0.2f, 0.12f, 0.12f);
    p.addEllipse (0.41f, 0.6f, 0.18f, 0.18f);
    return p;
}

juce::Path rack()
{
    juce::Path p;
    p.addRoundedRectangle (0.1f, 0.14f, 0.8f, 0.72f, 0.05f);
    // The dividers cut the body, 0.14 to 0.86, into three bays of 0.24, so the loop's y values
    // 0.26, 0.5 and 0.74 are the bay centres.
    line (p, { 0.1f, 0.38f }, { 0.9f, 0.38f });
    line (p, { 0.1f, 0.62f }, { 0.9f, 0.62f });
    for (const auto y : { 0.26f, 0.5f, 0.74f })
    {
        line (p, { 0.22f, y }, { 0.42f, y });
        p.addEllipse (0.7f, y - 0.03f, 0.06f, 0.06f);
    }
    return p;
}

juce::Path routing()
{
    juce::Path p;
    // The points are top left corners. With a height of 0.24 the boxes have their middles at y =
    // 0.5, 0.24, 0.76 and 0.5, which is where the cables below have to meet them.
    for (const auto at : { P (0.06f, 0.38f), P (0.4f, 0.12f), P (0.4f, 0.64f), P (0.74f, 0.38f) })
        p.addRoundedRectangle (at.x, at.y, 0.2f, 0.24f, 0.03f);
    polyline (p, { { 0.26f, 0.5f }, { 0.33f, 0.5f }, { 0.33f, 0.24f }, { 0.4f, 0.24f } });
    // Starts at the first cable's bend (0.33, 0.5), so the stretch from the left box to the fork
    // is drawn once.
    polyline (p, { { 0.33f, 0.5f }, { 0.33f, 0.76f }, { 0.4f, 0.76f } });
    polyline (p, { { 0.6f, 0.24f }, { 0.67f, 0.24f }, { 0.67f, 0.76f }, { 0.6f, 0.76f } });
    polyline (p, { { 0.67f, 0.5f }, { 0.74f, 0.5f } });
    return p;
}

juce::Path microphone()
{
    juce::Path p;
    // The corner radius 0.12 is half the width 0.24, which turns both ends into half circles.
    p.addRoundedRectangle (0.38f, 0.08f, 0.24f, 0.46f, 0.12f);
    p.startNewSubPath (0.26f, 0.42f);
    // The control points at y = 0.72 are not reached: halfway along, the curve is at 0.42 / 4 +
    // 0.72 * 3 / 4 = 0.645, close to the stem's start.
    p.cubicTo (0.26f, 0.72f, 0.74f, 0.72f, 0.74f, 0.42f);
    line (p, { 0.5f, 0.66f }, { 0.5f, 0.88f });
    line (p, { 0.34f, 0.88f }, { 0.66f, 0.88f });
    return p;
}

juce::Path room()
{
    juce::Path p;
    p.addRectangle (0.1f, 0.14f, 0.8f, 0.72f);
    p.addRectangle (0.32f, 0.32f, 0.36f, 0.36f);
    // The four diagonals join the outer rectangle's corners to those of the inner square, which
    // spans 0.32 to 0.68; they have to follow when either shape moves.
    line (p, { 0.1f, 0.14f }, { 0.32f, 0.32f });
    line (p, { 0.9f, 0.14f }, { 0.68f, 0.32f });
    line (p, { 0.1f, 0.86f }, { 0.32f, 0.68f });
    line (p, { 0.9f, 0.86f }, { 0.68f, 0.68f });
    return p;
}

juce::Path speaker()
{
    juce::Path p;
    p.addEllipse (0.1f, 0.1f, 0.8f, 0.8f);
    p.addEllipse (0.24f, 0.24f, 0.52f, 0.52f);
    p.addEllipse (0.42f, 0.42f, 0.16f, 0.16f);
    return p;
}

juce::Path overview()
{
    juce::Path p;
    // Tiles of 0.32 at 0.12 and 0.56 leave 0.12 at the outer edges and 0.12 between them.
    for (const auto x : { 0.12f, 0.56f })
        for (const auto y : { 0.12f, 0.56f })
            p.addRoundedRectangle (x, y, 0.32f, 0.32f, 0.05f);
    return p;
}

juce::Path board()
{
    juce::Path p;
    p.addRoundedRectangle (0.06f, 0.3f, 0.88f, 0.4f, 0.05f);
    for (const auto x : { 0.16f, 0.42f, 0.68f })
        p.addRoundedRectangle (x, 0.4f, 0.16f, 0.2f, 0.03f);
    return p;
}

juce::Path fromAbove()
{
    juce::Path p;
    line (p, { 0.5f, 0.08f }, { 0.5f, 0.5f });
    // The arrowhead's tip at y = 0.52 lies just past the shaft's end at 0.5, so the shaft doesn't
    // poke out of it.
    polyline (p, { { 0.34f, 0.36f }, { 0.5f, 0.52f }, { 0.66f, 0.36f } });
    polyline (p, { { 0.5f, 0.64f }, { 0.9f, 0.76f }, { 0.5f, 0.9f }, { 0.1f, 0.76f } }, true);
    return p;
}

juce::Path tag()
{
    juce::Path p;
    polyline (p, { { 0.1f, 0.3f }, { 0.62f, 0.3f }, { 0.9f, 0.5f }, { 0.62f, 0.7f }, { 0.1f, 0.7f } }, true);
    p.addEllipse (0.2f, 0.44f, 0.12f, 0.12f);
    return p;
}

juce::Path inside()
{
    juce::Path p;
    p.addEllipse (0.12f, 0.12f, 0.52f, 0.52f);
    // The circle has its centre at 0.38 and radius 0.26, so its edge on the diagonal is near
    // 0.564; the handle starts just outside it.
    line (p, { 0.58f, 0.58f }, { 0.88f, 0.88f });
    polyline (p, { { 0.26f, 0.38f }, { 0.34f, 0.38f }, { 0.38f, 0.28f }, { 0.44f, 0.48f }, { 0.5f, 0.38f } });
    return p;
}

juce::Path quality()
{
    juce::Path p;
    p.startNewSubPath (0.5f, 0.08f);
    // The control points lie 0.02 from the centre and pull each side inwards, giving four slender
    // tips. The fourth curve ends on the starting point.
    p.quadraticTo (0.52f, 0.48f, 0.92f, 0.5f);
    p.quadraticTo (0.52f, 0.52f, 0.5f, 0.92f);
    p.quadraticTo (0.48f, 0.52f, 0.08f, 0.5f);
    p.quadraticTo (0.48f, 0.48f, 0.5f, 0.08f);
    return p;
}

juce::Path cube()
{
    juce::Path p;
    polyline (
        p, { { 0.5f, 0.08f }, { 0.88f, 0.28f }, { 0.88f, 0.72f }, { 0.5f, 0.92f }, { 0.12f, 0.72f }, { 0.12f, 0.28f } },
        true);
    // These edges meet the vertical one at (0.5, 0.48) inside the hexagon, which makes the flat
    // outline read as three faces.
    polyline (p, { { 0.12f, 0.28f }, { 0.5f, 0.48f }, { 0.88f, 0.28f } });
    line (p, { 0.5f, 0.48f }, { 0.5f, 0.92f });
    return p;
}

juce::Path row()
{
    juce::Path p;
    for (const auto x : { 0.06f, 0.39f, 0.72f })
        p.addRoundedRectangle (x, 0.38f, 0.22f, 0.24f, 0.03f);
    line (p, { 0.28f, 0.5f }, { 0.39f, 0.5f });
    line (p, { 0.61f, 0.5f }, { 0.72f, 0.5f });
    return p;
}

juce::Path twoAmps()
{
    juce::Path p;
    p.addRoundedRectangle (0.1f, 0.12f, 0.8f, 0.32f, 0.05f);
    p.addRoundedRectangle (0.1f, 0.56f, 0.8f, 0.32f, 0.05f);
    for (const auto y : { 0.28f, 0.72f })
        for (const auto x : { 0.34f, 0.5f, 0.66f })
            circleAt (p, x, y, 0.07f);
    return p;
}

juce::Path parallel()
{
    juce::Path p;
    line (p, { 0.06f, 0.5f }, { 0.22f, 0.5f });
    // Both branches leave (0.22, 0.5) and rejoin at (0.78, 0.5); the control points share their
    // end's height, so the curves run level into the straight parts.
    for (const auto branch : { 0.24f, 0.76f })
    {
        p.startNewSubPath (0.22f, 0.5f);
        p.cubicTo (0.3f, 0.5f, 0.28f, branch, 0.4f, branch);
        p.lineTo (0.6f, branch);
        p.cubicTo (0.72f, branch, 0.7f, 0.5f, 0.78f, 0.5f);
        // The exit line belongs to both branches, so the upper one (0.24) draws it and the lower
        // one (0.76) stops at the junction.
        if (branch < 0.5f)
            p.lineTo (0.94f, 0.5f);
    }
    p.addRoundedRectangle (0.42f, 0.15f, 0.16f, 0.18f, 0.03f);
    return p;
}

juce::Path vector()
{
    juce::Path p;
    p.startNewSubPath (0.14f, 0.8f);
    // The curve runs between the centres of the two squares: 0.07 + 0.14 / 2 = 0.14 and 0.73 +
    // 0.07 = 0.8 for the lower one.
    p.cubicTo (0.2f, 0.2f, 0.8f, 0.8f, 0.86f, 0.2f);
    p.addRectangle (0.07f, 0.73f, 0.14f, 0.14f);
    p.addRectangle (0.79f, 0.13f, 0.14f, 0.14f);
    return p;
}

juce::Path undo()
{
    juce::Path p;
    polyline (p, { { 0.3f, 0.2f }, { 0.12f, 0.38f }, { 0.3f, 0.56f } });
    p.startNewSubPath (0.12f, 0.38f);
    p.lineTo (0.6f, 0.38f);
    p.cubicTo (0.94f, 0.38f, 0.94f, 0.82f, 0.6f, 0.82f);
    p.lineTo (0.34f, 0.82f);
    return p;
}

juce::Path redo()
{
    auto p = undo();
    // Scaling by -1 moves the icon to x from -1 to 0 and the shift brings it back, so 0.12 becomes
    // 0.88. Shifting first would leave it outside the unit square.
    p.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (1.0f, 0.0f));
    return p;
}

juce::Path remove()
{
    juce::Path p;
    line (p, { 0.14f, 0.26f }, { 0.86f, 0.26f });
    polyline (p, { { 0.38f, 0.26f }, { 0.38f, 0.14f }, { 0.62f, 0.14f }, { 0.62f, 0.26f } });
    polyline (p, { { 0.22f, 0.26f }, { 0.28f, 0.88f }, { 0.72f, 0.88f }, { 0.78f, 0.26f } });
    return p;
}

juce::Path repair()
{
    juce::Path p;
    line (p, { 0.2f, 0.86f }, { 0.58f, 0.48f });
    // JUCE measures arc angles clockwise from the top. The end angle exceeds a full turn so that
    // the arc passes through the top and leaves its gap near the bottom; the last argument
    // prevents a joining line from the handle.
    p.addCentredArc (0.7f, 0.3f, 0.2f, 0.2f, 0.0f, 3.9f, 8.3f, true);
    line (p, { 0.14f, 0.8f }, { 0.52f, 0.42f });
    return p;
}

juce::Path record()
{
    juce::Path p;
    p.addEllipse (0.2f, 0.2f, 0.6f, 0.6f);
    p.addEllipse (0.36f, 0.36f, 0.28f, 0.28f);
    return p;
}

juce::Path play()
{
    juce::Path p;
    polyline (p, { { 0.28f, 0.16f }, { 0.82f, 0.5f }, { 0.28f, 0.84f } }, true);
    return p;
}

juce::Path stop()
{
    juce::Path p;
    p.addRoundedRectangle (0.22f, 0.22f, 0.56f, 0.56f, 0.05f);
    return p;
}

juce::Path loop()
{
    juce::Path p;
    p.addRoundedRectangle (0.12f, 0.3f, 0.76f, 0.44f, 0.2f);
    polyline (p, { { 0.56f, 0.18f }, { 0.68f, 0.3f }, { 0.56f, 0.42f } });
    return p;
}

juce::Path metronome()
{
    juce::Path p;
    polyline (p, { { 0.38f, 0.12f }, { 0.62f, 0.12f }, { 0.8f, 0.88f }, { 0.2f, 0.88f } }, true);
    line (p, { 0.5f, 0.74f }, { 0.72f, 0.22f });
    line (p, { 0.26f, 0.66f }, { 0.74f, 0.66f });
    return p;
}

juce::Path cassette()
{
    juce::Path p;
    p.addRoundedRectangle (0.06f, 0.2f, 0.88f, 0.6f, 0.06f);
    p.addEllipse (0.24f, 0.36f, 0.16f, 0.16f);
    p.addEllipse (0.6f, 0.36f, 0.16f, 0.16f);
    // Links the circles at their facing edges, 0.24 + 0.16 = 0.4 and 0.6, at their common middle y
    // = 0.44.
    line (p, { 0.4f, 0.44f }, { 0.6f, 0.44f });
    polyline (p, { { 0.26f, 0.8f }, { 0.32f, 0.66f }, { 0.68f, 0.66f }, { 0.74f, 0.8f } });
    return p;
}

juce::Path save()
{
    juce::Path p;
    line (p, { 0.5f, 0.12f }, { 0.5f, 0.62f });
    polyline (p, { { 0.3f, 0.44f }, { 0.5f, 0.64f }, { 0.7f, 0.44f } });
    polyline (p, { { 0.16f, 0.66f }, { 0.16f, 0.86f }, { 0.84f, 0.86f }, { 0.84f, 0.66f } });
    return p;
}

juce::Path mute()
{
    juce::Path p;
    polyline (
        p,
        { { 0.14f, 0.38f }, { 0.32f, 0.38f }, { 0.54f, 0.18f }, { 0.54f, 0.82f }, { 0.32f, 0.62f }, { 0.14f, 0.62f } },
        true);
    line (p, { 0.66f, 0.38f }, { 0.88f, 0.62f });
    line (p, { 0.88f, 0.38f }, { 0.66f, 0.62f });
    return p;
}
} // namespace nq::ampsim::rigicons
