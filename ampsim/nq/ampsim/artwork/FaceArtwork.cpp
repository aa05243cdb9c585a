/*
 * Draws amplifier and pedal tiles and full-size cabinet and pedal faces. Each public function
 * takes the document's body canvas and stacks shapes from back to front, so a later shape covers
 * an earlier one and the order of statements is part of the picture. The style supplies colours
 * and the strings that choose a form, material or pattern; its pattern names a covering on an amp,
 * a cloth on a cabinet and a print on a pedal. The random generator is passed by reference, so
 * reordering the calls that draw from it changes the picture a given seed gives.
 */
#include "nq/ampsim/artwork/VectorDrawings.h"

#include <cmath>

namespace nq::ampsim::vectors
{
namespace
{

// Any pattern other than "tweed" falls back to "tolex", so an empty or unknown name still gives a
// covering.
juce::String covering (const Style& style) { return style.pattern == "tweed" ? "tweed" : "tolex"; }

// The cloth has a fixed place, 44 to 556 on both axes, and must match the panel that drawCabFace
// fills beneath it. A pattern without its own branch gets the plain weave at the end.
void drawCloth (Canvas& canvas, const Style& style)
{
    if (style.pattern == "basketweave")
    {
        // In an odd cell with i = 21, cx is 44 + 504 = 548: the strand at offset 4 lies at 552 and
        // is drawn, while those at 560 and 568 are skipped.
        for (int k = 0; k < 22; ++k)
            for (int i = 0; i < 22; ++i)
            {
                const auto cx = 44.0f + 24.0f * (float)i, cy = 44.0f + 24.0f * (float)k;
                for (const auto offset : { 4.0f, 12.0f, 20.0f })
                {
                    // 22 cells of 24 overrun the 512 wide cloth; no strand lies beyond its edge.
                    if (((i + k) % 2 == 1 ? cx : cy) + offset >= 556.0f)
                        continue;
                    // Cells with an odd i + k carry vertical strands and the rest horizontal ones,
                    // which gives the woven look. jmin cuts the length: a strand starting at 548
                    // would otherwise run to 572.
                    if ((i + k) % 2 == 1)
                        canvas.line (cx + offset, cy, cx + offset, juce::jmin (556.0f, cy + 24))
                            .stroke (white.withAlpha (0.16f), 3);
                    else
                        canvas.line (cx, cy + offset, juce::jmin (556.0f, cx + 24), cy + offset)
                            .stroke (white.withAlpha (0.16f), 3);
                }
            }
        return;
    }
    if (style.pattern == "diamond")
    {
        // Each l gives one rising and one falling line at 45 degrees. At -468 the pair ends at x =
        // 44, the left edge of the cloth; the last pair starts at 552, just short of the right
        // edge.
        for (float l = -468; l <= 552; l += 30)
        {
            canvas.line (l, 556, l + 512, 44).stroke (black.withAlpha (0.25f), 2);
            canvas.line (l, 44, l + 512, 556).stroke (black.withAlpha (0.25f), 2);
        }
        return;
    }
    // Lines begin 2 inside the edge and stop before 556: a step of 8 ends at 550, a step of 4 at
    // 554. Light verticals against dark horizontals make the threads look raised.
    const auto step = style.pattern == "mesh" ? 8.0f : 4.0f;
    for (float x = 46; x == 46 || x < 556; x += step)
        canvas.line (x, 44, x, 556).stroke (white.withAlpha (0.07f), 1);
    for (float y = 46; y == 46 || y < 556; y += step)
        canvas.line (44, y, 556, y).stroke (black.withAlpha (0.1f), 1);
}

// Widths follow W, but heights are fixed and reach down to y = 342, so the document must be at
// least that tall to show the whole treadle.
void drawTreadle (Canvas& canvas, float W)
{
    canvas.rect (20, 40, W - 40, 300, 10)
        .fill (canvas.linear ({ juce::Colour (0xffd8dadd), juce::Colour (0xff8e9296) }, true));
    // The inset is 32 on each side, so a W below 64 would give a negative width without the clamp.
    canvas.rect (32, 56, juce::jmax (0.0f, W - 64), 268, 6).fill (juce::Colour (0xff1c1c1c));
    // Ribs run from 64 to 314 in steps of 10, inside the dark plate that ends at 324.
    for (float y = 64; y == 64 || y < 320; y += 10)
        canvas.line (38, y, W - 38, y).stroke (white.withAlpha (0.12f), 3).rounded();
    canvas.rect (30, 334, W - 60, 8, 3).fill (black.withAlpha (0.5f));
}

// Prints the pedal's pattern over a body that is already filled. A name without a branch prints
// nothing. Most sizes inside a print are fixed, so a wider area gets more stripes, dots or bars,
// not larger ones.
void drawPattern (Canvas& canvas, juce::Rectangle<float> area, const Style& style, juce::Random& random)
{
    const auto L = area.getX(), T = area.getY(), Z = area.getWidth(), V = area.getHeight();
    const auto A = style.accent;
    const auto& p = style.pattern;
    if (p == "band")
    {
        canvas.rect (L + 8, T + 6, Z - 16, 4, 2).fill (A.withAlpha (0.9f));
        canvas.rect (L + 8, T + V - 10, Z - 16, 4, 2).fill (A.withAlpha (0.9f));
    }
    else if (p == "stripes")
    {
        // The upper end of a stripe lies 20 to the right of its foot, so the loop tests xs + 20 to
        // keep that end inside the area.
        for (auto xs = L + 6; xs + 20 < L + Z; xs += 16)
            canvas.line (xs, T + V - 6, xs + 20, T + 6).stroke (A.withAlpha (0.3f), 5).rounded();
    }
    else if (p == "stars")
    {
        for (int i = 0; i < 18; ++i)
        {
            // Three numbers are drawn per star in separate statements, which fixes their order as
            // x, y, size. Inside one call's arguments the order would be up to the compiler, and
            // the same seed could give different stars.
            const auto cx = L + random.nextFloat() * Z;
            const auto cy = T + 6 + random.nextFloat() * (V - 12);
            const auto s = 1 + 2.5f * random.nextFloat();
            canvas
                .polygon ({ { cx, cy - 2 * s },
                            { cx + 0.5f * s, cy - 0.5f * s },
                            { cx + 2 * s, cy },
                            { cx + 0.5f * s, cy + 0.5f * s },
                            { cx, cy + 2 * s },
                            { cx - 0.5f * s, cy + 0.5f * s },
                            { cx - 2 * s, cy },
                            { cx - 0.5f * s, cy - 0.5f * s } })
                .fill (A.withAlpha (0.75f));
        }
    }
    else if (p == "dots")
    {
        // With a height of 80 the rows sit at 8, 20, 32, 44, 56 and 68 below T; the next, at 80,
        // fails the test against 76.
        for (auto y = T + 8; y < T + V - 4; y += 12)
            for (auto x = L + 10; x < L + Z - 4; x += 12)
                canvas.circle (x, y, 2).fill (A.withAlpha (0.35f));
    }
    else if (p == "warning")
    {
        // One pass makes the top row and one the bottom row. Each slanted block is 8 wide in a
        // period of 16, so the body colour shows through in the gaps.
        for (const auto t : { T, T + V - 10 })
            for (auto xs = L; xs < L + Z; xs += 16)
                canvas
                    .polygon ({ { xs, t + 10 },
                                { xs + 8, t },
                                { juce::jmin (xs + 16, L + Z), t },
                                { juce::jmin (xs + 8, L + Z), t + 10 } })
                    .fill (A);
    }
    else if (p == "wave")
    {
        const auto yb = T + V - 10;
        juce::String d;
        d << "M" << num (L + 6) << " " << num (yb);
        // The sine swings 6 about yb, so its lowest point stays 4 above the bottom of the area.
        // Dividing by 14 makes one period about 88 units long.
        for (auto xs = L + 6; xs < L + Z - 6; xs += 4)
            d << " L" << num (xs) << " " << num (yb + 6.0f * std::sin ((xs - L) / 14.0f));
        canvas.path (d).stroke (A.withAlpha (0.85f), 2.5f).rounded();
    }
    else if (p == "gradient")
    {
        // This print leaves the area's position and height aside and fades down the pedal from the
        // top of the body to y = 334; just the width is taken from the area.
        canvas.rect (6, 6, Z, 328, 10).fill (canvas.linear ({ A.withAlpha (0.0f), A.withAlpha (0.55f) }, true));
    }
    else if (p == "mirror")
    {
        const auto xm = L + Z / 2, ym = T + V / 2;
        canvas.polygon ({ { xm - 4, T + 6 }, { xm - 40, ym }, { xm - 4, T + V - 6 } }).fill (A.withAlpha (0.25f));
        canvas.polygon ({ { xm + 4, T + 6 }, { xm + 40, ym }, { xm + 4, T + V - 6 } }).fill (A.withAlpha (0.6f));
    }
    else if (p == "sliders")
    {
        for (auto xs = L + 18; xs < L + Z - 10; xs += 22)
            canvas.line (xs, T + 8, xs, T + V - 8).stroke (A.withAlpha (0.35f), 2).rounded();
    }
    else if (p == "window")
    {
        canvas.rect (L + 14, T + 10, juce::jmax (0.0f, Z - 28), V - 20, 6)
            .fill (style.colour.darker (0.25f))
            .stroke (A.withAlpha (0.8f), 2);
    }
    else if (p == "arrows")
    {
        const auto ym = T + V / 2;
        canvas.polygon ({ { L + 8, ym }, { L + 22, ym - 10 }, { L + 22, ym + 10 } }).fill (A.withAlpha (0.7f));
        canvas.polygon ({ { L + Z - 8, ym }, { L + Z - 22, ym - 10 }, { L + Z - 22, ym + 10 } })
            .fill (A.withAlpha (0.7f));
    }
    else if (p == "round")
    {
        // The shorter side sets the size: an area 80 high and at least as wide gives a radius of
        // 36.
        canvas.circle (L + Z / 2, T + V / 2, 0.45f * juce::jmin (Z, V)).stroke (A.withAlpha (0.6f), 3);
    }
}
} // namespace

void drawAmpThumb (Document& doc, const Style& style, juce::Random& random)
{
    auto canvas = doc.bodyCanvas();
    const auto combo = style.form == "combo";
    // Everything on the front is placed relative to this rectangle, but the side and top polygons
    // below repeat its edges as plain numbers (130 = 22 + 108, 88 = 8 + 80). Change them together.
    const auto front = combo ? juce::Rectangle<float> (22, 8, 108, 80) : juce::Rectangle<float> (10, 22, 128, 56);
    // d is half of the panel height ph, which centres the knobs on the panel.
    const auto ph = combo ? 16.0f : 20.0f, d = combo ? 8.0f : 10.0f;
    const auto x = front.getX(), y = front.getY(), w = front.getWidth(), h = front.getHeight();
    const auto c = style.colour;

    if (combo)
    {
        // The side and top reach 14 right and 6 up from the front. They are drawn first so that
        // the front covers the seam.
        canvas.polygon ({ { 130, 8 }, { 144, 2 }, { 144, 82 }, { 130, 88 } }).fill (c.darker (0.5f));
        canvas.polygon ({ { 22, 8 }, { 36, 2 }, { 144, 2 }, { 130, 8 } }).fill (c.brighter (0.15f));
    }
    else
    {
        canvas.polygon ({ { 138, 22 }, { 152, 16 }, { 152, 72 }, { 138, 78 } }).fill (c.darker (0.5f));
        canvas.polygon ({ { 10, 22 }, { 24, 16 }, { 152, 16 }, { 138, 22 } }).fill (c.brighter (0.15f));
    }
    canvas.rect (x, y, w, h, 4).fill (c);
    drawMaterial (canvas, { x + 1, y + 1, w - 2, h - 2 }, covering (style), c, c.darker (0.4f), random);
    canvas.rect (x + 5, y + 5, w - 10, ph, 2).fill (style.panel);
    shade (canvas, { x + 5, y + 5, w - 10, ph }, 2, 1);
    // The six knobs share w - 40 in five steps: on a combo that is 68 / 5 = 13.6, from x = 45 to
    // 113.
    for (int j = 0; j < 6; ++j)
        canvas.circle (x + 23 + (float)j * (w - 40) / 5, y + 5 + d, 2.6f).fill (style.accent);
    // The grille starts 4 below the panel and ends 5 above the bottom edge. For a combo, gy = 33
    // and gh = 50, ending at 83 on a front that ends at 88.
    const auto gy = y + 9 + ph, gh = h - 14 - ph;
    canvas.rect (x + 5, gy, w - 10, gh, 3).fill (c.darker (0.6f));
    for (auto gx = x + 8; gx == x + 8 || gx < x + w - 5; gx += 4)
        canvas.line (gx, gy, gx, gy + gh).stroke (white.withAlpha (0.06f), 1);
    shade (canvas, front, 4, 1);
}

// Uses fixed coordinates and no random numbers, so a style gives the same tile each time.
void drawPedalThumb (Document& doc, const Style& style)
{
    auto canvas = doc.bodyCanvas();
    // The shadow sits 1 right of and 2 below the body, and just that rim stays visible once the
    // body is drawn.
    canvas.rect (5, 6, 64, 88, 7).fill (black.withAlpha (0.35f));
    canvas.rect (4, 4, 64, 88, 7).fill (style.colour);
    // A tile is too small for any other print to read.
    if (style.pattern == "gradient")
        canvas.rect (4, 4, 64, 88, 7)
            .fill (canvas.linear ({ style.accent.withAlpha (0.0f), style.accent.withAlpha (0.6f) }, true));
    for (const auto kx : { 18.0f, 36.0f, 54.0f })
        canvas.circle (kx, 22, 5.5f).fill (juce::Colour (0xff141414)).stroke (white.withAlpha (0.25f), 1);
    canvas.rect (12, 40, 48, 4, 2).fill (style.accent.withAlpha (0.85f));
    canvas.circle (36, 56, 2.5f).fill (juce::Colour (0xffff3030));
    canvas.circle (36, 74, 9).fill (
        canvas.radial ({ juce::Colour (0xffe8eaee), juce::Colour (0xff6a6e74) }, 0.35f, 0.35f, 0.75f));
    shade (canvas, { 4, 4, 64, 88 }, 7, 1);
}

void drawCabFace (Document& doc, const Style& style, juce::Random& random)
{
    auto canvas = doc.bodyCanvas();
    const auto c = style.colour;
    canvas.rect (10, 10, 580, 580, 18).fill (c);
    // The pattern names the cloth here, so covering() would not fit; the brightness of the colour
    // picks the covering instead.
    drawMaterial (canvas, { 12, 12, 576, 576 }, c.getPerceivedBrightness() > 0.5f ? "tweed" : "tolex", c,
                  c.darker (0.4f), random);
    canvas.rect (44, 44, 512, 512, 6).fill (style.panel);
    drawCloth (canvas, style);
    // Each speaker entry must hold at least three numbers: centre x, centre y and radius.
    for (const auto& speaker : style.speakers)
    {
        const auto cx = (float)speaker[0], cy = (float)speaker[1], r = (float)speaker[2];
        // Ten faint discs shrink from r to 0.6 r and add up to a soft recess: the rim has one
        // layer of 0.048, the middle all ten, about 0.39 in total.
        for (int j = 0; j < 10; ++j)
            canvas.circle (cx, cy, r - 0.4f * r * (float)j / 9.0f).fill (black.withAlpha (0.048f));
        canvas.circle (cx, cy, r).stroke (black.withAlpha (0.2f), 3);
        canvas.circle (cx, cy, 0.22f * r).fill (black.withAlpha (0.18f));
    }
    if (style.form == "slant")
        canvas.rect (44, 44, 512, 90).fill (canvas.linear ({ white.withAlpha (0.14f), white.withAlpha (0.0f) }, true));
    shade (canvas, { 10, 10, 580, 580 }, 18, 0.8f);
    // Drawn after the shading so that it does not tint the metal. 544 + 46 = 590 meets the far
    // edge of the cabinet. The first element spells out its type because the list's element type
    // is deduced from it.
    for (const auto corner : { juce::Point<float> (10, 10), { 10, 544 }, { 544, 10 }, { 544, 544 } })
        canvas.rect (corner.x, corner.y, 46, 46, 10)
            .fill (canvas.radial ({ juce::Colour (0xffc9ccd0), juce::Colour (0xff4a4d52) }, 0.35f, 0.35f, 0.8f));
}

void drawPedalFace (Document& doc, const juce::String& kind, const Style& style, juce::Random& random)
{
    auto canvas = doc.bodyCanvas();
    const auto W = doc.width, H = doc.height;
    const auto w = W - 12, h = H - 12;
    const auto treadle = kind == "pedal-face-treadle";
    // The form outranks the treadle kind: a compact treadle gets 24, not 14. For "round", half the
    // width turns the short ends of a tall body into half circles.
    const auto R = style.form == "round" ? w / 2 : style.form == "compact" ? 24.0f : treadle ? 14.0f : 10.0f;
    const auto c = style.colour;

    canvas.rect (8, 9, w, h, R).fill (black.withAlpha (0.35f));
    if (style.form == "vintage-box")
    {
        // The darker plate stays visible as a frame 8 wide around the inner one.
        canvas.rect (6, 6, w, h, 4).fill (c.darker (0.4f));
        canvas.rect (14, 14, juce::jmax (0.0f, w - 16), juce::jmax (0.0f, h - 16), R).fill (c);
    }
    else
    {
        canvas.rect (6, 6, w, h, R).fill (c);
    }
    // The inset of 0.6 R keeps the rectangular texture clear of the rounded corners, which need
    // about 0.3 R. With R = 50 and w = 100 the texture is 40 wide; the clamps stop it from going
    // negative.
    if (style.material.isNotEmpty())
        drawMaterial (canvas,
                      { 6 + 0.6f * R, 6 + 0.6f * R, juce::jmax (0.0f, w - 1.2f * R), juce::jmax (0.0f, h - 1.2f * R) },
                      style.material, c, style.accent, random);
    if (style.form == "modern-bevel")
    {
        // The bevel is 14 wide: xi is w - 8, and the outer edge is w + 6. Light upper and left
        // faces with dark lower and right ones suggest light from the top left.
        const auto xi = 20 + juce::jmax (0.0f, w - 28), yi = 20 + juce::jmax (0.0f, h - 28);
        canvas.polygon ({ { 6, 6 }, { w + 6, 6 }, { xi, 20 }, { 20, 20 } }).fill (white.withAlpha (0.25f));
        canvas.polygon ({ { 6, 6 }, { 20, 20 }, { 20, yi }, { 6, h + 6 } }).fill (white.withAlpha (0.12f));
        canvas.polygon ({ { 6, h + 6 }, { 20, yi }, { xi, yi }, { w + 6, h + 6 } }).fill (black.withAlpha (0.25f));
        canvas.polygon ({ { w + 6, 6 }, { w + 6, h + 6 }, { xi, yi }, { xi, 20 } }).fill (black.withAlpha (0.15f));
    }
    // A treadle takes the place of the print, so style.pattern has no effect on that kind.
    if (treadle)
        drawTreadle (canvas, W);
    else if (kind == "pedal-face-wide")
        drawPattern (canvas, { 6, 180, w, 60 }, style, random);
    else
        drawPattern (canvas, { 6, 160, w, 80 }, style, random);
    shade (canvas, { 6, 6, w, h }, R, 1);
    canvas.rect (7, 7, juce::jmax (0.0f, w - 2), juce::jmax (0.0f, h - 2), R).stroke (white.withAlpha (0.18f), 1.5f);
}
} // namespace nq::ampsim::vectors
