/*
 * Tests the menu that a right-click on a clip opens, without showing a real one. A scoped handler
 * takes the menu, keeps it for inspection and replies with an item id, as if the user had picked
 * that item. What follows is then read from the clip service, the undo names, the lane's callbacks
 * or its messages. Two items open a call-out instead, which the tests find on the desktop and
 * which closes asynchronously. Clip positions follow from a scale of 100 px per second.
 */
#include "TrackLaneFixture.h"

#include "nq/ui/lanes/ClipStretchPanel.h"
#include "nq/ui/window/FileChooserSeam.h"
#include "nq/ui/window/MenuSeam.h"

#include "nq/test/WaitUntil.h"

#include <map>

namespace
{
using nq::test::messageOf;
using nq::ui::ClipAction;

/** What a menu item shows. */
struct ClipMenuItem
{
    // Includes the shortcut, separated by a tab, as in "Cut\tCtrl+X".
    juce::String text;
    bool enabled = false;
    bool ticked = false;
    bool hasIcon = false;
};

/** The clip menu's items by id, sub-menus included. */
std::map<int, ClipMenuItem> clipMenuItems (const juce::PopupMenu& menu)
{
    // The iterator's second argument makes it descend into sub-menus. Ids share one map, so a
    // second item with the same id would replace the first.
    std::map<int, ClipMenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        // Id 0 can't be an answer in a JUCE menu; separators and the like carry it.
        if (item.itemID != 0)
            items[item.itemID] = { item.text, item.isEnabled, item.isTicked, item.image != nullptr };
    }
    return items;
}

/** The first component of that type on the desktop, inside a call-out. */
template <typename Type>
Type* findInClipCallOut()
{
    // Looks at the direct children of each call-out only, so a component nested deeper isn't
    // found. Gives null when there is no match.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* found = dynamic_cast<Type*> (child))
                    return found;
    return nullptr;
}

void closeClipCallOuts()
{
    // dismiss() only posts a message, so the boxes stay on the desktop during the loop and the
    // indices remain valid.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            box->dismiss();
    // Any child at all means that a box is still open, hence the search for plain components while
    // the messages are delivered.
    EXPECT_TRUE (nq::test::waitUntil ([] { return findInClipCallOut<juce::Component>() == nullptr; }));
}

// The helper relies on the handler being called during the click, so the menu is there as soon as
// it returns.
class TrackLaneClipMenuTest : public nq::test::TrackLaneTest
{
protected:
    /** Right-clicks at the point and answers the menu with the item; the menu that was shown. */
    std::optional<juce::PopupMenu> rightClickAnswering (juce::Point<int> at, int answer)
    {
        // Stays empty when the click opens no clip menu, which is how tests check for its absence.
        std::optional<juce::PopupMenu> shown;
        nq::ui::ScopedMenuHandler handler (
            [&] (juce::PopupMenu menu, const juce::PopupMenu::Options& options, nq::ui::MenuReply reply)
            {
                shown = std::move (menu);
                target = options.getTargetScreenArea();
                // An answer of 0 is what a menu gives when it is closed without a choice.
                reply (answer);
            });
        mouse.click (at, {}, true);
        return shown;
    }

    // Screen area the latest menu was asked to open at. A click without a menu leaves the old
    // value.
    juce::Rectangle<int> target;
};

