/*
 * Runs the main window's project flows from end to end: opening, saving, restoring, creating, and
 * reporting missing content. Two projects on disk, Song and Other, are prepared first, and Song is
 * left open without changes. A test then calls the window, answers file dialogs and menus through
 * scoped handlers and message boxes by their buttons, and checks the project service and the files
 * on disk. Boxes and their results arrive through the message queue, so the helpers wait for them
 * and empty the queue after a button press. Leftover boxes are dismissed by title at the end.
 */
#include "DialogAlerts.h"
#include "nq/test/Snapshots.h"
#include "WindowFixture.h"

#include "nq/plugins/PluginCatalog.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/EditFileOperations.h"
#include "nq/te/model/PluginCache.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/test/WaitUntil.h"
#include "nq/ui/window/FileChooserSeam.h"
#include "nq/ui/window/MenuSeam.h"
#include "nq/ui/window/MissingContentNotice.h"
#include "nq/ui/window/ProjectReading.h"

namespace
{
using nq::test::alertsTitled;
using nq::test::waitUntil;

/** The window's project flows with every file dialog and pop-up scripted through the seams and
    every message box answered by its buttons. */
class WindowFlowsTest : public nq::test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Saved with the window's services, which add the project settings on first opening.
        songFile = projectService->getEditFile();
        // Closing and opening again brings in those settings, and saving right after keeps them
        // from counting as a change in the tests.
        projectService->closeProject();
        ASSERT_TRUE (projectService->openProject (songFile));
        ASSERT_TRUE (projectService->saveProject());
        // Creating Other makes it the open project, so Song is opened again at the end. The tests
        // rely on starting with Song open and unmodified.
        ASSERT_TRUE (projectService->createProject (folder.get(), "Other"));
        otherFile = projectService->getEditFile();
        ASSERT_TRUE (projectService->saveProject());
        ASSERT_TRUE (projectService->openProject (songFile));
        ASSERT_FALSE (projectService->isModified());
    }

    void TearDown() override
    {
        // A test that stops at a failed assertion may leave its box open, so the titles used here
        // are cleared before the window goes.
        for (const auto* title : { "Unsaved changes", "Restore?", "Error", "Backups", "Diagnostic report",
                                   "Missing files and plug-ins", "Opening project" })
            nq::test::dismissAlerts (title);
        WindowTest::TearDown();
    }

    void modify()
    {
        auto& edit = *projectService->getEdit();
        // The value grows with each call because setting a property to what it already holds is no
        // change. The property name also lets a test find the change in the saved file.
        edit.state.setProperty ("nqTestValue", ++value, &edit.getUndoManager());
        ASSERT_TRUE (projectService->isModified());
    }

    /** Waits for the one box with the title and presses its button. */
    void press (const juce::String& title, const juce::String& button)
    {
        // Exactly one box is required, so a question asked twice fails here. A failure leaves only
        // this helper; the calling test goes on.
        ASSERT_TRUE (waitUntil ([&] { return alertsTitled (title).size() == 1; })) << title;
        alertsTitled (title).getFirst()->triggerButtonClick (button);
        // The action behind the button runs from the message queue, so its effects can be checked
        // once this returns.
        nq::test::deliverPendingMessages();
    }

    // Waits for an error box and gives the text of the newest one, or an empty string if none
    // came, so callers compare text without a null check.
    juce::String errorText()
    {
        waitUntil ([] { return !alertsTitled ("Error").isEmpty(); });
        const auto boxes = alertsTitled ("Error");
        return boxes.isEmpty() ? juce::String() : nq::test::alertText (*boxes.getLast());
    }

    /** Every file dialog answers with the file; `requests` records the titles asked. */
    nq::ui::ScopedFileChooserHandler choose (const juce::File& file)
    {
        // The answer holds as long as the returned object lives, so callers keep it in a variable
        // inside a block. An empty file stands for a cancelled dialog and is passed on as an empty
        // list.
        return nq::ui::ScopedFileChooserHandler (
            [this, file] (const nq::ui::FileChooserRequest& r, nq::ui::FileChooserReply reply)
            {
                // The whole request is kept, so tests can also compare its patterns and the
                // proposed file.
                requests.add (r);
                reply (file == juce::File() ? juce::Array<juce::File>() : juce::Array<juce::File> { file });
            });
    }

    juce::File songFile, otherFile;
    juce::Array<nq::ui::FileChooserRequest> requests;
    int value = 0;
};

