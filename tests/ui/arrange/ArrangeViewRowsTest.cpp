#include "nq/ui/lanes/AutomationHeader.h"
#include "nq/ui/lanes/AutomationLane.h"
#include "nq/ui/lanes/FolderHeader.h"
#include "nq/ui/window/MenuSeam.h"

#include "ArrangeViewFixture.h"

namespace
{
using nq::test::ArrangeViewTest;
using nq::ui::ArrangeView;

template <typename ChildType>
ChildType* childOfType (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* found = dynamic_cast<ChildType*> (child))
            return found;

    return nullptr;
}

/** The id of the menu item with this text, 0 when there is none (sub-menus searched too). */
int menuItemIdOf (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text)
            return it.getItem().itemID;

    return 0;
}

TEST_F (ArrangeViewTest, AnnouncesNoTrackWithoutTracksAndTheLastTrackWhenTheSelectedOneGoes)
{
    // The owner sets the callbacks after the view is built, so the first rows it sees are those
    // of a rebuild: here the one after the only track goes.
    auto& only = audioTrack ("Only");
    openView();
    EXPECT_EQ (view->getSelectedTrack(), &only);
    tracks->deleteTrack (only);
    EXPECT_TRUE (probe().getTrackRows().empty());
    ASSERT_FALSE (announced.empty());
    EXPECT_EQ (announced.back(), nullptr);
    EXPECT_EQ (view->getSelectedTrack(), nullptr);

    auto& a = audioTrack ("A");
    audioTrack ("B");
    auto& c = audioTrack ("C");
    settle();
    ASSERT_EQ (probe().getTrackRows().size(), 3u);
    EXPECT_EQ (view->getSelectedTrack(), &c);

    // The rows hold the list's tracks in order and their lanes are named by row number.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (row (i).track, tracks->getAudioTracks()[i]);
        EXPECT_EQ (row (i).lane->getComponentID(), "lane" + juce::String (i));
    }

    view->selectTrack (&a);
    EXPECT_EQ (announced.back(), &a);
    tracks->deleteTrack (a);
    settle();
    ASSERT_EQ (probe().getTrackRows().size(), 2u);
    EXPECT_EQ (view->getSelectedTrack(), &c);
    EXPECT_EQ (announced.back(), &c);
}

TEST_F (ArrangeViewTest, IndentsHeadersByFolderDepthAndKeepsTheLanesAtTheHeaderColumn)
{
    auto& outer = folderTrack ("Outer");
    auto& inner = folderTrack ("Inner");
    auto& track = audioTrack ("Deep");
    auto& top = audioTrack ("Top");
    ASSERT_TRUE (tracks->moveIntoFolder (inner, &outer));
    ASSERT_TRUE (tracks->moveIntoFolder (track, &inner));
    openView();

    ASSERT_EQ (probe().getFolderRows().size(), 2u);
    ASSERT_EQ (probe().getTrackRows().size(), 2u);
    ASSERT_EQ (probe().getRowOrder().size(), 4u);
    EXPECT_TRUE (probe().getRowOrder()[0].isFolder);
    EXPECT_TRUE (probe().getRowOrder()[1].isFolder);

    const auto& deep = row (0);
    ASSERT_EQ (deep.track, &track);
    EXPECT_EQ (deep.depth, 2);
    EXPECT_EQ (deep.header->getX(), 28);
    EXPECT_EQ (deep.header->getWidth(), 192);
    EXPECT_EQ (deep.lane->getX(), 220);
    EXPECT_EQ (deep.header->getY(), 2 * nq::ui::ArrangeViewProbe::folderRowHeight);
    EXPECT_EQ (deep.header->getHeight(), 72);

    const auto& innerRow = probe().getFolderRows()[1];
    EXPECT_EQ (innerRow.header->getX(), 14);
    EXPECT_EQ (innerRow.header->getWidth(), 206);
    EXPECT_EQ (innerRow.header->getHeight(), 34);
    EXPECT_EQ (innerRow.lane->getX(), 220);
    EXPECT_EQ (innerRow.lane->getY(), 34);

    EXPECT_EQ (row (1).track, &top);
    EXPECT_EQ (row (1).header->getX(), 0);
    EXPECT_EQ (row (1).header->getWidth(), 220);
    EXPECT_EQ (row (1).header->getY(), 2 * 34 + 72);
    EXPECT_EQ (row (1).lane->getRight(), row (1).lane->getParentComponent()->getWidth());
}