// Each clip stands for one set of conditions, and the ids of the items that must be disabled are
// listed per clip. Only the menus are inspected, so each click is answered with 0.
TEST_F (TrackLaneClipMenuTest, ItemsAreEnabledByClipKindTakesFadesAndTheClipboard)
{
    auto& track = addTrack ("A");
    const auto midi = midiClip (track, 1.0, 1.0); // x 100 to 200
    const auto plain = importWav (track, 3.0, 1.0, "plain.wav"); // x 300 to 400
    const auto rich = importWav (track, 5.0, 1.0, "rich.wav"); // x 500 to 600
    const auto second = folder / "outside/second.wav";
    nq::test::writeWav (second, 1.0);
    ASSERT_TRUE (clips->addTakeFromFile (rich, second));
    ASSERT_TRUE (clips->setShowingTakes (rich, true));
    ASSERT_TRUE (clips->setClipsMuted ({ rich }, true));
    ASSERT_TRUE (clips->setClipsReversed ({ rich }, true));
    ASSERT_TRUE (clips->setFades (rich, 0.25, 0.0));
    // Shown after all the preparations, so the lane starts with the clips in their final state.
    showLane (track);

    struct Case
    {
        const char* name;
        int x;
        std::set<int> disabled;
        const char* reverseText;
        const char* muteText;
    };
    // Id 12 is disabled in each row because the clipboard is still empty; copying a clip further
    // down enables it. Without fades there is nothing for 2 to reset, and with a single take 4 and
    // 6 have no work.
    const Case cases[] = {
        { "MIDI", 150, { 12, 17, 18, 19, 1, 3, 2, 4, 5, 6, 7 }, "Reverse", "Mute\tShift+M" },
        { "audio, one take", 350, { 12, 2, 4, 5, 6 }, "Reverse", "Mute\tShift+M" },
        { "audio, two takes, muted, reversed, faded", 550, { 12 }, "Undo reverse", "Unmute\tShift+M" },
    };
    const std::set<int> withIcons { 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 3 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto menu = rightClickAnswering ({ c.x, 40 }, 0);
        ASSERT_TRUE (menu.has_value());
        const auto items = clipMenuItems (*menu);

        for (int id : { 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 })
        {
            // Must stop here if an id is missing, because at() would throw on the next line.
            ASSERT_EQ (items.count (id), 1) << id;
            EXPECT_EQ (items.at (id).enabled, c.disabled.count (id) == 0) << id;
            EXPECT_EQ (items.at (id).hasIcon, withIcons.count (id) == 1) << id;
        }
        EXPECT_EQ (items.at (18).text, c.reverseText);
        EXPECT_EQ (items.at (16).text, c.muteText);
        EXPECT_EQ (items.at (10).text, "Cut\tCtrl+X");
        // Only the clip at x 550 shows its takes, so only there is the item ticked.
        EXPECT_EQ (items.at (4).ticked, c.x == 550);
    }

    // The takes, by index, the current one ticked.
    const auto takes = clipMenuItems (*rightClickAnswering ({ 550, 40 }, 0));
    // Takes have the ids from 100 upwards: two takes give 100 and 101, and 102 must not exist.
    EXPECT_TRUE (takes.count (100) == 1 && takes.count (101) == 1 && takes.count (102) == 0);
    EXPECT_NE (takes.at (100).ticked, takes.at (101).ticked);

    // An audio clip is copied, and the item becomes enabled in the menu of the MIDI clip at x 150.
    ASSERT_TRUE (clips->copyClips ({ plain }));
    EXPECT_TRUE (clipMenuItems (*rightClickAnswering ({ 150, 40 }, 0)).at (12).enabled);
    // The menu opens at the mouse: its target is a single pixel at the clicked point, in screen
    // coordinates.
    const auto screen = lane->localPointToGlobal (juce::Point<int> (150, 40));
    EXPECT_EQ (target, juce::Rectangle<int> (screen.x, screen.y, 1, 1));
    EXPECT_TRUE (messages.isEmpty());
    juce::ignoreUnused (midi);
}

