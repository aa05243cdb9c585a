/*
 * Sends mouse events straight to the view and checks selection, played notes, docks, parameter
 * gestures and hover text. To reach a target, a test turns the camera until the middle pixel lies
 * on it, and for microphones asserts with micAt that the aim worked before going on. The view then
 * tells a click from a drag, which decides whether a note sounds, a dock opens or a parameter
 * moves. Selection, dock and camera persist in the view between steps, so the order of steps
 * within a test matters.
 */
#include "Kit3DFixtures.h"

namespace
{
using namespace nq::drums;
using nq::drums::test::mouseAt;
using Gestures = nq::drums::test::Kit3DViewTest;

/** Counts the change gestures a parameter reports to its host. */
struct GestureWatch : juce::AudioProcessorParameter::Listener
{
    // Listens from construction to destruction, so the watched parameter must outlive the watch.
    // The parameters used here belong to the processor, which outlasts the test body even when the
    // view is destroyed early.
    explicit GestureWatch (juce::AudioProcessorParameter& watched) : parameter (watched)
    {
        parameter.addListener (this);
    }
    ~GestureWatch() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float) override {}
    // The conditional yields a reference to one of the two counters, so a start adds to begun and
    // an end adds to ended. Keeping them apart lets a test see a gesture that is still open: begun
    // 1, ended 0.
    void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended) += 1; }

    juce::AudioProcessorParameter& parameter;
    int begun = 0, ended = 0;
};

