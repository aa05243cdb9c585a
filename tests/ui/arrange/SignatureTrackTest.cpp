/*
 * Drives a signature track with mouse events and checks what its tempo, time-signature and key
 * lanes write to real services. A test typically prepares points through the signature service,
 * calls settle() so that the track sees them, presses at coordinates computed from seconds and
 * BPM, and reads points and undo names back. Menus are answered by a scoped handler instead of
 * being shown, while the key chooser really opens on the desktop and has to be closed before the
 * track goes.
 */
#include "nq/plugins/ui/Theme.h"
#include "nq/ui/window/MenuSeam.h"
#include "nq/ui/arrange/SignatureTrack.h"

#include "MapsTestSupport.h"
#include "MouseGestures.h"
#include "ServicesFixture.h"
#include "nq/test/Snapshots.h"

#include "nq/test/WaitUntil.h"

namespace
{
namespace theme = nq::plugins::ui::theme;
using nq::services::ScaleKind;
using nq::test::PeerMouse;

/** Where a lane's y lies: the middle of the time-signature and key lanes. */
constexpr int signatureLaneY = 27;
constexpr int keyLaneY = 45;

/** The x of a time at 40 px a second from time 0. */
int xOfSeconds (double seconds) { return 220 + (int)(seconds * 40.0); }

/** The centre of a tempo dot, with the tempo lane's scale running from low to high. */
juce::Point<int> dotOf (double seconds, double bpm, double low = 40.0, double high = 200.0)
{
    // The scale's top lies at y 4 and its bottom at y 14. On 40 to 200, 120 BPM is halfway: 14 -
    // 80 / 160 * 10 = 9. The result is rounded to a whole pixel, so it is the place to press
    // rather than an exact tempo.
    return { xOfSeconds (seconds), juce::roundToInt (14.0 - (bpm - low) / (high - low) * 10.0) };
}

/** A signature track 620 x 54 px in a window of its own over real services at 120 BPM in 4/4,
    40 px a second from time 0 with snapping to beats (half a second). */
class SignatureTrackTest : public nq::test::ServicesTest
{
protected:
    // The order follows the dependencies: the track keeps working with both services, and the
    // window and mouse are built on the track. The final settle() delivers the notifications of
    // the set-up, so that a test starts with a track that shows 120 BPM.
    void SetUp() override
    {
        ServicesTest::SetUp();
        timeline = std::make_unique<nq::services::TimelineService> (*projectService);
        signatures = std::make_unique<nq::services::SignatureService> (*projectService);
        timeline->setTempoBpm (120.0);
        track = std::make_unique<nq::ui::SignatureTrack> (*signatures, *timeline);
        track->setSize (620, 54);
        window = std::make_unique<nq::test::MapsWindow> (*track);
        mouse = std::make_unique<PeerMouse> (*track);
        settle();
    }

    // Takes things down in the reverse order of SetUp. The chooser goes first because it is a
    // desktop window of its own, which destroying the track's window would not close.
    void TearDown() override
    {
        closeChooser();
        mouse.reset();
        window.reset();
        track.reset();
        signatures.reset();
        timeline.reset();
        ServicesTest::TearDown();
    }

    /** Lets the service's notification reach the track. */
    static void settle() { nq::test::deliverPendingMessages(); }

    static juce::CallOutBox* chooser() { return nq::test::findOnDesktop<juce::CallOutBox>(); }

    // Does nothing without a chooser. Dismissing takes effect later, hence the wait. The assertion
    // returns from this function only, so a chooser that stays open fails the test but TearDown
    // still finishes.
    static void closeChooser()
    {
        if (auto* box = chooser())
        {
            box->dismiss();
            ASSERT_TRUE (nq::test::waitUntil ([] { return chooser() == nullptr; }));
        }
    }

    /** The undo steps added since the given history. */
    juce::StringArray stepsSince (const juce::StringArray& before) const
    {
        // Cuts off as many names as there were before, which relies on new steps being appended
        // after the old ones. Take the earlier history after the preparations, or their steps are
        // counted too.
        auto now = undoNames();
        now.removeRange (0, before.size());
        return now;
    }

