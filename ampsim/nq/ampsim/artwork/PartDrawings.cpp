/*
 * Draws the electronic components that the icons are built from, on the canvas held by Parts and
 * with its ink colour for outlines. Each method works back to front: leads first, then the body
 * over their inner ends, then highlights. Positions are absolute and y grows downwards; some parts
 * are centred on the given point, tubes stand on it, and to92 and chip have a fixed height on the
 * canvas. Two private helpers supply the glass outlines and the curve values.
 */
#include "nq/ampsim/artwork/PartDrawings.h"

#include "nq/ampsim/artwork/VectorDrawings.h"

#include <cmath>

namespace nq::ampsim::vectors
{
namespace
{
const juce::Colour lead { 0xffb8bcc2 };
const juce::Colour brightMetal { 0xffc9ccd0 };
const juce::Colour darkMetal { 0xff6a6e74 };
const juce::Colour darkerMetal { 0xff4a4d52 };
const juce::Colour brass { 0xffc9a54a };

juce::String point (float x, float y) { return num (x) + " " + num (y); }

// Builds the closed path from the bottom centre (cx, yb), half the width and the height. Names
// other than "coke" and "shoulder" get straight sides with a rounded top, which needs H to be at
// least hw.
juce::String glassOutline (float cx, float yb, float hw, float H, const juce::String& shape)
{
    const auto top = yb - H;
    juce::String d;
    // A quadratic curve does not reach its control point, so the 1.1 hw and the point above the
    // top stay within the nominal size: the bulge is about 0.94 hw wide and the dome peaks 0.03 H
    // below top.
    if (shape == "coke")
        d << "M" << point (cx - 0.8f * hw, yb) << " L" << point (cx - 0.8f * hw, top + 0.6f * H) << " Q"
          << point (cx - 1.1f * hw, top + 0.35f * H) << " " << point (cx - 0.75f * hw, top + 0.12f * H) << " Q"
          << point (cx, top - 0.06f * H) << " " << point (cx + 0.75f * hw, top + 0.12f * H) << " Q"
          << point (cx + 1.1f * hw, top + 0.35f * H) << " " << point (cx + 0.8f * hw, top + 0.6f * H) << " L"
          << point (cx + 0.8f * hw, yb) << " Z";
    else if (shape == "shoulder")
        d << "M" << point (cx - hw, yb) << " L" << point (cx - hw, top + 0.45f * H) << " L"
          << point (cx - 0.6f * hw, top + 0.3f * H) << " L" << point (cx - 0.6f * hw, top + 0.08f * H) << " Q"
          << point (cx, top - 0.05f * H) << " " << point (cx + 0.6f * hw, top + 0.08f * H) << " L"
          << point (cx + 0.6f * hw, top + 0.3f * H) << " L" << point (cx + hw, top + 0.45f * H) << " L"
          << point (cx + hw, yb) << " Z";
    else
        d << "M" << point (cx - hw, yb) << " L" << point (cx - hw, top + hw) << " Q" << point (cx - hw, top) << " "
          << point (cx, top) << " Q" << point (cx + hw, top) << " " << point (cx + hw, top + hw) << " L"
          << point (cx + hw, yb) << " Z";
    return d;
}

// t runs from 0 to 1 across the plot, and results stay within -1 to 1, which Parts::wave relies on
// to keep the line inside its area. An unknown name gives one and a half periods of a sine.
float curveValue (const juce::String& name, float t)
{
    const auto s = std::sin (juce::MathConstants<float>::twoPi * 1.5f * t);
    if (name == "clip")
        return juce::jlimit (-0.55f, 0.55f, 1.6f * s);
    // The two pieces meet at 1 when t = 0.2; the decay then ends near 0.09.
    if (name == "envelope")
        return t < 0.2f ? 5 * t : std::exp (-3 * (t - 0.2f));
    // Flat at 0.7 up to 0.55, then down to 0.7 - 3.2 * 0.45 = -0.74 at the right edge. "highpass"
    // is its mirror image.
    if (name == "lowpass")
        return t < 0.55f ? 0.7f : 0.7f - 3.2f * (t - 0.55f);
    if (name == "highpass")
        return t > 0.45f ? 0.7f : 0.7f - 3.2f * (0.45f - t);
    if (name == "bandpass")
        return 0.8f - 3.6f * std::abs (t - 0.5f);
    if (name == "tone")
        return 0.5f - 0.6f * std::exp (-std::pow (5 * (t - 0.5f), 2.0f));
    return s;
}
} // namespace

void Parts::tube (float cx, float yb, float width, float height, const juce::String& shape, juce::Colour glass)
{
    const auto hw = width / 2, H = height, top = yb - height;
    const auto outline = glassOutline (cx, yb, hw, H, shape);
    canvas.path (outline).fill (glass.withAlpha (0.45f)).stroke (ink, 1.5f);
    canvas.rect (cx - 0.45f * hw, top + 0.3f * H, 0.9f * hw, 0.45f * H, 1.5f).fill (darkMetal).stroke (ink, 1);
    canvas.rect (cx - 0.35f * hw, top + 0.06f * H, 0.7f * hw, 0.08f * H, 2).fill (brightMetal);
    canvas.circle (cx, top + 0.82f * H, 0.18f * hw).fill (juce::Colour (0xffff8a2a).withAlpha (0.85f));
    // The same outline is filled again on top, so the reflection also lies over the metal parts
    // and they appear to be behind the glass.
    canvas.path (outline).fill (canvas.linear ({ white.withAlpha (0.35f), white.withAlpha (0.0f) }, false));
    if (shape == "noval")
    {
        // Five pins, for example at -9, -4.5, 0, 4.5 and 9 for a width of 30. The limit of 0.61
        // instead of 0.6 leaves room for rounding in the repeated addition, which could otherwise
        // drop the last pin. The width must be above zero, as the step depends on it.
        for (auto px = cx - 0.6f * hw; px <= cx + 0.61f * hw; px += 0.3f * hw)
            canvas.line (px, yb, px, yb + 5).stroke (brightMetal, 1.5f);
    }
    else
    {
        canvas.rect (cx - 0.9f * hw, yb - 2, 1.8f * hw, 9, 2).fill (juce::Colour (0xff2a2016)).stroke (ink, 1);
    }
}

void Parts::elko (float x, float y, float h, juce::Colour c)
{
    canvas.line (x - 5, y + h / 2, x - 5, y + h / 2 + 8).stroke (lead, 2);
    canvas.line (x + 5, y + h / 2, x + 5, y + h / 2 + 8).stroke (lead, 2);
    canvas.rect (x - 12, y - h / 2, 24, h, 5).fill (c).stroke (ink, 1.2f);
    canvas.rect (x + 4, y - h / 2, 5, h).fill (white.withAlpha (0.35f));
    const auto ty = y - h / 2 + 2;
    // An SVG arc that ends where it starts is not drawn, so the ellipse is made of two halves,
    // left to right and back.
    canvas
        .path ("M" + point (x - 11, ty) + " A11 3.5 0 1 0 " + point (x + 11, ty) + " A11 3.5 0 1 0 " +
               point (x - 11, ty) + " Z")
        .fill (brightMetal);
}

void Parts::filmCap (float x, float y, juce::Colour c)
{
    canvas.line (x - 26, y + 8, x + 26, y + 8).stroke (lead, 2);
    canvas.rect (x - 18, y - 12, 36, 24, 6).fill (c).stroke (ink, 1.2f);
    canvas.rect (x - 18, y - 12, 36, 9, 5).fill (white.withAlpha (0.25f));
}

void Parts::resistor (float x, float y, float L, juce::Colour c)
{
    canvas.line (x - L / 2 - 10, y, x + L / 2 + 10, y).stroke (lead, 2);
    canvas.rect (x - L / 2, y - 6, L, 12, 5).fill (c).stroke (ink, 1.2f);
    // The left edges of the bands lie at -0.32, -0.14, 0.04 and 0.22 of L from the centre. Their
    // spacing grows with L, but their width stays 3.
    const juce::uint32 bands[] = { 0xffc0282d, 0xff8a4a1a, 0xff2a2a2a, 0xffc9a54a };
    for (int j = 0; j < 4; ++j)
        canvas.rect (x - 0.32f * L + 0.18f * L * (float)j, y - 6, 3, 12).fill (juce::Colour (bands[j]));
    canvas.rect (x - L / 2, y - 6, L, 5, 3).fill (white.withAlpha (0.2f));
}

void Parts::diode (float x, float y, juce::Colour c, juce::Colour band)
{
    canvas.line (x - 30, y, x + 30, y).stroke (lead, 2);
    // The body is partly transparent, so the lead shows through it like a wire in glass.
    canvas.rect (x - 14, y - 6, 28, 12, 6).fill (c.withAlpha (0.6f)).stroke (ink, 1.2f);
    canvas.rect (x + 6, y - 6, 4, 12).fill (band);
}

void Parts::to92 (float x, juce::Colour c)
{
    // The legs start 2 above the bottom of the body, which is drawn afterwards and hides the
    // joint.
    for (const auto lx : { x - 6, x, x + 6 })
        canvas.line (lx, 48, lx, 64).stroke (lead, 2);
    canvas
        .path ("M" + point (x - 12, 50) + " L" + point (x - 12, 36) + " A12 12 0 0 1 " + point (x + 12, 36) + " L" +
               point (x + 12, 50) + " Z")
        .fill (c)
        .stroke (ink, 1.2f);
}

void Parts::chip (float x, int n, float w)
{
    // The height follows the pin count and stays centred on y = 46: n = 4 gives 36, from 28 to 64,
    // with pins centred at 35, 42, 49 and 56.
    const auto hb = 7.0f * (float)n + 8, t = 46 - hb / 2, l = x - w / 2;
    for (int j = 0; j < n; ++j)
    {
        const auto y = t + 7 + 7 * (float)j - 1.5f;
        // Each pin reaches 1 under the body, so no gap shows at the edge.
        canvas.rect (l - 5, y, 6, 3).fill (brightMetal);
        canvas.rect (x + w / 2 - 1, y, 6, 3).fill (brightMetal);
    }
    canvas.rect (l, t, w, hb, 2).fill (juce::Colour (0xff1c1c1c)).stroke (ink, 1.2f);
    canvas.circle (x, t, 3.5f).fill (juce::Colour (0xff3a3a3a));
    canvas.rect (l, t, w, 4, 2).fill (white.withAlpha (0.12f));
}

void Parts::pot (float x, float y, float r)
{
    for (const auto d : { -10.0f, 0.0f, 10.0f })
        canvas.rect (x + d - 2, y + r - 2, 4, 14, 1).fill (brass).stroke (ink, 0.8f);
    canvas.circle (x, y, r)
        .fill (canvas.radial ({ juce::Colour (0xffd8dadd), darkMetal }, 0.35f, 0.35f, 0.85f))
        .stroke (ink, 1.2f);
    canvas.circle (x, y, 0.42f * r).fill (darkerMetal).stroke (ink, 1);
    canvas.line (x, y, x, y - 0.4f * r).stroke (white.withAlpha (0.8f), 1.5f);
}

void Parts::spring (float y)
{
    juce::String d = "M" + point (14, y);
    for (int turn = 0; turn < 12; ++turn)
    {
        // Twelve turns of 6 lead from 14 to 86. The curves get halfway to their control points, so
        // an offset of 12 makes a swing of 6.
        const auto xs = 14.0f + 6.0f * (float)turn;
        d << " Q" << point (xs + 3, y - 12) << " " << point (xs + 6, y) << " Q" << point (xs + 3, y + 12) << " "
          << point (xs + 6, y);
    }
    canvas.path (d).stroke (brightMetal, 2);
}

void Parts::screen (juce::Rectangle<float> a)
{
    canvas.rect (a.getX(), a.getY(), a.getWidth(), a.getHeight(), 6)
        .fill (juce::Colour (0xff10161c))
        .stroke (ink, 1.2f);
    canvas.rect (a.getX() + 2, a.getY() + 2, a.getWidth() - 4, a.getHeight() - 4, 5)
        .stroke (white.withAlpha (0.12f), 1);
}

void Parts::wave (juce::Rectangle<float> a, const juce::String& curve, juce::Colour colour)
{
    const auto x0 = a.getX(), y0 = a.getY(), w = a.getWidth(), h = a.getHeight();
    juce::String d;
    // Counted in steps so that the last point lands exactly on x0 + w.
    for (int i = 0; x0 + 2.0f * (float)i <= x0 + w; ++i)
    {
        const auto xs = x0 + 2.0f * (float)i;
        // A width of zero passes the loop test once; the check avoids dividing by it.
        const auto t = w > 0 ? (xs - x0) / w : 0.0f;
        // The value is subtracted because y grows downwards. In an area 40 high starting at y =
        // 28, a value of 0.7 lands at 48 - 12.6 = 35.4.
        d << (i == 0 ? "M" : " L") << point (xs, y0 + h / 2 - 0.45f * curveValue (curve, t) * h);
    }
    canvas.path (d).stroke (colour, 3).rounded();
}

void Parts::arrow (float x1, float y1, float x2, float y2, juce::Colour c)
{
    canvas.line (x1, y1, x2, y2).stroke (c, 4).rounded();
    // The back corners lie 10 from the tip at 2.6 radians, about 149 degrees, to either side of
    // the direction. An arrow pointing right to (46, 48) gets them near (37.4, 53.2) and (37.4,
    // 42.8).
    const auto a = std::atan2 (y2 - y1, x2 - x1);
    canvas
        .polygon ({ { x2, y2 },
                    { x2 + 10 * std::cos (a + 2.6f), y2 + 10 * std::sin (a + 2.6f) },
                    { x2 + 10 * std::cos (a - 2.6f), y2 + 10 * std::sin (a - 2.6f) } })
        .fill (c);
}
} // namespace nq::ampsim::vectors
