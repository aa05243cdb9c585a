/*
 * Drives the window's dialogs for projects that are locked, changed on disk, damaged or failing to
 * autosave, and checks the files and the service's state after the answers. Each test starts from
 * a saved project, disturbs a file or the disk, triggers an open, save or autosave, then reads the
 * box with textOf and, where it needs an answer, gives it with press. Boxes appear through the
 * message loop, which is why the helpers wait or deliver messages before they look. Boxes left
 * open by a test that stopped early are dismissed before the window is torn down.
 */
#include "DialogAlerts.h"
#include "nq/test/Snapshots.h"
#include "WindowFixture.h"

#include "nq/services/project/ProjectLock.h"
#include "nq/test/FullDisk.h"
#include "nq/test/WaitUntil.h"
#include "nq/ui/window/FileChooserSeam.h"
#include "nq/ui/window/MenuSeam.h"

#include <unistd.h>

namespace
{
using nq::services::ProjectService;
using nq::test::alertsTitled;
using nq::test::waitUntil;

/** The window's answers to projects in use, changed on disk, damaged, and to autosaves that
    fail, with every box answered by its buttons. */
class ProjectSafetyFlowsTest : public nq::test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns only from that function, so it is
        // checked here before projectService is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        songFile = projectService->getEditFile();
        ASSERT_TRUE (projectService->saveProject());
    }

    void TearDown() override
    {
        for (const auto* title : { "Error", "Project in use", "Project cannot be locked", "Changed on disk",
                                   "Damaged project", "Unsaved changes", "Save as" })
            nq::test::dismissAlerts (title);
        WindowTest::TearDown();
    }

    void modify()
    {
        auto& edit = *projectService->getEdit();
        // The counter gives the property a new value each time; a ValueTree ignores being set to
        // the value it already has, and a second call would then change nothing.
        edit.state.setProperty ("nqTestValue", ++value, &edit.getUndoManager());
    }

    int boxes (const juce::String& title)
    {
        nq::test::deliverPendingMessages();
        return alertsTitled (title).size();
    }

    juce::String textOf (const juce::String& title)
    {
        // Waits for a box but returns an empty text if none comes, so that the caller's check
        // fails with a message instead of reading a missing alert.
        waitUntil ([&] { return !alertsTitled (title).isEmpty(); });
        const auto found = alertsTitled (title);
        return found.isEmpty() ? juce::String() : nq::test::alertText (*found.getLast());
    }

    void press (const juce::String& title, const juce::String& button)
    {
        // Demands exactly one box, since with two the button could answer the wrong one. A failed
        // assertion leaves only this helper; the test goes on after it.
        ASSERT_TRUE (waitUntil ([&] { return alertsTitled (title).size() == 1; })) << title;
        alertsTitled (title).getFirst()->triggerButtonClick (button);
        nq::test::deliverPendingMessages();
    }

    juce::File songFile;
    int value = 0;
};

TEST_F (ProjectSafetyFlowsTest, AFailingAutosaveIsShownOncePerRunOfFailures)
{
    auto& autosave = all().autosave;
    const auto backups = songFile.getSiblingFile ("Backups");
    auto breakBackups = [&]
    {
        // A plain file under the folder's name keeps the folder from being created, so the
        // autosaves that follow fail.
        ASSERT_TRUE (backups.deleteRecursively());
        ASSERT_TRUE (backups.replaceWithText ("a file where the folder belongs"));
    };
    modify();
    breakBackups();
    autosave.autosaveNow();
    EXPECT_TRUE (textOf ("Error").contains ("Automatic backups are failing")) << textOf ("Error");
    EXPECT_TRUE (textOf ("Error").contains (backups.getFullPathName())) << "the reason comes along";
    // Closed here so that the count of 0 below can only mean that no further box was opened.
    nq::test::dismissAlerts ("Error");
    autosave.autosaveNow();
    autosave.autosaveNow();
    EXPECT_EQ (boxes ("Error"), 0) << "the same run of failures is not told again";

    // With the blocking file gone the autosave succeeds, which ends the run of failures and lets
    // the next one be told.
    ASSERT_TRUE (backups.deleteFile());
    autosave.autosaveNow();
    EXPECT_FALSE (autosave.isFailing());
    EXPECT_EQ (boxes ("Error"), 0);
    breakBackups();
    autosave.autosaveNow();
    EXPECT_EQ (boxes ("Error"), 1) << "a new run after a success is told";
}