TEST_F (Gestures, ClicksSelectAndPlayPiecesWhileSmallMovesStayClicks)
{
    std::vector<std::pair<int, float>> played;
    std::vector<Piece> selected;
    view->onAudition = [&played] (int note, float velocity) { played.emplace_back (note, velocity); };
    view->onPieceSelected = [&selected] (Piece piece) { selected.push_back (piece); };

    const auto& s = shape (Piece::tom2);
    // With the eye on the drum's own axis, the middle pixel meets the head at its centre, so the
    // note played is the centre zone's.
    aim (s.centre, s.axis, 0.8f);
    // A 3-pixel wobble is still a click: it selects and plays the centre at 0.8, with Alt at 0.35.
    view->mouseDown (mouseAt (*view, middle()));
    view->mouseDrag (mouseAt (*view, middle() + juce::Point<float> (3.0f, 0.0f)));
    view->mouseUp (mouseAt (*view, middle() + juce::Point<float> (3.0f, 0.0f)));
    click (middle(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    ASSERT_EQ (played.size(), 2u);
    const int centre = findZone (Piece::tom2, Articulation::hit, 0.12f, -2.0f)->note;
    EXPECT_EQ (played[0], std::pair (centre, 0.8f));
    EXPECT_EQ (played[1], std::pair (centre, 0.35f));
    EXPECT_EQ (view->getSelected(), Piece::tom2);
    // Two entries for the same piece: the callback reports a click on a piece that is already
    // selected as well.
    EXPECT_EQ (selected, (std::vector<Piece> { Piece::tom2, Piece::tom2 }));
    // A camera set free here would mean the 3-pixel wobble had been taken for an orbit drag.
    EXPECT_FALSE (view->getCamera().isFree());

    // A double-click selects and flies to the close-up without playing.
    view->mouseDoubleClick (mouseAt (*view, middle()));
    EXPECT_EQ (view->getCameraPreset(), ui3d::Kit3DView::CameraPreset::detail);
    // Still two notes, the ones from the clicks above: the double-click added none.
    EXPECT_EQ (played.size(), 2u);
}

TEST_F (Gestures, EmptySpaceTogglesTheRoomDockAndMicrophonesOpenTheirOwn)
{
    // Found once and reused for the three clicks, which holds as long as nothing moves the camera
    // between them.
    const auto empty = emptyPoint();
    click (empty, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (view->getDock().getTarget(), -1) << "a right click on empty space does nothing";
    click (empty);
    EXPECT_EQ (view->getDock().getTarget(), 1000);
    ASSERT_NE (view->getDock().getPanel(), nullptr);
    // The panel is 300 wide and ends 10 pixels short of the right edge, 44 below the top. Its
    // height is 30 per row plus 44, so six rows give 224, which fits into the view's 400.
    EXPECT_EQ (view->getDock().getPanel()->getBounds(), juce::Rectangle<int> (1000 - 310, 44, 300, 6 * 30 + 44));
    EXPECT_EQ (view->browser.getCategory(), 3);
    click (empty);
    EXPECT_EQ (view->getDock().getTarget(), -1);
    EXPECT_EQ (view->getDock().getPanel(), nullptr);

    // Each microphone opens its dock; the extra kick and snare microphones select their piece.
    struct Row
    {
        // slot is the microphone clicked and stored is the dock target it leads to. They differ
        // for the second of a pair: 15 opens 14 and 17 opens 16, so both overheads, and both room
        // microphones, share one dock.
        int slot, stored, category;
        std::optional<Piece> selects;
    };
    view->setSelected (Piece::ride);
    for (const Row row : { Row { 12, 12, 1, Piece::kick }, Row { 13, 13, 1, Piece::snare }, Row { 15, 14, 2, {} },
                           Row { 17, 16, 3, {} }, Row { 6, 6, 1, Piece::hihat }, Row { 2, 2, 1, Piece::tom1 } })
    {
        SCOPED_TRACE (row.slot);
        // Starting from the ride makes a change of selection visible. Rows without a piece must
        // leave the ride selected, which value_or checks below.
        view->setSelected (Piece::ride);
        const auto at = view->getMicPosition (row.slot);
        ASSERT_TRUE (at);
        // Look straight at the microphone so nothing else lies in front of it.
        const auto pose = view->micPose (row.slot);
        aim (pose.position + 0.05f * pose.direction, pose.direction + ui3d::Vec3 { 0.0f, 0.3f, 0.0f }, 0.5f);
        ASSERT_EQ (view->micAt (middle()), row.slot);
        click (middle());
        EXPECT_EQ (view->getDock().getTarget(), row.stored);
        EXPECT_EQ (view->browser.getCategory(), row.category);
        EXPECT_EQ (view->getSelected(), row.selects.value_or (Piece::ride));
    }
    // A tom's close microphone dock edits its own type, distance, position, channel level and the shared bleed.
    auto* dock = view->getDock().getPanel();
    // Depends on the last row of the loop: slot 2 was clicked last, so its dock is the one still
    // open. Reordering the rows would change what is counted here.
    ASSERT_NE (dock, nullptr);
    EXPECT_EQ (dock->getHeight(), 5 * 30 + 44);
    int combos = 0, sliders = 0;
    for (auto* child : dock->getChildren())
    {
        // The comparison binds tighter than the addition, so a visible child of the right type
        // adds 1 and anything else 0. Labels and hidden controls are left out of the count.
        combos += dynamic_cast<juce::ComboBox*> (child) != nullptr && child->isVisible();
        sliders += dynamic_cast<juce::Slider*> (child) != nullptr && child->isVisible();
    }
    EXPECT_EQ (combos + sliders, 5);
    EXPECT_GE (combos, 1) << "the microphone type is a choice";

    // A piece click closes the dock.
    const auto& s = shape (Piece::snare);
    aim (s.centre, s.axis, 0.8f);
    click (middle());
    EXPECT_EQ (view->getDock().getPanel(), nullptr);
    EXPECT_EQ (view->getDock().getTarget(), -1);
}

TEST_F (Gestures, TheDockKeepsToTheViewsHeight)
{
    view->setSize (1000, 200);
    view->openDock (1000);
    ASSERT_NE (view->getDock().getPanel(), nullptr);
    // The six rows want 224 pixels, but a view 200 high leaves 200 - 44 - 10 = 146, so the panel
    // is cut to that.
    EXPECT_EQ (view->getDock().getPanel()->getHeight(), 146);
    view->openDock (14);
    EXPECT_EQ (view->getDock().getTarget(), 14);
    view->setSize (800, 600);
    // Opening the target that is already open keeps it open, unlike a second click on empty space,
    // which closes the room dock. With 600 pixels of height the panel gets its full 5 * 30 + 44 =
    // 194.
    view->openDock (14);
    EXPECT_EQ (view->getDock().getPanel()->getBounds(), juce::Rectangle<int> (800 - 310, 44, 300, 194));
    view->setSize (900, 600);
    // No openDock call comes between the resize and this check: the open panel has to follow the
    // right edge by itself, from 490 to 590.
    EXPECT_EQ (view->getDock().getPanel()->getX(), 900 - 310);
    view->openDock (-1);
    EXPECT_EQ (view->getDock().getPanel(), nullptr);
}

TEST_F (Gestures, DraggingAMicrophoneMovesItsParameterInOneGesture)
{
    auto* distance = view->micDragParameter (16);
    ASSERT_NE (distance, nullptr);
    // A known start makes the drag predictable: 110 of 220 pixels adds 0.5 and gives 0.8, while
    // 220 pixels would give 1.3 and is held at 1.
    distance->setValueNotifyingHost (0.3f);
    GestureWatch watch (*distance);
    const auto pose = view->micPose (16);
    aim (pose.position + 0.05f * pose.direction, { 0.0f, 0.5f, -1.0f }, 0.6f);
    ASSERT_EQ (view->micAt (middle()), 16);

    // 220 pixels up is the whole range; the value stays within 0..1.
    view->mouseDown (mouseAt (*view, middle()));
    view->mouseDrag (mouseAt (*view, middle() + juce::Point<float> (0.0f, -110.0f)));
    EXPECT_NEAR (distance->getValue(), 0.8f, 1e-4f);
    view->mouseDrag (mouseAt (*view, middle() + juce::Point<float> (0.0f, -220.0f)));
    EXPECT_FLOAT_EQ (distance->getValue(), 1.0f);
    // Two drag events have arrived by now, yet the host must see a single gesture that stays open
    // until the button is released.
    EXPECT_EQ (watch.begun, 1);
    EXPECT_EQ (watch.ended, 0);
    view->mouseUp (mouseAt (*view, middle() + juce::Point<float> (0.0f, -220.0f)));
    EXPECT_EQ (watch.ended, 1);
    EXPECT_EQ (view->getDock().getTarget(), -1) << "a drag opens no dock";
}

TEST_F (Gestures, ClosingTheViewInAMicrophoneDragEndsTheGesture)
{
    auto* distance = view->micDragParameter (static_cast<int> (Piece::snare));
    ASSERT_NE (distance, nullptr);
    GestureWatch watch (*distance);
    const auto pose = view->micPose (static_cast<int> (Piece::snare));
    aim (pose.position + 0.05f * pose.direction, pose.direction + ui3d::Vec3 { 0.0f, 0.3f, 0.0f }, 0.5f);
    ASSERT_EQ (view->micAt (middle()), static_cast<int> (Piece::snare));
    view->mouseDown (mouseAt (*view, middle()));
    view->mouseDrag (mouseAt (*view, middle() + juce::Point<float> (0.0f, -30.0f)));
    ASSERT_EQ (watch.begun, 1);
    // Destroys the view with the button still down. Without an end sent from there, the host would
    // go on believing the parameter is being held. The fixture's later reset of the empty pointer
    // does nothing.
    view.reset();
    EXPECT_EQ (watch.ended, 1);
}

TEST_F (Gestures, HoverNamesTheMicrophoneOrTheZoneUnderThePointer)
{
    const auto pose = view->micPose (14);
    aim (pose.position + 0.05f * pose.direction, { 0.2f, 0.3f, -1.0f }, 0.7f);
    ASSERT_EQ (view->micAt (middle()), 14);
    view->mouseMove (mouseAt (*view, middle(), {}));
    EXPECT_EQ (view->getPointer().getHoverMic(), 14);
    EXPECT_EQ (view->getTooltip(), "Overheads: click to set up, drag up or down to move it");

    // Onto empty space: the microphone's text goes.
    const auto empty = emptyPoint();
    view->mouseMove (mouseAt (*view, empty, {}));
    EXPECT_EQ (view->getPointer().getHoverMic(), -1);
    EXPECT_TRUE (view->getTooltip().isEmpty());

    // From a microphone onto a piece: the piece's zone text.
    view->mouseMove (mouseAt (*view, middle(), {}));
    const auto& s = shape (Piece::kick);
    // Aims at the shell halfway down the kick's depth, from almost straight above. Only the camera
    // turns: the pointer stays on the same pixel, so the next move has to look up again what lies
    // under it.
    aim (s.centre - (0.5f * s.depth) * s.axis, { 0.1f, 1.0f, 0.2f }, 1.2f);
    ASSERT_LT (view->micAt (middle()), 0);
    view->mouseMove (mouseAt (*view, middle(), {}));
    EXPECT_EQ (view->getPointer().getHoverPiece(), Piece::kick);
    EXPECT_TRUE (view->getTooltip().startsWith ("Kick: ")) << view->getTooltip();
    // Compares the text with the hover note the pointer reports, so the two cannot drift apart and
    // no note number is fixed here.
    EXPECT_TRUE (view->getTooltip().contains ("(note " + juce::String (view->getPointer().getHoverNote()) + ")"));
    view->mouseExit (mouseAt (*view, middle(), {}));
    EXPECT_FALSE (view->getPointer().getHoverPiece());
}
} // namespace
