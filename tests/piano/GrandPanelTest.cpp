/*
 * Plays the part of the 3D view for a GrandPanel: scene points are projected to the screen, turned
 * back into control ids by a ray, and handed to the panel's control callbacks with made-up mouse
 * events. The fixture holds one prepared piano, one panel and the state of one simulated press.
 * Outcomes are read from parameters, from logged notes and gestures, or from the panel and its
 * view. No timer runs the panel here, so a test calls refresh itself before it expects the scene,
 * the camera or a button's text to follow a parameter. The language test stands apart and makes
 * its own piano.
 */
#include "GrandSceneProbe.h"
#include "PianoViewSupport.h"

#include "nq/piano/ui/GrandPanel.h"

#include "../ui3d/SceneViewTestSupport.h"

#include <map>

using namespace nq::piano;
using namespace nq::piano::ui3d;
namespace kit = nq::plugins::ui3d;

// JUCE's factory function, which a plug-in defines; the caller owns the processor it returns. The
// German test below makes its piano with it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
/** A studio panel over a prepared piano; its scene view has failed (no 3D here), so the tests call its
    picking and refresh directly, as the view would. */
class GrandPanelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The size has to be set before any point is projected, because screen positions depend on
        // it. The width of 900 comes back in the expected bounds of the dock, so the two must
        // change together.
        panel = std::make_unique<GrandPanel> (piano.processor);
        panel->setSize (900, 440);
        panel->showView (GrandScene::View::Keyboard, false);
    }

    juce::Point<float> onScreen (Vec3 point)
    {
        juce::Point<float> at;
        // A point that cannot be projected fails the test without stopping it; the caller then
        // goes on with whatever is in the point, which starts at 0, 0.
        EXPECT_TRUE (panel->getView().project (point, at));
        return at;
    }

    /** Where the white key's surface lies at a fraction of its length, 0 at the back. */
    juce::Point<float> onKey (int key, float along)
    {
        const auto& scene = panel->getScene();
        const auto& place = probe (scene).keys[(std::size_t)key];
        // A black key has its own length and lies 0.011 higher, so the aimed point is on its top
        // and not on the white keys beside it. Halfway along a black key is 0.0475 in front of
        // keyBackZ.
        const float depth = place.black ? 0.095f : probe (scene).whiteKeyLength;
        return onScreen ({ place.keyX, probe (scene).keyTop + (place.black ? 0.011f : 0.0f),
                           probe (scene).keyBackZ + along * depth });
    }

    // The flag says whether the pointer has moved since the press; a press has not.
    juce::MouseEvent at (juce::Point<float> p) { return mouse.event (p, false, 1); }

    // Picks with the camera as it is now, so a point projected before a change of view must not be
    // used after it.
    int idAt (juce::Point<float> p) { return panel->controlAt (panel->getView().rayAt (p)); }

    // Keeps the id found at the press. drag() and release() address that control even when the
    // pointer has left it, which the glissando and the microphone drag depend on.
    void press (juce::Point<float> p)
    {
        pressed = idAt (p);
        mouse.down = p;
        panel->controlPressed (pressed, at (p));
    }
    void drag (juce::Point<float> p) { panel->controlDragged (pressed, mouse.event (p, true, 1)); }
    // Counts as moved only if it ends somewhere other than the press, so press and release at one
    // point make a click.
    void release (juce::Point<float> p) { panel->controlReleased (pressed, mouse.event (p, p != mouse.down, 1)); }

    // The lid's step: 0 closed, 1 half open, 2 open.
    int lid() { return juce::roundToInt (piano.plain ("lid")); }

    // The order of these members matters. The setting is in force before SetUp makes the panel,
    // and as members are destroyed in reverse, the panel goes before the piano it works on.
    kit::test::ScopedUi3dSetting noGl { "0" };
    test::PreparedPiano piano;
    std::unique_ptr<GrandPanel> panel;
    juce::Component dummy;
    test::Mouse mouse { dummy };
    // No control until the first press().
    int pressed = -1;
};
} // namespace