TEST_F (WindowFlowsTest, TheUnsavedQuestionCancelsDiscardsOrSavesAndAFailingSaveStopsTheFlow)
{
    auto& c = content();
    // The file as it is on disk before any change, to show later that discarding wrote nothing.
    const auto savedText = songFile.loadFileAsString();

    modify();
    c.openProjectFile (otherFile);
    ASSERT_TRUE (waitUntil ([] { return alertsTitled ("Unsaved changes").size() == 1; }));
    EXPECT_EQ (nq::test::alertText (*alertsTitled ("Unsaved changes").getFirst()),
               "The project \"Song\" has unsaved changes. Save first?");
    press ("Unsaved changes", "Cancel");
    EXPECT_EQ (projectService->getEditFile(), songFile) << "Cancel opens nothing";
    // Song is still changed after the cancel, so the next attempt asks again without another
    // modify().
    EXPECT_TRUE (projectService->isModified());

    c.openProjectFile (otherFile);
    press ("Unsaved changes", "Don't save");
    EXPECT_EQ (projectService->getEditFile(), otherFile);
    EXPECT_EQ (songFile.loadFileAsString(), savedText) << "nothing was saved";

    // Back to Song, change it and save on the way out.
    c.openProjectFile (songFile);
    // Song opens within the call, because Other has no changes and there is nothing to ask.
    ASSERT_EQ (projectService->getEditFile(), songFile);
    modify();
    c.openProjectFile (otherFile);
    press ("Unsaved changes", "Save");
    EXPECT_EQ (projectService->getEditFile(), otherFile);
    EXPECT_TRUE (songFile.loadFileAsString().contains ("nqTestValue"));

    // A save that cannot write keeps the project open and opens nothing else.
    c.openProjectFile (songFile);
    modify();
    ASSERT_TRUE (songFile.deleteFile());
    // A folder with something in it now stands where the project file was. The save cannot put a
    // file in its place, even with full rights on the disk.
    ASSERT_TRUE (songFile.getChildFile ("keeps the folder").create());
    c.openProjectFile (otherFile);
    press ("Unsaved changes", "Save");
    EXPECT_FALSE (errorText().isEmpty());
    // The failed save ends the flow before the switch: Song stays the open project and Other is
    // not opened.
    EXPECT_EQ (projectService->getEditFile(), songFile);
    EXPECT_TRUE (projectService->hasProject());
    ASSERT_TRUE (songFile.deleteRecursively());
}

