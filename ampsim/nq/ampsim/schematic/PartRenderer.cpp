/*
 * Draws amplifier parts, wires and backgrounds straight into a graphics context, with no state
 * kept between calls except a constant colour table. Parts with two leads take their end points,
 * and most of them are drawn flat along a local x axis that alongAxis() turns into place; the
 * others take a centre or a rectangle. Look carries what varies, such as selection, a changed
 * value, level and drive. Later shapes cover earlier ones, so the order of the calls within each
 * function matters: marks first, then the body on top.
 */
#include "nq/ampsim/schematic/PartRenderer.h"

#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::ampsim::parts
{
namespace theme = plugins::ui::theme;
using Point = juce::Point<float>;
using Rect = juce::Rectangle<float>;

namespace
{
const juce::Colour lead { 0xffb9bcc2 };
const juce::Colour glowColour { 0xffff9a3c };

// Digits outside 0 to 9 are clamped, so a multiplier beyond the table takes the colour at its
// nearer end.
juce::Colour bandColour (int digit)
{
    static const std::array<juce::Colour, 10> table { juce::Colour (0xff1a1a1a), juce::Colour (0xff7a4a1e),
                                                      juce::Colour (0xffd0312d), juce::Colour (0xffef8a17),
                                                      juce::Colour (0xfff2d21b), juce::Colour (0xff2e9e44),
                                                      juce::Colour (0xff2a5fd0), juce::Colour (0xff8a3fc0),
                                                      juce::Colour (0xff8a8a8a), juce::Colour (0xfff2f2f2) };
    return table[(size_t)std::clamp (digit, 0, 9)];
}

// The common look of a solid part: a vertical gradient, a dark outline and a pale strip over the
// top 28 percent. For a body 11 high the strip is about 3 high.
void shadedBody (juce::Graphics& g, Rect r, juce::Colour colour, float corner)
{
    g.setGradientFill (juce::ColourGradient (colour.brighter (0.35f), 0.0f, r.getY(), colour.darker (0.45f), 0.0f,
                                             r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawRoundedRectangle (r, corner, 0.8f);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    // The max() calls keep the strip from getting a negative size on very small bodies.
    g.fillRoundedRectangle ({ r.getX() + 1.5f, r.getY() + 1.0f, std::max (0.0f, r.getWidth() - 3.0f),
                              std::max (0.0f, 0.28f * r.getHeight()) },
                            0.6f * corner);
}

// Draws the selection halo and the dot for a changed value. Callers run it before the body, which
// then covers the filled middle and leaves only the rim visible. It uses the current transform, so
// inside alongAxis() the marks turn with the part.
void marks (juce::Graphics& g, Rect r, const Look& look, float corner)
{
    if (look.selected)
    {
        g.setColour (theme::accent.withAlpha (0.35f));
        // The corner radius grows by the same amount as the rectangle, 5 for the halo and 3 for
        // the outline, which keeps both parallel to the body.
        g.fillRoundedRectangle ({ r.getX() - 5.0f, r.getY() - 5.0f, std::max (0.0f, r.getWidth() + 10.0f),
                                  std::max (0.0f, r.getHeight() + 10.0f) },
                                corner + 5.0f);
        g.setColour (theme::accent);
        g.drawRoundedRectangle ({ r.getX() - 3.0f, r.getY() - 3.0f, std::max (0.0f, r.getWidth() + 6.0f),
                                  std::max (0.0f, r.getHeight() + 6.0f) },
                                corner + 3.0f, 1.6f);
    }
    if (look.changed)
    {
        g.setColour (theme::solo);
        g.fillEllipse (r.getRight() + 1.0f, r.getY() - 5.0f, 6.0f, 6.0f);
    }
}

// Draws the two wire ends from 0 to start and from end to length, leaving the body's stretch free.
// The darker, thicker lines go first as a shadow.
void leads (juce::Graphics& g, float length, float start, float end)
{
    g.setColour (lead.darker (0.5f));
    g.drawLine (0.0f, 0.6f, start, 0.6f, 2.2f);
    g.drawLine (end, 0.6f, length, 0.6f, 2.2f);
    g.setColour (lead);
    g.drawLine (0.0f, 0.0f, start, 0.0f, 1.4f);
    g.drawLine (end, 0.0f, length, 0.0f, 1.4f);
}

/** Runs draw (length) with the part laid along the local x axis from a; nothing below length 1. */
template <typename Draw>
bool alongAxis (juce::Graphics& g, Point a, Point b, Draw&& draw)
{
    const float length = a.getDistanceFrom (b);
    // Points this close together give no useful direction; callers that ignore the result simply
    // draw nothing.
    if (length < 1.0f)
        return false;
    juce::Graphics::ScopedSaveState saved (g);
    // Rotates first and then moves to a. With a at (10, 20) and b at (10, 50) the length is 30 and
    // the angle 90 degrees, so the local point (30, 0) lands on b. The saved state undoes the
    // transform on return.
    g.addTransform (juce::AffineTransform::rotation (std::atan2 (b.y - a.y, b.x - a.x)).translated (a));
    draw (length);
    return true;
}

// The gradient's radius is the distance from centre to edge. Callers place centre up and left of
// the middle to make the disc look lit from there.
void radialDisc (juce::Graphics& g, Rect r, juce::Colour inner, Point centre, juce::Colour outer, Point edge)
{
    g.setGradientFill (juce::ColourGradient (inner, centre, outer, edge, true));
    g.fillEllipse (r);
}
} // namespace

// Gives two digit bands, a multiplier and a fixed gold band. For 470000 the exponent is 5, so m is
// 4 and d is 47: digits 4 and 7, multiplier 4.
std::array<juce::Colour, 4> resistorBands (double ohms)
{
    const auto gold = juce::Colour (0xffc9a227), silver = juce::Colour (0xffc0c0c8);
    // Written as a negated comparison so that NaN is caught too, along with zero and negative
    // values; the logarithm below needs a positive, finite number.
    if (!(ohms > 0.0) || !std::isfinite (ohms))
        return { bandColour (0), bandColour (0), bandColour (0), gold };
    const int e = (int)std::floor (std::log10 (ohms));
    int m = e - 1;
    long d = std::lround (ohms / std::pow (10.0, m));
    // Rounding can produce three digits: 9960 gives m = 2 and d = 100, which becomes m = 3 and d =
    // 10, that is 10 times 1000.
    if (d > 99)
    {
        m = e;
        d /= 10;
    }
    // Values below 10 need a negative power: 4.7 gives m = -1 and gold, 0.47 gives m = -2 and
    // silver. Anything smaller is clamped to digit 0 by bandColour().
    const auto multiplier = m == -1 ? gold : m == -2 ? silver : bandColour (m);
    return { bandColour ((int)(d / 10)), bandColour ((int)(d % 10)), multiplier, gold };
}

// Chooses one of three body shapes by size, with both limits inclusive: 1e-6 gives 2, 2.2e-8 gives
// 1 and 4.7e-10 gives 0.
int capacitorStyleFor (double farads)
{
    if (farads >= 1e-6)
        return 2;
    if (farads >= 1e-9)
        return 1;
    return 0;
}

// A body grows with the distance between its leads up to a maximum, after which only the leads get
// longer. With factor 0.68 and maximum 34, a length of 40 gives 27.2 and a length of 100 gives 34.
float bodyLength (float length, float factor, float maximum) { return std::min (factor * length, maximum); }

void chassis (juce::Graphics& g, Rect area)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2b2d31), 0.0f, area.getY(), juce::Colour (0xff1c1d20),
                                             0.0f, area.getBottom(), false));
    g.fillRect (area);
    g.setColour (juce::Colours::white.withAlpha (0.018f));
    // Faint lines, one pixel high and five apart, give the surface its texture.
    for (float y = area.getY() + 3.0f; y < area.getBottom(); y += 5.0f)
        g.fillRect (area.getX(), y, area.getWidth(), 1.0f);
}