TEST_F (GrandPanelTest, KeysPlayLouderNearerThePlayer)
{
    test::KeyLog log (piano.processor.getKeyboardState());
    struct Case
    {
        int key;
        float along, velocity;
    };
    // The expected values fit 0.3 + 0.65 * fraction: 0.5 gives 0.625, 0.995 gives about 0.947 and
    // 0.005 about 0.303, both within the tolerance of 0.01. Key 40 is black and checks that the
    // fraction is taken over its own length.
    for (const auto& c : { Case { 39, 0.995f, 0.95f }, Case { 39, 0.005f, 0.3f }, Case { 40, 0.5f, 0.625f } })
    {
        // The log collects over the whole test, so each case starts it afresh and can index from
        // 0.
        log.events.clear();
        const auto p = onKey (c.key, c.along);
        EXPECT_EQ (idAt (p), c.key);
        press (p);
        release (p);
        ASSERT_EQ (log.events.size(), 2u);
        EXPECT_TRUE (log.events[0].on);
        // Keys count from 0 and MIDI notes from 21, so key 39 is note 60.
        EXPECT_EQ (log.events[0].note, c.key + 21);
        EXPECT_NEAR (log.events[0].velocity, c.velocity, 0.01f) << c.along;
        EXPECT_FALSE (log.events[1].on);
        // The note-off has a fixed velocity of 0.5, wherever on the key the press was.
        EXPECT_NEAR (log.events[1].velocity, 0.5f, 0.01f);
    }

    // A pressed key whose ray no longer meets a key still sounds, at the middle velocity.
    log.events.clear();
    // The id is passed in directly because no key lies under this point. 0.625 is what the
    // fraction 0.5 gives, and 0.5 is also the velocity of a scene hit that found nothing.
    panel->controlPressed (60, at ({ 2.0f, 2.0f }));
    ASSERT_EQ (log.events.size(), 1u);
    EXPECT_NEAR (log.events[0].velocity, 0.625f, 0.01f);
    panel->releaseKey();
    panel->releaseKey();
    EXPECT_EQ (log.events.size(), 2u) << "a release without a playing key sends nothing";
}

TEST_F (GrandPanelTest, GlissandoEndsEachKeyAndKeepsTheLastOffTheKeyboard)
{
    test::KeyLog log (piano.processor.getKeyboardState());
    press (onKey (41, 0.6f));
    drag (onKey (43, 0.6f));
    // The keys passed over between two drag events, 42 and 44, stay silent; only the key under the
    // pointer at an event is played.
    drag (onKey (45, 0.6f));
    drag ({ 3.0f, 3.0f });
    // Two whole notes and the start of a third. Each note-off comes before the next note-on, so
    // two keys of one glissando never overlap.
    ASSERT_EQ (log.events.size(), 5u);
    const std::pair<bool, int> expected[] { { true, 62 }, { false, 62 }, { true, 64 }, { false, 64 }, { true, 66 } };
    for (std::size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (log.events[i].on, expected[i].first) << i;
        EXPECT_EQ (log.events[i].note, expected[i].second) << i;
        if (!log.events[i].on)
        {
            EXPECT_NEAR (log.events[i].velocity, 0.5f, 0.01f);
        }
    }
    EXPECT_EQ (panel->getPlayingKey(), 45) << "off the keyboard the last key sounds on";
    release ({ 3.0f, 3.0f });
    EXPECT_FALSE (log.events.back().on);
    EXPECT_EQ (log.events.back().note, 66);
}

