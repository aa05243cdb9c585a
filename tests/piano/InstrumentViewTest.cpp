/*
 * Drives the on-screen instrument with geometry queries, synthetic mouse events and refresh calls,
 * against a prepared processor. A test builds a ViewFixture, acts on the view and then reads
 * either the view's own state or what two logs recorded from the processor: key events and
 * parameter gestures. The logs do not depend on the view, so tests can destroy it in the middle of
 * a press or drag and see what its destruction sends. The last two tests check the rendered image
 * and, in a desktop window that needs an X display, the tooltip.
 */
#include "PianoViewSupport.h"

#include "nq/piano/board/BoardFile.h"
#include "nq/piano/ui/InstrumentView.h"
#include "nq/test/XDisplayAvailable.h"

#include "nq/test/Snapshots.h"

using namespace nq::piano;
using ui::InstrumentView;

namespace
{
// Member order matters: the view is built on piano.processor, so piano is declared first and
// destroyed last. Both logs are initialised before the constructor body creates the view, so they
// are already in place when it starts to work.
struct ViewFixture
{
    explicit ViewFixture (float model = 0.0f)
    {
        // The parameter is set before the view exists, so the view is constructed with its model
        // already chosen.
        piano.set ("model", model);
        view = std::make_unique<InstrumentView> (piano.processor);
        view->setBounds (0, 0, 828, model == 1.0f ? 360 : 410);
    }

    int index (const char* id) { return test::GestureLog::indexOf (piano.processor, id); }
    // Counts how often one parameter occurs in a list of gestures; the lists hold parameter
    // indices, so the ID is translated first.
    int count (const std::vector<int>& list, const char* id)
    {
        return (int)std::count (list.begin(), list.end(), index (id));
    }
    // A point on the key's vertical centre line, where fraction 0 is its top edge and 1 its bottom
    // edge. The default of 0.9 lies near the player's end.
    juce::Point<float> keyPoint (int note, float fraction = 0.9f)
    {
        const auto b = view->getKeyBounds (note);
        return { b.getCentreX(), b.getY() + fraction * b.getHeight() };
    }

    test::PreparedPiano piano;
    std::unique_ptr<InstrumentView> view;
    test::KeyLog keys { piano.processor.getKeyboardState() };
    test::GestureLog gestures { piano.processor };
};

// The mask has bits 1, 3, 6, 8 and 10 set, the semitones above C that are black keys. Note 61
// gives 61 % 12 = 1, a set bit, so it is black; note 60 gives 0, a clear bit, so it is white.
bool isBlack (int note) { return ((0x54A >> (note % 12)) & 1) != 0; }
} // namespace

TEST (InstrumentView, FiftyTwoWhiteKeysFillTheKeyboardAndBlackKeysWinWhereTheyOverlap)
{
    ViewFixture f;
    const auto kb = f.view->getKeyboardArea();
    int white = 0;
    for (int note = 21; note <= 108; ++note)
        white += isBlack (note) ? 0 : 1;
    EXPECT_EQ (white, 52);
    EXPECT_FLOAT_EQ (f.view->getKeyBounds (21).getX(), kb.getX());
    EXPECT_NEAR (f.view->getKeyBounds (108).getRight(), kb.getRight(), 1e-3);
    // Notes beyond the 88 keys get the bounds of the nearest end key instead of an empty
    // rectangle.
    EXPECT_EQ (f.view->getKeyBounds (10), f.view->getKeyBounds (21));
    EXPECT_EQ (f.view->getKeyBounds (300), f.view->getKeyBounds (108));

    // The left edge of C#4 lies over C4: the black key is hit there, the white one below its end.
    const auto black = f.view->getKeyBounds (61);
    // keyAt answers with an index counted from the lowest key, note 21, not with a note number:
    // note 61 is 40. Points off the keyboard give -1.
    EXPECT_EQ (f.view->keyAt ({ black.getX() + 1.0f, black.getY() + 2.0f }), 61 - 21);
    EXPECT_EQ (f.view->keyAt ({ black.getX() + 1.0f, black.getBottom() + 2.0f }), 60 - 21);
    EXPECT_EQ (f.view->keyAt ({ kb.getX() - 1.0f, kb.getCentreY() }), -1);
    EXPECT_EQ (f.view->keyAt ({ kb.getRight(), kb.getCentreY() }), -1) << "the right edge is outside";
}