// Paints from back to front: shadow, plate, edge, colour tab and the row of eyelets.
void board (juce::Graphics& g, Rect area, juce::Colour tab, bool highlighted)
{
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (area.translated (0.0f, 3.0f), 9.0f);
    const juce::Colour plate (0xff3a3027);
    g.setGradientFill (juce::ColourGradient (plate.brighter (0.12f), 0.0f, area.getY(), plate.darker (0.25f), 0.0f,
                                             area.getBottom(), false));
    g.fillRoundedRectangle (area, 8.0f);
    g.setColour (highlighted ? theme::accent.withAlpha (0.8f) : juce::Colours::black.withAlpha (0.5f));
    g.drawRoundedRectangle ({ area.getX() + 0.5f, area.getY() + 0.5f, std::max (0.0f, area.getWidth() - 1.0f),
                              std::max (0.0f, area.getHeight() - 1.0f) },
                            8.0f, highlighted ? 1.4f : 1.0f);
    g.setColour (tab.withAlpha (0.9f));
    g.fillRoundedRectangle (area.getX() + 10.0f, area.getY() + 9.0f, 3.0f, 14.0f, 1.5f);
    // Eyelets sit 22 apart and stop 8 before the right edge, so a board 100 wide gets four, at 14,
    // 36, 58 and 80.
    for (float ex = area.getX() + 14.0f; ex < area.getRight() - 8.0f; ex += 22.0f)
    {
        const float ey = area.getBottom() - 9.0f;
        g.setColour (juce::Colour (0xff8d8f96).withAlpha (0.55f));
        g.fillEllipse (ex - 2.6f, ey - 2.6f, 5.2f, 5.2f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillEllipse (ex - 1.1f, ey - 1.1f, 2.2f, 2.2f);
    }
}

// Three strokes make the wire look round: a shadow shifted down, the wire itself, and a thin light
// line shifted up.
void wire (juce::Graphics& g, Point from, Point to, WireKind kind, float activity)
{
    const auto c = kind == WireKind::signal   ? juce::Colour (0xffc9a640)
                   : kind == WireKind::supply ? juce::Colour (0xffb5332e)
                                              : juce::Colour (0xff3d3f44);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawLine ({ from.translated (0.0f, 1.2f), to.translated (0.0f, 1.2f) }, 3.6f);
    g.setColour (c.darker (0.25f));
    g.drawLine ({ from, to }, 3.0f);
    g.setColour (c.brighter (0.25f));
    g.drawLine ({ from.translated (0.0f, -0.6f), to.translated (0.0f, -0.6f) }, 1.0f);
    // Only signal wires light up. The opacity stops at 0.85 while the width keeps growing with
    // activity: 0.5 gives 2.6 pixels and 1 gives 3.6.
    if (kind == WireKind::signal && activity > 0.01f)
    {
        g.setColour (juce::Colour (0xfffff2b0).withAlpha (std::min (activity, 0.85f)));
        g.drawLine ({ from, to }, 1.6f + 2.0f * activity);
    }
}

void solderJoint (juce::Graphics& g, Point c)
{
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillEllipse (c.x - 3.6f, c.y - 2.8f, 7.2f, 7.2f);
    radialDisc (g, { c.x - 3.2f, c.y - 3.2f, 6.4f, 6.4f }, juce::Colour (0xffe6e8ec), { c.x - 1.5f, c.y - 2.0f },
                juce::Colour (0xff7d8088), { c.x + 2.5f, c.y + 3.0f });
}

void groundLug (juce::Graphics& g, Point p)
{
    // The point is the middle of the tab's upper edge, so a wire ending there meets the lug from
    // above.
    const Rect tab { p.x - 7.0f, p.y, 14.0f, 6.0f };
    g.setColour (juce::Colour (0xff8d8f96));
    g.fillRoundedRectangle (tab, 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (tab, 2.0f, 0.8f);
    radialDisc (g, { p.x - 2.6f, p.y + 0.4f, 5.2f, 5.2f }, juce::Colour (0xffd9dbe0), { p.x - 1.0f, p.y + 1.0f },
                juce::Colour (0xff60636b), { p.x + 2.0f, p.y + 6.0f });
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawLine (p.x - 1.6f, p.y + 3.0f, p.x + 1.6f, p.y + 3.0f, 0.9f);
}

void supplyTerminal (juce::Graphics& g, Point c, const Look& look)
{
    const Rect body { c.x - 8.0f, c.y - 5.0f, 16.0f, 10.0f };
    marks (g, body, look, 3.0f);
    shadedBody (g, body, juce::Colour (0xffb5332e), 3.0f);
    // The joint goes on last, so it stays visible on top of the terminal's body.
    solderJoint (g, c);
}

void resistor (juce::Graphics& g, Point a, Point b, double ohms, const Look& look)
{
    alongAxis (g, a, b,
               [&] (float length)
               {
                   // Half of the remaining length goes to each side, which centres the body
                   // between the leads.
                   const float body = bodyLength (length, 0.68f, 34.0f), s = (length - body) / 2.0f;
                   leads (g, length, s, s + body);
                   const Rect r { s, -5.5f, body, 11.0f };
                   marks (g, r, look, 5.0f);
                   shadedBody (g, r, look.fixed ? juce::Colour (0xff8c7b62) : juce::Colour (0xffd2b383), 5.0f);
                   const auto bands = resistorBands (ohms);
                   // Left edges of the bands as fractions of the body. The wider gap before the
                   // last one sets it apart from the three that carry the value.
                   const float fractions[] = { 0.18f, 0.34f, 0.5f, 0.78f };
                   for (int i = 0; i < 4; ++i)
                   {
                       g.setGradientFill (juce::ColourGradient (bands[(size_t)i].brighter (0.25f), 0.0f, -5.5f,
                                                                bands[(size_t)i].darker (0.4f), 0.0f, 5.5f, false));
                       g.fillRect (Rect { s + fractions[i] * body, -4.9f, std::max (0.0f, 0.085f * body), 9.8f });
                   }
               });
}

void capacitor (juce::Graphics& g, Point a, Point b, double farads, const Look& look)
{
    alongAxis (g, a, b,
               [&] (float length)
               {
                   // The value affects only the shape, since no number is drawn here.
                   const int style = capacitorStyleFor (farads);
                   if (style == 2)
                   {
                       const float body = bodyLength (length, 0.7f, 32.0f), s = (length - body) / 2.0f;
                       leads (g, length, s, s + body);
                       const Rect r { s, -8.0f, body, 16.0f };
                       marks (g, r, look, 3.0f);
                       shadedBody (g, r, look.fixed ? juce::Colour (0xff37445e) : juce::Colour (0xff2f4f8f), 3.0f);
                       g.setColour (juce::Colours::black.withAlpha (0.35f));
                       g.fillRect (Rect { s + 0.14f * body, -8.0f, 1.6f, 16.0f });
                       g.setColour (juce::Colour (0xffd9dde6).withAlpha (0.85f));
                       g.fillRect (Rect { s + 0.3f * body, 2.5f, 0.6f * body, 3.6f });
                       g.setColour (juce::Colours::black.withAlpha (0.7f));
                       // The dashes imitate printing on the label strip; a body 32 long gets four
                       // of them.
                       for (float x = s + 0.36f * body; x < s + 0.86f * body; x += 5.0f)
                           g.fillRect (Rect { x, 3.9f, 2.6f, 0.9f });
                   }
                   else if (style == 1)
                   {
                       const float body = bodyLength (length, 0.6f, 24.0f), s = (length - body) / 2.0f;
                       // The leads run 2 pixels under the body, because its rounded ends would
                       // otherwise leave a gap at the corners.
                       leads (g, length, s + 2.0f, s + body - 2.0f);
                       const Rect r { s, -9.0f, body, 18.0f };
                       marks (g, r, look, 8.0f);
                       shadedBody (g, r, look.fixed ? juce::Colour (0xff8e5a36) : juce::Colour (0xffd9772b), 8.0f);
                   }
                   else
                   {
                       const float body = bodyLength (length, 0.45f, 15.0f), s = (length - body) / 2.0f;
                       leads (g, length, s + 2.0f, s + body - 2.0f);
                       const Rect r { s, -7.5f, body, 15.0f };
                       marks (g, r, look, 7.0f);
                       radialDisc (g, r, juce::Colour (0xffe0b070), { s + body / 2.0f - 2.0f, -5.5f },
                                   juce::Colour (0xff9a6a2e), { s + body, 7.5f });
                       g.setColour (juce::Colours::black.withAlpha (0.45f));
                       g.drawEllipse (r, 0.8f);
                   }
               });
}

void inductor (juce::Graphics& g, Point a, Point b, const Look& look)
{
    alongAxis (g, a, b,
               [&] (float length)
               {
                   const float body = bodyLength (length, 0.7f, 30.0f), s = (length - body) / 2.0f;
                   leads (g, length, s, s + body);
                   const Rect r { s, -6.0f, body, 12.0f };
                   marks (g, r, look, 4.0f);
                   shadedBody (g, r, juce::Colour (0xff4a4a50), 4.0f);
                   g.setColour (juce::Colour (0xffc57a3a));
                   // One copper strip every 3 pixels stands for the winding, ending just short of
                   // the body's right edge.
                   for (float x = s + 3.0f; x < s + body - 2.0f; x += 3.0f)
                       g.fillRect (Rect { x, -6.0f, 1.6f, 12.0f });
               });
}

// Works in the caller's coordinates instead of using alongAxis(), so the light on the knob comes
// from the same side whatever the direction of the leads.
void potentiometer (juce::Graphics& g, Point a, Point b, const Look& look)
{
    const auto d = b - a;
    const float length = a.getDistanceFrom (b);
    const auto c = (a + b) * 0.5f;
    Point u = d;
    float r = 0.3f;
    // Dividing by a length near zero would blow up the direction, so for points that close u stays
    // the tiny difference and r a mere 0.3. A length of 34 gives a radius of 10.2.
    if (length > 1.0f)
    {
        u = d / length;
        r = std::min (0.3f * length, 13.0f);
    }
    // This is the lead direction turned by 90 degrees. For leads running left to right it points
    // down, which puts the third contact 17 pixels below the centre; swapping a and b puts it
    // above.
    const Point n { -u.y, u.x };
    const auto w = c + n * 17.0f;
    g.setColour (lead);
    g.drawLine ({ a, c - u * r }, 1.4f);
    g.drawLine ({ b, c + u * r }, 1.4f);
    // Starts at the centre because the disc drawn later hides the inner end.
    g.drawLine ({ c, w }, 1.4f);
    const Rect square { c.x - r, c.y - r, 2.0f * r, 2.0f * r };
    marks (g, square, look, r);
    radialDisc (g, square, juce::Colour (0xffc9ccd2), { c.x - 0.4f * r, c.y - 0.5f * r }, juce::Colour (0xff5e6168),
                { c.x + r, c.y + r });
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (square, 0.9f);
    g.setColour (juce::Colour (0xff3a3c41));
    g.fillEllipse (c.x - 0.38f * r, c.y - 0.38f * r, 0.76f * r, 0.76f * r);
    solderJoint (g, w);
}

void diode (juce::Graphics& g, Point a, Point b, bool led, const Look& look)
{
    alongAxis (
        g, a, b,
        [&] (float length)
        {
            const float body = bodyLength (length, 0.6f, led ? 14.0f : 18.0f), s = (length - body) / 2.0f;
            leads (g, length, s, s + body);
            const Rect r = led ? Rect { s, -7.0f, body, 14.0f } : Rect { s, -4.0f, body, 8.0f };
            const float corner = led ? 7.0f : 4.0f;
            marks (g, r, look, corner);
            if (!led)
            {
                // Drive blends the body towards the glow colour, by 60 percent at a drive of 1.
                shadedBody (g, r, juce::Colour (0xffc9682a).interpolatedWith (glowColour, 0.6f * look.drive), corner);
                g.setColour (juce::Colour (0xff141414));
                // The dark band lies near b, so the order of the end points decides which way the
                // diode faces.
                g.fillRect (Rect { s + 0.74f * body, -4.0f, 0.13f * body, 8.0f });
                return;
            }
            if (look.drive > 0.02f)
            {
                // The light fades out 22 pixels from the centre, just inside the ellipse, which
                // has a radius of 23 for a body 14 long. That way no hard edge shows.
                g.setGradientFill (juce::ColourGradient (juce::Colour (0xffff5040).withAlpha (0.7f * look.drive),
                                                         s + body / 2.0f, 0.0f, juce::Colours::transparentBlack,
                                                         s + body / 2.0f + 22.0f, 0.0f, true));
                g.fillEllipse (s - 16.0f, -23.0f, std::max (0.0f, body + 32.0f), 46.0f);
            }
            shadedBody (g, r, juce::Colour (0xffc0302a).interpolatedWith (juce::Colour (0xffff7060), look.drive), 7.0f);
        });
}

void toggle (juce::Graphics& g, Point a, Point b, bool closed, const Look& look)
{
    alongAxis (g, a, b,
               [&] (float length)
               {
                   marks (g, { 0.22f * length, -5.0f, 0.56f * length, 10.0f }, look, 3.0f);
                   g.setColour (lead);
                   g.drawLine (0.0f, 0.0f, 0.25f * length, 0.0f, 1.4f);
                   g.drawLine (0.75f * length, 0.0f, length, 0.0f, 1.4f);
                   if (closed)
                       g.drawLine (0.25f * length, 0.0f, 0.75f * length, 0.0f, 1.8f);
                   else
                       g.drawLine (0.25f * length, 0.0f, 0.7f * length, -7.0f, 1.8f);
               });
    // The contacts are drawn outside the rotated block, in the caller's coordinates, and cover the
    // ends of the lever. They appear even when the end points are too close for the rest.
    solderJoint (g, a + (b - a) * 0.25f);
    solderJoint (g, a + (b - a) * 0.75f);
}

// All main proportions follow from sz: with 10 the tube is 23 high and 10.5 wide, or 12.5 for a
// power tube. The layers run from the glow behind the glass to the reflections and outline in
// front.
void tube (juce::Graphics& g, Point c, float sz, bool power, bool pentode, const Look& look)
{
    const float top = c.y - 1.25f * sz, bottom = c.y + 1.05f * sz, h = bottom - top;
    const float w = (power ? 1.25f : 1.05f) * sz, left = c.x - w / 2.0f;
    // A silent tube still glows at 0.22; a level of 0.25 gives 0.415 and a level of 1 the full
    // heat.
    const float heat = std::clamp (0.22f + 0.78f * look.level, 0.0f, 1.0f);
    const float dr = std::clamp (look.drive, 0.0f, 1.0f);
    const auto glow = glowColour.interpolatedWith (juce::Colour (0xffff5a2a), dr);
    // The halo is drawn here instead of by marks(), with a radius of half the width, to follow the
    // tall rounded glass.
    if (look.selected)
    {
        g.setColour (theme::accent.withAlpha (0.3f));
        g.fillRoundedRectangle (left - 6.0f, top - 6.0f, w + 12.0f, h + 12.0f, w / 2.0f + 6.0f);
        g.setColour (theme::accent);
        g.drawRoundedRectangle (left - 4.0f, top - 4.0f, w + 8.0f, h + 8.0f, w / 2.0f + 4.0f, 1.6f);
    }
    // Heat enlarges the glow as well as brightening it, so the picture can reach well beyond the
    // glass and callers with little room have to clip it.
    const float k = sz * (0.5f + 0.9f * heat);
    g.setGradientFill (juce::ColourGradient (glow.withAlpha (0.55f * heat), c.x, c.y + 0.2f * sz,
                                             juce::Colours::transparentBlack, c.x,
                                             c.y + 0.2f * sz - (1.6f + 1.2f * heat) * sz, true));
    g.fillEllipse (left - k, top - k, w + 2.0f * k, h + 2.0f * k);
    g.setColour (juce::Colour (0xff2a2b2f));
    g.fillRoundedRectangle (c.x - 0.42f * w, bottom - 4.0f, 0.84f * w, 8.0f, 2.0f);
    g.setColour (lead);
    for (int j = -2; j <= 2; ++j)
        g.fillRect (Rect { c.x + 0.16f * (float)j * w - 0.7f, bottom + 3.0f, 1.4f, 4.0f });

    juce::Path envelope;
    // Only the upper corners are rounded; the lower edge stays straight where the glass meets the
    // base. The path is kept for the outline drawn at the end.
    envelope.addRoundedRectangle (left, top + 0.18f * sz, w, h - 0.18f * sz, w / 2.0f, w / 2.0f, true, true, false,
                                  false);
    envelope.addTriangle (c.x - 0.12f * w, top + 0.24f * sz, c.x + 0.12f * w, top + 0.24f * sz, c.x, top);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x33cfe4ff), left, top, juce::Colour (0x18101418), left + w,
                                             top + h, false));
    g.fillPath (envelope);

    const float py = c.y - 0.55f * sz, ph = 1.15f * sz;
    const Rect plate = power ? Rect { c.x - 0.26f * w, py, 0.52f * w, ph } : Rect { c.x - 0.2f * w, py, 0.4f * w, ph };
    g.setGradientFill (juce::ColourGradient (
        power ? juce::Colour (0xff53565c) : juce::Colour (0xff8a8d94), plate.getTopLeft(),
        power ? juce::Colour (0xff26282c) : juce::Colour (0xff484b52), plate.getBottomRight(), false));
    g.fillRoundedRectangle (plate, 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawRoundedRectangle (plate, 2.0f, 0.7f);
    if (pentode)
    {
        g.setColour (juce::Colour (0xffb9bcc2).withAlpha (0.6f));
        // Three thin lines across the plate tell a pentode from a triode.
        for (const float f : { 0.25f, 0.5f, 0.75f })
            g.drawLine (plate.getX() + 2.0f, py + f * ph, plate.getRight() - 2.0f, py + f * ph, 0.6f);
    }
    g.setColour (glow.withAlpha (0.55f + 0.45f * heat));
    g.fillRoundedRectangle (c.x - 1.3f, py + 3.0f, 2.6f, ph - 6.0f, 1.3f);
    g.setColour (juce::Colour (0xffc8ccd4).withAlpha (0.35f));
    g.fillEllipse (c.x - 0.22f * w, top + 0.2f * sz, 0.44f * w, 0.26f * sz);
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    g.fillRoundedRectangle (left + 0.12f * w, top + 0.5f * sz, 0.08f * w, 0.5f * h, 0.04f * w);
    g.setColour (juce::Colour (0x66cfe4ff));
    // The outline comes after the inner parts, so that the edge of the glass lies in front of
    // them.
    g.strokePath (envelope, juce::PathStrokeType (1.0f));
    if (look.changed)
    {
        g.setColour (theme::solo);
        g.fillEllipse (left + w + 1.0f, top, 6.0f, 6.0f);
    }
}