// With the range tool the same right-click on the clip goes to onRangeMenu and neither selects nor
// opens the clip menu.
TEST_F (TrackLaneClipMenuTest, ARightClickSelectsAnUnselectedClipAloneAndTheRangeToolOpensTheRangeMenu)
{
    auto& track = addTrack ("A");
    const auto id = importWav (track, 1.0, 1.0);
    showLane (track);
    int rangeMenus = 0;
    lane->onRangeMenu = [&] (juce::Point<int>) { ++rangeMenus; };

    EXPECT_TRUE (rightClickAnswering ({ 150, 40 }, 0).has_value());
    EXPECT_EQ (selections, juce::StringArray (id)) << "selected without modifiers";

    // The lane only reports a wish to select; the test plays the owner and sets the selection.
    lane->setSelectedClips ({ id });
    EXPECT_TRUE (rightClickAnswering ({ 150, 40 }, 0).has_value());
    EXPECT_EQ (selections.size(), 1) << "a selected clip keeps the selection";

    EXPECT_FALSE (rightClickAnswering ({ 700, 40 }, 0).has_value()) << "no menu beside the clips";

    setTool (nq::ui::Tool::range);
    EXPECT_FALSE (rightClickAnswering ({ 150, 40 }, 0).has_value());
    EXPECT_EQ (rangeMenus, 1);
    EXPECT_EQ (selections.size(), 1);
}