TEST_F (ProjectSafetyFlowsTest, AProjectInUseIsOfferedReadOnlyAndItsSaveIsRefusedWithTheWayOut)
{
    ASSERT_TRUE (projectService->createProject (folder.get(), "Other"));
    const auto otherFile = projectService->getEditFile();
    // Closed before the other holder's lock is written, so that the project is not open in this
    // process when it is opened again below.
    projectService->closeProject();
    // Held by another instance on this computer: the test's parent process stands for it.
    ASSERT_TRUE (nq::services::ProjectLock::lockFileFor (otherFile).replaceWithText (
        "Tolvane project lock\nhost=" + nq::services::LockIdentity::thisProcess().host +
        "\npid=" + juce::String (::getppid()) + "\nstart=\nuser=colleague\n"));
    // Kept to show at the end that neither opening read-only nor the refused save touched the
    // other holder's lock file.
    const auto lockText = nq::services::ProjectLock::lockFileFor (otherFile).loadFileAsString();

    content().openProjectFile (otherFile);
    EXPECT_TRUE (textOf ("Project in use").contains ("colleague")) << textOf ("Project in use");
    // The picture is taken before a button is pressed, since the answer closes the box. A share of
    // ink above 0.02 shows that a button was drawn at all; it does not compare its text.
    if (auto shown = alertsTitled ("Project in use"); !shown.isEmpty())
    {
        const auto image = shown[0]->createComponentSnapshot (shown[0]->getLocalBounds());
        nq::test::saveSnapshot (image, "project-in-use");
        for (auto* child : shown[0]->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
            {
                EXPECT_GT (nq::test::inkShare (image, button->getBounds()), 0.02) << button->getButtonText();
            }
        EXPECT_GT (nq::test::inkShare (image, image.getBounds().withHeight (image.getHeight() / 2)), 0.02)
            << "the message is written";
    }
    press ("Project in use", "Open read-only");
    ASSERT_EQ (projectService->getEditFile(), otherFile);
    EXPECT_TRUE (projectService->isReadOnly());

    modify();
    content().saveProject();
    EXPECT_TRUE (textOf ("Error").contains ("use Save As")) << textOf ("Error");
    EXPECT_EQ (nq::services::ProjectLock::lockFileFor (otherFile).loadFileAsString(), lockText);
}

TEST_F (ProjectSafetyFlowsTest, AProjectWhoseLockCannotBeWrittenAsksAndOpensAsAnswered)
{
    struct Case
    {
        const char* answer;
        bool opens, readOnly;
    };
    const Case cases[] {
        { "Cancel", false, false },
        { "Open read-only", true, true },
        { "Open anyway", true, false },
    };
    const auto title = "Project cannot be locked";
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        projectService->closeProject(); // each answer starts with no project open
        // Lives for one pass of the loop and is set up after the project is closed, so that
        // opening and answering happen on the full disk.
        nq::test::FullDisk disk;
        content().openProjectFile (songFile);
        const auto text = textOf (title);
        EXPECT_TRUE (text.contains ("lock file could not be written")) << text;
        EXPECT_TRUE (text.contains ("the disk is full")) << text;
        if (auto shown = alertsTitled (title); !shown.isEmpty() && c.opens && c.readOnly)
        {
            const auto image = shown[0]->createComponentSnapshot (shown[0]->getLocalBounds());
            nq::test::saveSnapshot (image, "project-cannot-be-locked");
            for (auto* child : shown[0]->getChildren())
                if (auto* button = dynamic_cast<juce::Button*> (child))
                {
                    EXPECT_GT (nq::test::inkShare (image, button->getBounds()), 0.02) << button->getButtonText();
                }
        }
        press (title, c.answer);
        EXPECT_EQ (projectService->hasProject(), c.opens);
        if (c.opens)
        {
            EXPECT_EQ (projectService->getEditFile(), songFile);
            EXPECT_EQ (projectService->isReadOnly(), c.readOnly);
        }
        // Holds for all three answers: even the project opened for writing has no lock file here.
        EXPECT_FALSE (nq::services::ProjectLock::lockFileFor (songFile).exists());
        EXPECT_EQ (boxes ("Error"), 0);
    }
}

