/*
 * Tests the marker strip with mouse gestures over working services for markers, play position and
 * tempo. A gesture goes to the track, the track calls the services, and their notification comes
 * back to it later, so settle() has to run before the next step relies on the refreshed strip.
 * Results are read from the services, the names of the undo steps and the messages collected in
 * errors. Menus are answered by a ScopedMenuHandler and the rename window by closeNameWindow(), so
 * no test waits for a person.
 */
#include "nq/plugins/ui/Theme.h"
#include "nq/ui/arrange/MarkerTrack.h"
#include "nq/ui/window/MenuSeam.h"

#include "MapsTestSupport.h"
#include "MouseGestures.h"
#include "ServicesFixture.h"
#include "nq/test/Snapshots.h"

#include "nq/test/WaitUntil.h"

namespace
{
namespace theme = nq::plugins::ui::theme;
using nq::test::PeerMouse;

/** The x of a time at 40 px a second from time 0; y 10 is the strip's middle. */
juce::Point<int> markerPoint (double seconds) { return { 220 + (int)(seconds * 40.0), 10 }; }

/** A marker track 620 x 20 px in a window of its own over real services at 120 BPM in 4/4,
    40 px a second from time 0 with snapping to beats (half a second); errors are collected. */
class MarkerTrackTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the services below are built on its projectService.
        ServicesTest::SetUp();
        transport = std::make_unique<nq::services::TransportService> (*projectService);
        timeline = std::make_unique<nq::services::TimelineService> (*projectService);
        markers = std::make_unique<nq::services::MarkerService> (*projectService);
        timeline->setTempoBpm (120.0);
        track = std::make_unique<nq::ui::MarkerTrack> (*markers, *transport, *timeline);
        track->setSize (620, 20);
        track->onError = [this] (const juce::String& message) { errors.add (message); };
        window = std::make_unique<nq::test::MapsWindow> (*track);
        mouse = std::make_unique<PeerMouse> (*track);
    }

    void TearDown() override
    {
        // A test that stopped early may have left its rename window open; it would stay modal and
        // take the input of the next test.
        closeNameWindow (0);
        // Taken down in the reverse of the build order: the mouse and the window use the track,
        // and the track uses the services. A test may have reset some of these already, which does
        // no harm.
        mouse.reset();
        window.reset();
        track.reset();
        markers.reset();
        timeline.reset();
        transport.reset();
        ServicesTest::TearDown();
    }

    // Adds a marker and returns its id, or an empty string after a recorded failure. EXPECT is
    // used because ASSERT cannot leave a function that returns a value. Without a name the service
    // numbers the marker, as in "Marker 1".
    juce::String add (double seconds, const juce::String& name = {})
    {
        auto id = markers->addMarker (seconds, name);
        EXPECT_TRUE (id) << nq::test::messageOf (id);
        settle();
        return id.value_or (juce::String());
    }

    /** Lets the service's notification reach the track. */
    static void settle() { nq::test::deliverPendingMessages(); }

    // Replaces the settings as a whole: a call that gives just the snap flag also puts the view
    // back to 40 px/s from time 0.
    void setSnap (bool snap, double pixelsPerSecond = 40.0, double startSeconds = 0.0)
    {
        nq::ui::LaneSettings settings;
        settings.snapEnabled = snap;
        settings.mapping.pixelsPerSecond = pixelsPerSecond;
        settings.mapping.startSeconds = startSeconds;
        track->setSettings (settings);
    }

    // Returns the undo steps added after the list in before was taken. It cuts as many names off
    // the front as before holds, so it relies on the history having only grown: with two names
    // before and three now, the third is left.
    juce::StringArray stepsSince (const juce::StringArray& before) const
    {
        auto now = undoNames();
        now.removeRange (0, before.size());
        return now;
    }

    // Null when nothing is modal or when the modal component is no alert window.
    static juce::AlertWindow* nameWindow()
    {
        return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    }

    /** Answers the open rename window (1 OK, 0 Cancel) and waits until it is gone. */
    static void closeNameWindow (int result, const juce::String& text = {}, bool setText = false)
    {
        // Without an open window there is nothing to do, which lets TearDown() call this after
        // every test.
        auto* window = nameWindow();
        if (window == nullptr)
            return;
        if (setText)
            window->getTextEditor ("name")->setText (text);
        // The answer is handled later, from the message loop. Hence the wait until the window is
        // gone, and then settle() for the change the answer caused.
        window->exitModalState (result);
        ASSERT_TRUE (nq::test::waitUntil ([] { return nameWindow() == nullptr; }));
        settle();
    }

    std::unique_ptr<nq::services::TransportService> transport;
    std::unique_ptr<nq::services::TimelineService> timeline;
    std::unique_ptr<nq::services::MarkerService> markers;
    std::unique_ptr<nq::ui::MarkerTrack> track;
    std::unique_ptr<nq::test::MapsWindow> window;
    std::unique_ptr<PeerMouse> mouse;
    // Messages add up over a whole test, so a test that checks several cases clears the list
    // itself.
    juce::StringArray errors;
};

