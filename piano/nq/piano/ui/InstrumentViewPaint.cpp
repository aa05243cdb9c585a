/*
 * Draws the instrument in layers, each painted over the one before, from the background up to the
 * header. The parts that stand still, such as case, soundboard, bridges, frame and strings, are
 * rendered into insideLayer at the pixel scale of the display and copied from there on later
 * paints. Over that copy come the parts that change during playing: board glow, swinging strings,
 * dampers and hammer flashes. Both passes use the same outlines, key geometry and frameBar, so the
 * moving parts fall exactly on the still ones.
 */
#include "nq/piano/ui/InstrumentView.h"

#include "nq/piano/ui/InstrumentMaterial.h"
#include "nq/piano/PianoProcessor.h"
#include "nq/piano/board/ScaleDesign.h"
#include "nq/plugins/ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace nq::piano::ui
{
namespace
{

namespace theme = plugins::ui::theme;
using namespace drawing;

// An empty outline gives 0, and boardMaxX does the same, so the board then has zero width instead
// of reading a missing first point.
float boardMinX (const BoardData& board)
{
    float v = board.outline.empty() ? 0.0f : board.outline.front().x;
    for (const auto& p : board.outline)
        v = std::min (v, p.x);
    return v;
}

float boardMaxX (const BoardData& board)
{
    float v = board.outline.empty() ? 0.0f : board.outline.front().x;
    for (const auto& p : board.outline)
        v = std::max (v, p.x);
    return v;
}

// Axes of one string in screen pixels: d runs from start to end, u is its direction and n is u
// turned by a right angle. Start + d * fraction is a point on the string, and n * pixels moves
// sideways from it.
struct StringFrame
{
    juce::Point<float> d, u, n;
};

StringFrame stringFrame (const InstrumentView::KeyVisual& key)
{
    const auto d = key.stringEnd - key.stringStart;
    // The floor of 1 pixel prevents a division by zero when start and end coincide; u and n are
    // then zero. For d = (3, 4) the length is 5, u = (0.6, 0.8) and n = (-0.8, 0.6).
    const float length = std::max (std::hypot (d.x, d.y), 1.0f);
    const juce::Point<float> u { d.x / length, d.y / length };
    return { d, u, { -u.y, u.x } };
}
} // namespace

// Finds the largest y at which the closed outline crosses the vertical line at x, and returns 0
// where nothing crosses it. Taking the largest matters because a closed outline is crossed at
// least twice, at the near and the far side.
float depthAt (const std::vector<BoardData::ViewPoint>& outline, float x)
{
    float deepest = 0.0f;
    bool found = false;
    for (std::size_t i = 0; i < outline.size(); ++i)
    {
        const auto& a = outline[i];
        // The modulo joins the last point to the first, so the outline need not repeat its
        // starting point.
        const auto& b = outline[(i + 1) % outline.size()];
        if (x < std::min (a.x, b.x) || x > std::max (a.x, b.x))
            continue;
        // Interpolates along the edge: from (0, 1) to (2, 3), x = 0.5 gives 1 + 2 * 0.5 / 2 = 1.5.
        // An almost vertical edge would divide by nearly zero, so its first point is taken; the
        // edge that follows supplies the other end.
        const float y = std::abs (b.x - a.x) < 1e-6f ? a.y : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        deepest = found ? std::max (deepest, y) : y;
        found = true;
    }
    return found ? deepest : 0.0f;
}

void InstrumentView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (theme::backgroundInput);
    g.fillRoundedRectangle (bounds, 4.0f);
    const auto centre = instrumentArea.getCentre();
    g.setGradientFill ({ juce::Colours::white.withAlpha (0.045f), centre, juce::Colours::transparentWhite,
                         centre.translated (0.55f * instrumentArea.getWidth(), 0.0f), true });
    g.fillRoundedRectangle (bounds, 4.0f);

    const float scale = juce::jlimit (1.0f, 3.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // Validity and scale are the sole triggers for a new layer. A change of size, board or key
    // geometry therefore has to make insideLayer invalid, or the old picture is stretched over the
    // new bounds.
    if (!insideLayer.isValid() || std::abs (scale - layerScale) > 0.01f)
        renderInsideLayer (scale);
    g.drawImage (insideLayer, bounds, juce::RectanglePlacement::stretchToFit);

    // Moving parts are skipped at openness 0. They must come before paintCover, which draws over
    // them.
    if (openness > 0.0f)
        paintInsideDynamic (g);
    paintCover (g);
    paintKeyboard (g);
    paintMicrophone (g);
    paintHeader (g);
}

void InstrumentView::renderInsideLayer (float scale)
{
    layerScale = scale;
    // The image has physical pixels, so a 400 x 300 view at scale 2 gets 800 x 600. At least one
    // pixel each way keeps the image valid for an empty view, and clearing it leaves the
    // background of paint visible around the instrument.
    insideLayer = juce::Image (juce::Image::ARGB, std::max (1, juce::roundToInt ((float)getWidth() * scale)),
                               std::max (1, juce::roundToInt ((float)getHeight() * scale)), true);
    juce::Graphics g (insideLayer);
    // Lets paintInsideStatic draw in the same view coordinates as the passes that paint straight
    // to the screen.
    g.addTransform (juce::AffineTransform::scale (scale));
    paintInsideStatic (g);
}

// Spreads the bars evenly between the board's edges, without one on the edge itself: with three
// bars they stand at 0.25, 0.5 and 0.75 of the width.
juce::Path InstrumentView::frameBar (int i) const
{
    const float minX = boardMinX (*board), maxX = boardMaxX (*board);
    const int n = (int)board->frameBarMeters.size();
    const float bx = minX + (float)(i + 1) / (float)(n + 1) * (maxX - minX);
    // A bar ends 0.03 before the outline even if its stored length is greater: depth 1.5 and
    // length 1.6 give 1.47. The floor of 0.2 keeps the end beyond the start at 0.09, also where
    // depthAt returns 0.
    const float len =
        std::max (0.2f, std::min (depthAt (board->outline, bx) - 0.03f, board->frameBarMeters[(std::size_t)i]));
    juce::Path p;
    p.startNewSubPath (toScreen (bx, 0.09f));
    p.lineTo (toScreen (bx, len));
    return p;
}

void InstrumentView::paintInsideStatic (juce::Graphics& g) const
{
    using namespace material;
    const auto B = caseOutline.getBounds();
    const auto A = boardOutline.getBounds();
    const bool grand = !board->upright;

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    const auto shadow = juce::AffineTransform::translation (5.0f, 7.0f);
    g.strokePath (caseOutline, roundStroke (26.0f), shadow);
    g.fillPath (caseOutline, shadow);

    g.setGradientFill ({ caseEdge, B.getTopLeft(), caseBlack, B.getBottomRight(), false });
    g.strokePath (caseOutline, roundStroke (18.0f));
    g.setColour (caseBlack);
    g.fillPath (caseOutline);

    const float bedTop = grand ? offsetY : B.getBottom();
    const auto bed =
        nonNegative (B.getX() - 9.0f, bedTop, B.getWidth() + 18.0f, keyboardArea.getBottom() + 3.0f - bedTop);
    g.setGradientFill ({ caseEdge.darker (0.2f), { 0.0f, bedTop }, caseBlack, { 0.0f, bed.getBottom() }, false });
    g.fillRoundedRectangle (bed, 3.0f);

    g.setColour (juce::Colours::white.withAlpha (0.1f));
    // The light line is shifted up and left and the dark one then covers its middle, which leaves
    // a thin highlight on one side of the edge.
    g.strokePath (caseOutline, juce::PathStrokeType (1.0f), juce::AffineTransform::translation (-0.6f, -0.6f));
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (caseOutline, juce::PathStrokeType (1.2f));

    g.setGradientFill ({ spruceLight, A.getTopLeft(), spruceDark, A.getBottomRight(), false });
    g.fillPath (boardOutline);

    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (boardOutline);
        // A fixed seed keeps the grain the same on every render.
        juce::Random random (20261124);
        // The lines lean right by 0.8 of the height on their way up. Starting one full height left
        // of the board makes them reach its upper left corner too.
        for (float t = -A.getHeight(); t < A.getWidth(); t += 2.6f)
        {
            // Both numbers are drawn in separate statements because C++ leaves the order of
            // evaluating arguments open. Another order or number of draws would change the grain
            // despite the fixed seed.
            const float r1 = random.nextFloat();
            const float r2 = random.nextFloat();
            line (g, { A.getX() + t, A.getBottom() }, { A.getX() + t + 0.8f * A.getHeight(), A.getY() },
                  0.6f + 0.6f * r2, juce::Colours::black.withAlpha (0.03f + 0.06f * r1));
        }
        // These broad bands lean the other way, so the start runs on past the right edge by the
        // board's height to cover the lower right corner.
        for (float t = 0.0f; t < A.getWidth() + A.getHeight(); t += 38.0f)
            line (g, { A.getX() + t, A.getY() }, { A.getX() + t - 0.9f * A.getHeight(), A.getBottom() }, 7.0f,
                  juce::Colours::white.withAlpha (0.035f));
        g.setColour (juce::Colours::black.withAlpha (0.28f));
        // A stroke is centred on its path and the clip removes the outer half, so 16 pixels shade
        // an 8 pixel rim inside the board. The rim strokes below work the same way.
        g.strokePath (boardOutline, juce::PathStrokeType (16.0f));
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.strokePath (boardOutline, juce::PathStrokeType (7.0f));
    }

    // Stopping at the shorter list keeps both indices valid. Each bridge is a line through the
    // string ends of its keys, first and last note included.
    for (std::size_t i = 0; i < board->bridgeFirstKey.size() && i < board->bridgeLastKey.size(); ++i)
    {
        juce::Path bridge;
        for (int note = board->bridgeFirstKey[i]; note <= board->bridgeLastKey[i]; ++note)
        {
            // keys starts at MIDI note 21 and ends at 108, so note 60 is index 39. Notes outside
            // would index past the array.
            if (note < 21 || note > 108)
                continue;
            const auto e = keys[(std::size_t) (note - 21)].stringEnd;
            bridge.isEmpty() ? bridge.startNewSubPath (e) : bridge.lineTo (e);
        }
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.strokePath (bridge, roundStroke (7.0f), juce::AffineTransform::translation (1.5f, 2.5f));
        g.setColour (bridgeWood);
        g.strokePath (bridge, roundStroke (7.0f));
        g.setColour (bridgeTop);
        g.strokePath (bridge, roundStroke (3.2f));
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.strokePath (bridge, juce::PathStrokeType (0.8f), juce::AffineTransform::translation (-0.6f, -0.8f));
    }

    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (boardOutline);
        g.setGradientFill (
            { bronze.brighter (0.35f), A.getTopLeft(), bronze.darker (0.35f), A.getBottomRight(), false });
        g.strokePath (boardOutline, juce::PathStrokeType (11.0f));
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.strokePath (boardOutline, juce::PathStrokeType (1.0f));
    }

    const float minX = boardMinX (*board), maxX = boardMaxX (*board);
    const float xL = toScreen (minX, 0.0f).x, xR = toScreen (maxX, 0.0f).x, yA = toScreen (0.0f, 0.095f).y;
    // The depth line yA is the upper edge of this crossbar on a grand and the lower edge on an
    // upright, so the two cases swap ends. The shadow below changes side with them.
    const float top = grand ? yA : offsetY - 8.0f;
    const float bottom = grand ? offsetY + 14.0f : yA;
    const auto R = nonNegative (xL, top, xR - xL, bottom - top);
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.fillRoundedRectangle (R.translated (0.0f, grand ? -2.0f : 2.0f), 2.5f);
    g.setGradientFill ({ bronze.brighter (0.35f), R.getTopLeft(), bronze.darker (0.35f), R.getBottomRight(), false });
    g.fillRoundedRectangle (R, 2.5f);
    line (g, { R.getX() + 2.0f, R.getY() + 0.8f }, { R.getRight() - 2.0f, R.getY() + 0.8f }, 0.8f,
          juce::Colours::white.withAlpha (0.22f));

    const int bars = (int)board->frameBarMeters.size();
    for (int i = 0; i < bars; ++i)
    {
        const auto bar = frameBar (i);
        const auto p1 = bar.getPointAlongPath (0.0f), p2 = bar.getPointAlongPath (bar.getLength());
        // One x serves both ends, since frameBar gives them the same board x. The gradient spans x
        // - 4 to x + 4, just the width of the 8 pixel stroke.
        const float x = p1.x;
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.strokePath (bar, roundStroke (8.0f), juce::AffineTransform::translation (2.5f, 3.0f));
        g.setGradientFill (
            { bronze.brighter (0.3f), { x - 4.0f, p1.y }, bronze.darker (0.45f), { x + 4.0f, p1.y }, false });
        g.strokePath (bar, roundStroke (8.0f));
        line (g, { x - 1.8f, p1.y }, { x - 1.8f, p2.y }, 0.9f, juce::Colours::white.withAlpha (0.3f));
        for (const auto p : { p1, p2 })
        {
            dot (g, p, 5.0f, bronze.darker (0.6f));
            dot (g, p - juce::Point<float> (1.6f, 1.6f), 2.2f, bronzeLight.withAlpha (0.8f));
        }
        if (grand)
        {
            // Repeats the spacing of frameBar and must change with it. A hole lies midway between
            // this bar and the next, or the board's right edge after the last: with three bars at
            // 0.375, 0.625 and 0.875 of the width.
            const float bx = minX + (float)(i + 1) / (float)(bars + 1) * (maxX - minX);
            const float next = minX + (float)(i + 2) / (float)(bars + 1) * (maxX - minX);
            const auto c = toScreen (0.5f * (bx + next), 0.17f);
            g.setColour (bronze.darker (0.2f));
            g.fillEllipse (c.x - 8.5f, c.y - 6.0f, 17.0f, 12.0f);
            g.setColour (juce::Colour (0xFF20160C));
            g.fillEllipse (c.x - 6.5f, c.y - 4.25f, 13.0f, 8.5f);
            g.setColour (bronzeLight.withAlpha (0.35f));
            g.drawEllipse (c.x - 8.5f, c.y - 6.0f, 17.0f, 12.0f, 0.8f);
        }
    }

    for (int k = 0; k < 88; ++k)
    {
        const auto& key = keys[(std::size_t)k];
        const auto S = key.stringStart, E = key.stringEnd;
        const auto f = stringFrame (key);
        const auto P = E + f.u * 9.0f;
        for (int j = 0; j < key.strings; ++j)
        {
            // Centres the strings of a key on its line: three strings lie at -1.15, 0 and +1.15
            // pixels, a single one at 0.
            const auto o = f.n * (((float)j - (float)(key.strings - 1) / 2.0f) * 1.15f);
            if (key.onFirstBridge)
            {
                line (g, S + o, E + o, 1.9f, copper.darker (0.35f).withAlpha (0.85f));
                const auto h = o - f.n * 0.45f;
                line (g, S + h, E + h, 0.6f, copper.brighter (0.5f).withAlpha (0.55f));
            }
            else
                line (g, S + o, E + o, 0.7f, steel.withAlpha (0.42f));
            line (g, E + o, P + o, 0.6f, steel.withAlpha (0.25f));
        }
        dot (g, E, 1.6f, juce::Colour (0xFFD9D2C0));
        dot (g, P, 1.8f, bronze.darker (0.7f));
        dot (g, S + f.d * key.strikeRatio, 2.6f, felt.withAlpha (0.5f));
        const float dir = grand ? 1.0f : -1.0f;
        for (int j = 0; j < key.strings; ++j)
        {
            // Adding k shifts the pattern from key to key, so neighbouring pins fall into
            // different rows. Three strings of key 0 get pins 3, 6.6 and 10.2 pixels from the
            // string start, below it on a grand and above it on an upright.
            const int row = (j + k) % 3;
            const auto pin = S + juce::Point<float> (((float)j - (float)(key.strings - 1) / 2.0f) * 1.6f,
                                                     dir * (3.0f + 3.6f * (float)row));
            dot (g, pin + juce::Point<float> (0.5f, 0.4f), 2.6f, juce::Colours::black.withAlpha (0.45f));
            dot (g, pin, 2.0f, juce::Colour (0xFFCFD3DA));
        }
    }

    const auto c0 = keys.front().stringStart, c1 = keys.back().stringStart;
    line (g, c0, c1, 1.6f, bronzeLight.withAlpha (0.75f));
    line (g, c0.translated (0.0f, 1.3f), c1.translated (0.0f, 1.3f), 0.8f, juce::Colours::black.withAlpha (0.35f));
}