TEST_F (ProjectSafetyFlowsTest, ASaveOverAChangeOnDiskAsksAndCancelKeepsTheirVersion)
{
    modify();
    // An XML comment changes the text but keeps the file readable, so the window has to report a
    // change and not damage.
    const auto theirs = songFile.loadFileAsString().replace ("</EDIT>", "<!-- theirs --></EDIT>");
    ASSERT_TRUE (songFile.replaceWithText (theirs));

    content().saveProject();
    EXPECT_TRUE (textOf ("Changed on disk").contains (songFile.getFullPathName()));
    press ("Changed on disk", "Cancel");
    EXPECT_EQ (songFile.loadFileAsString(), theirs);
    // Cancel leaves the edit modified, so the next save still has something to write and asks the
    // same question again.
    EXPECT_TRUE (projectService->isModified());

    content().saveProject();
    press ("Changed on disk", "Overwrite");
    EXPECT_FALSE (projectService->isModified());
    EXPECT_TRUE (songFile.loadFileAsString().contains ("nqTestValue"));
}

TEST_F (ProjectSafetyFlowsTest, ADamagedProjectOffersItsNewestReadableBackupAndRestoreWorksWithoutAProject)
{
    modify();
    ASSERT_TRUE (projectService->saveProject());
    // Fetched while the project is intact and needed later: the first restore finds a backup by
    // itself, the second is handed this file by the chooser.
    const auto backup = ProjectService::getBackups (songFile).getFirst();
    ASSERT_TRUE (backup.existsAsFile());
    projectService->closeProject();
    // A tag cut off in the middle, which an XML parser cannot accept.
    ASSERT_TRUE (songFile.replaceWithText ("<EDIT><TRACK"));

    content().openProjectFile (songFile);
    EXPECT_TRUE (textOf ("Damaged project").contains ("it holds no readable project data"))
        << textOf ("Damaged project");
    press ("Damaged project", "Restore newest backup");
    ASSERT_EQ (projectService->getEditFile(), songFile);
    EXPECT_TRUE (ProjectService::checkProjectFile (songFile));
    EXPECT_FALSE (projectService->isReadOnly());

    // Without an open project the backup is chosen as a file; its project is found from it.
    ASSERT_TRUE (songFile.replaceWithText ("cut"));
    projectService->closeProject();
    juce::String asked;
    nq::ui::ScopedFileChooserHandler chooser (
        [&] (const nq::ui::FileChooserRequest& request, nq::ui::FileChooserReply reply)
        {
            asked = request.title;
            reply ({ backup });
        });
    // -1 means the item was not in the menu, 0 that it was disabled and 1 that it could be chosen,
    // so a failure tells which.
    int enabledRestore = -1;
    nq::ui::ScopedMenuHandler menus (
        [&] (juce::PopupMenu menu, const juce::PopupMenu::Options&, nq::ui::MenuReply reply)
        {
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                if (it.getItem().itemID == 5)
                    enabledRestore = it.getItem().isEnabled ? 1 : 0;
            reply (5);
        });
    // triggerClick only posts the click, so the menu and chooser handlers above run when the
    // messages are delivered and must still exist then.
    content().getToolbar().recentButton.triggerClick();
    nq::test::deliverPendingMessages();
    EXPECT_EQ (enabledRestore, 1) << "Restore backup is offered without a project";
    EXPECT_TRUE (asked.contains ("Restore backup")) << asked;
    ASSERT_EQ (projectService->getEditFile(), songFile);
    EXPECT_TRUE (ProjectService::checkProjectFile (songFile));
}
} // namespace