TEST (InstrumentView, BoardDepthIsMappedFromTheKeyboardSideOfEachModel)
{
    struct Case
    {
        float model;
        float expectedY0; // relative to the instrument area
        bool fromTop;
    };
    for (const auto [model, offset, fromTop] :
         { Case { 0.0f, 16.0f, false }, Case { 1.0f, 13.0f, true }, Case { 2.0f, 16.0f, false } })
    {
        ViewFixture f (model);
        const auto area = f.view->getInstrumentArea();
        const float y0 = f.view->toScreen (0.0f, 0.0f).y;
        // Depth zero lies 13 pixels below the top of the area for model 1, and 16 pixels above its
        // bottom for models 0 and 2.
        EXPECT_FLOAT_EQ (y0, fromTop ? area.getY() + offset : area.getBottom() - offset) << "model " << model;
        // The lowest and highest strings start exactly above their keys.
        const auto& board = boardData (static_cast<ModelKind> ((int)model));
        // keyStart is indexed from the lowest key, so entry 0 belongs to note 21 and entry 87 to
        // note 108.
        EXPECT_NEAR (f.view->toScreen (board.keyStart[0].x, 0.0f).x, f.view->getKeyBounds (21).getCentreX(), 1e-3);
        EXPECT_NEAR (f.view->toScreen (board.keyStart[87].x, 0.0f).x, f.view->getKeyBounds (108).getCentreX(), 1e-3);
    }
}

TEST (InstrumentView, ClicksPlayLouderFurtherDownAndAGlissandoEndsEachNote)
{
    ViewFixture f;
    test::Mouse mouse (*f.view);
    struct Case
    {
        float fraction;
        float velocity;
    };
    // The three cases fit velocity = 0.3 + 0.65 * fraction: halfway down gives 0.3 + 0.325 =
    // 0.625. The last point stays just inside the key, where the formula gives 0.9494, within the
    // tolerance of 0.95.
    for (const auto [fraction, velocity] : { Case { 0.0f, 0.3f }, Case { 0.5f, 0.625f }, Case { 0.999f, 0.95f } })
    {
        // Cleared for each case, so that events 0 and 1 are the note-on and note-off of this click
        // alone.
        f.keys.events.clear();
        mouse.click (f.keyPoint (60, fraction));
        ASSERT_EQ (f.keys.events.size(), 2u);
        EXPECT_TRUE (f.keys.events[0].on);
        EXPECT_EQ (f.keys.events[0].note, 60);
        EXPECT_NEAR (f.keys.events[0].velocity, velocity, 0.002f);
        EXPECT_FALSE (f.keys.events[1].on);
        EXPECT_NEAR (f.keys.events[1].velocity, 0.5f, 1e-6f);
    }

    f.keys.events.clear();
    mouse.press (f.keyPoint (60));
    // Moving onto another key must end the old note before the new one starts, so each change adds
    // an off and then an on: 1 + 2 + 2 = 5 events by the time key 64 sounds.
    mouse.drag (f.keyPoint (62));
    mouse.drag (f.keyPoint (64));
    mouse.drag ({ 2.0f, 2.0f }); // off the keyboard the last note keeps sounding
    EXPECT_EQ (f.view->getPlayingKey(), 64 - 21);
    ASSERT_EQ (f.keys.events.size(), 5u);
    const std::vector<std::pair<bool, int>> expected {
        { true, 60 }, { false, 60 }, { true, 62 }, { false, 62 }, { true, 64 }
    };
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (f.keys.events[i].on, expected[i].first) << i;
        EXPECT_EQ (f.keys.events[i].note, expected[i].second) << i;
    }
    // The release comes far from the keys, so the note to end has to come from the view's memory
    // of the playing key, not from the pointer.
    mouse.release ({ 2.0f, 2.0f });
    ASSERT_EQ (f.keys.events.size(), 6u);
    EXPECT_FALSE (f.keys.events.back().on);
    EXPECT_EQ (f.keys.events.back().note, 64);

    // A held note ends with the view.
    mouse.press (f.keyPoint (70));
    // Destroys the view with the button still down. The log listens to the processor's keyboard
    // state, which outlives the view, so it can still record the note-off.
    f.view.reset();
    EXPECT_FALSE (f.keys.events.back().on);
    EXPECT_EQ (f.keys.events.back().note, 70);
}