TEST_F (MarkerTrackTest, MovingThreePixelsIsAClickThatJumpsAndFourPixelsMoveTheMarker)
{
    struct Case
    {
        int dx, dy;
        bool isClick;
        double markerStart;
    };

    // Without snapping every pixel is a fortieth of a second.
    const Case cases[] = {
        { 0, 0, true, 2.0 },  { 3, 0, true, 2.0 },   { -3, 0, true, 2.0 },  { 0, 3, true, 2.0 },
        { 4, 0, false, 2.1 }, { -4, 0, false, 1.9 }, { 40, 0, false, 3.0 }, { 3, 3, false, 2.075 },
    };

    // The distance counts in a straight line: 3 px each way is about 4.2 px and already a drag,
    // though neither direction alone would be. The marker then moves by the horizontal part, 3 /
    // 40 = 0.075 s.
    setSnap (false);
    const auto id = add (2.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dx) + ", " + juce::String (c.dy));
        ASSERT_TRUE (markers->moveMarker (id, 2.0));
        // 7 s is away from the marker in each case, so a jump shows as 2 and a drag leaves 7.
        transport->setPositionSeconds (7.0);
        settle();
        // Taken after the marker was put back, so that move does not count among the steps of the
        // gesture.
        const auto before = undoNames();

        mouse->drag (markerPoint (2.0), markerPoint (2.0) + juce::Point<int> (c.dx, c.dy));
        settle();

        EXPECT_NEAR (transport->getPositionSeconds(), c.isClick ? 2.0 : 7.0, 1.0e-6);
        EXPECT_NEAR (markers->getMarkers()[0].start, c.markerStart, 1.0e-6);
        EXPECT_EQ (stepsSince (before), c.isClick ? juce::StringArray() : juce::StringArray ("Move marker"));
    }
    EXPECT_TRUE (errors.isEmpty());
}

TEST_F (MarkerTrackTest, ShiftMovesAMarkerFreelyWhileSnapping)
{
    const auto id = add (2.0);

    // 46 px right of 2 s is 3.15 s, which snaps to the beat at 3 s.
    for (const auto& [keys, expected] :
         { std::pair { 0, 3.0 }, std::pair { (int)juce::ModifierKeys::shiftModifier, 3.15 } })
    {
        SCOPED_TRACE (keys);
        ASSERT_TRUE (markers->moveMarker (id, 2.0));
        settle();
        // Shift is held for the whole drag in the second case; the marker then stays at 2 + 46 /
        // 40 s, off the half-second grid.
        mouse->drag (markerPoint (2.0), markerPoint (2.0) + juce::Point<int> (46, 0), keys);
        settle();
        EXPECT_NEAR (markers->getMarkers()[0].start, expected, 1.0e-6);
    }
}

TEST_F (MarkerTrackTest, AClickPicksTheLaterOfOverlappingMarkersAndNothingBesideThem)
{
    add (2.0);
    add (3.0);

    struct Case
    {
        int x;
        double position; // 7: the play position stays
    };

    // The first marker reaches from x 297 to 409, the second from 337 to 449.
    const Case cases[] = { { 345, 3.0 }, { 320, 2.0 }, { 297, 2.0 }, { 296, 7.0 },
                           { 449, 3.0 }, { 450, 7.0 }, { 100, 7.0 } };

    // A marker can be hit from 3 px left of its line, x 300 for 2 s, to 109 px right of it. The
    // cases test both sides of the outer edges, and x 345, which lies in both markers, goes to the
    // later one.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        transport->setPositionSeconds (7.0);
        mouse->click ({ c.x, 10 });
        EXPECT_NEAR (transport->getPositionSeconds(), c.position, 1.0e-6);
    }
}