TEST_F (ArrangeViewTest, KeepsTheTrackHeightWithinItsLimits)
{
    audioTrack ("A");
    audioTrack ("B");
    openView();

    const std::pair<int, int> cases[] = { { 500, 160 }, { 10, 56 }, { 100, 100 }, { 56, 56 }, { 160, 160 } };

    for (const auto& [asked, expected] : cases)
    {
        SCOPED_TRACE (asked);
        view->setTrackHeight (asked);
        EXPECT_EQ (view->getTrackHeight(), expected);
        EXPECT_EQ (row (0).lane->getHeight(), expected);
        EXPECT_EQ (row (1).header->getY(), expected);
    }
}

TEST_F (ArrangeViewTest, AViewNarrowerThanTheHeaderColumnGivesTheStripsNoWidth)
{
    audioTrack ("A");
    openView (150, 400);
    view->setOverviewShown (true);

    EXPECT_EQ (probe().getLaneWidth(), 1);
    auto* ruler = childOfType<nq::ui::TimeRuler> (*view);
    auto* overview = childOfType<nq::ui::OverviewBar> (*view);
    auto* scrollBar = childOfType<juce::ScrollBar> (*view);
    ASSERT_NE (ruler, nullptr);
    ASSERT_NE (overview, nullptr);
    ASSERT_NE (scrollBar, nullptr);
    EXPECT_EQ (ruler->getWidth(), 0);
    EXPECT_EQ (overview->getWidth(), 0);
    EXPECT_EQ (scrollBar->getWidth(), 0);
    EXPECT_EQ (scrollBar->getBottom(), 400);
    EXPECT_EQ (overview->getY(), 0);
    EXPECT_EQ (ruler->getY(), 30);

    // The time mapping stays usable: a lane one pixel wide still shows a positive span.
    const auto [start, end] = view->getVisibleRange();
    EXPECT_GT (end, start);
}

TEST_F (ArrangeViewTest, ShowingAutomationOfATrackWithoutLanesAddsOneAndShowsIt)
{
    auto& a = audioTrack ("A");
    auto& b = audioTrack ("B");
    openView();
    ASSERT_EQ (automation->getNumLanes (a), 0);

    probe().setAutomationShown (a, true);
    settle();
    EXPECT_EQ (automation->getNumLanes (a), 1);
    ASSERT_EQ (row (0).automationRows.size(), 1u);
    EXPECT_TRUE (row (0).automationShown);

    const auto& lane = *row (0).automationRows[0].lane;
    const auto& header = *row (0).automationRows[0].header;
    EXPECT_TRUE (lane.isVisible());
    EXPECT_EQ (lane.getY(), 72);
    EXPECT_EQ (lane.getHeight(), 60);
    EXPECT_EQ (lane.getX(), 220);
    EXPECT_EQ (header.getWidth(), 220);
    EXPECT_EQ (row (1).header->getY(), 72 + 60);
    EXPECT_EQ (row (1).track, &b);

    // Hidden again: the lane stays, its rows take no room.
    probe().setAutomationShown (a, false);
    EXPECT_FALSE (row (0).automationRows[0].lane->isVisible());
    EXPECT_EQ (row (1).header->getY(), 72);

    // The choice survives a rebuild while the track is shown.
    probe().setAutomationShown (a, true);
    audioTrack ("C");
    settle();
    EXPECT_TRUE (row (0).automationShown);
    EXPECT_TRUE (row (0).automationRows[0].lane->isVisible());
}

