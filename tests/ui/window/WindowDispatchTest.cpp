/*
 * Sends every command number and the fixed menu ids through the real main window and checks that
 * they are handled, that toggles change state and that ids beyond the dynamic lists do nothing.
 * Scripted handlers cancel file dialogs and menus, and a small script placed first on the search
 * path takes the place of the desktop's opener. After the steps the message queue is emptied,
 * playback is stopped where a step may start it, and leftover boxes are closed, so that one step
 * cannot block the next.
 */
#include "DialogAlerts.h"
#include "WindowFixture.h"

#include "nq/services/mixing/AutomationService.h"
#include "nq/services/timeline/MarkerService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/services/content/UpdateService.h"
#include "nq/test/WaitUntil.h"
#include "nq/ui/window/FileChooserSeam.h"
#include "nq/ui/window/MenuSeam.h"

#include <cstdlib>

namespace
{
using nq::ui::Command;

/** Every command and every fixed menu id, with file dialogs cancelled, pop-ups dismissed and
    the desktop's opener replaced by a script that opens nothing. */
class WindowDispatchTest : public nq::test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The base set-up may skip or fail, and returning from it does not end this method, so
        // that has to be checked before its members are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        const auto bin = folder / "bin";
        ASSERT_TRUE (bin.createDirectory());
        opened = folder / "opened.txt";
        const auto opener = bin.getChildFile ("xdg-open");
        // The script appends its first argument as a line to the file, so a target is recorded
        // instead of opened.
        ASSERT_TRUE (
            opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.getFullPathName() + "'\n"));
        ASSERT_TRUE (opener.setExecutePermission (true));
        oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        // The script's folder goes in front of the old path, so it is found before an installed
        // opener while all other programs remain reachable.
        setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
        // Gives the commands a track to work on.
        ASSERT_TRUE (all().tracks.createAudioTrack ("Guitar", 2));
        nq::test::deliverPendingMessages();
    }

    void TearDown() override
    {
        // After a skipped set-up oldPath was never read, and writing it back would empty the
        // search path for the tests that follow.
        if (!IsSkipped())
        {
            setenv ("PATH", oldPath.toRawUTF8(), 1);
            all().transport.stop();
            closeOtherWindows();
        }
        WindowTest::TearDown();
    }

    /** Message boxes and dialogs the sweep opened; every one deletes itself when closed. */
    void closeOtherWindows()
    {
        // A box under a modal one is blocked and left out, so it gets its turn in a later round
        // when the upper one is gone. Five rounds bound the loop if something refuses to close.
        for (int round = 0; round < 5; ++round)
        {
            // The windows are gathered first and closed afterwards, because closing may change the
            // desktop's list during the walk.
            juce::Array<juce::Component*> others;
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* c = desktop.getComponent (i);
                    c != window.get() && !c->isCurrentlyBlockedByAnotherModalComponent())
                    others.add (c);
            if (others.isEmpty())
                return;
            for (auto* c : others)
            {
                if (auto* alert = dynamic_cast<juce::AlertWindow*> (c))
                    alert->exitModalState (0);
                else if (auto* dialog = dynamic_cast<juce::DocumentWindow*> (c))
                    dialog->closeButtonPressed();
            }
            // Lets the closed windows delete themselves before the next round counts again.
            nq::test::deliverPendingMessages();
        }
    }

    juce::StringArray openedTargets()
    {
        nq::test::waitUntil ([this] { return opened.existsAsFile(); });
        return juce::StringArray::fromLines (opened.loadFileAsString().trim());
    }

    juce::File opened;
    // The search path as it was before SetUp() changed it, for TearDown() to put back.
    juce::String oldPath;
};

TEST_F (WindowDispatchTest, EveryCommandAndFixedIdRunsOnceAndTheTogglesAct)
{
    // Both handlers stay until the end of the test, so no step in either sweep waits for a user.
    nq::ui::ScopedFileChooserHandler noFiles ([] (const nq::ui::FileChooserRequest&, nq::ui::FileChooserReply reply)
                                              { reply ({}); });
    nq::ui::ScopedMenuHandler noChoice ([] (juce::PopupMenu, const juce::PopupMenu::Options&, nq::ui::MenuReply reply)
                                        { reply (0); });
    auto& c = content();
    auto& timeline = all().timeline;

    const bool metronome = timeline.isMetronomeEnabled();
    for (int command = 0; command <= 56; ++command)
    {
        // Names the command number in any failure inside this turn.
        SCOPED_TRACE (command);
        EXPECT_TRUE (c.performCommand (static_cast<Command> (command)));
        nq::test::deliverPendingMessages();
        if (command == 0 || command == 1)
            all().transport.stop();
    }
    EXPECT_TRUE (c.performCommand (static_cast<Command> (57)));
    // A toggle that ran an even number of times would be back where it started, so a changed state
    // shows that it did act.
    EXPECT_NE (timeline.isMetronomeEnabled(), metronome);
    // Exactly one marker after the whole sweep means that marking ran once and not twice.
    EXPECT_EQ (all().markers.getMarkers().size(), 1u);
    closeOtherWindows();

    // Read after the command sweep, so the comparison below covers the menu ids alone.
    const bool read = all().automation.isReadEnabled();
    const bool automatic = all().updates.isAutomaticCheckEnabled();
    for (int id = 0; id <= 99; ++id)
    {
        if (id == 32)
            continue; // Quit: the application's own test
        SCOPED_TRACE (id);
        c.menuItemSelected (id, 0);
        nq::test::deliverPendingMessages();
        if (id == 11 || id == 13)
            all().transport.stop();
        // Boxes are closed after each id, since a modal one left open could keep the next id from
        // acting.
        closeOtherWindows();
    }
    EXPECT_NE (all().automation.isReadEnabled(), read);
    EXPECT_NE (all().updates.isAutomaticCheckEnabled(), automatic);
    EXPECT_TRUE (projectService->hasProject());

    EXPECT_TRUE (all().templates.getTemplateFolder().isDirectory()) << "made before it is opened";
}

TEST_F (WindowDispatchTest, ListIdsPastTheirListsAreIgnored)
{
    auto& c = content();
    // An id wrongly taken for a list entry would show as a new track, a file dialog or an error
    // box, and the three checks below cover these.
    const auto tracksBefore = all().tracks.getAudioTracks().size();
    int files = 0;
    nq::ui::ScopedFileChooserHandler countFiles (
        [&] (const nq::ui::FileChooserRequest&, nq::ui::FileChooserReply reply)
        {
            ++files;
            reply ({});
        });
    for (const int id : { 1499, 1999, 2999, 3999, 8999, 99999 })
        c.menuItemSelected (id, 0);
    nq::test::deliverPendingMessages();
    EXPECT_EQ (all().tracks.getAudioTracks().size(), tracksBefore);
    EXPECT_EQ (files, 0);
    EXPECT_TRUE (nq::test::alertsTitled ("Error").isEmpty());
}

TEST_F (WindowDispatchTest, ZoomToSelectionWithNothingSelectedSaysSo)
{
    content().performCommand (Command::zoomSelection);
    // Waits for the box, since it need not be open when the command returns.
    ASSERT_TRUE (nq::test::waitUntil ([] { return !nq::test::alertsTitled ("Error").isEmpty(); }));
    EXPECT_EQ (nq::test::alertText (*nq::test::alertsTitled ("Error").getFirst()),
               "Nothing selected: select clips or a range first.");
}
} // namespace