TEST_F (MarkerTrackTest, ADoubleClickAddsANumberedMarkerOnTheGridAndTheButtonOneAtThePlayPosition)
{
    add (2.0);
    auto before = undoNames();

    // Lands on free space and snaps 5.1 s to the beat at 5.
    mouse->doubleClick (markerPoint (5.1));
    settle();
    transport->setPositionSeconds (6.37);
    // x 206 is the button in the header column, left of the lanes. It takes the play position as
    // it is, so 6.37 s is not snapped.
    mouse->click ({ 206, 10 });
    settle();

    const auto list = markers->getMarkers();
    ASSERT_EQ (list.size(), 3);
    EXPECT_EQ (list[1].name, "Marker 2");
    EXPECT_NEAR (list[1].start, 5.0, 1.0e-6);
    EXPECT_EQ (list[2].name, "Marker 3");
    EXPECT_NEAR (list[2].start, 6.37, 1.0e-6);
    EXPECT_EQ (stepsSince (before), juce::StringArray ({ "Add marker", "Add marker" }));

    // Without a project the refusal is passed on.
    closeProject();
    settle();
    // The strip still takes the gesture; the service's refusal arrives through onError and no
    // marker is added.
    mouse->doubleClick (markerPoint (9.2));
    EXPECT_EQ (errors, juce::StringArray ("No project is open."));
}

TEST_F (MarkerTrackTest, TheMarkerMenuJumpsLoopsTheSectionAndDeletes)
{
    const auto verse = add (2.0, "Verse");
    add (6.0, "Chorus");

    // The handler reads answer and writes header by reference, so each click below can choose
    // another item. Both are declared before it and therefore outlive it.
    juce::String answer, header;
    const nq::ui::ScopedMenuHandler menus (
        [&] (juce::PopupMenu menu, const juce::PopupMenu::Options&, nq::ui::MenuReply reply)
        {
            // Stays 0, the reply for a menu closed without a choice, when no item has the wanted
            // text. The answer "dismissed" uses this.
            int chosen = 0;
            for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
            {
                if (items.getItem().isSectionHeader)
                    header = items.getItem().text;
                else if (items.getItem().text == answer)
                    chosen = items.getItem().itemID;
            }
            reply (chosen);
        });

    transport->setPositionSeconds (9.0);
    // Switched off first, so that looping found on later must come from the menu.
    timeline->setLooping (false);
    const auto before = undoNames();

    answer = "dismissed";
    mouse->click (markerPoint (2.0), PeerMouse::right);
    EXPECT_EQ (header, "Verse");
    EXPECT_NEAR (transport->getPositionSeconds(), 9.0, 1.0e-6) << "a right-click does not jump";

    answer = "Jump here";
    mouse->click (markerPoint (2.0), PeerMouse::right);
    EXPECT_NEAR (transport->getPositionSeconds(), 2.0, 1.0e-6);

    // The section runs from the clicked marker at 2 s to the next one at 6 s.
    answer = "Loop this section (up to the next marker)";
    mouse->click (markerPoint (2.0), PeerMouse::right);
    EXPECT_TRUE (timeline->isLooping());
    EXPECT_NEAR (timeline->getLoopRange().start, 2.0, 1.0e-6);
    EXPECT_NEAR (timeline->getLoopRange().end, 6.0, 1.0e-6);
    EXPECT_EQ (stepsSince (before), juce::StringArray()) << "jumping and looping are no undo steps";

    answer = "Delete";
    mouse->click (markerPoint (2.0), PeerMouse::right);
    settle();
    EXPECT_EQ (markers->findMarker (verse), nullptr);
    EXPECT_EQ (markers->getMarkers().size(), 1);
    EXPECT_EQ (stepsSince (before), juce::StringArray ("Delete marker"));
    EXPECT_TRUE (errors.isEmpty());
}