TEST_F (WindowFlowsTest, AKnobTurnedInAPluginsOwnWindowIsAnUnsavedChangeThatTheQuestionSaves)
{
    // The plug-ins are registered before the track gets one, and the instance check below stops
    // the test with the load error if the plug-in did not load.
    context->registerInternalPlugins();
    auto& edit = *projectService->getEdit();
    edit.ensureNumberOfAudioTracks (1);
    auto* track = nq::te::getAudioTracks (edit).getFirst();
    ASSERT_NE (track, nullptr);
    const auto description = nq::plugins::PluginCatalog::getDescriptions().getFirst();
    // Inserted at position 0, which is why the reloaded copy is looked for as the first plug-in of
    // the first track.
    auto node =
        track->getPluginList().insertPlugin (nq::te::ExternalPlugin::create (context->getEngine(), description), 0);
    auto* plugin = dynamic_cast<nq::te::ExternalPlugin*> (edit.getPluginCache().getPluginFor (node).get());
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (plugin->getAudioPluginInstance(), nullptr) << plugin->getLoadError();
    // Saving here takes the new track and plug-in out of the unsaved changes, so the knob alone
    // can cause the question below.
    ASSERT_TRUE (projectService->saveProject());
    ASSERT_FALSE (projectService->isModified());

    // the first knob that takes values in between, turned as its window's attachment turns it
    juce::AudioProcessorParameter* knob = nullptr;
    // More than 100 steps means that values such as 0.2 and 0.8 are not pulled far away to a
    // coarse step.
    for (auto* p : plugin->getAudioPluginInstance()->getParameters())
        if (knob == nullptr && p->isAutomatable() && p->getNumSteps() > 100)
            knob = p;
    ASSERT_NE (knob, nullptr);
    const auto index = knob->getParameterIndex();
    // Picks the target on the other side of the middle, so the value moves by at least 0.3: from
    // 0.4 to 0.8, or from 0.5 to 0.2. A knob already at its target would prove nothing.
    const auto turned = knob->getValue() < 0.5f ? 0.8f : 0.2f;
    // The begin and end calls frame the change as one gesture, as a control in the plug-in's
    // window does.
    knob->beginChangeGesture();
    knob->setValueNotifyingHost (turned);
    knob->endChangeGesture();

    content().openProjectFile (otherFile);
    // Finding this question at all shows that the knob counted as a change to the project.
    press ("Unsaved changes", "Save");
    EXPECT_EQ (projectService->getEditFile(), otherFile);
    // Loads the file into a second edit, so the value compared comes from the disk and not from
    // the plug-in still in memory.
    auto saved = nq::te::loadEditFromFile (context->getEngine(), songFile);
    ASSERT_NE (saved, nullptr);
    auto* copy = dynamic_cast<nq::te::ExternalPlugin*> (
        nq::te::getAudioTracks (*saved).getFirst()->getPluginList().getPlugins().getFirst().get());
    ASSERT_NE (copy, nullptr);
    ASSERT_NE (copy->getAudioPluginInstance(), nullptr);
    // The same plug-in lists its parameters in the same order, so the index finds the knob again.
    // The small tolerance allows for rounding on the way through the file.
    EXPECT_NEAR (copy->getAudioPluginInstance()->getParameters()[index]->getValue(), turned, 1.0e-3f);
}

TEST_F (WindowFlowsTest, AFileThatIsNoProjectIsRefusedBeforeTheOpenProjectIsClosed)
{
    struct Case
    {
        const char* fileName;
        const char* content; // nullptr: a folder of that name
        const char* reason;
    };
    // Three files hold no complete XML, one is well-formed with a foreign root element, and the
    // last is a folder. Each has to be refused with the reason beside it.
    const Case cases[] {
        { "notes.tracktionedit", "just some words", "it holds no readable project data" },
        { "empty.tracktionedit", "", "it holds no readable project data" },
        { "cut.tracktionedit", "<EDIT><TRACK", "it holds no readable project data" },
        { "settings.tracktionedit", "<PREFERENCES version=\"1\"/>", "it is not a Tolvane project" },
        { "folder.tracktionedit", nullptr, "it is not a regular file" },
    };
    auto& c = content();
    // With a change pending, a file that passed the check would bring up the unsaved question. Its
    // absence shows that the file is checked first.
    modify();
    for (const auto& [fileName, text, reason] : cases)
    {
        const auto wrong = folder / fileName;
        // A null text makes a folder of that name, while an empty text makes an empty file.
        ASSERT_TRUE (text == nullptr ? wrong.createDirectory().wasOk() : wrong.replaceWithText (text)) << fileName;

        c.openProjectFile (wrong);
        const auto message = errorText();
        EXPECT_TRUE (message.contains (wrong.getFullPathName())) << message;
        EXPECT_TRUE (message.contains (reason)) << message;
        EXPECT_TRUE (alertsTitled ("Unsaved changes").isEmpty()) << fileName << ": nothing is asked before the check";
        EXPECT_EQ (projectService->getEditFile(), songFile) << fileName;
        EXPECT_TRUE (projectService->isModified()) << fileName << ": the open project and its changes stay";
        // Compares pointers, not text: the name is the same literal as in the first case, so the
        // picture is taken for that case only.
        if (auto boxes = alertsTitled ("Error"); !boxes.isEmpty() && fileName == cases[0].fileName)
        {
            const auto image = boxes.getLast()->createComponentSnapshot (boxes.getLast()->getLocalBounds());
            nq::test::saveSnapshot (image, "open-wrong-file-error");
            // Looks at the upper half, so a drawn button at the bottom cannot stand in for a
            // missing message.
            EXPECT_GT (nq::test::inkShare (image, image.getBounds().withHeight (image.getHeight() / 2)), 0.02)
                << "the message is written";
        }
        // Closed before the next case, so that errorText() cannot return this message again.
        nq::test::dismissAlerts ("Error");
    }
}