// A click steps the lid round, 0 to 1 and 2 back to 0. A drag moves it one step for each 45
// pixels, upwards to open, and stops at either end.
TEST_F (GrandPanelTest, LidClicksStepAndDragsSetStepsOf45Pixels)
{
    panel->showView (GrandScene::View::Overview, false);
    panel->setLid (0);
    // The forced refresh puts the lid at its closed place at once. Without it the point projected
    // below could miss the lid.
    panel->refresh (true);
    const auto& scene = panel->getScene();
    // A place on the closed lid in board coordinates: midway across the case, 0.8 back and 0.19
    // up.
    const auto lidPoint = onScreen (scene.at (0.5f * (probe (scene).caseMinX + probe (scene).caseMaxX), 0.8f, 0.19f));
    ASSERT_EQ (idAt (lidPoint), GrandPanel::lidControl);

    struct Case
    {
        int from;
        float dy;
        int to;
    };
    // Moves of 3 or 4 pixels still count as clicks although the event says the pointer moved. 200
    // pixels up from step 1 would pass the end and stops at 2; 50 pixels down from 2 is one step
    // and gives 1.
    for (const auto& c : { Case { 0, 4.0f, 1 }, Case { 2, -3.0f, 0 }, Case { 0, -45.0f, 1 }, Case { 0, -90.0f, 2 },
                           Case { 1, -200.0f, 2 }, Case { 2, 50.0f, 1 }, Case { 2, 130.0f, 0 } })
    {
        panel->setLid (c.from);
        // Cleared for each case, so the check of the selected group shows that this press or drag
        // selected it.
        panel->selectGroup (Group::None);
        // The control id is given directly, because the lid changes its step from case to case
        // while lidPoint stays where the closed lid was.
        panel->controlPressed (GrandPanel::lidControl, at (lidPoint));
        mouse.down = lidPoint;
        const auto end = lidPoint + juce::Point<float> (0.0f, c.dy);
        panel->controlDragged (GrandPanel::lidControl, mouse.event (end, true, 1));
        panel->controlReleased (GrandPanel::lidControl, mouse.event (end, true, 1));
        EXPECT_EQ (lid(), c.to) << c.from << " by " << c.dy;
        EXPECT_EQ (panel->getSelectedGroup(), Group::Action);
    }

    auto* dock = panel->getDock();
    ASSERT_NE (dock, nullptr);
    ASSERT_EQ (dock->getNumRows(), 5);
    auto* choice = dock->getRow (0).choice.get();
    ASSERT_NE (choice, nullptr);
    EXPECT_EQ (choice->getNumItems(), 3);
    EXPECT_EQ (dock->getHeight(), 25 * 5 + 40);
    // The dock is 286 wide and starts 294 from the right edge, which leaves 8 pixels beside it.
    // Its height of 165 is five rows of 25 plus 40.
    EXPECT_EQ (dock->getBounds(), juce::Rectangle<int> (900 - 294, 38, 286, 165));
    // Item ids count from 1, so id 3 is lid step 2. The synchronous notification makes the change
    // arrive before the next line reads the parameter.
    choice->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (lid(), 2) << "the dock's choice sets the lid";
    panel->refresh (false);
    EXPECT_EQ (panel->getLidButton().getButtonText(), "Lid open") << "the next tick follows the parameter";

    // Buttons count from 0 while part ids count on from 301, so button 0 is the body and
    // soundboard. The old dock and choice pointers are not used from here on; getDock() is asked
    // again.
    panel->getGroupButton (3).onClick();
    EXPECT_EQ (panel->getDock(), nullptr) << "the same group again closes the dock";
    panel->getGroupButton (0).onClick();
    ASSERT_NE (panel->getDock(), nullptr);
    EXPECT_EQ (panel->getDock()->getNumRows(), 3);
}

