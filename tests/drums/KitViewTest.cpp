/*
 * Drives a KitView without a window, through direct mouse calls and timer ticks, and reads the
 * results from its callbacks, bounds, tooltip and flash levels. The fixture feeds hits in through
 * an array and collects selections, notes and velocities in vectors. The KitDrawing tests need no
 * view: they call the model lookups and drawing functions themselves and judge the drawing by
 * single pixels.
 */
#include "EditorFixtures.h"

#include "nq/drums/kit/Catalogs.h"
#include "nq/drums/ui/KitDrawing.h"
#include "nq/drums/ui/KitView.h"

namespace
{
using namespace nq::drums;
using nq::drums::test::mouseAt;

// Owns the view and the records its callbacks write to. The callbacks capture this fixture, so the
// view must not outlive it.
class KitViewTest : public nq::drums::test::PreparedProcessor
{
protected:
    void SetUp() override
    {
        // Comes first, since the view is built from the processor's parameter state.
        PreparedProcessor::SetUp();
        // Reading a hit also clears it, so a level set by a test is seen by one poll. Otherwise
        // each tick would start the flash anew and it would never decay.
        view = std::make_unique<KitView> (processor->getParameterState(), [this] (Piece piece)
                                          { return std::exchange (hits[static_cast<std::size_t> (piece)], 0.0f); });
        // At this size one design unit is one pixel, so the tests can use design coordinates as
        // they are.
        view->setSize (1000, 400);
        view->onPieceSelected = [this] (Piece piece) { selections.push_back (piece); };
        view->onAudition = [this] (int note, float velocity)
        {
            notes.push_back (note);
            velocities.push_back (velocity);
        };
    }

    void TearDown() override
    {
        // The view goes before the processor whose parameter state it was given.
        view.reset();
        PreparedProcessor::TearDown();
    }

    /** A point at fractions of a piece's rectangle. */
    juce::Point<float> at (Piece piece, float fx, float fy) const
    {
        // Bounds are read at each call, so the point follows the current size and model.
        const auto r = view->getPieceBounds (piece);
        return { r.getX() + fx * r.getWidth(), r.getY() + fy * r.getHeight() };
    }