TEST_F (WindowFlowsTest, ANewerAutosaveIsRestoredOrArchivedAsTheUserAnswers)
{
    auto& c = content();
    // The autosave belongs to Other, which is not open yet, so the question has to come up while
    // it is being opened.
    const auto autosave = nq::services::ProjectService::autosaveFileFor (otherFile);
    // Copies the project to its autosave place and dates the copy five minutes later. The date is
    // what makes it newer, as the content is the same.
    auto writeAutosave = [&]
    {
        ASSERT_TRUE (autosave.getParentDirectory().createDirectory());
        ASSERT_TRUE (otherFile.copyFileTo (autosave));
        ASSERT_TRUE (
            autosave.setLastModificationTime (otherFile.getLastModificationTime() + juce::RelativeTime::minutes (5)));
    };

    writeAutosave();
    c.openProjectFile (otherFile);
    ASSERT_TRUE (waitUntil ([] { return alertsTitled ("Restore?").size() == 1; }));
    // Date and time without seconds on a 24 hour clock, the form the question uses.
    const auto time = autosave.getLastModificationTime().toString (true, true, false, true);
    EXPECT_TRUE (nq::test::alertText (*alertsTitled ("Restore?").getFirst())
                     .contains ("automatic backup from " + time + ", newer"));
    press ("Restore?", "Open saved version");
    EXPECT_EQ (projectService->getEditFile(), otherFile);
    // Choosing the saved version moves the autosave away instead of deleting it, so the next
    // opening finds nothing newer and the content can still be had from the backups.
    EXPECT_FALSE (autosave.existsAsFile()) << "moved into the backups";
    EXPECT_FALSE (nq::services::ProjectService::getBackups (otherFile).isEmpty());

    // Opened again: no question now.
    c.openProjectFile (songFile);
    c.openProjectFile (otherFile);
    nq::test::deliverPendingMessages();
    EXPECT_TRUE (alertsTitled ("Restore?").isEmpty());
    EXPECT_EQ (projectService->getEditFile(), otherFile);

    // Goes back to Song first, so that opening Other runs the whole check again with the new
    // autosave.
    c.openProjectFile (songFile);
    writeAutosave();
    c.openProjectFile (otherFile);
    press ("Restore?", "Restore backup");
    // The restored content is open under the project's own file, not under the path of the
    // autosave.
    EXPECT_EQ (projectService->getEditFile(), otherFile);
    EXPECT_TRUE (alertsTitled ("Error").isEmpty());
}