// Position and distance change together in one drag, so both gestures must open at the press, stay
// open during the drag and close at the release. A host then sees one continuous move of each.
TEST_F (GrandPanelTest, MicrophoneDragIsOneGestureAndTheWheelSetsTheWidth)
{
    test::GestureLog gestures (piano.processor);
    const int position = test::GestureLog::indexOf (piano.processor, "micPosition");
    const int distance = test::GestureLog::indexOf (piano.processor, "micDistance");
    const int width = test::GestureLog::indexOf (piano.processor, "width");
    panel->showView (GrandScene::View::Microphone, false);
    const auto micPoint = onScreen (probe (panel->getScene()).micCentre);
    ASSERT_EQ (idAt (micPoint), GrandPanel::microphoneControl);

    press (micPoint);
    EXPECT_EQ (gestures.begun, (std::vector<int> { position, distance }));
    const float before = piano.processor.getParameterState().getParameter ("micPosition")->getValue();
    // Only the position is required to change; a sideways drag makes no promise here about the
    // distance.
    drag (micPoint + juce::Point<float> (60.0f, 0.0f));
    EXPECT_NE (piano.processor.getParameterState().getParameter ("micPosition")->getValue(), before);
    EXPECT_TRUE (gestures.ended.empty());
    release (micPoint + juce::Point<float> (60.0f, 0.0f));
    EXPECT_EQ (gestures.ended, (std::vector<int> { position, distance }));
    EXPECT_EQ (panel->getSelectedGroup(), Group::Microphone);

    EXPECT_TRUE (panel->controlTakesWheel (GrandPanel::microphoneControl));
    EXPECT_FALSE (panel->controlTakesWheel (40));
    // The release has selected the microphone's group, so it is cleared to show that the wheel
    // selects it too.
    panel->selectGroup (Group::None);
    auto* widthParameter = piano.processor.getParameterState().getParameter ("width");
    // One wheel unit is 0.25, and the cases build on each other. From 0.7 the first gives 0.95,
    // the second is held at 1.0, two units back give 0.5, and nine more stop at 0. Another order
    // needs other numbers.
    for (const auto& [delta, expected] :
         { std::pair { 1.0f, 0.95f }, std::pair { 1.0f, 1.0f }, std::pair { -2.0f, 0.5f }, std::pair { -9.0f, 0.0f } })
    {
        panel->controlWheel (GrandPanel::microphoneControl, delta);
        EXPECT_NEAR (widthParameter->getValue(), expected, 1e-4f) << delta;
    }
    EXPECT_EQ (panel->getSelectedGroup(), Group::Microphone) << "the wheel selects the microphone's controls";
    // Each wheel call is a complete gesture of its own, also where the value is held at a limit.
    EXPECT_EQ (std::count (gestures.begun.begin(), gestures.begun.end(), width), 4);
    EXPECT_EQ (std::count (gestures.ended.begin(), gestures.ended.end(), width), 4);
}

TEST_F (GrandPanelTest, NamesAndValueTexts)
{
    // No refresh follows, because the value text is read from the parameters and not from the
    // scene.
    piano.set ("micPosition", 0.5f);
    piano.set ("micDistance", 0.35f);
    piano.set ("width", 0.7f);
    // The separator is a character outside ASCII written as its UTF-8 bytes, so the text has to go
    // through fromUTF8.
    EXPECT_EQ (panel->controlValueText (GrandPanel::microphoneControl),
               juce::String::fromUTF8 ("Position 50 %  \xc2\xb7  Distance 35 %  \xc2\xb7  Stereo width 70 %"));
    // Octaves are numbered so that note 60, key 39, is C3; the lowest key is therefore A-1 and the
    // highest C7. Ids between and beyond the known ranges have an empty name.
    const std::pair<int, const char*> names[] { { 39, "C3" },
                                                { 40, "C#3" },
                                                { 0, "A-1" },
                                                { 87, "C7" },
                                                { 200, "Lid" },
                                                { 201, "Microphone" },
                                                { 301, "Body and soundboard" },
                                                { 303, "Strings" },
                                                { 350, "" },
                                                { -1, "" },
                                                { 150, "" } };
    for (const auto& [id, name] : names)
        EXPECT_EQ (panel->controlName (id), name) << id;
    piano.set ("lid", 1.0f);
    EXPECT_EQ (panel->controlValueText (GrandPanel::lidControl), "Half open");
    // Keys and parts have no value to show, so their text says what a click does.
    EXPECT_EQ (panel->controlValueText (10), "click to play, further down = louder");
    EXPECT_EQ (panel->controlValueText (302), "click to show its controls");
}