    juce::Array<double> tempoStarts() const
    {
        juce::Array<double> starts;
        for (const auto& point : signatures->getTempoPoints())
            starts.add (point.startSeconds);
        return starts;
    }

    std::unique_ptr<nq::services::TimelineService> timeline;
    std::unique_ptr<nq::services::SignatureService> signatures;
    std::unique_ptr<nq::ui::SignatureTrack> track;
    std::unique_ptr<nq::test::MapsWindow> window;
    std::unique_ptr<PeerMouse> mouse;
};

TEST_F (SignatureTrackTest, TheTempoScaleLeavesTwentyBpmAroundEveryPoint)
{
    // The low and high are the expected ends. The scale runs from 40 to 200 and widens where a
    // point comes closer than 20 BPM to an end: 240 lifts the top to 260 and 250 lifts it to 270,
    // while 60 - 20 just meets the bottom at 40.
    struct Case
    {
        double first;
        std::optional<double> second;
        double low, high;
    };

    // Dragging the first point past the lane's top or bottom gives the scale's ends.
    const Case cases[] = {
        { 120.0, std::nullopt, 40.0, 200.0 },
        { 60.0, 240.0, 40.0, 260.0 },
        { 250.0, std::nullopt, 40.0, 270.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.first);
        for (const bool up : { true, false })
        {
            // The previous pass left the first point at an end of the scale and may have left a
            // second one, so both are reset. Points move down as others are removed, so index 1 is
            // always the next to go, and the assertion ends the loop if a removal is refused.
            ASSERT_TRUE (signatures->setTempoPoint (0, c.first, false));
            while (signatures->getTempoPoints().size() > 1)
                ASSERT_TRUE (signatures->removeTempoPoint (1));
            if (c.second)
            {
                ASSERT_TRUE (signatures->insertTempoPoint (4.0, *c.second, false));
            }
            settle();

            // The press uses the expected scale as well: 60 BPM on 40 to 260 lies at 14 - 20 / 220
            // * 10 = 13.09, so at y 13.
            const auto dot = dotOf (0.0, c.first, c.low, c.high);
            // y -40 and y 80 lie far outside the lane, so the tempo has to stop at the end of the
            // scale. That end belongs to the scale before the drag, although a point dragged to
            // 200 BPM would itself call for a top of 220.
            mouse->drag (dot, { dot.x + 30, up ? -40 : 80 });
            EXPECT_NEAR (signatures->getTempoPoints()[0].bpm, up ? c.high : c.low, 1.0e-9) << (up ? "top" : "bottom");
        }
    }
}

TEST_F (SignatureTrackTest, DraggingAPointWritesItsTempoAndMovesOnlyALaterPoint)
{
    // The start is the expected time after the gesture. x 462 is (462 - 220) / 40 = 6.05 s, which
    // snaps to 6 s. x 380 is exactly the 4 s where the point already lies, so only its tempo
    // changes. x 300 would be 2 s, but the first point stays at 0. A drag that changes both values
    // leaves two undo steps, the tempo first.
    struct Case
    {
        const char* what;
        int index;
        juce::Point<int> from, to;
        double bpm, start;
        juce::StringArray steps;
    };

    // Both points play 120 BPM: their dots lie at y 9; y 4 is the scale's top (200), y 14 its bottom (40).
    const Case cases[] = {
        { "the first point keeps its time", 0, dotOf (0.0, 120.0), { 300, 4 }, 200.0, 0.0, { "Change tempo" } },
        { "a later point moves on the grid",
          1,
          dotOf (4.0, 120.0),
          { 462, 4 },
          200.0,
          6.0,
          { "Change tempo", "Move tempo point" } },
        { "a point dragged at its own time is not moved",
          1,
          dotOf (4.0, 120.0),
          { 380, 14 },
          40.0,
          4.0,
          { "Change tempo" } },
        { "a press without moving writes nothing", 1, dotOf (4.0, 120.0), dotOf (4.0, 120.0), 120.0, 4.0, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case starts from the same two points, because the one before has changed a tempo
        // or a time.
        ASSERT_TRUE (signatures->setTempoPoint (0, 120.0, false));
        while (signatures->getTempoPoints().size() > 1)
            ASSERT_TRUE (signatures->removeTempoPoint (1));
        ASSERT_TRUE (signatures->insertTempoPoint (4.0, 120.0, false));
        settle();
        // Taken after the reset, so that only the gesture's own steps are compared.
        const auto before = undoNames();

        if (c.from == c.to)
            mouse->click (c.from);
        else
            mouse->drag (c.from, c.to);

        // The index still names the dragged point, since no case moves the second point past the
        // first.
        const auto point = signatures->getTempoPoints()[c.index];
        EXPECT_NEAR (point.bpm, c.bpm, 1.0e-9);
        EXPECT_NEAR (point.startSeconds, c.start, 1.0e-6);
        EXPECT_EQ (stepsSince (before), c.steps);
    }
}

TEST_F (SignatureTrackTest, AClickBesideThePointsSetsAJumpPointThatKeepsTheTempoThere)
{
    // The second point has another tempo, so the clicks show that a new point takes the tempo in
    // force at its own time and not that of the first point.
    ASSERT_TRUE (signatures->insertTempoPoint (8.0, 60.0, false));
    settle();
    const auto before = undoNames();

    mouse->click ({ xOfSeconds (2.3), 3 }); // beats are half a second before 8 s
    mouse->click ({ xOfSeconds (9.1), 3 }); // and a second after it
    settle();

    // Points come in time order: 0, 2.5, 8 and 9 s. The two new ones are therefore at index 1 and
    // 3. The 2.3 s click went to 2.5 s, the nearest half second.
    const auto points = signatures->getTempoPoints();
    ASSERT_EQ (points.size(), 4);
    EXPECT_NEAR (points[1].startSeconds, 2.5, 1.0e-6);
    EXPECT_NEAR (points[1].bpm, 120.0, 1.0e-9);
    EXPECT_NEAR (points[3].startSeconds, 9.0, 1.0e-6);
    EXPECT_NEAR (points[3].bpm, 60.0, 1.0e-9);
    EXPECT_FALSE (points[1].ramp || points[3].ramp);
    EXPECT_EQ (stepsSince (before), juce::StringArray ({ "Set tempo point", "Set tempo point" }));
}

TEST_F (SignatureTrackTest, ADoubleClickOnAPointTogglesBetweenJumpAndRamp)
{
    // Both points have 120 BPM, so a ramp cannot shift any time and the dot is still at the same
    // place for the second round.
    ASSERT_TRUE (signatures->insertTempoPoint (4.0, 120.0, false));
    settle();

    for (const bool ramp : { true, false })
    {
        const auto before = undoNames();
        mouse->doubleClick (dotOf (4.0, 120.0));
        settle();
        EXPECT_EQ (signatures->getTempoPoints()[1].ramp, ramp);
        // One step for the whole double click, and still two points: its first click must neither
        // insert a point nor write a tempo.
        EXPECT_EQ (stepsSince (before), juce::StringArray ({ "Change tempo" }));
        EXPECT_EQ (signatures->getTempoPoints().size(), 2);
    }
}

TEST_F (SignatureTrackTest, RightClicksRemoveEveryChangeButTheFirstAndTheHeaderColumnIgnoresPresses)
{
    // Counts the menus so that the end of the test can tell that right clicks act at once.
    // Replying 0 dismisses a menu that is asked for all the same.
    int menusAsked = 0;
    const nq::ui::ScopedMenuHandler menus (
        [&] (juce::PopupMenu, const juce::PopupMenu::Options&, nq::ui::MenuReply reply)
        {
            ++menusAsked;
            reply (0);
        });

    // Two tempo points 4 px apart: a press on both picks the later one.
    ASSERT_TRUE (signatures->insertTempoPoint (4.0, 120.0, false));
    ASSERT_TRUE (signatures->insertTempoPoint (4.1, 120.0, false));
    ASSERT_TRUE (signatures->insertTimeSignature (4.0, { 3, 4 }));
    ASSERT_TRUE (signatures->insertKey (4.0, 9, ScaleKind::Minor));
    settle();

    struct Case
    {
        juce::Point<int> at;
        int buttons;
        const char* step; // null: nothing happens
    };

    // The cases share one track and run in this order. x 230 is 10 px right of the 220 px header
    // column, so it hits the first time signature and the first key, which cannot be removed. x
    // 100 lies in the header, where neither button does anything. The last three cases remove the
    // later changes, 10 px into their labels in the two lower lanes.
    const Case cases[] = {
        { dotOf (0.0, 120.0), PeerMouse::right, nullptr },
        { { 230, signatureLaneY }, PeerMouse::right, nullptr },
        { { 230, keyLaneY }, PeerMouse::right, nullptr },
        { { 100, 9 }, PeerMouse::left, nullptr },
        { { 100, signatureLaneY }, PeerMouse::left, nullptr },
        { { 100, keyLaneY }, PeerMouse::left, nullptr },
        { { 100, keyLaneY }, PeerMouse::right, nullptr },
        { dotOf (4.0, 120.0), PeerMouse::right, "Remove tempo point" },
        { { xOfSeconds (4.0) + 10, signatureLaneY }, PeerMouse::right, "Remove time signature change" },
        { { xOfSeconds (4.0) + 10, keyLaneY }, PeerMouse::right, "Remove key change" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.at.toString() + (c.buttons == PeerMouse::right ? " right" : " left"));
        const auto before = undoNames();
        mouse->click (c.at, c.buttons);
        settle();
        // A null step is compared with an empty list, so a press that writes something unexpected
        // fails too.
        EXPECT_EQ (stepsSince (before), c.step != nullptr ? juce::StringArray (c.step) : juce::StringArray());
        EXPECT_EQ (chooser(), nullptr);
    }

    EXPECT_EQ (menusAsked, 0);
    EXPECT_EQ (tempoStarts(), juce::Array<double> ({ 0.0, 4.0 })) << "the later of the two points went";
    EXPECT_EQ (signatures->getTimeSignaturePoints().size(), 1);
    EXPECT_EQ (signatures->getKeyPoints().size(), 1);
}

TEST_F (SignatureTrackTest, TheTimeSignatureMenuInsertsBesideTheChangesAndChangesOnALabel)
{
    juce::StringArray shown;
    juce::String answer;
    // Answers the menu with the item whose text equals the answer and records all texts for
    // comparison. If none matches, the reply stays 0, which counts as dismissed.
    const nq::ui::ScopedMenuHandler menus (
        [&] (juce::PopupMenu menu, const juce::PopupMenu::Options&, nq::ui::MenuReply reply)
        {
            shown.clear();
            int chosen = 0;
            for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
            {
                shown.add (items.getItem().text);
                // Expected on a label as well as beside one: no item is marked as the current
                // signature.
                EXPECT_FALSE (items.getItem().isTicked);
                if (items.getItem().text == answer)
                    chosen = items.getItem().itemID;
            }
            reply (chosen);
        });

    const auto expectSignatures = [this] (juce::StringArray expected)
    {
        juce::StringArray now;
        for (const auto& point : signatures->getTimeSignaturePoints())
            now.add (juce::String (point.startSeconds) + " " + juce::String (point.numerator) + "/" +
                     juce::String (point.denominator));
        EXPECT_EQ (now, expected);
    };

    // 5 s lies in bar 3, which begins at 4 s.
    auto before = undoNames();
    answer = "3/4";
    mouse->click ({ xOfSeconds (5.0), signatureLaneY });
    settle();
    EXPECT_EQ (shown, juce::StringArray ({ "4/4", "3/4", "2/4", "6/8", "5/4", "7/8", "12/8", "9/8" }));
    expectSignatures ({ "0 4/4", "4 3/4" });
    EXPECT_EQ (stepsSince (before), juce::StringArray ({ "Set time signature" }));

    // 30 px right of the change at 4 s is still on its label, so 3/4 becomes 6/8 in place and no
    // third entry appears.
    before = undoNames();
    answer = "6/8";
    mouse->click ({ xOfSeconds (4.0) + 30, signatureLaneY });
    settle();
    expectSignatures ({ "0 4/4", "4 6/8" });
    EXPECT_EQ (stepsSince (before), juce::StringArray ({ "Change time signature" }));

    // 9 s lies well beside the label, where a choice would insert a change. No item has this text,
    // so the menu is dismissed and nothing may be written.
    before = undoNames();
    answer = "none: dismissed";
    mouse->click ({ xOfSeconds (9.0), signatureLaneY });
    settle();
    expectSignatures ({ "0 4/4", "4 6/8" });
    EXPECT_EQ (stepsSince (before), juce::StringArray());
}

TEST_F (SignatureTrackTest, AKeyLaneClickBesideTheKeysInsertsACopyAndOpensTheChooserOnIt)
{
    // Roots count semitones from C, so 2 is D, 7 is G and 9 is A. D minor at the start differs
    // from the later G major, which shows that the inserted key copies the one in force at the
    // click.
    ASSERT_TRUE (signatures->setKey (0, 2, ScaleKind::Minor));
    ASSERT_TRUE (signatures->insertKey (8.0, 7, ScaleKind::Major));
    settle();
    const auto before = undoNames();

    // x 344 is 3.1 s, which snaps to the beat at 3 s. The key is written before the chooser opens
    // on it, so it remains even if nothing is chosen there.
    mouse->click ({ xOfSeconds (3.1), keyLaneY });
    auto keys = signatures->getKeyPoints();
    ASSERT_EQ (keys.size(), 3);
    EXPECT_NEAR (keys[1].startSeconds, 3.0, 1.0e-6) << "on the grid";
    EXPECT_EQ (keys[1].root, 2);
    EXPECT_EQ (keys[1].scale, ScaleKind::Minor);
    EXPECT_EQ (stepsSince (before), juce::StringArray ({ "Set key" }));

    auto* box = chooser();
    ASSERT_NE (box, nullptr);
    auto* rootBox = nq::test::findDescendant<juce::ComboBox> (*box, "rootBox");
    auto* scaleBox = nq::test::findDescendant<juce::ComboBox> (*box, "scaleBox");
    ASSERT_TRUE (rootBox != nullptr && scaleBox != nullptr);
    EXPECT_EQ (rootBox->getNumItems(), 12);
    EXPECT_EQ (scaleBox->getNumItems(), 9);
    EXPECT_EQ (rootBox->getText(), "D");
    EXPECT_EQ (scaleBox->getText(), "Minor");
    // The parent of the boxes is painted, so their bounds, which are relative to it, serve
    // directly as areas of the image.
    const auto chooserImage = nq::test::paintComponent (*rootBox->getParentComponent());
    EXPECT_TRUE (nq::test::saveSnapshot (chooserImage, "key-chooser"));
    for (auto* drawn : { rootBox, scaleBox })
        EXPECT_GT (nq::test::inkShare (chooserImage, drawn->getBounds()), 0.02) << "each box shows its choice";

    // Every change in the open chooser is a step of its own on the inserted key.
    scaleBox->setSelectedId (3, juce::sendNotificationSync);
    // The item ids are one above the root, as 0 cannot be an id in a combo box: id 10 gives root
    // 9. The synchronous notification makes sure the change is written before the keys are read
    // again.
    rootBox->setSelectedId (10, juce::sendNotificationSync);
    keys = signatures->getKeyPoints();
    EXPECT_EQ (keys[1].root, 9);
    EXPECT_EQ (keys[1].scale, ScaleKind::Dorian);
    EXPECT_EQ (keys[2].root, 7) << "the later change is left alone";
    EXPECT_EQ (stepsSince (before), juce::StringArray ({ "Set key", "Change key", "Change key" }));
    // chooser() finds any call-out box on the desktop, so the old one has to be gone before the
    // next click is checked.
    closeChooser();
    settle();

    // On a label the chooser opens on that change and inserts nothing.
    const auto beforeLabel = undoNames();
    mouse->click ({ xOfSeconds (8.0) + 20, keyLaneY });
    box = chooser();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (nq::test::findDescendant<juce::ComboBox> (*box, "rootBox")->getText(), "G");
    EXPECT_EQ (nq::test::findDescendant<juce::ComboBox> (*box, "scaleBox")->getText(), "Major");
    EXPECT_EQ (signatures->getKeyPoints().size(), 3);
    EXPECT_EQ (stepsSince (beforeLabel), juce::StringArray());
}

TEST_F (SignatureTrackTest, RefusalsAreOnlyLogged)
{
    // Replies with a choice instead of 0, so that the time-signature lane goes on to the service
    // and is refused there instead of stopping at a dismissed menu.
    const nq::ui::ScopedMenuHandler menus (
        [] (juce::PopupMenu, const juce::PopupMenu::Options&, nq::ui::MenuReply reply) { reply (2); });
    nq::test::MapsLogCapture log;
    // Only the project goes; the track and both services stay, so the clicks still reach the
    // lanes.
    closeProject();
    settle();

    mouse->click ({ xOfSeconds (2.0), 3 });
    mouse->click ({ xOfSeconds (2.0), signatureLaneY });
    mouse->click ({ xOfSeconds (2.0), keyLaneY });

    // One line for each of the three clicks. Filtering by the prefix keeps other messages, such as
    // those from closing the project, out of the comparison.
    EXPECT_EQ (log.linesStartingWith ("Signaturspur: "),
               juce::StringArray ({ "Signaturspur: No project is open.", "Signaturspur: No project is open.",
                                    "Signaturspur: No project is open." }));
    EXPECT_EQ (chooser(), nullptr) << "no chooser for a key that could not be set";
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "no message box";
}

TEST_F (SignatureTrackTest, PaintsARampAMeterChangeAndAKeyChange)
{
    // The first point ramps to the second and the second is a jump, so both kinds of dot are
    // painted and can be told apart by colour.
    ASSERT_TRUE (signatures->setTempoPoint (0, 100.0, true));
    ASSERT_TRUE (signatures->insertTempoPoint (6.0, 160.0, false));
    ASSERT_TRUE (signatures->insertTimeSignature (7.0, { 3, 4 }));
    ASSERT_TRUE (signatures->insertKey (5.0, 9, ScaleKind::Minor));
    settle();
    nq::ui::LaneSettings settings;
    settings.mapping.pixelsPerSecond = 60.0;
    track->setSettings (settings);
    // At 60 px a second the usual 620 px end at 400 / 60 = 6.7 s, before the meter change set at 7
    // s. 900 px reach beyond 11 s.
    track->setSize (900, 54);

    const auto image = nq::test::paintComponent (*track);
    EXPECT_TRUE (nq::test::saveSnapshot (image, "signature-track"));

    // Scale 40..200: 100 BPM at y 10.25, 160 at y 6.5.
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (222, 10), theme::accent)) << "a ramp point";
    // The ramp brings the jump point forward from the 6 s it was set at.
    const int jumpX = 220 + (int)(signatures->getTempoPoints()[1].startSeconds * 60.0);
    // The x is read back from the service: 6 s at a steady 100 BPM are 10 beats, and these pass
    // sooner while the tempo climbs to 160.
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (jumpX, 6), theme::solo)) << "a jump point at " << jumpX;
    const int meterX = 220 + (int)(signatures->getTimeSignaturePoints()[1].startSeconds * 60.0);
    // The meter change is also looked up where the service has put it, which need not be the 7 s
    // asked for.
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (meterX, 27), theme::accent)) << meterX;
    // The key change is expected at exactly the 5 s it was given: 5 * 60 = 300 px right of the
    // header.
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (220 + 300, 45), theme::meterLow));
}
} // namespace