void transistor (juce::Graphics& g, Point c, float sz, const Look& look)
{
    const float ty = c.y - 0.7f * sz;
    const Rect body { c.x - 0.6f * sz, ty, 1.2f * sz, 1.1f * sz };
    g.setColour (lead);
    // The three legs start 1 pixel inside the body, which is drawn over them, so no gap can show.
    for (int j = -1; j <= 1; ++j)
        g.fillRect (Rect { c.x + 0.36f * (float)j * sz - 0.8f, ty + 1.1f * sz - 1.0f, 1.6f, 0.6f * sz });
    marks (g, body, look, 4.0f);
    shadedBody (g, body, juce::Colour (0xff232428), 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.fillRect (Rect { body.getX() + 2.0f, ty + 1.1f * sz - 3.5f, 1.2f * sz - 4.0f, 1.0f });
}

void opAmp (juce::Graphics& g, Point c, float sz, const Look& look)
{
    const Rect body { c.x - 0.75f * sz, c.y - 0.55f * sz, 1.5f * sz, 1.1f * sz };
    g.setColour (lead);
    for (int j = 0; j < 4; ++j)
    {
        // The pins are centred at 0.14, 0.38, 0.62 and 0.86 of the width, which is symmetrical,
        // and each step draws one above and one below the body.
        const float x = body.getX() + (0.14f + 0.24f * (float)j) * body.getWidth() - 1.0f;
        g.fillRect (Rect { x, body.getY() - 3.0f, 2.0f, 4.0f });
        g.fillRect (Rect { x, body.getBottom() - 1.0f, 2.0f, 4.0f });
    }
    marks (g, body, look, 2.0f);
    shadedBody (g, body, juce::Colour (0xff202124), 2.0f);
    g.setColour (juce::Colour (0xff0c0c0e));
    // Drawn after the body, since this notch straddles its left edge.
    g.fillEllipse (body.getX() - 2.0f, c.y - 3.0f, 6.0f, 6.0f);
}

void transformer (juce::Graphics& g, Rect area, const Look& look)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    marks (g, area, look, 4.0f);
    g.setColour (juce::Colour (0xff3c3e44));
    // The core reaches from 16 to 84 percent of the width. The two windings drawn later take 34
    // percent at each side and overlap it, leaving the middle third visible.
    g.fillRect (Rect { x + 0.16f * w, y, 0.68f * w, h });
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    for (float ly = y + 2.0f; ly < area.getBottom(); ly += 3.0f)
        g.fillRect (Rect { x + 0.16f * w, ly, 0.68f * w, 1.0f });
    shadedBody (g, { x, y + 0.08f * h, 0.34f * w, h - 0.16f * h }, juce::Colour (0xff17181b), 6.0f);
    shadedBody (g, { x + w - 0.34f * w, y + 0.08f * h, 0.34f * w, h - 0.16f * h }, juce::Colour (0xff17181b), 6.0f);
}