TEST_F (GrandPanelTest, StrikesFadeOverSixTicksAndTheLidOverTwenty)
{
    piano.set ("lid", 0.0f);
    panel->refresh (true);
    EXPECT_EQ (panel->getLiveMotion().lid, 0.0f) << "a forced refresh jumps";
    piano.set ("lid", 2.0f);
    int ticks = 0;
    // The limit of 40 keeps a lid that never arrives from hanging the test. The lid must land on
    // exactly 1, since it is compared without a tolerance.
    while (panel->getLiveMotion().lid < 1.0f && ticks < 40)
    {
        panel->refresh (false);
        ++ticks;
        // From closed to open takes 20 ticks, or 0.05 each. With nothing else active, the panel is
        // already at rest on the tick that reaches 1.
        EXPECT_EQ (panel->isAnimating(), ticks < 20) << "the tick that arrives moves only with activity";
    }
    EXPECT_EQ (ticks, 20);
    EXPECT_EQ (panel->getLiveMotion().lid, 1.0f);

    piano.processor.getKeyboardState().noteOn (1, 60, 0.8f);
    // Rendering comes between the note and the refresh, so that the processor has taken up the
    // strike before the panel reads it.
    piano.render (4);
    panel->refresh (false);
    EXPECT_EQ (panel->getLiveMotion().strike[39], 1.0f);
    EXPECT_GT (panel->getLiveMotion().keyDown[39], 0.0f);
    // The key is held until after the loop, so the strike fades by itself and not because of a
    // note-off. It is still lit after five ticks and gone after the sixth.
    for (int tick = 1; tick <= 6; ++tick)
    {
        panel->refresh (false);
        const float strike = panel->getLiveMotion().strike[39];
        EXPECT_EQ (strike > 0.0f, tick < 6) << tick;
    }
    piano.processor.getKeyboardState().noteOff (1, 60, 0.5f);
}

TEST_F (GrandPanelTest, AModelChangeReturnsTheCameraHomeAMicrophoneChangeKeepsIt)
{
    auto& view = panel->getView();
    auto moved = view.getCamera();
    // A yaw and a distance set by hand, so that a camera that is kept can be told from one sent
    // home.
    moved.yaw = -0.4f;
    moved.distance = 3.0f;
    view.setCamera (moved, false);

    piano.set ("micPosition", 0.2f);
    // auto makes a copy here. The probe's own reference would follow the rebuilt scene, and the
    // comparison below would set the new centre against itself.
    const auto micBefore = probe (panel->getScene()).micCentre;
    panel->refresh (false);
    EXPECT_NE (probe (panel->getScene()).micCentre.x, micBefore.x) << "the scene is rebuilt";
    EXPECT_EQ (view.getCamera().yaw, moved.yaw);
    EXPECT_EQ (view.getCamera().distance, moved.distance);

    piano.set ("model", 2.0f);
    panel->refresh (false);
    EXPECT_EQ (panel->getScene().getState().model, ModelKind::ConcertGrand);
    // Worked out after the refresh, because the framing depends on the case of the model now
    // shown.
    const auto home = view.cameraFor (panel->getScene().getFraming (GrandScene::View::Overview));
    EXPECT_NEAR (view.getCamera().yaw, home.yaw, 1e-5f);
    EXPECT_NEAR (view.getCamera().distance, home.distance, 1e-4f);
}