// Paints what depends on the current levels, from bottom to top: board glow, frame glow, strings,
// then dampers and hammers. Parts at or near rest are skipped by small thresholds, and the still
// layer shows through there.
void InstrumentView::paintInsideDynamic (juce::Graphics& g) const
{
    using namespace material;
    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (boardOutline);
        for (const auto& key : keys)
        {
            const float b = key.boardLevel;
            if (b < 0.03f)
                continue;
            // A level of 0.5 gives a radius of 28 pixels and a centre opacity of 0.2. The clip
            // keeps the glow from spilling over the case.
            const float r = 12.0f + 32.0f * b;
            const auto E = key.stringEnd;
            g.setGradientFill (
                { boardGlow.withAlpha (0.4f * b), E, boardGlow.withAlpha (0.0f), E.translated (r, 0.0f), true });
            g.fillEllipse (E.x - r, E.y - r, 2.0f * r, 2.0f * r);
        }
    }

    if (frameLevel > 0.02f)
    {
        g.setColour (bronzeLight.withAlpha (0.75f * frameLevel));
        for (int i = 0; i < (int)board->frameBarMeters.size(); ++i)
            g.strokePath (frameBar (i), roundStroke (5.0f));
    }

    for (int k = 0; k < 88; ++k)
    {
        const auto& key = keys[(std::size_t)k];
        // The stronger of the two levels picks colour, swing and gain; a tie counts as struck.
        const bool resonant = key.resonance > key.level;
        const float a = resonant ? key.resonance : key.level;
        if (a <= 0.03f)
            continue;
        const auto colour = resonant ? resonating : struck;
        const float swing = resonant ? 1.7f : 3.4f, gain = resonant ? 0.7f : 1.3f;
        // The factor runs from 5 to 11, so neighbouring strings move out of step. It is a whole
        // number, so a phase that wraps after a full turn causes no jump.
        const float disp = swing * a * std::sin ((float)(k % 7 + 5) * phase);
        const auto f = stringFrame (key);
        juce::Path s;
        s.startNewSubPath (key.stringStart);
        // A quadratic curve reaches half the distance to its control point, hence the factor 2:
        // the middle of the string moves by disp. A struck key at level 0.5 swings by at most 1.7
        // pixels.
        s.quadraticTo (key.stringStart + f.d * 0.5f + f.n * (2.0f * disp), key.stringEnd);
        // One thick line stands for all strings of the key. Three strings off the first bridge,
        // struck at level 1, give 1 + 1.3 + 1 = 3.3 pixels.
        const float W = (key.onFirstBridge ? 1.6f : 1.0f) + gain * a + 0.5f * (float)(key.strings - 1);
        g.setColour (colour.withAlpha (0.16f * a));
        g.strokePath (s, roundStroke (W + 5.0f));
        g.setColour (colour.withAlpha (0.4f + 0.6f * a));
        g.strokePath (s, roundStroke (W));
    }

    // A second loop, so that dampers and hammers lie over the moving strings of neighbouring keys
    // as well.
    for (const auto& key : keys)
    {
        const auto f = stringFrame (key);
        if (key.damped)
        {
            // The damper sits beyond the strike point but at most 0.3 along the string: a ratio of
            // 0.12 gives 0.192, while 0.25 would give 0.4 and is held at 0.3.
            const auto p = key.stringStart + f.d * std::min (1.6f * key.strikeRatio, 0.3f);
            const auto c = p + f.n * (3.0f * key.damperLift);
            const float wD = 3.0f + 0.5f * (float)key.strings;
            const juce::Rectangle<float> D { c.x - wD / 2.0f, c.y - 3.5f, wD, 7.0f };
            if (key.damperLift > 0.05f)
            {
                g.setColour (damperFelt.withAlpha (0.9f));
                // Drawn before the block and shifted back towards the string, so a 1.4 pixel edge
                // of felt shows once the damper is lifted.
                g.fillRoundedRectangle (D + f.n * -1.4f, 1.0f);
            }
            g.setColour (juce::Colours::black.withAlpha (0.4f));
            g.fillRoundedRectangle (D.translated (0.8f, 1.2f), 1.2f);
            g.setColour (ebony.brighter (0.08f));
            g.fillRoundedRectangle (D, 1.2f);
            line (g, { D.getX() + 0.7f, D.getY() + 1.0f }, { D.getX() + 0.7f, D.getY() + 6.0f }, 0.6f,
                  juce::Colours::white.withAlpha (0.2f));
        }
        if (key.strikeFlash > 0.0f)
        {
            const auto h = key.stringStart + f.d * key.strikeRatio;
            // The flash shrinks as it fades: at 1 the core has radius 7 and the halo 12, near 0
            // they approach 3 and 8.
            const float r = 3.0f + 4.0f * key.strikeFlash;
            dot (g, h, r + 5.0f, juce::Colours::white.withAlpha (0.35f * key.strikeFlash));
            dot (g, h, r, felt.withAlpha (0.6f + 0.4f * key.strikeFlash));
        }
    }
}
} // namespace nq::piano::ui