TEST (InstrumentView, MicrophoneDragsWithinSixteenPixelsAndClampsToTheArea)
{
    ViewFixture f;
    test::Mouse mouse (*f.view);
    const auto centre = f.view->microphoneCentre();
    // The grab radius excludes its own edge: 16 pixels from the centre misses the microphone, 15
    // pixels takes hold of it. A miss must not open a gesture either.
    mouse.press (centre.translated (16.0f, 0.0f));
    EXPECT_FALSE (f.view->isDraggingMicrophone());
    mouse.release (centre.translated (16.0f, 0.0f));
    EXPECT_EQ (f.count (f.gestures.begun, "micPosition"), 0);

    mouse.press (centre.translated (15.0f, 0.0f));
    EXPECT_TRUE (f.view->isDraggingMicrophone());
    // One drag moves two parameters, so it opens a gesture on each, and already at the press,
    // before any movement.
    EXPECT_EQ (f.count (f.gestures.begun, "micPosition"), 1);
    EXPECT_EQ (f.count (f.gestures.begun, "micDistance"), 1);
    // Far outside the view both values stop at their ends. Right raises the position and up raises
    // the distance, so the upper right gives 1 and 1, the lower left 0 and 0.
    mouse.drag ({ 5000.0f, -5000.0f });
    auto& state = f.piano.processor.getParameterState();
    EXPECT_FLOAT_EQ (state.getParameter ("micPosition")->getValue(), 1.0f);
    EXPECT_FLOAT_EQ (state.getParameter ("micDistance")->getValue(), 1.0f);
    mouse.drag ({ -5000.0f, 5000.0f });
    EXPECT_FLOAT_EQ (state.getParameter ("micPosition")->getValue(), 0.0f);
    EXPECT_FLOAT_EQ (state.getParameter ("micDistance")->getValue(), 0.0f);
    // Position 0 is drawn 24 pixels in from the left edge of the instrument area.
    EXPECT_EQ (f.view->microphoneCentre().x, f.view->getInstrumentArea().getX() + 24.0f);
    mouse.release ({ -5000.0f, 5000.0f });
    EXPECT_EQ (f.count (f.gestures.ended, "micPosition"), 1);
    EXPECT_EQ (f.count (f.gestures.ended, "micDistance"), 1);
    EXPECT_TRUE (f.keys.events.empty()) << "the microphone plays nothing";
}

TEST (InstrumentView, DestroyedWhileTheMicrophoneIsDraggedEndsBothGestures)
{
    // The panel is rebuilt when the model changes, which automation may do in the middle of a drag.
    ViewFixture f;
    test::Mouse mouse (*f.view);
    mouse.press (f.view->microphoneCentre());
    mouse.drag (f.view->microphoneCentre().translated (30.0f, -10.0f));
    ASSERT_TRUE (f.view->isDraggingMicrophone());
    // No release is ever sent, so only the view's destruction can close the gestures. A begin
    // without its end would leave a host treating the parameter as still held.
    f.view.reset();
    EXPECT_EQ (f.count (f.gestures.ended, "micPosition"), 1);
    EXPECT_EQ (f.count (f.gestures.ended, "micDistance"), 1);
}

TEST (InstrumentView, LidCyclesByButtonAndDoubleClickButNotOnTheMicrophone)
{
    ViewFixture f;
    test::Mouse mouse (*f.view);
    f.piano.set ("lid", 0.0f);
    const auto button = f.view->getLidButtonArea().getCentre();
    // From state 0 three clicks go through 1 and 2 and wrap back to 0, each with a gesture of its
    // own.
    for (const int expected : { 1, 2, 0 })
    {
        mouse.click (button);
        EXPECT_EQ (f.view->lidState(), expected);
    }
    EXPECT_EQ (f.count (f.gestures.begun, "lid"), 3);
    EXPECT_EQ (f.count (f.gestures.ended, "lid"), 3);

    // Ten pixels from the centre is within the microphone's grab radius, so the lid must stay at
    // 0. The handler is called directly, without a press before it that could start a drag.
    f.view->mouseDoubleClick (mouse.event (f.view->microphoneCentre().translated (10.0f, 0.0f), false, 2));
    EXPECT_EQ (f.view->lidState(), 0);
    const auto area = f.view->getInstrumentArea();
    f.view->mouseDoubleClick (mouse.event ({ area.getRight() - 40.0f, area.getY() + 20.0f }, false, 2));
    EXPECT_EQ (f.view->lidState(), 1);
    f.view->mouseDoubleClick (mouse.event (f.keyPoint (60), false, 2));
    EXPECT_EQ (f.view->lidState(), 1) << "the keyboard is outside the instrument area";
}