TEST_F (GrandPanelTest, InsideOpensOnlyALidThatIsNotOpen)
{
    test::GestureLog gestures (piano.processor);
    for (const auto& [from, gesture] : { std::pair { 0, true }, std::pair { 1, true }, std::pair { 2, false } })
    {
        panel->setLid (from);
        // Cleared after setLid, so that only gestures begun by the view button count. A lid that
        // is already open must begin none.
        gestures.begun.clear();
        panel->getViewButton (2).onClick();
        EXPECT_EQ (lid(), 2) << from;
        EXPECT_EQ (!gestures.begun.empty(), gesture) << from;
    }
}

TEST_F (GrandPanelTest, PartsSelectTheirGroupOnAClickAndOrbitOnADrag)
{
    panel->showView (GrandScene::View::Above, false);
    piano.set ("lid", 2.0f);
    panel->refresh (true);
    // Press and release with no drag between them are a click, which selects the part's group.
    panel->controlPressed (303, at ({ 400.0f, 200.0f }));
    panel->controlReleased (303, at ({ 400.0f, 200.0f }));
    EXPECT_EQ (panel->getSelectedGroup(), Group::Strings);

    const auto before = panel->getView().getCamera();
    panel->controlPressed (301, at ({ 400.0f, 200.0f }));
    panel->controlDragged (301, mouse.event ({ 450.0f, 200.0f }, true, 1));
    panel->controlReleased (301, mouse.event ({ 450.0f, 200.0f }, true, 1));
    EXPECT_EQ (panel->getSelectedGroup(), Group::Strings) << "an orbit selects nothing";
    // 50 pixels to the right turn the camera by -0.4, or 0.008 radians a pixel.
    EXPECT_NEAR (panel->getView().getCamera().yaw, before.yaw - 0.4f, 1e-4f);
}

TEST_F (GrandPanelTest, GoingAwayEndsTheNoteAndTheMicrophoneGestures)
{
    test::KeyLog keys (piano.processor.getKeyboardState());
    test::GestureLog gestures (piano.processor);
    press (onKey (50, 0.5f));
    // Starts the microphone's gestures while the key still sounds; neither is released, so the
    // panel holds both when it goes.
    panel->controlPressed (GrandPanel::microphoneControl, at ({ 10.0f, 10.0f }));
    ASSERT_EQ (gestures.begun.size(), 2u);
    // The logs are attached to the processor, which lives on, so they still receive what the panel
    // sends while it is destroyed.
    panel.reset();
    ASSERT_EQ (keys.events.size(), 2u);
    EXPECT_FALSE (keys.events[1].on);
    EXPECT_EQ (keys.events[1].note, 71);
    EXPECT_NEAR (keys.events[1].velocity, 0.5f, 0.01f);
    // Every gesture that was begun is ended once, in the same order.
    EXPECT_EQ (gestures.ended, gestures.begun);
}

TEST (GrandPanelLanguage, TheStudioSpeaksGerman)
{
    nq::plugins::ui3d::test::ScopedUi3dSetting noGl { "0" };
    std::unique_ptr<PianoProcessor> piano (dynamic_cast<PianoProcessor*> (createPluginFilter()));
    std::map<juce::String, juce::String> english;
    // The English names must be gathered before the switch, because displayName answers in the
    // language chosen at the time.
    for (const auto group : groups)
        for (const auto& id : GrandPanel::parametersOf (group))
            english[id] = GrandPanel::ParameterDock::displayName (id);
    ASSERT_TRUE (piano->chooseLanguage (nq::plugins::i18n::Language::German).has_value());
    {
        // Made after the switch, so its texts are German from the start. The block ends the panel
        // before the language changes back.
        GrandPanel panel (*piano);
        EXPECT_EQ (panel.getViewButton (0).getButtonText(), "Gesamt");
        EXPECT_EQ (panel.getGroupButton (0).getButtonText(), "Korpus und Resonanzboden");
        EXPECT_EQ (panel.getLidButton().getButtonText(), "Deckel offen");
        EXPECT_TRUE (panel.controlValueText (GrandPanel::microphoneControl).contains ("Abstand"));
        EXPECT_TRUE (panel.controlValueText (GrandPanel::microphoneControl).contains ("Stereobreite"));
        // Every dock name has its German text ("Position" and "Hammer" read alike).
        for (const auto& [id, name] : english)
            if (id != "micPosition")
            {
                EXPECT_NE (GrandPanel::ParameterDock::displayName (id), name) << id;
            }
        panel.selectGroup (Group::Action);
        ASSERT_NE (panel.getDock(), nullptr);
        // getItemText counts from 0, so 1 is the middle choice, although its item id is 2.
        EXPECT_EQ (panel.getDock()->getRow (0).choice->getItemText (1), "Halb offen");
    }
    // displayName needs no panel, so the chosen language reaches beyond this piano. English is put
    // back for tests that compare English texts.
    ASSERT_TRUE (piano->chooseLanguage (nq::plugins::i18n::Language::English).has_value());
}

