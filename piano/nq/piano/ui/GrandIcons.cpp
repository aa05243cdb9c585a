/*
 * Builds small juce::Path drawings from fixed coordinates; each function returns a fresh path and
 * shares no state with the others. The drawings are put together from separate subpaths, so
 * strokes join only where their end points coincide. instrument starts from the outline of
 * overview, so a change to that outline shows in both, and lid is the one drawing that depends on
 * an argument.
 */
#include "nq/piano/ui/GrandIcons.h"

namespace nq::piano::ui::grandicons
{
namespace
{
// Opens its own subpath, so the segment is not connected to what the path held before.
void line (juce::Path& p, float x0, float y0, float x1, float y1)
{
    p.startNewSubPath (x0, y0);
    p.lineTo (x1, y1);
}
} // namespace

juce::Path overview()
{
    juce::Path p;
    p.startNewSubPath (0.20f, 0.88f);
    p.lineTo (0.20f, 0.22f);
    p.quadraticTo (0.24f, 0.10f, 0.40f, 0.12f);
    p.quadraticTo (0.62f, 0.16f, 0.66f, 0.40f);
    p.quadraticTo (0.70f, 0.56f, 0.82f, 0.62f);
    p.lineTo (0.82f, 0.88f);
    p.closeSubPath();
    return p;
}

juce::Path keyboard()
{
    juce::Path p;
    p.addRoundedRectangle (0.10f, 0.26f, 0.80f, 0.50f, 0.05f);
    for (const float x : { 0.30f, 0.50f, 0.70f })
        line (p, x, 0.50f, x, 0.76f);
    // The black keys reach from the top edge at 0.26 down to 0.50, just where the dividing lines
    // begin, so no line runs through a key.
    for (const float x : { 0.30f, 0.50f, 0.70f })
        p.addRectangle (x - 0.04f, 0.26f, 0.08f, 0.24f);
    return p;
}

juce::Path inside()
{
    juce::Path p;
    p.addRoundedRectangle (0.14f, 0.20f, 0.72f, 0.62f, 0.06f);
    for (const float x : { 0.30f, 0.42f, 0.54f, 0.66f })
        line (p, x, 0.30f, x + 0.06f, 0.72f);
    return p;
}

juce::Path fromAbove()
{
    juce::Path p;
    p.addRectangle (0.22f, 0.50f, 0.56f, 0.34f);
    line (p, 0.50f, 0.10f, 0.50f, 0.40f);
    p.startNewSubPath (0.38f, 0.28f);
    p.lineTo (0.50f, 0.40f);
    p.lineTo (0.62f, 0.28f);
    return p;
}

juce::Path microphone()
{
    juce::Path p;
    p.addRoundedRectangle (0.38f, 0.10f, 0.24f, 0.46f, 0.12f);
    // JUCE measures arc angles clockwise from the top, so 1.57 to 4.71 runs from the right through
    // the bottom to the left. The lowest point, 0.44 + 0.24 = 0.68, is where the stem begins.
    p.addCentredArc (0.50f, 0.44f, 0.24f, 0.24f, 0.0f, 1.57f, 4.71f, true);
    line (p, 0.50f, 0.68f, 0.50f, 0.88f);
    line (p, 0.34f, 0.88f, 0.66f, 0.88f);
    return p;
}

juce::Path room()
{
    juce::Path p;
    p.addRectangle (0.14f, 0.16f, 0.72f, 0.68f);
    p.addRectangle (0.32f, 0.32f, 0.36f, 0.36f);
    line (p, 0.14f, 0.16f, 0.32f, 0.32f);
    line (p, 0.86f, 0.16f, 0.68f, 0.32f);
    line (p, 0.14f, 0.84f, 0.32f, 0.68f);
    line (p, 0.86f, 0.84f, 0.68f, 0.68f);
    return p;
}

juce::Path instrument()
{
    auto p = overview();
    p.startNewSubPath (0.30f, 0.34f);
    p.quadraticTo (0.50f, 0.40f, 0.70f, 0.76f);
    return p;
}

juce::Path hammer()
{
    juce::Path p;
    line (p, 0.16f, 0.80f, 0.62f, 0.50f);
    p.addRoundedRectangle (0.56f, 0.18f, 0.20f, 0.40f, 0.09f);
    line (p, 0.12f, 0.14f, 0.90f, 0.14f);
    return p;
}

juce::Path strings()
{
    juce::Path p;
    // Only the outer strings bow outwards; the middle ones have their control point on the line.
    const float ys[] { 0.26f, 0.42f, 0.58f, 0.74f };
    // A quadratic curve bows half as far as its control point is offset, so 0.10 gives 0.05: the
    // top string peaks at y = 0.21.
    const float bow[] { -0.10f, 0.0f, 0.0f, 0.10f };
    for (int i = 0; i < 4; ++i)
    {
        p.startNewSubPath (0.12f, ys[i]);
        p.quadraticTo (0.50f, ys[i] + bow[i], 0.88f, ys[i]);
    }
    line (p, 0.16f, 0.16f, 0.16f, 0.84f);
    line (p, 0.84f, 0.16f, 0.84f, 0.84f);
    return p;
}

juce::Path action()
{
    juce::Path p;
    // At x = 0.50 this sloping line is at y = 0.56, the tip of the triangle below, so moving one
    // end means moving the triangle too.
    line (p, 0.10f, 0.62f, 0.90f, 0.50f);
    p.startNewSubPath (0.50f, 0.56f);
    p.lineTo (0.42f, 0.80f);
    p.lineTo (0.58f, 0.80f);
    p.closeSubPath();
    line (p, 0.20f, 0.26f, 0.20f, 0.50f);
    p.startNewSubPath (0.12f, 0.42f);
    p.lineTo (0.20f, 0.50f);
    p.lineTo (0.28f, 0.42f);
    return p;
}

juce::Path cube()
{
    juce::Path p;
    p.startNewSubPath (0.50f, 0.10f);
    p.lineTo (0.86f, 0.30f);
    p.lineTo (0.86f, 0.70f);
    p.lineTo (0.50f, 0.90f);
    p.lineTo (0.14f, 0.70f);
    p.lineTo (0.14f, 0.30f);
    p.closeSubPath();
    p.startNewSubPath (0.14f, 0.30f);
    p.lineTo (0.50f, 0.50f);
    p.lineTo (0.86f, 0.30f);
    line (p, 0.50f, 0.50f, 0.50f, 0.90f);
    return p;
}

juce::Path vector()
{
    juce::Path p;
    p.startNewSubPath (0.16f, 0.80f);
    p.cubicTo (0.20f, 0.20f, 0.80f, 0.80f, 0.84f, 0.20f);
    // Ellipses are given by their top left corner: 0.10 + 0.06 and 0.74 + 0.06 centre the first on
    // the curve's start at (0.16, 0.80).
    p.addEllipse (0.10f, 0.74f, 0.12f, 0.12f);
    p.addEllipse (0.78f, 0.14f, 0.12f, 0.12f);
    return p;
}

juce::Path lid (int state)
{
    // Even closed the lid is drawn slightly raised, so the icon still reads as a lid.
    const float h = state == 2 ? 0.20f : state == 1 ? 0.50f : 0.72f;
    juce::Path p;
    line (p, 0.14f, 0.80f, 0.86f, 0.80f);
    line (p, 0.14f, 0.80f, 0.86f, h);
    return p;
}
} // namespace nq::piano::ui::grandicons