TEST_F (WindowFlowsTest, BackupsAreListedInAPopUpAndRestoredAfterTheCloseStep)
{
    auto& c = content();
    // Saves before this point may have left backups, and the first part needs a project without
    // one.
    for (const auto& backup : nq::services::ProjectService::getBackups (songFile))
        ASSERT_TRUE (backup.deleteFile());
    c.restoreBackup();
    ASSERT_TRUE (waitUntil ([] { return alertsTitled ("Backups").size() == 1; }));
    EXPECT_EQ (nq::test::alertText (*alertsTitled ("Backups").getFirst()),
               "This project has no backups yet. Every save with changes creates one.");
    nq::test::dismissAlerts ("Backups");

    // Each save is preceded by a change, because only a save with changes makes a backup, as the
    // message above says.
    modify();
    ASSERT_TRUE (projectService->saveProject());
    modify();
    ASSERT_TRUE (projectService->saveProject());
    const auto backups = nq::services::ProjectService::getBackups (songFile);
    ASSERT_FALSE (backups.isEmpty());

    juce::PopupMenu shown;
    // Keeps a copy of the menu and picks id 1 at once, so the menu has been shown and answered
    // when restoreBackup() returns.
    nq::ui::ScopedMenuHandler menus (
        [&] (juce::PopupMenu menu, const juce::PopupMenu::Options&, nq::ui::MenuReply reply)
        {
            shown = menu;
            reply (1);
        });
    modify();
    c.restoreBackup();
    juce::PopupMenu::MenuItemIterator items (shown);
    ASSERT_TRUE (items.next());
    // The menu opens with a heading; the first entry after it has id 1 and ends with the name of
    // the first backup in the service's list.
    EXPECT_TRUE (items.getItem().isSectionHeader);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().itemID, 1);
    EXPECT_TRUE (items.getItem().text.endsWith ("   " + backups.getFirst().getFileNameWithoutExtension()));
    // The project was changed: the question comes before the restore.
    press ("Unsaved changes", "Don't save");
    EXPECT_EQ (projectService->getEditFile(), songFile);
    // The change was discarded and the restored project counts as saved.
    EXPECT_FALSE (projectService->isModified());
}

// A 300 MB project froze the window for 40 s while it was read and checked on the message thread.
TEST_F (WindowFlowsTest, ALargeProjectIsReadBehindAProgressWindowAndTheWindowStaysAlive)
{
    auto xml = juce::parseXML (otherFile);
    ASSERT_NE (xml, nullptr);
    // Ten characters repeated: the division loses at most 9 of them and the extra 1000 repeats add
    // 10000, so the padding alone is longer than the limit for a large project.
    const auto padding = juce::String::repeatedString ("0123456789", (int)(nq::ui::largeProjectBytes / 10) + 1000);
    xml->setAttribute ("nqPadding", padding);
    // Other keeps its real content and only gains the long attribute, so it is still a project
    // that opens.
    ASSERT_TRUE (nq::te::writeStateToFileAtomically (juce::ValueTree::fromXml (*xml), otherFile));
    const auto damaged = folder / "Damaged.tracktionedit";
    // The attribute is never closed, so the file is large enough for the worker but cannot be
    // parsed.
    ASSERT_TRUE (damaged.replaceWithText ("<EDIT nqPadding=\"" + padding)); // cut short
    ASSERT_GE (damaged.getSize(), nq::ui::largeProjectBytes);

    struct Case
    {
        juce::File file;
        bool opens;
    };
    // The damaged file goes first because it leaves Song open, which the check at the start of the
    // second turn needs.
    for (const auto& c : { Case { damaged, false }, Case { otherFile, true } })
    {
        SCOPED_TRACE (c.file.getFileName().toStdString());
        content().openProjectFile (c.file);
        // Back at once: the file is read on a worker while the message loop goes on.
        EXPECT_EQ (projectService->getEditFile(), songFile);
        const auto reading = alertsTitled ("Opening project");
        ASSERT_EQ (reading.size(), 1);
        EXPECT_TRUE (reading[0]->isVisible());
        if (c.opens)
            nq::test::saveSnapshot (reading[0]->createComponentSnapshot (reading[0]->getLocalBounds()),
                                    "opening-large-project");
        // The progress window goes when the reading is over, and the result is waited for
        // separately because it may follow a little later.
        ASSERT_TRUE (waitUntil ([] { return alertsTitled ("Opening project").isEmpty(); }));
        if (c.opens)
        {
            ASSERT_TRUE (waitUntil ([&] { return projectService->getEditFile() == c.file; }));
            // Comparing the full padding shows that the large file was read to its end.
            EXPECT_EQ (projectService->getEdit()->state["nqPadding"].toString(), padding);
        }
        else
        {
            const auto message = errorText();
            EXPECT_TRUE (message.contains (damaged.getFullPathName())) << message;
            EXPECT_TRUE (message.contains ("it holds no readable project data")) << message;
            EXPECT_EQ (projectService->getEditFile(), songFile) << "the open project stays";
            nq::test::dismissAlerts ("Error");
        }
    }
}