    std::array<float, pieceCount> hits {};
    std::unique_ptr<KitView> view;
    std::vector<Piece> selections;
    std::vector<int> notes;
    std::vector<float> velocities;
};

TEST_F (KitViewTest, DesignSpaceMapsOneToOneAndCentresWhenWider)
{
    const double kickInches = kickModels()[0].diameter;
    // Drums are drawn at 8.4 units per inch and the kick is centred on x 500. A 22-inch kick would
    // be 184.8 wide with its left edge at 407.6.
    const float d = 8.4f * static_cast<float> (kickInches);
    auto kick = view->getPieceBounds (Piece::kick);
    EXPECT_NEAR (kick.getX(), 500.0f - d / 2.0f, 1e-3f);
    EXPECT_NEAR (kick.getWidth(), d, 1e-3f);
    EXPECT_EQ (view->getPieceBounds (Piece::perc), juce::Rectangle<float> (577.0f, 198.0f, 36.0f, 40.0f));

    // Twice the width at the same height leaves the scale alone and moves everything by half the
    // extra 1000: the cowbell's x goes from 577 to 1077.
    view->setSize (2000, 400);
    EXPECT_NEAR (view->getPieceBounds (Piece::kick).getX(), 1000.0f - d / 2.0f, 1e-3f);
    EXPECT_EQ (view->getPieceBounds (Piece::perc), juce::Rectangle<float> (1077.0f, 198.0f, 36.0f, 40.0f));

    // A bigger kick model resizes the piece on the next tick, without any listener.
    setParameter ("kick.model", static_cast<float> (kickModels().size() - 1));
    view->setSize (1000, 400);
    // Called by hand, so the test does not wait for a running timer.
    view->timerCallback();
    EXPECT_NEAR (view->getPieceBounds (Piece::kick).getWidth(),
                 8.4f * static_cast<float> (kickModels().back().diameter), 1e-3f);
}

TEST_F (KitViewTest, ClicksSelectAndPlayTheZoneUnderThePointer)
{
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    const auto shiftCtrl = juce::ModifierKeys (shift.getRawFlags() | juce::ModifierKeys::ctrlModifier);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    struct Case
    {
        Piece piece;
        float fx, fy;
        juce::ModifierKeys mods;
        Articulation articulation;
        float openness; // -1: not checked
        float velocity;
    };
    // The same spot gives different zones by piece and modifier: at height 0.9 the snare plays a
    // cross-stick, with shift the hoop, and tom1 a rimshot. Alt softens the velocity from 0.8 to
    // 0.35. Shift on the hi-hat asks for openness 1.0, and adding ctrl asks for 0.45.
    const Case cases[] = {
        { Piece::snare, 0.5f, 0.9f, left, Articulation::crossStick, -1.0f, 0.8f },
        { Piece::snare, 0.5f, 0.9f, shift, Articulation::hoop, -1.0f, 0.8f },
        { Piece::snare, 0.5f, 0.06f, alt, Articulation::hit, -1.0f, 0.35f },
        { Piece::tom1, 0.5f, 0.9f, left, Articulation::rimshot, -1.0f, 0.8f },
        { Piece::hihat, 0.5f, 0.2f, shift, Articulation::open, 1.0f, 0.8f },
        { Piece::hihat, 0.5f, 0.2f, shiftCtrl, Articulation::open, 0.45f, 0.8f },
        { Piece::hihat, 0.5f, 0.9f, left, Articulation::pedal, -1.0f, 0.8f },
        { Piece::crash1, 0.3f, 0.5f, right, Articulation::choke, -1.0f, 0.8f },
        { Piece::crash1, 0.5f, 0.5f, left, Articulation::bell, -1.0f, 0.8f },
        { Piece::kick, 0.5f, 0.85f, right, Articulation::press, -1.0f, 0.8f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (pieceInfo (c.piece).id);
        // The records are shared by all cases; without clearing them the counts of exactly one
        // below would fail from the second case on.
        notes.clear();
        selections.clear();
        velocities.clear();
        view->mouseDown (mouseAt (*view, at (c.piece, c.fx, c.fy), c.mods));
        ASSERT_EQ (selections.size(), 1u);
        EXPECT_EQ (selections[0], c.piece);
        EXPECT_EQ (view->getSelected(), c.piece);
        ASSERT_EQ (notes.size(), 1u);
        // The note is turned back into its zone, so the cases name articulations and do not depend
        // on note numbers.
        const auto zone = zoneForNote (notes[0]);
        ASSERT_TRUE (zone.has_value());
        EXPECT_EQ (zone->piece, c.piece);
        EXPECT_EQ (zone->articulation, c.articulation) << zone->name;
        if (c.openness >= 0.0f)
        {
            // The nearest open zone to the asked openness.
            float best = 10.0f;
            for (const auto& z : allZones())
                if (z.piece == Piece::hihat && z.articulation == Articulation::open)
                    best = std::min (best, std::abs (z.openness - c.openness));
            // Compares distances rather than notes, so either of two equally near zones would pass
            // and the table's openness values may change.
            EXPECT_NEAR (std::abs (zone->openness - c.openness), best, 1e-6f);
        }
        EXPECT_FLOAT_EQ (velocities[0], c.velocity);
    }

    // Outside every piece: nothing is selected or played.
    selections.clear();
    notes.clear();
    view->mouseDown (mouseAt (*view, { 2.0f, 2.0f }));
    EXPECT_TRUE (selections.empty());
    EXPECT_TRUE (notes.empty());
}

TEST_F (KitViewTest, HoverNamesPieceZoneAndNote)
{
    const auto point = at (Piece::snare, 0.5f, 0.9f);
    view->mouseMove (mouseAt (*view, point, {}));
    // Asked with the same point and modifiers as the hover, so the tooltip is held against the
    // view's own lookup and not a fixed name.
    const auto zone = view->zoneAt (Piece::snare, point, {});
    ASSERT_TRUE (zone.has_value());
    // Only the start is fixed; further text may follow the note.
    EXPECT_TRUE (view->getTooltip().startsWith ("Snare: " + juce::String (zone->name) + " (note " +
                                                juce::String (zone->note) + ")"))
        << view->getTooltip();
    // Leaving the pieces must clear the text, not keep the last one.
    view->mouseMove (mouseAt (*view, { 2.0f, 2.0f }, {}));
    EXPECT_TRUE (view->getTooltip().isEmpty());
}

TEST_F (KitViewTest, FlashFallsByFactorAndEndsOnThe24thTick)
{
    hits[static_cast<std::size_t> (Piece::snare)] = 1.0f;
    view->timerCallback();
    EXPECT_FLOAT_EQ (view->getFlash (Piece::snare), 1.0f);
    EXPECT_EQ (view->getFlash (Piece::kick), 0.0f);
    // The first tick took up the hit at full level, so these 23 are the ones that fade it.
    for (int tick = 1; tick < 24; ++tick)
    {
        view->timerCallback();
        ASSERT_GT (view->getFlash (Piece::snare), 0.0f) << tick;
    }
    // Each tick multiplies by 0.82, which leaves about 0.0104 after 23.
    EXPECT_NEAR (view->getFlash (Piece::snare), std::pow (0.82f, 23.0f), 1e-5f);
    view->timerCallback();
    // One more factor would give about 0.0085. The level is cut to exactly 0 instead, as
    // multiplying alone would leave a faint remainder for many more ticks.
    EXPECT_EQ (view->getFlash (Piece::snare), 0.0f);
}

TEST (KitDrawing, HeadsLugsAndPortFollowTheModel)
{
    const auto snare = drumModelFor (Piece::snare, 0);
    // A second value of 0 keeps the model's own batter head; 9 and 1 below replace it with a
    // chosen type.
    EXPECT_EQ (drawnHead (snare, { 0, 0 }), snare.batterHead);
    EXPECT_EQ (drawnHead (snare, { 0, 9 }), HeadType::calfskin);
    EXPECT_EQ (drawnHead (snare, { 0, 1 }), HeadType::clearSinglePly);
    // Half of what drumLugCount gives for snares of these sizes, 10 and 8.
    EXPECT_EQ (lugCount (14.0), 5);
    EXPECT_EQ (lugCount (13.0), 4);
    EXPECT_NEAR (portDiameter (1.0f, 10.0f, 22.0), 0.179f, 0.001f);
    // The first two hex digits are the alpha: 0x55 makes this head about one third opaque, while
    // the oil-filled one below is solid.
    EXPECT_EQ (headColour (HeadType::snareSide), juce::Colour (0x55e8eef4));
    EXPECT_EQ (headColour (HeadType::oilFilledDoublePly), juce::Colour (0xff4a4234));

    // Out-of-range model indices draw the first or the last model.
    EXPECT_STREQ (drumModelFor (Piece::kick, -3).name, kickModels().front().name);
    EXPECT_STREQ (drumModelFor (Piece::kick, 99).name, kickModels().back().name);
    EXPECT_STREQ (cymbalModelFor (Piece::ride, 99).name, rideModels().back().name);
    EXPECT_STREQ (cymbalModelFor (Piece::hihat, 0).name, hihatModels().front().name);
}

TEST (KitDrawing, SnareLeverFlipsWithTheWiresAndHiHatShowsTwoPlates)
{
    // The image starts fully transparent, so an alpha above 0 at a pixel proves that something was
    // drawn there.
    const auto paint = [] (auto draw)
    {
        juce::Image image (juce::Image::ARGB, 200, 200, true);
        juce::Graphics g (image);
        draw (g);
        return image;
    };
    const juce::Rectangle<float> drum (40.0f, 40.0f, 100.0f, 100.0f);
    // Comes to 97, and lx below to 151, which is 11 right of the drum's edge. With the wires on,
    // the lever covers y 90 and leaves 104 empty; with them off it is the other way round.
    const float ym = 40.0f + 14.0f + (100.0f - 14.0f) / 2.0f;
    const auto on = paint ([&] (juce::Graphics& g) { drawDrum (g, Piece::snare, drum, { 0, 0, true }); });
    const auto off = paint ([&] (juce::Graphics& g) { drawDrum (g, Piece::snare, drum, { 0, 0, false }); });
    const int lx = 40 + 100 + 11;
    EXPECT_GT (on.getPixelAt (lx, juce::roundToInt (ym - 7.0f)).getAlpha(), 0);
    EXPECT_EQ (on.getPixelAt (lx, juce::roundToInt (ym + 7.0f)).getAlpha(), 0);
    EXPECT_GT (off.getPixelAt (lx, juce::roundToInt (ym + 7.0f)).getAlpha(), 0);
    EXPECT_EQ (off.getPixelAt (lx, juce::roundToInt (ym - 7.0f)).getAlpha(), 0);

    // The hi-hat's lower plate sits 0.12 w below the upper one; a crash has nothing there.
    const juce::Rectangle<float> plate (20.0f, 20.0f, 160.0f, 60.0f);
    const auto hat = paint ([&] (juce::Graphics& g) { drawCymbal (g, Piece::hihat, plate, {}); });
    const auto crash = paint ([&] (juce::Graphics& g) { drawCymbal (g, Piece::crash1, plate, {}); });
    // Works out to 64.8, so row 65. The 0.06 is half the plates' offset of 0.12, which puts the
    // row below the upper plate but still on the lower one.
    const int belowUpper = juce::roundToInt (20.0f + 0.22f * 160.0f + 0.06f * 160.0f);
    EXPECT_GT (hat.getPixelAt (100, belowUpper).getAlpha(), 0);
    EXPECT_EQ (crash.getPixelAt (100, belowUpper).getAlpha(), 0);
}

TEST_F (KitViewTest, PaintsTheWholeKit)
{
    // A selected piece and a flashing one are set up first, so that both states are active while
    // the kit is painted.
    view->setSelected (Piece::snare);
    hits[static_cast<std::size_t> (Piece::crash1)] = 1.0f;
    view->timerCallback();
    const auto image = nq::drums::test::snapshot (*view, "kettavo_kit_view");
    // A blank or nearly blank picture would have far fewer colours.
    EXPECT_GT (nq::drums::test::distinctColours (image), 40);
    // The floor rug under the kick is drawn.
    EXPECT_EQ (image.getPixelAt (500, 395), juce::Colour (0xff2b2024));
}
} // namespace