TEST (InstrumentView, DrawnOpennessMovesSevenHundredthsPerTick)
{
    struct Case
    {
        float lid;
        int ticks;
        float target;
    };
    // At 0.07 a tick, 1.0 needs 15 ticks (14 reach 0.98) and 0.55 needs 8 (7 reach 0.49). The last
    // step is cut short to land exactly on the target.
    for (const auto [lid, ticks, target] : { Case { 2.0f, 15, 1.0f }, Case { 1.0f, 8, 0.55f } })
    {
        ViewFixture f;
        f.piano.set ("lid", 0.0f);
        f.view->refresh (true);
        ASSERT_EQ (f.view->getOpenness(), 0.0f);
        f.piano.set ("lid", lid);
        // Runs one tick fewer than needed, so each pass must still be short of the target; the
        // refresh after the loop arrives.
        for (int i = 1; i < ticks; ++i)
        {
            f.view->refresh (false);
            EXPECT_LT (f.view->getOpenness(), target) << "tick " << i;
        }
        f.view->refresh (false);
        EXPECT_EQ (f.view->getOpenness(), target);
        f.piano.set ("lid", 0.0f);
        f.view->refresh (true);
        EXPECT_EQ (f.view->getOpenness(), 0.0f) << "an immediate refresh jumps";
    }
}

TEST (InstrumentView, StrikesGlowAndKeysSinkInTheDrawing)
{
    for (const float model : { 0.0f, 1.0f, 2.0f })
    {
        ViewFixture f (model);
        f.piano.set ("lid", 2.0f);
        f.piano.processor.getKeyboardState().noteOn (1, 60, 0.9f);
        f.piano.processor.getKeyboardState().noteOn (1, 64, 0.9f);
        f.piano.render (8); // well over the engine's 20 ms publication period
        f.view->refresh (true);
        EXPECT_GT (f.view->getStringGlow (60), 0.3f) << "model " << model;
        // The unstruck neighbour must be exactly zero, so glow does not spill from one key to the
        // next.
        EXPECT_EQ (f.view->getStringGlow (61), 0.0f);

        const auto image = test::render (*f.view);
        EXPECT_TRUE (nq::test::saveSnapshot (image, "instrument-view-" + juce::String ((int)model)));
        // Key 64 is held, while 65 and 66 were never struck and show a white and a black key at
        // rest.
        const auto sunk = f.view->getKeyBounds (64).getCentre().toInt();
        const auto resting = f.view->getKeyBounds (65).getCentre().translated (0.0f, 20.0f).toInt();
        const auto black = f.view->getKeyBounds (66).getCentre().toInt();
        EXPECT_GT (image.getPixelAt (resting.x, resting.y).getBrightness(), 0.85f);
        EXPECT_LT (image.getPixelAt (black.x, black.y).getBrightness(), 0.35f) << "ebony with its gloss";
        EXPECT_NE (image.getPixelAt (sunk.x, sunk.y), image.getPixelAt (resting.x, resting.y))
            << "a held key is drawn down";
        f.piano.processor.getKeyboardState().allNotesOff (1);
    }
}

TEST (InstrumentView, TooltipsNameTheKeyWithSharpsAndOctaves)
{
    ASSERT_TRUE (nq::test::xDisplayAvailable());
    ViewFixture f;
    // Declared after the fixture, so the window goes first, while the view, which it shows but
    // does not own, is still alive.
    juce::Component window;
    window.setBounds (0, 0, 828, 410);
    window.addAndMakeVisible (*f.view);
    window.addToDesktop (0);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto at = window.localPointToGlobal (f.view->getKeyBounds (61).getCentre());
    source.setScreenPosition (at);
    // The tooltip depends on where the pointer is, so its arrival is checked first. One pixel of
    // slack covers the rounding to whole pixels.
    ASSERT_LE (f.view->getMouseXYRelative().toFloat().getDistanceFrom (f.view->getKeyBounds (61).getCentre()), 1.0f)
        << "the pointer is over the key";
    EXPECT_TRUE (f.view->getTooltip().startsWith ("C#3: ")) << f.view->getTooltip(); // middle C is C3, as in every view
    window.removeFromDesktop();
}