/** Deleting tracks while the view's 30 Hz tick runs: every way a track can go rebuilds the rows
    inside the removal, so no later tick, paint or meter read reaches a freed track. */
TEST_F (ArrangeViewTest, TracksDeletedWhileTheTimerRunsLeaveNoRowBehind)
{
    auto& first = audioTrack ("First");
    audioTrack ("Second");
    openView();
    ASSERT_EQ (probe().getTrackRows().size(), 2u);

    auto tick = [this]
    {
        view->timerCallback();
        (void)view->createComponentSnapshot (view->getLocalBounds());
    };

    // From the track's own header menu; the menu answers later, as a real one does.
    {
        nq::ui::ScopedMenuHandler menus (
            [] (juce::PopupMenu menu, const juce::PopupMenu::Options&, nq::ui::MenuReply reply)
            {
                const int id = menuItemIdOf (menu, TRANS ("Delete track"));
                juce::MessageManager::callAsync ([reply, id] { reply (id); });
            });
        nq::test::ArrangePeerMouse mouse (*view);
        auto* label = childOfType<juce::Label> (*row (0).header);
        ASSERT_NE (label, nullptr);
        mouse.press (inView (*label).getCentre(), {}, true);
        mouse.release (inView (*label).getCentre());
        tick();
        settle();
    }

    ASSERT_EQ (probe().getTrackRows().size(), 1u);
    EXPECT_EQ (tracks->getAudioTracks().indexOf (&first), -1);
    tick();

    // By undoing "Add track".
    audioTrack ("Third");
    settle();
    ASSERT_EQ (probe().getTrackRows().size(), 2u);
    tick();
    ASSERT_EQ (undoNames()[undoNames().size() - 1], "Add track");
    projectService->undo();
    EXPECT_EQ (probe().getTrackRows().size(), 1u);
    tick();
    settle();
    tick();

    // By closing the project.
    closeProject();
    EXPECT_TRUE (probe().getTrackRows().empty());
    tick();
    settle();
    tick();
    EXPECT_TRUE (probe().getTrackRows().empty());
    EXPECT_EQ (view->getSelectedTrack(), nullptr);
}
} // namespace

namespace
{
/** Rows are moved while hidden for speed, but never while one of them is being typed into. */
TEST_F (ArrangeViewTest, ZoomingKeepsANameBeingEditedInAHeader)
{
    audioTrack ("A");
    openView();
    view->toFront (true);
    juce::Label* label = nullptr;
    for (auto* child : row (0).header->getChildren())
        if (label == nullptr)
            label = dynamic_cast<juce::Label*> (child);
    ASSERT_NE (label, nullptr);
    label->showEditor();
    ASSERT_TRUE (label->isBeingEdited());
    ASSERT_TRUE (row (0).header->hasKeyboardFocus (true));

    view->zoomStep (true);
    view->setTrackHeight (100);
    EXPECT_TRUE (label->isBeingEdited());
    EXPECT_TRUE (row (0).header->hasKeyboardFocus (true));
    EXPECT_EQ (row (0).lane->getHeight(), 100);
    label->hideEditor (true);
}

/** A failed edit is logged with the arrangement's prefix and shown once. */
TEST_F (ArrangeViewTest, AFailedEditIsLoggedAndShownOnce)
{
    auto& a = audioTrack ("A");
    auto& b = audioTrack ("B");
    const auto one = addClip (a, 0.0);
    const auto two = addClip (b, 2.0);
    openView();
    nq::test::ArrangeLogLines log;

    probe().selectClip (one, {});
    probe().selectClip (two, juce::ModifierKeys::shiftModifier);
    view->performClipAction (nq::ui::ClipAction::glue);
    ASSERT_EQ (errors.size(), 1);
    EXPECT_FALSE (errors[0].isEmpty());
    EXPECT_TRUE (log.lines.contains ("Clip-Aktion fehlgeschlagen: " + errors[0]));
    EXPECT_EQ (probe().getSelectedClipIds().size(), 2);
}
} // namespace