void speaker (juce::Graphics& g, Rect area, const Look& look)
{
    const auto c = area.getCentre();
    // The shorter side sets the radius, so the speaker stays round and centred in an oblong area.
    const float r = std::min (area.getWidth(), area.getHeight()) / 2.0f;
    g.setColour (juce::Colour (0xff18191c));
    g.fillEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
    radialDisc (g, { c.x - 0.86f * r, c.y - 0.86f * r, 1.72f * r, 1.72f * r },
                juce::Colour (0xff4a4640).brighter (0.5f * look.level), c, juce::Colour (0xff24231f),
                { c.x + r, c.y + r });
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawEllipse (c.x - 0.6f * r, c.y - 0.6f * r, 1.2f * r, 1.2f * r, 0.8f);
    g.setColour (juce::Colour (0xff101012));
    g.fillEllipse (c.x - 0.3f * r, c.y - 0.3f * r, 0.6f * r, 0.6f * r);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.fillEllipse (c.x - 0.2f * r, c.y - 0.24f * r, 0.22f * r, 0.16f * r);
}

// Has a fixed size of 20 pixels around its centre and takes no Look, so it shows neither selection
// nor change.
void jack (juce::Graphics& g, Point c)
{
    const Rect r { c.x - 10.0f, c.y - 10.0f, 20.0f, 20.0f };
    radialDisc (g, r, juce::Colour (0xffd5d8de), { c.x - 3.0f, c.y - 4.0f }, juce::Colour (0xff62656d),
                { c.x + 8.0f, c.y + 9.0f });
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (r, 0.9f);
    g.setColour (juce::Colour (0xff0e0e10));
    g.fillEllipse (c.x - 4.2f, c.y - 4.2f, 8.4f, 8.4f);
}

// A plain labelled plate; the text is cut with an ellipsis if the area is too narrow for it.
void valueTag (juce::Graphics& g, Rect area, const Look& look)
{
    marks (g, area, look, 3.0f);
    shadedBody (g, area, juce::Colour (0xff4c4f57), 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.75f));
    g.setFont (juce::Font (9.5f, juce::Font::bold));
    g.drawText ("f(x)", area, juce::Justification::centred, true);
}
} // namespace nq::ampsim::parts
