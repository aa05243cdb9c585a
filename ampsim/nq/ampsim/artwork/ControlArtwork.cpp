/*
 * Draws the panel's knobs, switches, lamps, LEDs and footswitches as layered vector shapes. Every
 * function paints from back to front on the document's body canvas, so the order of calls decides
 * what stays visible, and nothing is kept between calls. The style gives the colours and, for some
 * controls, a form; the state text picks one of two looks. Names are compared exactly, and an
 * unknown one falls to the last form or to the up or unlit look.
 */
#include "nq/ampsim/artwork/VectorDrawings.h"

#include <cmath>

namespace nq::ampsim::vectors
{
namespace
{

// Corners lie 60 degrees apart, with y growing downwards. A start of -90 puts a corner at the top,
// as in (12, 10) for centre (12, 20) and radius 10; -60 gives a flat top edge.
std::vector<juce::Point<float>> hexagon (float cx, float cy, float r, float startDegrees)
{
    std::vector<juce::Point<float>> points;
    for (int k = 0; k < 6; ++k)
    {
        const auto t = juce::degreesToRadians (k * 60.0f + startDegrees);
        points.push_back ({ cx + r * std::cos (t), cy + r * std::sin (t) });
    }
    return points;
}

// Stacks ten faint discs so the colour builds up towards the middle. Dividing by 9 makes the last
// disc land exactly on the inner radius. At alpha 0.128 the rim has a single layer, while the
// centre reaches 1 - 0.872^10, about 0.75.
void glow (Canvas& canvas, float c, float outer, float inner, juce::Colour colour, float alpha)
{
    for (int j = 0; j < 10; ++j)
        canvas.circle (c, c, outer - (outer - inner) * (float)j / 9.0f).fill (colour.withAlpha (alpha));
}

// Runs along x = 32, the knob's centre line, so the knob is drawn pointing straight up; from and
// to are heights, smaller being higher.
void pointer (Canvas& canvas, float from, float to, juce::Colour colour, float width)
{
    canvas.line (32, from, 32, to).stroke (colour, width).rounded();
}
} // namespace

void drawKnob (Document& doc, const Style& style)
{
    auto canvas = doc.bodyCanvas();
    const auto c = style.colour;
    const auto a = style.accent;
    const auto& form = style.form;

    if (form == "chicken")
    {
        // The disc reaches from y 16 to 56, so the pointed part's base at y 26 lies inside it and
        // no gap shows between them.
        canvas.circle (32, 36, 20).fill (canvas.radial ({ c.brighter (0.4f), c }, 0.35f, 0.3f, 0.75f));
        canvas.polygon ({ { 23, 26 }, { 32, 4 }, { 41, 26 } }).fill (c);
        pointer (canvas, 8, 38, a, 2.5f);
    }
    else if (form == "skirt")
    {
        canvas.circle (32, 32, 29).fill (canvas.radial ({ a.brighter (0.4f), a, a.darker (0.3f) }, 0.35f, 0.3f, 0.8f));
        canvas.line (32, 3, 32, 13).stroke (juce::Colour (0xff141414), 2.5f);
        canvas.circle (32, 32, 18).fill (canvas.radial ({ c.brighter (0.5f), c }, 0.35f, 0.3f, 0.75f));
        pointer (canvas, 15, 26, white.withAlpha (0.9f), 2.0f);
    }
    else if (form == "ribbed")
    {
        // One rib every 10 degrees, from radius 22 to 26. The disc drawn next has radius 23.5 and
        // hides the inner ends, leaving 2.5 units of each rib showing.
        for (int i = 0; i < 36; ++i)
        {
            const auto t = (float)i * juce::MathConstants<float>::twoPi / 36.0f;
            canvas.line (32 + 22 * std::cos (t), 32 + 22 * std::sin (t), 32 + 26 * std::cos (t), 32 + 26 * std::sin (t))
                .stroke (c.brighter (0.5f), 2);
        }
        canvas.circle (32, 32, 23.5f).fill (c);
        canvas.circle (32, 32, 19).fill (canvas.radial ({ c.brighter (0.4f), c }, 0.35f, 0.3f, 0.8f));
        pointer (canvas, 6, 28, a, 2.5f);
    }
    else if (form == "machined")
    {
        canvas.circle (32, 32, 27).fill (canvas.radial ({ c.brighter (0.6f), c, c.darker (0.3f) }, 0.35f, 0.3f, 0.85f));
        for (const auto r : { 8.0f, 13.0f, 18.0f, 23.0f })
            canvas.circle (32, 32, r).stroke (black.withAlpha (0.12f), 0.8f);
        canvas.circle (32, 32, 27).stroke (a, 2);
        pointer (canvas, 6, 18, a, 3);
    }
    else if (form == "dome")
    {
        canvas.circle (32, 32, 27).fill (canvas.radial ({ c.brighter (0.7f), c, c.darker (0.3f) }, 0.35f, 0.3f, 0.85f));
        // A light top only reads on a dark dome; a light dome takes a dark pointer instead.
        const auto lightTop = a.getPerceivedBrightness() > c.getPerceivedBrightness();
        if (lightTop)
            canvas.circle (32, 32, 14).fill (canvas.radial ({ a.brighter (0.4f), a.darker (0.2f) }, 0.35f, 0.3f, 0.8f));
        // The pointer follows the same test as the top, so it contrasts with the dome even when no
        // top is drawn.
        pointer (canvas, 6, 18, lightTop ? a : juce::Colour (0xff111111), 2.5f);
    }
    else
    {
        canvas.circle (32, 32, 26)
            .fill (canvas.radial ({ c.brighter (0.3f), c, c.darker (0.25f) }, 0.35f, 0.3f, 0.85f));
        canvas.circle (32, 32, 26).stroke (c.darker (0.4f), 1.5f);
        pointer (canvas, 7, 32, a, 3);
    }
}

// The centre sits 3 units right of and 5 below the knob's (32, 32). The radii shrink from 30 to
// 20, so the edge is soft and the middle reaches about 0.6 opacity. The glow helper does not fit,
// as it uses one value for both x and y.
void drawKnobShadow (Document& doc)
{
    auto canvas = doc.bodyCanvas();
    for (int j = 0; j < 10; ++j)
        canvas.circle (35, 37, 30.0f - 10.0f * (float)j / 9.0f).fill (black.withAlpha (0.088f));
}

void drawSwitch (Document& doc, const Style& style, const juce::String& state)
{
    auto canvas = doc.bodyCanvas();
    const auto down = state == "down";
    const auto c = style.colour;
    if (style.form == "rocker")
    {
        canvas.rect (3, 4, 18, 32, 3).fill (juce::Colour (0xff0e0e0e));
        // The two halves swap places with the state: the light one is at the top when up and at
        // the bottom when down.
        canvas.rect (5, down ? 20.0f : 6.0f, 14, 14, 2).fill (c.brighter (0.5f));
        canvas.rect (5, down ? 6.0f : 20.0f, 14, 14, 2).fill (c.darker (0.2f));
    }
    else if (style.form == "slide")
    {
        canvas.rect (7, 3, 10, 34, 2).fill (juce::Colour (0xff0e0e0e));
        canvas.rect (5, down ? 20.0f : 4.0f, 14, 16, 2).fill (canvas.linear ({ c.brighter (0.6f), c }, true));
    }
    else
    {
        canvas.polygon (hexagon (12, 20, 10, -90))
            .fill (canvas.radial ({ juce::Colour (0xffe8eaee), juce::Colour (0xff6a6e74) }, 0.35f, 0.35f, 0.8f));
        canvas.circle (12, 20, 6).fill (juce::Colour (0xff4a4d52));
        // Both ends are 15 units from the pivot at y 20, so the lever has the same length in
        // either state.
        const auto end = down ? 35.0f : 5.0f;
        canvas.line (12, 20, 12, end).stroke (c.darker (0.2f), 5).rounded();
        canvas.line (11, 20, 11, end).stroke (white.withAlpha (0.5f), 1.5f).rounded();
        canvas.circle (12, end, 4).fill (canvas.radial ({ white, c }, 0.35f, 0.35f, 0.8f));
    }
}

void drawLamp (Document& doc, const Style& style, const juce::String& state)
{
    auto canvas = doc.bodyCanvas();
    const auto lit = state == "on";
    const auto c = style.colour;
    // Drawn before the metal rim, which has radius 12.5 and covers the inner discs; only the part
    // out to radius 16 shows around it.
    if (lit)
        glow (canvas, 16, 16, 9, c, 0.128f);
    canvas.circle (16, 16, 12.5f)
        .fill (canvas.radial ({ juce::Colour (0xffe8eaee), juce::Colour (0xff6a6e74) }, 0.35f, 0.35f, 0.8f));
    // The ring form ends here, so it gets neither the lens nor its facet lines.
    if (style.form == "ring")
    {
        canvas.circle (16, 16, 9).fill (juce::Colour (0xff141414));
        canvas.circle (16, 16, 7).stroke (lit ? c.brighter (0.4f) : c.darker (0.6f), 2.5f);
        return;
    }
    const auto base = lit ? c.brighter (0.3f) : c.darker (0.65f);
    canvas.circle (16, 16, 9).fill (
        canvas.radial ({ lit ? white : base.brighter (0.4f), base, base.darker (0.3f) }, 0.4f, 0.4f, 0.7f));
    // Six facet lines from the centre to the edge of the lens, fainter when unlit.
    for (int k = 0; k < 6; ++k)
    {
        const auto t = juce::degreesToRadians (k * 60.0f);
        canvas.line (16, 16, 16 + 9 * std::cos (t), 16 + 9 * std::sin (t))
            .stroke (white.withAlpha (lit ? 0.35f : 0.15f), 0.8f);
    }
}

void drawLed (Document& doc, const Style& style, const juce::String& state)
{
    auto canvas = doc.bodyCanvas();
    const auto lit = state == "on";
    const auto c = style.colour;
    // Reaches radius 8 around the centre (8, 8); the 5.5 housing drawn next hides its middle.
    if (lit)
        glow (canvas, 8, 8, 4, c, 0.144f);
    canvas.circle (8, 8, 5.5f).fill (juce::Colour (0xff2a2a2a));
    // The unlit lens keeps a dark shade of the style's colour, so the LED's colour can still be
    // told when it is off.
    const auto base = c.darker (0.7f);
    const auto lens = lit ? std::vector<juce::Colour> { white, c.brighter (0.3f) }
                          : std::vector<juce::Colour> { base.brighter (0.3f), base };
    canvas.circle (8, 8, 4).fill (canvas.radial (lens, 0.4f, 0.4f, 0.7f));
}

void drawFootswitch (Document& doc, const Style& style, const juce::String& state)
{
    auto canvas = doc.bodyCanvas();
    const auto pressed = state == "down";
    const auto c = style.colour;
    canvas.polygon (hexagon (28, 28, 25, -60))
        .fill (canvas.radial ({ c.brighter (0.4f), c.darker (0.35f) }, 0.35f, 0.35f, 0.85f));
    canvas.circle (28, 28, 19).fill (black.withAlpha (0.35f));
    // Pressing shrinks the cap from 17 to 15 inside the dark disc of radius 19, which widens the
    // visible gap from 2 units to 4; the darker cap adds to the sunken look.
    const auto r = pressed ? 15.0f : 17.0f;
    const auto cap = pressed ? c.darker (0.25f) : c;
    canvas.circle (28, 28, r).fill (
        canvas.radial ({ cap.brighter (0.6f), cap, cap.darker (0.3f) }, 0.35f, 0.3f, 0.85f));
    canvas.circle (28, 28, r).stroke (black.withAlpha (0.3f), 1);
}
} // namespace nq::ampsim::vectors
