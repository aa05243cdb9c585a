/*
 * Draws square repeating tiles and the word mark into a document's body. The tile routines take
 * the document's width for both sides, seed a Random from the asset id, fill the base colour and
 * then add the pattern that the style names. Random details hide the seams by being drawn again
 * one tile away, while regular ones rely on a width that is a multiple of their pitch. The word
 * mark uses fixed coordinates and no randomness.
 */
#include "nq/ampsim/artwork/VectorDrawings.h"

#include <cmath>

namespace nq::ampsim::vectors
{
namespace
{
/** Draws a detail at its place and at the copies one tile away that still reach into the tile. */
template <typename Draw>
void wrapped (float W, float x, float y, float margin, Draw draw)
{
    // Tries nine positions and keeps those whose centre lies within the margin of the tile. With W
    // 100, margin 3 and a detail at (98, 50), it draws at x 98 and x -2. The margin must cover the
    // detail's full reach, or the part cut off at one edge is missing at the other.
    for (const auto ox : { -W, 0.0f, W })
        for (const auto oy : { -W, 0.0f, W })
            if (x + ox > -margin && x + ox < W + margin && y + oy > -margin && y + oy < W + margin)
                draw (x + ox, y + oy);
}

void dots (Canvas& canvas, float W, int count, juce::Random& random)
{
    for (int i = 0; i < count; ++i)
    {
        const auto x = random.nextFloat() * W;
        const auto y = random.nextFloat() * W;
        // One number sets both size and tone: dots above radius 1.6 are light, smaller ones dark.
        // The largest radius is below 2.4, inside the margin of 3 passed to wrapped.
        const auto c = random.nextFloat();
        wrapped (W, x, y, 3,
                 [&] (float px, float py) {
                     canvas.circle (px, py, 0.8f + 1.6f * c)
                         .fill (c > 0.5f ? white.withAlpha (0.06f) : black.withAlpha (0.14f));
                 });
    }
}
} // namespace

// The mask clears the high bits, so the seed is never negative. A change to the hash or the mask
// redraws the random details of every asset.
juce::Random randomFor (const juce::String& assetId) { return juce::Random (assetId.hashCode64() & 0x7fffffffffff); }

void drawTexture (Document& doc, const juce::String& assetId, const Style& style)
{
    auto canvas = doc.bodyCanvas();
    auto random = randomFor (assetId);
    const auto W = doc.width;
    const auto a = style.accent;
    const auto& p = style.pattern;
    canvas.rect (0, 0, W, W).fill (style.colour);

    if (p == "tolex" || p == "speckle")
    {
        dots (canvas, W, p == "tolex" ? 1400 : 900, random);
    }
    else if (p == "hammertone")
    {
        for (int i = 0; i < 140; ++i)
        {
            const auto x = random.nextFloat() * W;
            const auto y = random.nextFloat() * W;
            // The radius is drawn before wrapped runs, so the copies at opposite edges are the
            // same ring; drawn inside the lambda, the two halves would not meet.
            const auto r = 8 + 14 * random.nextFloat();
            wrapped (W, x, y, 24,
                     [&] (float px, float py)
                     {
                         canvas.circle (px, py, r).stroke (white.withAlpha (0.12f), 2);
                         canvas.circle (px + 1.5f, py + 1.5f, r).stroke (black.withAlpha (0.12f), 2);
                     });
        }
    }
    else if (p == "tweed")
    {
        // Starting at -W fills the corner that lines from 0 onwards would miss. A line moved by W
        // must land on another line of the set, which holds when W is a multiple of 8.
        for (auto o = -W; o < W; o += 8)
        {
            canvas.line (o, W, o + W, 0).stroke (a.withAlpha (0.35f), 3);
            canvas.line (o + 4, 0, o + 4 + W, W).stroke (white.withAlpha (0.1f), 1.5f);
        }
    }
    else if (p == "weave")
    {
        for (float o = 0; o < W; o += 4)
        {
            // The offsets keep each stroke inside its own 4-unit cell, here from 0.25 to 1.75, so
            // none is cut at the tile edge.
            canvas.line (o + 1, 0, o + 1, W).stroke (a.withAlpha (0.35f), 1.5f);
            canvas.line (0, o + 3, W, o + 3).stroke (black.withAlpha (0.15f), 1.5f);
        }
    }
    else if (p == "diamond-grille")
    {
        for (float o = 0; o < W; o += 4)
            canvas.line (o + 1, 0, o + 1, W).stroke (white.withAlpha (0.05f), 1);
        for (auto o = -W; o < W; o += 32)
        {
            canvas.line (o, W, o + W, 0).stroke (a.withAlpha (0.8f), 3);
            canvas.line (o, 0, o + W, W).stroke (a.withAlpha (0.8f), 3);
        }
    }
    else if (p == "basketweave")
    {
        for (float cy = 0; cy < W; cy += 32)
            for (float cx = 0; cx < W; cx += 32)
            {
                // Cells alternate like a chessboard: column 1 in row 0 is vertical, column 1 in
                // row 1 horizontal. The alternation carries across the seam only with an even
                // number of cells, so W should be a multiple of 64.
                const auto vertical = ((int)(cy / 32) + (int)(cx / 32)) % 2 == 1;
                for (const auto d : { 5.0f, 16.0f, 27.0f })
                {
                    auto strand = vertical ? canvas.line (cx + d, cy + 1, cx + d, cy + 31)
                                           : canvas.line (cx + 1, cy + d, cx + 31, cy + d);
                    strand.stroke (a.withAlpha (0.55f), 5).rounded();
                }
            }
    }
    else if (p == "diamond")
    {
        if (W > 16)
            for (float cy = 16; cy < W; cy += 32)
                for (float cx = 16; cx < W; cx += 32)
                {
                    const auto angle = ((int)(cy / 32) + (int)(cx / 32)) % 2 == 1 ? -45.0f : 45.0f;
                    canvas.rect (cx - 12, cy - 3, 24, 6, 3).fill (a.withAlpha (0.6f)).rotate (angle, cx, cy);
                    // The dark strip covers the bar's lower half and turns about the same centre,
                    // so it stays on the same long side at either angle.
                    canvas.rect (cx - 11, cy, 22, 3, 1.5f).fill (black.withAlpha (0.15f)).rotate (angle, cx, cy);
                }
    }
    else if (p == "brushed")
    {
        for (float o = 0; o < W; o += 2)
        {
            auto line = canvas.line (0, o + 1, W, o + 1);
            // Tone and strength are drawn in separate statements, so their order in the random
            // sequence is fixed.
            const auto light = random.nextBool();
            const auto r = random.nextFloat();
            line.stroke (light ? white.withAlpha (0.04f + 0.06f * r) : black.withAlpha (0.03f + 0.06f * r), 1);
        }
    }
}

void drawBuilderBackground (Document& doc, const juce::String& assetId, const Style& style)
{
    auto canvas = doc.bodyCanvas();
    auto random = randomFor (assetId);
    const auto W = doc.width;
    canvas.rect (0, 0, W, W).fill (style.colour);

    // Only this exact name gives the hole pattern; any other, the empty one included, gets the
    // traces below.
    if (style.pattern == "holes")
    {
        for (float o = 0; o < W; o += 2)
        {
            auto line = canvas.line (0, o + 1, W, o + 1);
            line.stroke (random.nextBool() ? white.withAlpha (0.015f) : black.withAlpha (0.03f), 1);
        }
        if (W > 32)
            for (float y = 32; y < W; y += 64)
                for (float x = 32; x < W; x += 64)
                {
                    canvas.circle (x, y, 5).fill (black.withAlpha (0.6f));
                    canvas.circle (x + 0.8f, y + 0.8f, 5).stroke (white.withAlpha (0.08f), 1);
                }
        return;
    }

    for (int t = 0; t < 26; ++t)
    {
        std::vector<juce::Point<float>> points;
        // Traces start on a 32-unit grid from 0 to 480 on both axes, whatever the document's width
        // is.
        const auto sx = 32.0f * std::floor (16.0f * random.nextFloat());
        const auto sy = 32.0f * std::floor (16.0f * random.nextFloat());
        points.push_back ({ sx, sy });
        for (int i = 0; i < 4; ++i)
        {
            // 0 moves right, 1 down and 2 diagonally, by 32 or 64; a 2 with s at 1 moves by (64,
            // 64). Four moves add at most 256 to either axis.
            const auto k = random.nextInt (3);
            const auto s = random.nextInt (2);
            const auto step = 32.0f * (float)(s + 1);
            auto next = points.back();
            next.x += k == 0 || k == 2 ? step : 0.0f;
            next.y += k == 1 || k == 2 ? step : 0.0f;
            points.push_back (next);
        }
        // Traces run only right and down, so what leaves by those edges comes back through the
        // copies moved by -W.
        for (const auto ox : { 0.0f, -W })
            for (const auto oy : { 0.0f, -W })
            {
                juce::String d;
                for (size_t i = 0; i < points.size(); ++i)
                    d << (i == 0 ? "M" : " L") << num (points[i].x + ox) << " " << num (points[i].y + oy);
                canvas.path (d).stroke (style.accent.withAlpha (0.55f), 3).rounded();
                for (const auto& pad : { points.front(), points.back() })
                    canvas.circle (pad.x + ox, pad.y + oy, 5).fill (juce::Colour (0xffc9a54a).withAlpha (0.7f));
            }
    }
}

// The letters are stroked centre lines, so no font is needed. The document's size is not
// consulted: with half the stroke width added, the mark reaches from 8 to 178.5 across and from 8
// to 56 down.
void drawBrand (Document& doc, const Style& style)
{
    auto canvas = doc.bodyCanvas();
    // "BR" in heavy capitals on the accent, then "asko" in light letters: B 12-40, R 44-72.
    canvas
        .path ("M12 52 L12 12 L28 12 Q40 12 40 22 Q40 31 28 31 L12 31 M28 31 Q40 31 40 41 Q40 52 28 52 L12 52"
               " M44 52 L44 12 L60 12 Q72 12 72 22 Q72 31 60 31 L44 31 M58 31 L72 52")
        .stroke (style.accent, 8)
        .rounded();
    const auto c = style.colour;
    // A capital "A" from x 96, then lower-case s, k and o on the x-height line 27, ending at x 176.
    canvas.path ("M96 52 L108 14 L120 52 M100 40 L116 40").stroke (c, 5).rounded();
    canvas.path ("M140 29 Q136 27 131 27 Q124 27 124 33 Q124 39 132 39 Q140 40 140 46 Q140 52 132 52 Q126 52 124 50")
        .stroke (c, 5)
        .rounded();
    canvas.path ("M145 14 L145 52 M158 27 L146 41 M150 37 L159 52").stroke (c, 5).rounded();
    // Four curves return to their starting point without closing the path; the round caps hide the
    // joint.
    canvas.path ("M169 27 Q176 27 176 39.5 Q176 52 169 52 Q162 52 162 39.5 Q162 27 169 27").stroke (c, 5).rounded();
}
} // namespace nq::ampsim::vectors
