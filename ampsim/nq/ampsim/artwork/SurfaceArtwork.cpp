/*
 * Builds surfaces out of plain SVG shapes: a base fill with its grain, a light-to-dark shading
 * layer, a screw head and a labelled guide zone. The routines only append elements to the given
 * Canvas, so the order of calls is the order of painting and later shapes cover earlier ones.
 * Relief comes from translucent white and black laid over the base colour. The grain draws on the
 * caller's Random, so a picture repeats only with the same seed and the same sequence of calls.
 */
#include "nq/ampsim/artwork/VectorDrawings.h"

namespace nq::ampsim::vectors
{
namespace
{

void overlay (Canvas& canvas, juce::Rectangle<float> area, std::vector<juce::Colour> colours)
{
    canvas.rect (area.getX(), area.getY(), area.getWidth(), area.getHeight())
        .fill (canvas.linear (std::move (colours), true));
}
} // namespace

// Material names match exactly; an empty or unknown one ends in the plain soft gradient.
void drawMaterial (Canvas& canvas, juce::Rectangle<float> area, const juce::String& material, juce::Colour c,
                   juce::Colour c2, juce::Random& random)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    canvas.rect (x, y, w, h).fill (c);

    if (material == "brushed")
    {
        overlay (canvas, area, { c.brighter (0.25f), c, c.darker (0.25f) });
        // One random bit is used per line, so the height decides how far the sequence advances for
        // whatever the caller draws next.
        for (auto yl = y + 1; yl < y + h; yl += 3)
            canvas.line (x, yl, x + w, yl).stroke ((random.nextBool() ? white : black).withAlpha (0.06f), 1);
    }
    else if (material == "plexi")
    {
        overlay (canvas, area, { c.brighter (0.35f), c, c.darker (0.2f) });
        canvas.rect (x, y, w, juce::jmax (0.0f, 0.45f * h)).fill (white.withAlpha (0.12f));
    }
    else if (material == "diamond")
    {
        overlay (canvas, area, { c.brighter (0.3f), c.darker (0.15f) });
        for (auto yr = y + 8; yr < y + h; yr += 22)
        {
            // Shifts alternate rows by half the 22 pitch: with y at 0, the row at 8 starts at x +
            // 8, the row at 30 at x + 19 and the row at 52 at x + 8 again.
            auto xr = ((int)yr % 44) > 21 ? x + 19 : x + 8;
            for (int bar = 0; xr < x + w; xr += 22, ++bar)
                canvas.rect (xr - 7, yr - 2, 14, 4, 2)
                    .fill (white.withAlpha (0.35f))
                    .rotate (bar % 2 == 0 ? 45.0f : -45.0f, xr, yr);
        }
    }
    else if (material == "mesh")
    {
        for (auto xl = x; xl < x + w; xl += 6)
            canvas.line (xl, y, xl, y + h).stroke (c2.withAlpha (0.12f), 1);
        for (auto yl = y; yl < y + h; yl += 6)
            canvas.line (x, yl, x + w, yl).stroke (c2.withAlpha (0.12f), 1);
        overlay (canvas, area, { white.withAlpha (0.05f), black.withAlpha (0.2f) });
    }
    else if (material == "metal")
    {
        overlay (canvas, area, { c.brighter (0.4f), c.darker (0.25f), c.brighter (0.3f), c.darker (0.1f) });
    }
    else if (material == "wood")
    {
        for (auto yg = y + 4; yg < y + h; yg += 9)
        {
            juce::String d;
            d << "M" << num (x) << " " << num (yg);
            // The segment ends stay on yg so that the curves join; only the control point wanders,
            // by up to 3 either way.
            for (auto xs = x; xs <= x + w; xs += 60)
                d << " Q" << num (xs + 30) << " " << num (yg + 6.0f * (random.nextFloat() - 0.5f)) << " "
                  << num (xs + 60) << " " << num (yg);
            canvas.path (d).stroke (c.darker (0.35f).withAlpha (0.35f), 1.2f);
        }
    }
    else if (material == "tweed")
    {
        // Starts one height left of the area because the lines lean right: the first one ends at
        // the top left corner, and later ones fill the triangle below it.
        for (auto g = x - h; g < x + w; g += 7)
        {
            canvas.line (g, y + h, g + h, y).stroke (c2.withAlpha (0.25f), 2);
            canvas.line (g + 3.5f, y + h, g + 3.5f + h, y).stroke (white.withAlpha (0.12f), 1);
        }
    }
    else if (material == "tolex")
    {
        const auto count = (int)(w * h / 220.0f);
        for (int i = 0; i < count; ++i)
        {
            // Separate statements fix the order of the random draws; as arguments of one call
            // their order would be unspecified and the picture could differ between builds.
            const auto sy = y + random.nextFloat() * h;
            const auto sx = x + random.nextFloat() * w;
            auto speck = canvas.rect (sx, sy, 2, 2);
            speck.fill (random.nextBool() ? white.withAlpha (0.05f) : black.withAlpha (0.12f));
        }
    }
    else
    {
        overlay (canvas, area, { c.brighter (0.08f), c.darker (0.1f) });
    }
}

void shade (Canvas& canvas, juce::Rectangle<float> area, float corner, float strength)
{
    canvas.rect (area.getX(), area.getY(), area.getWidth(), area.getHeight(), corner)
        .fill (canvas.linear (
            { white.withAlpha (0.16f * strength), white.withAlpha (0.0f), black.withAlpha (0.22f * strength) }, true));
}

void screw (Canvas& canvas, float x, float y, float radius)
{
    canvas.circle (x, y, radius)
        .fill (canvas.radial ({ juce::Colour (0xffe0e2e6), juce::Colour (0xff7a7e84) }, 0.35f, 0.35f, 0.7f))
        .stroke (black.withAlpha (0.5f), 0.6f);
    // The slot has a fixed length and does not scale with the radius.
    canvas.line (x - 3.5f, y + 1.5f, x + 3.5f, y - 1.5f).stroke (black.withAlpha (0.6f), 1.25f);
}

void zone (Canvas& canvas, juce::Rectangle<float> area, const juce::String& name, const juce::String& note)
{
    canvas.rect (area.getX(), area.getY(), area.getWidth(), area.getHeight())
        .fill (guideZone.withAlpha (0.08f))
        .stroke (guideZone, 1)
        .dashed (6, 4)
        .data ("zone", name)
        .data ("note", note);
    canvas.text (area.getX() + 3, area.getY() + 10, note.isEmpty() ? name : name + ": " + note, 8, guideZone, "start");
}
} // namespace nq::ampsim::vectors