TEST_F (WindowFlowsTest, NewProjectsComeEmptyOrFromTheTemplateCapturedWhenThePopUpOpened)
{
    auto& c = content();
    // The chosen path names the project, not its final place: a folder of that name is made beside
    // it, so Music/Fresh.tracktionedit becomes Music/Fresh/Fresh.tracktionedit.
    const auto chosen = folder.get().getChildFile ("Music").getChildFile ("Fresh.tracktionedit");
    ASSERT_TRUE (chosen.getParentDirectory().createDirectory());
    {
        // The block ends the scripted answer right after the call, so each later step sets its
        // own.
        auto files = choose (chosen);
        c.menuItemSelected (1, 0);
    }
    ASSERT_EQ (requests.size(), 1);
    EXPECT_EQ (requests[0].title, "New project: name and location");
    EXPECT_EQ (requests[0].filePatterns, "*.tracktionedit");
    EXPECT_EQ (projectService->getEditFile(),
               chosen.getParentDirectory().getChildFile ("Fresh").getChildFile ("Fresh.tracktionedit"));

    // The same place again: the service refuses, and the old project stays closed.
    {
        auto files = choose (chosen);
        // Id 9 asks for a new project as well. It is given the same file, so it meets the folder
        // made a moment ago.
        c.menuItemSelected (9, 0);
    }
    EXPECT_TRUE (errorText().contains ("already exists"));
    EXPECT_FALSE (projectService->hasProject());
    nq::test::dismissAlerts ("Error");

    // The refused creation left no project open, and a template is made from an open one.
    ASSERT_TRUE (projectService->openProject (songFile));
    ASSERT_TRUE (all().templates.saveAsTemplate ("Band"));
    ASSERT_EQ (all().templates.getTemplates().size(), 1);
    const auto fromTemplate = folder.get().getChildFile ("Music").getChildFile ("Gig.tracktionedit");
    {
        auto files = choose (fromTemplate);
        // Id 3000 stands for the first template in the list, and the list has just been checked to
        // hold one.
        nq::ui::ScopedMenuHandler menus ([] (juce::PopupMenu, const juce::PopupMenu::Options&, nq::ui::MenuReply reply)
                                         { reply (3000); });
        c.showNewMenu();
    }
    EXPECT_EQ (projectService->getProjectName(), "Gig");

    // A template id past the list as it is now does nothing, not even ask for a file.
    requests.clear();
    {
        auto files = choose (fromTemplate);
        // With one template 3000 is the only valid id of that kind, so 3001 is the first one past
        // the end.
        c.menuItemSelected (3001, 0);
        c.menuItemSelected (2000 + 99, 0);
    }
    EXPECT_TRUE (requests.isEmpty());
    EXPECT_EQ (projectService->getProjectName(), "Gig");

    // Cancelled dialogs change nothing.
    {
        // An empty file makes the scripted dialogs report a cancel.
        auto files = choose ({});
        c.menuItemSelected (1, 0);
        c.menuItemSelected (2, 0);
    }
    EXPECT_EQ (projectService->getProjectName(), "Gig");
}