// Ids 10 to 19 are handed to the owner as ClipAction, while the fades and takes are edited through
// the clip service by the lane itself.
TEST_F (TrackLaneClipMenuTest, AnswersReachTheOwnerOrTheClipServiceAsOneUndoStepEach)
{
    auto& track = addTrack ("A");
    const auto id = importWav (track, 1.0, 1.0, "one.wav");
    const auto other = folder / "outside/two.wav";
    nq::test::writeWav (other, 1.0);
    ASSERT_TRUE (clips->addTakeFromFile (id, other));
    ASSERT_TRUE (clips->setFades (id, 0.2, 0.3));
    showLane (track);
    std::vector<ClipAction> actions;
    lane->onClipAction = [&] (ClipAction action) { actions.push_back (action); };

    for (int answer = 10; answer <= 19; ++answer)
        rightClickAnswering ({ 150, 40 }, answer);
    ASSERT_EQ (actions.size(), 10);
    // The action is the id minus 10, so the enum's order must match the ids: 10 gives action 0 and
    // 19 gives action 9.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ ((int)actions[(size_t)i], i);

    struct Case
    {
        int answer;
        const char* undoStep;
    };
    // Take 100 comes last, so the clip ends on take 0 as checked below.
    const Case cases[] = { { 2, "Reset fades" }, { 101, "Select take" }, { 100, "Select take" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        // Refreshed before each answer, so the menu opens on the clip as the previous edit left
        // it.
        refreshLane();
        rightClickAnswering ({ 150, 40 }, c.answer);
        EXPECT_EQ (undoNames().strings.getLast(), c.undoStep);
    }
    EXPECT_EQ (infoOf (track, id).fadeIn, 0.0);
    EXPECT_EQ (infoOf (track, id).fadeOut, 0.0);
    EXPECT_EQ (infoOf (track, id).currentTake, 0);

    refreshLane();
    rightClickAnswering ({ 150, 40 }, 4);
    EXPECT_TRUE (infoOf (track, id).showingTakes);
    refreshLane();
    // The same id switches back, so the item is a toggle.
    rightClickAnswering ({ 150, 40 }, 4);
    EXPECT_FALSE (infoOf (track, id).showingTakes);

    refreshLane();
    rightClickAnswering ({ 150, 40 }, 6);
    EXPECT_EQ (undoNames().strings.getLast(), "Clean up takes");
    EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("|");
}

TEST_F (TrackLaneClipMenuTest, ATakeFromAFileGoesThroughTheChooserAndAFailureIsShownOnce)
{
    auto& track = addTrack ("A");
    const auto audio = importWav (track, 1.0, 1.0, "one.wav");
    const auto midi = midiClip (track, 3.0, 1.0);
    const auto file = folder / "outside/take.wav";
    nq::test::writeWav (file, 1.0);
    showLane (track);

    std::vector<nq::ui::FileChooserRequest> requests;
    // Captured by reference: empty it stands for a cancelled chooser, and the file assigned later
    // is what the next reply gives.
    juce::Array<juce::File> answer;
    nq::ui::ScopedFileChooserHandler chooser (
        [&] (const nq::ui::FileChooserRequest& request, nq::ui::FileChooserReply reply)
        {
            requests.push_back (request);
            reply (answer);
        });

    const auto before = undoNames();
    rightClickAnswering ({ 150, 40 }, 7);
    ASSERT_EQ (requests.size(), 1);
    EXPECT_EQ (requests[0].title, "Add audio file as take");
    EXPECT_EQ (requests[0].filePatterns, "*.wav;*.flac;*.aif;*.aiff;*.ogg;*.mp3");
    EXPECT_EQ (undoNames(), before) << "cancelled";

    answer = { file };
    refreshLane();
    rightClickAnswering ({ 150, 40 }, 7);
    EXPECT_EQ (undoNames().strings.getLast(), "Add take");
    EXPECT_EQ (infoOf (track, audio).numTakes, 2);

    // The menu disables it on MIDI clips; the service's refusal is shown when it comes anyway.
    rightClickAnswering ({ 350, 40 }, 7);
    const juce::String refused = "Takes from files are only available for audio clips.";
    EXPECT_EQ (messages, juce::StringArray (refused));
    EXPECT_EQ (log.lines.strings.getLast(), "Clip-Aktion fehlgeschlagen: " + refused);
    juce::ignoreUnused (midi);
}

// Each move reaches the clip at once, yet all moves made while the call-out is open share one undo
// step.
TEST_F (TrackLaneClipMenuTest, SeveralMovesOfTheGainSliderAreUndoneAtOnce)
{
    auto& track = addTrack ("A");
    const auto id = importWav (track, 1.0, 1.0);
    ASSERT_TRUE (clips->setGainDb (id, -1.5f));
    showLane (track);
    // Counted after the initial gain was set, so only the slider's step can add to it.
    const auto before = undoNames().size();

    rightClickAnswering ({ 150, 40 }, 1);
    auto* slider = findInClipCallOut<juce::Slider>();
    ASSERT_NE (slider, nullptr);
    EXPECT_DOUBLE_EQ (slider->getValue(), -1.5);
    EXPECT_EQ (slider->getMinimum(), -24.0);
    EXPECT_EQ (slider->getMaximum(), 24.0);
    EXPECT_EQ (slider->getTextValueSuffix(), " dB");
    EXPECT_EQ (slider->getDoubleClickReturnValue(), 0.0);

    for (double value : { 3.0, -6.5, 12.0 })
    {
        slider->setValue (value, juce::sendNotificationSync);
        EXPECT_NEAR (infoOf (track, id).gainDb, value, 1.0e-4);
    }
    closeClipCallOuts();

    ASSERT_EQ (undoNames().size(), before + 1);
    EXPECT_EQ (undoNames().strings.getLast(), "Clip gain");
    projectService->undo();
    // One undo leads back to -1.5, not to the -6.5 of the move before the last.
    EXPECT_NEAR (infoOf (track, id).gainDb, -1.5, 1.0e-4);
}

// An error reported by the panel comes out of the lane's own messages, so the panel needs the lane
// as long as it is open.
TEST_F (TrackLaneClipMenuTest, TheStretchCallOutShowsItsErrorsThroughTheLane)
{
    auto& track = addTrack ("A");
    importWav (track, 1.0, 1.0);
    showLane (track);

    rightClickAnswering ({ 150, 40 }, 3);
    auto* panel = findInClipCallOut<nq::ui::ClipStretchPanel>();
    ASSERT_NE (panel, nullptr);
    panel->report ({ nq::core::ErrorCode::invalidRequest, "Too short." });
    EXPECT_EQ (messages, juce::StringArray ("Too short."));

    // The panel holds the track, so it closes with the lane (which goes with its track).
    lane.reset();
    // The call-out goes away by message, so the desktop is polled. The panel pointer from above
    // must not be used any more.
    EXPECT_TRUE (nq::test::waitUntil ([] { return findInClipCallOut<nq::ui::ClipStretchPanel>() == nullptr; }));
}
} // namespace
