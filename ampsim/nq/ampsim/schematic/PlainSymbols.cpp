/*
 * Draws small circuit symbols straight into the caller's graphics context, in whatever colour it
 * currently holds. Parts with two terminals build a Frame from their end points and place each
 * detail by a fraction along the line and a distance across it, so they come out right at any
 * angle. The others are laid out about a centre point or down the middle of a rectangle. Nothing
 * is kept between calls.
 */
#include "nq/ampsim/schematic/PlainSymbols.h"

#include <algorithm>

namespace nq::ampsim
{
using Point = juce::Point<float>;
using Rect = juce::Rectangle<float>;

namespace
{
/** A symbol's own axes: along the line from a to b, and across it. */
struct Frame
{
    Point a, b, n;
    float length;
    Frame (Point from, Point to) : a (from), b (to), length (from.getDistanceFrom (to))
    {
        // The line's direction turned by a quarter and cut to unit length, so k in at() is a plain
        // distance. From (0, 0) to (100, 0) it is (0, 1), which puts positive k below the line on
        // screen. The floor of 0.001 avoids dividing by zero when both ends coincide.
        n = Point (-(to.y - from.y), to.x - from.x) / std::max (length, 0.001f);
    }
    Point at (float t, float k) const { return a + (b - a) * t + n * k; }
};
} // namespace

void plainLine (juce::Graphics& g, Point a, Point b, float width) { g.drawLine ({ a, b }, width); }

void plainResistor (juce::Graphics& g, Point a, Point b)
{
    const Frame f (a, b);
    // The zigzag takes 70% of a short line but stops growing at 30. A length of 100 gives t0 =
    // 0.35 and t1 = 0.65; a length of 20 gives a body of 14, so 0.15 and 0.85.
    const float body = std::min (0.7f * f.length, 30.0f);
    const float t0 = 0.5f - body / (2.0f * std::max (f.length, 0.001f)), t1 = 1.0f - t0;
    juce::Path p;
    p.startNewSubPath (a);
    p.lineTo (f.at (t0, 0.0f));
    for (int j = 0; j < 6; ++j)
        p.lineTo (f.at (t0 + ((float)j + 0.5f) * (t1 - t0) / 6.0f, j % 2 == 0 ? 4.5f : -4.5f));
    p.lineTo (f.at (t1, 0.0f));
    p.lineTo (b);
    g.strokePath (p, juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

void plainCapacitor (juce::Graphics& g, Point a, Point b)
{
    const Frame f (a, b);
    // Dividing by the length turns 2.8 into a fraction, so the plates stay 5.6 apart however long
    // the leads are.
    const float t0 = 0.5f - 2.8f / std::max (f.length, 0.001f), t1 = 0.5f + 2.8f / std::max (f.length, 0.001f);
    plainLine (g, a, f.at (t0, 0.0f));
    plainLine (g, f.at (t1, 0.0f), b);
    plainLine (g, f.at (t0, 8.0f), f.at (t0, -8.0f), 2.0f);
    plainLine (g, f.at (t1, 8.0f), f.at (t1, -8.0f), 2.0f);
}

// The triangle points from a to b with the bar at b's end, so swapping the points reverses the
// diode.
void plainDiode (juce::Graphics& g, Point a, Point b)
{
    const Frame f (a, b);
    const float t0 = 0.5f - 6.0f / std::max (f.length, 0.001f), t1 = 0.5f + 6.0f / std::max (f.length, 0.001f);
    plainLine (g, a, f.at (t0, 0.0f));
    plainLine (g, f.at (t1, 0.0f), b);
    juce::Path triangle;
    triangle.addTriangle (f.at (t0, 6.5f), f.at (t0, -6.5f), f.at (t1, 0.0f));
    g.fillPath (triangle);
    plainLine (g, f.at (t1, 6.5f), f.at (t1, -6.5f), 1.8f);
}

void plainInductor (juce::Graphics& g, Point a, Point b)
{
    const Frame f (a, b);
    juce::Path p;
    p.startNewSubPath (a);
    p.lineTo (f.at (0.2f, 0.0f));
    // Four arcs, each 0.15 of the length, fill 0.2 to 0.8. A quadratic curve reaches half its
    // control point's height, so the humps stand 4.5 high.
    for (const float w : { 0.2f, 0.35f, 0.5f, 0.65f })
        p.quadraticTo (f.at (w + 0.075f, 9.0f), f.at (w + 0.15f, 0.0f));
    p.lineTo (b);
    g.strokePath (p, juce::PathStrokeType (1.4f));
}

void plainPotentiometer (juce::Graphics& g, Point a, Point b)
{
    plainResistor (g, a, b);
    const Frame f (a, b);
    // The wiper arrow stops 6 from the line, just outside the zigzag's corners at 4.5.
    plainLine (g, f.at (0.5f, 17.0f), f.at (0.5f, 6.0f));
    juce::Path head;
    const float l = std::max (f.length, 0.001f);
    head.addTriangle (f.at (0.5f, 6.0f), f.at (0.5f - 3.5f / l, 11.0f), f.at (0.5f + 3.5f / l, 11.0f));
    g.fillPath (head);
}

void plainToggle (juce::Graphics& g, Point a, Point b, bool closed)
{
    const Frame f (a, b);
    plainLine (g, a, f.at (0.25f, 0.0f));
    plainLine (g, f.at (0.75f, 0.0f), b);
    for (const float t : { 0.25f, 0.75f })
    {
        const auto c = f.at (t, 0.0f);
        g.fillEllipse (c.x - 2.2f, c.y - 2.2f, 4.4f, 4.4f);
    }
    plainLine (g, f.at (0.25f, 0.0f), closed ? f.at (0.75f, 0.0f) : f.at (0.72f, -8.0f));
}

void plainTransistor (juce::Graphics& g, Point c, float s)
{
    g.drawEllipse (c.x - s, c.y - s, 2.0f * s, 2.0f * s, 1.4f);
    plainLine (g, { c.x - 0.3f * s, c.y - 0.55f * s }, { c.x - 0.3f * s, c.y + 0.55f * s }, 2.0f);
    plainLine (g, { c.x - s, c.y }, { c.x - 0.3f * s, c.y });
    plainLine (g, { c.x - 0.3f * s, c.y - 0.2f * s }, { c.x + 0.45f * s, c.y - 0.8f * s });
    plainLine (g, { c.x - 0.3f * s, c.y + 0.2f * s }, { c.x + 0.45f * s, c.y + 0.8f * s });
}

void plainOpAmp (juce::Graphics& g, Point c, float s)
{
    juce::Path p;
    p.addTriangle (c.x - s, c.y - s, c.x - s, c.y + s, c.x + s, c.y);
    g.strokePath (p, juce::PathStrokeType (1.4f));
    plainLine (g, { c.x - 0.75f * s, c.y - 0.45f * s }, { c.x - 0.35f * s, c.y - 0.45f * s }, 1.0f);
    plainLine (g, { c.x - 0.75f * s, c.y + 0.45f * s }, { c.x - 0.35f * s, c.y + 0.45f * s }, 1.0f);
    // This upright stroke makes the lower input the plus; the upper one keeps its single bar as
    // the minus.
    plainLine (g, { c.x - 0.55f * s, c.y + 0.25f * s }, { c.x - 0.55f * s, c.y + 0.65f * s }, 1.0f);
}

void plainTube (juce::Graphics& g, Point c, float r, int grids)
{
    g.drawEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r, 1.4f);
    plainLine (g, { c.x - 0.5f * r, c.y - 0.5f * r }, { c.x + 0.5f * r, c.y - 0.5f * r }, 2.0f);
    plainLine (g, { c.x, c.y - r }, { c.x, c.y - 0.5f * r });
    juce::Path cathode;
    cathode.startNewSubPath (c.x - 0.5f * r, c.y + 0.62f * r);
    cathode.lineTo (c.x - 0.5f * r, c.y + 0.45f * r);
    cathode.lineTo (c.x + 0.5f * r, c.y + 0.45f * r);
    cathode.lineTo (c.x + 0.5f * r, c.y + 0.62f * r);
    g.strokePath (cathode, juce::PathStrokeType (1.4f));
    plainLine (g, { c.x, c.y + 0.45f * r }, { c.x, c.y + r });
    const float dashes[] = { 4.0f, 3.0f };
    for (int j = 0; j < grids; ++j)
    {
        // Three grids climb from the cathode towards the plate: with r = 20 they sit at +4.4, -0.4
        // and -5.2 from the centre. The first, nearest the cathode, is the one that gets a lead.
        const float y = grids == 1 ? c.y : c.y + (0.22f - 0.24f * (float)j) * r;
        g.drawDashedLine ({ c.x - 0.55f * r, y, c.x + 0.55f * r, y }, dashes, 2, 1.4f);
        if (j == 0)
            plainLine (g, { c.x - r, y }, { c.x - 0.55f * r, y });
    }
}

void plainTransformer (juce::Graphics& g, Rect r)
{
    const float xm = r.getCentreX();
    // The sign mirrors one winding into the other, both bulging away from the core lines.
    for (const float s : { -1.0f, 1.0f })
    {
        juce::Path p;
        p.startNewSubPath (xm + 5.0f * s, r.getY());
        for (int k = 1; k <= 4; ++k)
            p.quadraticTo (xm + 16.0f * s, r.getY() + ((float)k - 0.5f) * r.getHeight() / 4.0f, xm + 5.0f * s,
                           r.getY() + (float)k * r.getHeight() / 4.0f);
        g.strokePath (p, juce::PathStrokeType (1.4f));
    }
    plainLine (g, { xm - 1.5f, r.getY() }, { xm - 1.5f, r.getBottom() }, 1.0f);
    plainLine (g, { xm + 1.5f, r.getY() }, { xm + 1.5f, r.getBottom() }, 1.0f);
}

void plainJack (juce::Graphics& g, Point c)
{
    g.drawEllipse (c.x - 9.0f, c.y - 9.0f, 18.0f, 18.0f, 1.4f);
    g.fillEllipse (c.x - 3.0f, c.y - 3.0f, 6.0f, 6.0f);
}
} // namespace nq::ampsim