TEST_F (WindowFlowsTest, SaveAsProposesACopyBesideTheProjectFolder)
{
    // The answer is the very path the window should propose; the proposal is compared separately
    // through the recorded request, so the one does not hide an error in the other.
    const auto target = folder.get().getChildFile ("Song copy.tracktionedit");
    {
        auto files = choose (target);
        content().saveProjectAs();
    }
    ASSERT_EQ (requests.size(), 1);
    EXPECT_EQ (requests[0].initialFileOrDirectory, folder.get().getChildFile ("Song copy.tracktionedit"));
    EXPECT_EQ (projectService->getProjectName(), "Song copy");
    // Song had no changes, so saving under a new name asks nothing.
    EXPECT_TRUE (alertsTitled ("Unsaved changes").isEmpty());
}
TEST_F (WindowFlowsTest, AProjectWhoseAudioFileWasMovedOpensAndSaysInOneMessageWhatIsMissingAndWhere)
{
    auto& services = all();
    auto track = services.tracks.createAudioTrack ("Guitar", 2);
    ASSERT_TRUE (track);
    for (const auto* name : { "riff.wav", "solo.wav" })
    {
        // The sources lie in a folder of their own, outside the project.
        const auto outside = folder.get().getChildFile ("outside").getChildFile (name);
        nq::test::writeWav (outside, 0.5);
        ASSERT_TRUE (services.clips.importAudioFile (**track, outside, 0.0));
    }
    ASSERT_TRUE (projectService->saveProject());
    // Collects the paths the clips use, not those of the sources, because these are the files the
    // project looks for when it opens.
    juce::Array<juce::File> used;
    for (const auto& clip : services.tracks.getClips (**track))
        used.add (clip.file);
    ASSERT_EQ (used.size(), 2);
    EXPECT_TRUE (used[0].existsAsFile());

    // Nothing missing: no box.
    content().openProjectFile (otherFile);
    nq::test::deliverPendingMessages();
    EXPECT_TRUE (alertsTitled ("Missing files and plug-ins").isEmpty());

    const auto moved = folder.get().getChildFile ("moved");
    ASSERT_TRUE (moved.createDirectory());
    // Moved, not deleted, while Other is open; each file keeps its name and only its place is
    // wrong.
    for (const auto& file : used)
        ASSERT_TRUE (file.moveFileTo (moved.getChildFile (file.getFileName())));
    content().openProjectFile (songFile);
    // Two files are missing, but exactly one box may appear, and it names both with the full path
    // where each was expected.
    ASSERT_TRUE (waitUntil ([] { return alertsTitled ("Missing files and plug-ins").size() == 1; }));
    const auto text = nq::test::alertText (*alertsTitled ("Missing files and plug-ins").getFirst());
    for (const auto& file : used)
    {
        EXPECT_TRUE (text.contains (file.getFileName() + ": expected at " + file.getFullPathName())) << text;
    }
    EXPECT_TRUE (text.contains ("Audio files:")) << text;
    EXPECT_FALSE (text.contains ("Plug-ins:")) << text;

    // The clips show that they are offline.
    auto reopened = services.tracks.getAudioTracks();
    // The tracks were asked for again after the reopening, because the earlier track pointer
    // belongs to the edit that was closed when Other opened.
    int offline = 0;
    for (auto* t : reopened)
        for (const auto& clip : services.tracks.getClips (*t))
            offline += clip.offline ? 1 : 0;
    EXPECT_EQ (offline, 2);
}

TEST (MissingContentNotice, NamesEachFileWithItsPathAndEachPlugInWithItsTrack)
{
    // The order is mixed on purpose for the grouping: a file, a plug-in, then another file. The
    // message has to list both files first and the plug-in after them.
    const std::vector<nq::services::MissingContent> missing {
        { false, "Guitar", "riff.wav", juce::File ("/songs/Song/Audio/riff.wav"), {} },
        { true, "Keys", "Sostavo", {}, "not installed" },
        { false, "Guitar", "take.flac", juce::File ("/songs/Song/Audio/take.flac"), "damaged" },
    };
    // Without a reason a file is "expected at" its path; with one it is "unreadable at" the path
    // and the reason follows in brackets. The track is named for a plug-in only, and its reason
    // does not appear.
    EXPECT_EQ (
        nq::ui::missingContentMessage (missing),
        "The project is open, but some of what it uses is not there. Its clips and plug-ins stay silent until the "
        "files are back in place and the project is opened again.\n\nAudio files:\n- riff.wav: expected at "
        "/songs/Song/Audio/riff.wav\n- take.flac: unreadable at /songs/Song/Audio/take.flac (damaged)\n\nPlug-ins:\n- "
        "Sostavo on the track \"Keys\"");
    // An empty list gives an empty text, so a caller can tell that there is nothing to report.
    EXPECT_TRUE (nq::ui::missingContentMessage ({}).isEmpty());
}
} // namespace