TEST_F (MarkerTrackTest, RenamingAsksForTheNameAndAnEmptyNameIsRefused)
{
    add (2.0);
    const nq::ui::ScopedMenuHandler menus (
        [] (juce::PopupMenu menu, const juce::PopupMenu::Options&, nq::ui::MenuReply reply)
        {
            for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
                if (items.getItem().text == "Rename...")
                    return reply (items.getItem().itemID);
            reply (0);
        });
    const auto before = undoNames();

    // On an existing marker a double-click opens the rename window; on free space it adds a marker
    // instead.
    mouse->doubleClick (markerPoint (2.0));
    auto* asked = nameWindow();
    ASSERT_NE (asked, nullptr);
    EXPECT_EQ (asked->getName(), "Rename marker");
    ASSERT_NE (asked->getTextEditor ("name"), nullptr);
    EXPECT_EQ (asked->getTextEditorContents ("name"), "Marker 1");
    closeNameWindow (1, "Chorus", true);
    EXPECT_EQ (markers->getMarkers()[0].name, "Chorus");
    EXPECT_EQ (stepsSince (before), juce::StringArray ("Rename marker"));

    struct Case
    {
        const char* text;
        int result;
        juce::StringArray errors;
    };
    // Both cases must keep "Chorus", but for different reasons: OK with an empty text is refused
    // with a message, while Cancel drops a valid name silently.
    const Case cases[] = {
        { "", 1, { "The marker needs a name." } }, { "Bridge", 0, {} }, // cancelled
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        errors.clear();
        // The right-click opens the menu, the handler above picks "Rename..." at once, and the
        // window is open when the click returns.
        mouse->click (markerPoint (2.0), PeerMouse::right);
        ASSERT_NE (nameWindow(), nullptr);
        closeNameWindow (c.result, c.text, true);
        EXPECT_EQ (markers->getMarkers()[0].name, "Chorus");
        EXPECT_EQ (errors, c.errors);
    }
    // Still the single step from the first renaming: neither the refusal nor the cancelling left
    // one behind.
    EXPECT_EQ (stepsSince (before), juce::StringArray ("Rename marker"));

    // The window outlives a track that goes away meanwhile; its OK then changes nothing.
    mouse->doubleClick (markerPoint (2.0));
    ASSERT_NE (nameWindow(), nullptr);
    // Same order as in TearDown(), but with the rename window still open, so its OK arrives when
    // the track no longer exists.
    mouse.reset();
    window.reset();
    track.reset();
    closeNameWindow (1, "Gone", true);
    EXPECT_EQ (markers->getMarkers()[0].name, "Chorus");
}

TEST_F (MarkerTrackTest, ADragKeepsItsMarkerThroughARefreshAndPassesOnAFailedMove)
{
    const auto id = add (2.0);
    add (8.0);

    // The marker is deleted between press and drag, and settle() lets the track refresh its list.
    // The drag must still hold the old marker and fail, and not move the one at 8 s that is now
    // first in the list.
    mouse->press (markerPoint (2.0));
    ASSERT_TRUE (markers->deleteMarker (id));
    settle();
    mouse->dragTo (markerPoint (3.0));
    mouse->release (markerPoint (3.0));
    EXPECT_EQ (errors, juce::StringArray ("Marker not found."));
    EXPECT_EQ (markers->getMarkers().size(), 1);

    // Without a callback the failure is dropped.
    track->onError = nullptr;
    // The marker at 8 s is the only one left, so it is the first entry.
    const auto other = markers->getMarkers()[0].id;
    mouse->press (markerPoint (8.0));
    ASSERT_TRUE (markers->deleteMarker (other));
    settle();
    mouse->dragTo (markerPoint (9.0));
    mouse->release (markerPoint (9.0));
    // The one message is the earlier failure; the second added nothing and did not crash on the
    // empty callback.
    EXPECT_EQ (errors.size(), 1);
}

TEST_F (MarkerTrackTest, PaintsFlagsAndNamesAtTwoZoomsAndNothingOverTheHeaderColumn)
{
    add (0.5, "Intro");
    add (2.0, "Verse");
    add (6.0, "Chorus");
    add (9.0, "Bridge with a name too long for its box");
    // Wider than the fixture's 620 px, so that the last marker at x 220 + 360 = 580 has room for
    // its flag and name.
    track->setSize (900, 20);

    struct Case
    {
        double pixelsPerSecond, startSeconds;
        const char* snapshot;
        int verseX;
    };
    // The x of "Verse" at 2 s follows from each mapping: 2 * 40 = 80 px from time 0, and (2 - 1) *
    // 100 = 100 px from 1 s, plus the 220 px header column.
    const Case cases[] = {
        { 40.0, 0.0, "marker-track-40pps", 220 + 80 },
        { 100.0, 1.0, "marker-track-100pps", 220 + 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.snapshot);
        setSnap (true, c.pixelsPerSecond, c.startSeconds);
        const auto image = nq::test::paintComponent (*track);
        EXPECT_TRUE (nq::test::saveSnapshot (image, c.snapshot));

        EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (c.verseX, 15), theme::accent)) << "the bar";
        EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (c.verseX + 4, 6), theme::accent)) << "the flag";

        // At 100 px a second from 1 s the intro lies at x 170, under the header column.
        for (int x = 150; x < 196; ++x)
            for (int y = 0; y < 19; ++y)
                ASSERT_TRUE (nq::test::nearlySame (image.getPixelAt (x, y), theme::backgroundPanel)) << x << ", " << y;
    }
}
} // namespace
