/*
 * Paints an InstrumentView into images off screen and checks single pixels, rows or whole areas of
 * them, along with the depth calculation for outlines. Drawing sets the parameters, builds the
 * view over its processor and refreshes it; a test that changes the processor afterwards renders
 * and refreshes again before it paints. Points from the view's layout serve directly as pixel
 * positions because those pictures are painted at scale 1.
 */
#include "PianoViewSupport.h"

#include "nq/piano/board/BoardFile.h"
#include "nq/piano/ui/InstrumentView.h"
#include "nq/plugins/ui/Theme.h"

#include "nq/test/Snapshots.h"

#include <cmath>

using namespace nq::piano;
using ui::InstrumentView;

namespace
{
struct Drawing
{
    // A lid of 0 is closed, 1 half open and 2 open. Both parameters are set before the view is
    // made and refreshed.
    explicit Drawing (float model, float lid = 2.0f)
    {
        piano.set ("model", model);
        piano.set ("lid", lid);
        view = std::make_unique<InstrumentView> (piano.processor);
        view->setBounds (0, 0, 828, model == 1.0f ? 360 : 410);
        view->refresh (true);
    }

    juce::Image paintAt (float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (scale * (float)view->getWidth()),
                           juce::roundToInt (scale * (float)view->getHeight()), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        view->paintEntireComponent (g, false);
        return image;
    }

    // Declared before the view, which is built on its processor: members are destroyed in reverse
    // order, so the view goes first.
    test::PreparedPiano piano;
    std::unique_ptr<InstrumentView> view;
};

// Compares pixel values, unlike == on images, which asks whether both share the same pixel data.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Sum of the channel differences without alpha, from 0 to 765. The spruce 9A7444 and the bronze
// A88648 used below are 14 + 18 + 4 = 36 apart.
float distance (juce::Colour a, juce::Colour b)
{
    return (float)(std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
                   std::abs (a.getBlue() - b.getBlue()));
}

/** Whether some pixel of the row within [x0, x1) comes within tolerance of the colour. */
bool rowHas (const juce::Image& image, int y, int x0, int x1, juce::Colour colour, float tolerance)
{
    for (int x = std::max (x0, 0); x < std::min (x1, image.getWidth()); ++x)
        if (distance (image.getPixelAt (x, y), colour) < tolerance)
            return true;
    return false;
}

juce::Colour at (const juce::Image& image, juce::Point<float> p)
{
    return image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y));
}
} // namespace