TEST_F (GrandPanelTest, DoubleClicksFrameWhatWasClicked)
{
    auto& view = panel->getView();
    const auto& scene = panel->getScene();
    struct Case
    {
        int id;
        GrandScene::View view;
    };
    for (const auto& c : { Case { GrandPanel::microphoneControl, GrandScene::View::Microphone },
                           Case { GrandPanel::lidControl, GrandScene::View::Inside },
                           Case { 302, GrandScene::View::Inside }, Case { 301, GrandScene::View::Overview } })
    {
        // Each case starts from the keyboard view, so the camera has to move to reach the expected
        // framing.
        panel->showView (GrandScene::View::Keyboard, false);
        panel->controlDoubleClicked (c.id);
        const auto expected = view.cameraFor (scene.getFraming (c.view));
        EXPECT_NEAR (view.getCamera().yaw, expected.yaw, 1e-5f) << c.id;
        EXPECT_NEAR (view.getCamera().distance, expected.distance, 1e-4f) << c.id;
    }
    panel->showView (GrandScene::View::Keyboard, false);
    const auto before = view.getCamera();
    panel->controlDoubleClicked (40);
    EXPECT_EQ (view.getCamera().yaw, before.yaw) << "a double-click on a key does nothing";
    EXPECT_EQ (view.getCamera().distance, before.distance);
    EXPECT_FALSE (panel->backgroundDoubleClicked()) << "the floor takes the view home";
}

TEST_F (GrandPanelTest, EveryKindOfPickHasARangeOfItsOwnOnTheView)
{
    const auto& ranges = panel->getView().getController().getPickRanges();
    struct Case
    {
        int id;
        const char* range; ///< nullptr: no range holds it
        juce::String name;
    };
    // The ids lie at the edges of the ranges, with the first one past an end beside them: 87 is
    // the last key and 88 belongs to no range.
    const Case cases[] = {
        { 0, "key", "A-1" },
        { 87, "key", "C7" },
        { 88, nullptr, {} },
        { GrandPanel::lidControl, "lid", "Lid" },
        { GrandPanel::microphoneControl, "microphone", "Microphone" },
        { GrandPanel::microphoneControl + 1, nullptr, {} },
        { GrandPanel::partControls + (int)Group::Hammer, "part", GrandPanel::titleOf (Group::Hammer) },
        { GrandPanel::partControls + (int)Group::Room, "part", GrandPanel::titleOf (Group::Room) },
        { GrandPanel::partControls + (int)Group::Room + 1, nullptr, {} },
    };
    for (const auto& c : cases)
    {
        // Each id is tried against all four names, so overlapping ranges would show. The null test
        // comes first in the condition, because a std::string must not be compared with a null
        // pointer.
        for (const auto* name : { "key", "lid", "microphone", "part" })
            EXPECT_EQ (ranges.contains (name, c.id), c.range != nullptr && std::string (name) == c.range)
                << c.id << " in " << name;
        EXPECT_EQ (panel->controlName (c.id), c.name) << c.id;
    }
}