TEST (InstrumentDrawing, DepthIsTheDeepestCrossingOfTheOutline)
{
    using P = BoardData::ViewPoint;
    const std::vector<P> square { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 1.0f, 1.0f }, { 0.0f, 1.0f } };
    const std::vector<P> slanted { { 0.0f, 0.0f }, { 2.0f, 0.0f }, { 2.0f, 0.5f }, { 0.0f, 1.5f } };
    // Lies wholly below zero: at x 0.5 the edges cross at -1.5 and -2.5 and the larger must win,
    // so a search for the maximum that starts from 0 would fail.
    const std::vector<P> below { { 0.0f, -1.0f }, { 1.0f, -2.0f }, { 0.0f, -3.0f } };
    const struct
    {
        // On the slanted outline, x 1 is halfway between (2, 0.5) and (0, 1.5), hence depth 1. At
        // x 2 the square has no crossing and the depth is 0.
        const std::vector<P>* outline;
        float x, depth;
    } cases[] {
        { &square, 0.5f, 1.0f },  { &square, 0.0f, 1.0f },  { &square, 1.0f, 1.0f }, { &square, 2.0f, 0.0f },
        { &slanted, 1.0f, 1.0f }, { &slanted, 2.0f, 0.5f }, { &below, 0.5f, -1.5f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (ui::depthAt (*c.outline, c.x), c.depth, 1e-6f) << "x " << c.x;
    EXPECT_EQ (ui::depthAt ({}, 0.5f), 0.0f);
}

TEST (InstrumentDrawing, TheStaticInsideIsRenderedOncePerSizeAndPixelScale)
{
    Drawing d (0.0f);
    d.paintAt (1.0f);
    // An Image is a counted handle. Holding it keeps the old pixel data alive, so a new layer
    // cannot land at the same address and pass for the first.
    const auto first = d.view->getInsideLayer();
    const auto firstPixels = first.createCopy();
    d.paintAt (1.0f);
    EXPECT_TRUE (d.view->getInsideLayer() == first) << "a second paint reuses the layer";

    d.paintAt (2.0f);
    EXPECT_EQ (d.view->getInsideLayer().getWidth(), 2 * d.view->getWidth()) << "a sharper display renders it again";
    d.paintAt (2.0f);
    const auto doubled = d.view->getInsideLayer();
    d.paintAt (2.0f);
    EXPECT_TRUE (d.view->getInsideLayer() == doubled);

    d.view->setSize (700, 380);
    d.paintAt (1.0f);
    EXPECT_EQ (d.view->getInsideLayer().getWidth(), 700) << "a resize renders it again";
    d.view->setSize (828, 410);
    d.paintAt (1.0f);
    // Back at the first size the layer is a new image, not one kept from before, so the pixel
    // comparison that follows really sets two renderings side by side.
    EXPECT_FALSE (d.view->getInsideLayer() == first);
    EXPECT_TRUE (samePixels (d.view->getInsideLayer(), firstPixels))
        << "the grain and everything else come out the same on every render";
}

TEST (InstrumentDrawing, AClosedLidHidesEverythingThatMoves)
{
    for (const float model : { 0.0f, 1.0f, 2.0f })
    {
        Drawing quiet (model, 0.0f), sounding (model, 0.0f);
        for (int note = 40; note < 70; note += 3)
            sounding.piano.processor.getKeyboardState().noteOn (1, note, 0.9f);
        sounding.piano.render (8);
        sounding.view->refresh (true);
        // Note 61 is among those struck, as 40 + 7 x 3. Without glowing strings the comparison
        // below would pass even if the cover hid nothing.
        ASSERT_GT (sounding.view->getStringGlow (61), 0.3f);
        const auto a = quiet.paintAt (1.0f), b = sounding.paintAt (1.0f);
        // Only the keys and their activity stripes may differ: the case, strings and dampers stay under the cover.
        const int above = juce::roundToInt (quiet.view->getKeyboardArea().getY()) - 6;
        EXPECT_TRUE (samePixels (a.getClippedImage ({ 0, 0, a.getWidth(), above }),
                                 b.getClippedImage ({ 0, 0, b.getWidth(), above })))
            << "model " << model;
        sounding.piano.processor.getKeyboardState().allNotesOff (1);
    }
}

TEST (InstrumentDrawing, TheGrandLidFoldsTowardTheBassAndShowsThePropWhenOpen)
{
    const juce::Colour spruce (0xFF9A7444), bronze (0xFFA88648);
    for (const float lid : { 0.0f, 1.0f, 2.0f })
    {
        Drawing d (0.0f, lid);
        const auto image = d.paintAt (1.0f);
        EXPECT_TRUE (nq::test::saveSnapshot (image, "instrument-grand-lid-" + juce::String ((int)lid)));
        const auto area = d.view->getInstrumentArea();
        // Halfway along a treble string and along a bass string.
        const auto& board = boardData (d.piano.processor.getEffectiveModel());
        // Both ends of the string are mapped to the screen first and then averaged, which gives a
        // pixel position at scale 1.
        const auto halfway = [&] (int k)
        {
            return (d.view->toScreen (board.keyStart[(std::size_t)k].x, board.keyStart[(std::size_t)k].y) +
                    d.view->toScreen (board.keyPosition[(std::size_t)k].x, board.keyPosition[(std::size_t)k].y)) /
                   2.0f;
        };
        const auto treble = halfway (80), middle = halfway (30);
        // The limit of 160 is wide, yet black is 154 + 116 + 68 = 338 away from spruce; the
        // brightness test also rules out darker pixels that come within the limit.
        const bool trebleWood =
            distance (at (image, treble), spruce) < 160.0f && at (image, treble).getBrightness() > 0.25f;
        const bool middleWood = at (image, middle).getBrightness() > 0.25f;
        if (lid == 0.0f)
        {
            EXPECT_FALSE (trebleWood) << "the closed lid covers the whole case";
            EXPECT_FALSE (middleWood);
        }
        else if (lid == 1.0f)
        {
            EXPECT_TRUE (trebleWood) << "half open leaves the treble third bare";
            EXPECT_FALSE (middleWood) << "and covers the bass two thirds";
        }
        else
        {
            EXPECT_TRUE (middleWood) << "open, only a narrow strip is left at the bass side";
            bool prop = false;
            // Searches the 120 pixels at the left of the instrument row by row until one matches.
            // Plain spruce cannot pass for the prop, as it is 36 from bronze and the limit is 30.
            for (int y = (int)area.getY(); y < (int)area.getBottom() && !prop; ++y)
                prop = rowHas (image, y, (int)area.getX(), (int)area.getX() + 120, bronze, 30.0f);
            EXPECT_TRUE (prop) << "the lid prop stands next to the strip";
        }
    }
}

TEST (InstrumentDrawing, TheUprightPanelSlidesUpAndFades)
{
    for (const float lid : { 0.0f, 1.0f, 2.0f })
    {
        Drawing d (1.0f, lid);
        const auto image = d.paintAt (1.0f);
        EXPECT_TRUE (nq::test::saveSnapshot (image, "instrument-upright-lid-" + juce::String ((int)lid)));
        // Near the bottom of the case: covered by the panel while closed, bare once it has slid up by more than a
        // tenth.
        const auto probe = juce::Point<float> (d.view->getInstrumentArea().getCentreX() + 150.0f,
                                               d.view->getInstrumentArea().getBottom() - 30.0f);
        const float brightness = at (image, probe).getBrightness();
        if (lid == 0.0f)
            EXPECT_LT (brightness, 0.3f) << "the front panel hides the soundboard";
        else
            EXPECT_GT (brightness, 0.25f) << "lid " << lid;
        // Both probes share one x, 11.5 and 30 pixels above the keys, so that only the height
        // tells the name board from the backdrop.
        const auto nameBoard =
            juce::Point<float> (d.view->getKeyboardArea().getX() + 10.0f, d.view->getKeyboardArea().getY() - 11.5f);
        const auto backdrop =
            juce::Point<float> (d.view->getKeyboardArea().getX() + 10.0f, d.view->getKeyboardArea().getY() - 30.0f);
        if (lid == 0.0f)
        {
            EXPECT_NE (at (image, nameBoard), at (image, backdrop))
                << "the name board is there while the panel is down";
        }
    }
}

TEST (InstrumentDrawing, PedalsSinkAndBrightenWithTheirValues)
{
    Drawing d (2.0f);
    d.piano.processor.getEngine().setSustainPedal (1.0f);
    // Rendering, then refreshing, brings the pedal's new value from the engine to the view before
    // it is painted.
    d.piano.render (8);
    d.view->refresh (true);
    const auto image = d.paintAt (1.0f);
    const auto p = d.view->getPedalArea();
    const float base = p.getY() + p.getHeight() / 2.0f - 3.0f;
    // The pedals sit 32 pixels either side of the centre. The right one is probed 2 pixels lower
    // than the left, as it has sunk by that much, so both probes hit the same part.
    const auto left = juce::Point<float> (p.getCentreX() - 32.0f, base + 3.0f);
    const auto right = juce::Point<float> (p.getCentreX() + 32.0f, base + 5.0f);
    EXPECT_GT (at (image, right).getBrightness(), at (image, left).getBrightness() + 0.1f)
        << "the pressed sustain pedal turns light";
    // Its top edge has moved down by 2 pixels: the row just above its new top is no longer pedal.
    EXPECT_GT (distance (at (image, { right.x, base + 0.5f }), at (image, { right.x, base + 4.0f })), 60.0f);
}

TEST (InstrumentDrawing, TheLegendFadesInAboveHalfOpen)
{
    const juce::Colour frame (0xFFFFE2A0), struck (0xFFFFE3A6), resonating (0xFF7FB4FF), board (0xFFFF8F45);
    for (const float lid : { 0.0f, 1.0f, 2.0f })
    {
        Drawing d (0.0f, lid);
        const auto image = d.paintAt (1.0f);
        const auto h = d.view->getHeaderArea();
        const int y = juce::roundToInt (h.getCentreY());
        const int x0 = (int)h.getCentreX(), x1 = (int)h.getRight();
        // All four legend colours must turn up in the middle row of the header's right half. A
        // faint legend misses these limits, so the result has to be false for lids 0 and 1.
        const bool shown = rowHas (image, y, x0, x1, resonating, 40.0f) && rowHas (image, y, x0, x1, board, 40.0f) &&
                           rowHas (image, y, x0, x1, frame, 20.0f) && rowHas (image, y, x0, x1, struck, 20.0f);
        EXPECT_EQ (shown, lid == 2.0f) << "lid " << lid << ": at half open the legend is at a tenth of its strength";
    }
}

TEST (InstrumentDrawing, TheLidButtonDrawsItsStateAndTheMicrophoneItsCapsules)
{
    namespace theme = nq::plugins::ui::theme;
    for (const float lid : { 0.0f, 1.0f, 2.0f })
    {
        Drawing d (2.0f, lid);
        const auto image = d.paintAt (1.0f);
        const auto L = d.view->getLidButtonArea();
        EXPECT_EQ (L.getWidth(), 150.0f);
        EXPECT_EQ (L.getHeight(), 22.0f);
        EXPECT_LT (distance (at (image, { L.getRight() - 6.0f, L.getCentreY() }), theme::backgroundElevated), 6.0f);
        // The icon is a square with a margin of 6 pixels: 22 - 12 gives s = 10.
        const float s = L.getHeight() - 12.0f, x0 = L.getX() + 6.0f, y0 = L.getY() + 6.0f;
        // Height of the lid line's right end, with y growing downwards: 7 pixels below y0 when
        // closed, 5 when half open, y0 itself when open.
        const float yEnd = lid == 0.0f ? y0 + s - 3.0f : (lid == 1.0f ? y0 + s / 2.0f : y0);
        // A point 60 percent along the line from (x0, y0 + s) to (x0 + s, yEnd): its height is y0
        // + 8.2 closed, y0 + 7 half open and y0 + 4 open.
        const auto onLid = juce::Point<float> (x0 + 0.6f * s, y0 + s + 0.6f * (yEnd - y0 - s));
        const auto expected = lid > 0.0f ? theme::accent : theme::textPrimary;
        EXPECT_LT (distance (at (image, onLid), expected), 120.0f) << "lid " << lid;
    }

    Drawing d (2.0f, 0.0f);
    const auto image = d.paintAt (1.0f);
    const auto m = d.view->microphoneCentre();
    // The sign mirrors both offset and tilt. For s = 1 the probe lies 8 + 1.26 = 9.26 pixels right
    // of the centre and 8.5 - 3.8 = 4.7 below it.
    for (const float s : { 1.0f, -1.0f })
    {
        // Four pixels up each capsule's splayed axis, below its grille.
        const auto body =
            at (image, { m.x + 8.0f * s + 4.0f * std::sin (0.32f * s), m.y + 8.5f - 4.0f * std::cos (0.32f) });
        // A grey pixel has equal red and blue, so the margin of 60 asks for a clearly warm tone.
        EXPECT_GT ((int)body.getRed(), (int)body.getBlue() + 60) << "capsule " << s;
    }
}
