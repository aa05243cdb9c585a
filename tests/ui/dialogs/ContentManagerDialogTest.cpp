/*
 * Drives the content manager dialog with a ContentService, a local HTTP server and a scratch
 * folder, and checks what the rows say, what is on disk and which message boxes open. Installs run
 * on a worker thread, so the tests start one, wait until isDownloading() is false and only then
 * read the result. A stalling server holds a download midway for the cancel and close cases, and a
 * close that cannot wait any longer passes the worker to the ThreadKeeper. serviceWith() has to
 * run before makeDialog(), which dereferences the service. ThreadKeeper also has a test of its
 * own, with plain threads.
 */
#include "nq/plugins/ui/Theme.h"
#include "nq/services/content/ContentService.h"
#include "nq/test/LocalHttpServer.h"
#include "nq/test/LogCapture.h"
#include "nq/test/ScratchFolder.h"
#include "nq/test/WaitUntil.h"
#include "nq/ui/dialogs/ContentManagerDialog.h"
#include "nq/ui/window/FileChooserSeam.h"
#include "nq/ui/window/ThreadKeeper.h"

#include "DialogAlerts.h"
#include "ServicesFixture.h"
#include "StallingHttpServer.h"
#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace
{
using nq::services::ContentPackage;
using nq::services::ContentService;
using nq::ui::ContentManagerDialog;
namespace theme = nq::plugins::ui::theme;
using R = juce::Rectangle<int>;

/** A deflated ZIP archive with one SFZ instrument. */
juce::MemoryBlock instrumentArchive()
{
    juce::ZipFile::Builder builder;
    const juce::String sfz = "<region> sample=a.wav\n";
    // The builder owns the stream and reads it only in writeToStream. The last argument gives the
    // stream its own copy of the text, because sfz is destroyed before the builder that still
    // holds the stream. Level 6 deflates the entry; 0 would store it as it is.
    builder.addEntry (new juce::MemoryInputStream (sfz.toRawUTF8(), sfz.getNumBytesAsUTF8(), true), 6,
                      "Piano/Piano.sfz", juce::Time::getCurrentTime());
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

juce::MemoryBlock randomBytes (size_t size)
{
    juce::MemoryBlock block (size);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random (7).fillBitsRandomly (block.getData(), size);
    return block;
}

class ContentManagerDialogTest : public ::testing::Test
{
protected:
    // Boxes are windows of their own and outlive the dialog that raised them; one left open would
    // be found by the next test's alertsTitled(). Messages are delivered here because the
    // fixture's members, which callbacks may use, still exist during TearDown.
    void TearDown() override
    {
        nq::test::dismissAlerts ("Content Manager");
        nq::test::deliverPendingMessages();
    }

    /** Packages "keys" and "drums" at the given addresses. */
    ContentService& serviceWith (const juce::String& keysUrl, const juce::String& drumsUrl)
    {
        // The sizes are only figures for the details text: the archive served for "keys" need not
        // have 4096 bytes. Row 0 of the dialog is "keys" and row 1 is "drums", in the order given
        // here.
        content = std::make_unique<ContentService> (
            contentFolder(), std::vector<ContentPackage> {
                                 { "keys", "Keys", "Piano samples", keysUrl, "CC0", 4096 },
                                 { "drums", "Drums", "Drum samples", drumsUrl, "CC-BY 4.0", 1 << 20 },
                             });
        return *content;
    }

    std::unique_ptr<ContentManagerDialog> makeDialog()
    {
        auto dialog = std::make_unique<ContentManagerDialog> (*content, keeper);
        // The counter lets a test tell a real change from a refused, failed or cancelled one,
        // which must leave it as it was.
        dialog->onChanged = [this] { ++changes; };
        return dialog;
    }

    juce::File contentFolder() const { return scratch / "Content"; }

    juce::String boxText() const
    {
        // With several boxes open the last one in the list is read. The text "(no box)" makes a
        // failed comparison readable and avoids dereferencing a missing box.
        auto boxes = nq::test::alertsTitled ("Content Manager");
        return boxes.isEmpty() ? juce::String ("(no box)") : nq::test::alertText (*boxes.getLast());
    }

    // False means the wait gave up with the download still running. Callers assert on it, since
    // the labels they read next are settled only once the install has ended.
    static bool finishes (ContentManagerDialog& dialog)
    {
        return nq::test::waitUntil ([&dialog] { return !dialog.isDownloading(); });
    }

    // Declared first and so destroyed last: the service and the server are gone before the folder
    // is.
    nq::test::ScratchFolder scratch;
    nq::test::LocalHttpServer server;
    // Lives in the fixture rather than in the dialog, so a thread handed over by a closing dialog
    // still has an owner and can be counted afterwards.
    nq::ui::ThreadKeeper keeper;
    std::unique_ptr<ContentService> content;
    int changes = 0;
};

TEST_F (ContentManagerDialogTest, InstallsAndRemovesAPackageWithoutAsking)
{
    server.serve ("/keys.zip", { 200, instrumentArchive() });
    // Nothing is served at /drums.zip; the address only fills the second row, and this test never
    // requests it.
    serviceWith (server.urlFor ("/keys.zip"), server.urlFor ("/drums.zip"));
    auto dialog = makeDialog();
    auto& keys = dialog->getPackageRow (0);
    EXPECT_EQ (keys.nameLabel.getText(), "Keys");
    // The two escaped bytes are the UTF-8 form of the middle dot, hence fromUTF8. The size goes
    // through JUCE's own formatting, so the test does not fix how 4096 bytes are written.
    EXPECT_EQ (keys.detailsLabel.getText(), juce::String::fromUTF8 ("Piano samples\nCC0 \xc2\xb7 approx. ") +
                                                juce::File::descriptionOfSizeInBytes (4096));
    EXPECT_EQ (keys.statusLabel.getText(), "not installed");
    EXPECT_EQ (keys.actionButton.getLabel(), "Install");
    EXPECT_FALSE (dialog->getProgressBar().isVisible());

    keys.actionButton.triggerClick();
    // triggerClick only posts the click. Without this delivery isDownloading() would still be
    // false, finishes() would return at once and the checks below would read the state from before
    // the install.
    nq::test::deliverPendingMessages();
    ASSERT_TRUE (finishes (*dialog));
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (keys.statusLabel.getText(), "installed");
    EXPECT_EQ (keys.statusLabel.findColour (juce::Label::textColourId), juce::Colour (theme::meterLow));
    EXPECT_EQ (keys.actionButton.getLabel(), "Remove");
    EXPECT_EQ (keys.actionButton.getIcon(), nq::ui::Icon::trash);
    EXPECT_TRUE (content->getPackageFolder ("keys").getChildFile ("Piano/Piano.sfz").existsAsFile());

    keys.actionButton.triggerClick();
    // Removing needs no finishes(): it is complete once the click has been delivered, and counts
    // as the second change.
    nq::test::deliverPendingMessages();
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (keys.statusLabel.getText(), "not installed");
    EXPECT_EQ (keys.actionButton.getLabel(), "Install");
    EXPECT_FALSE (content->getPackageFolder ("keys").exists());
    // Covers both steps: neither the install nor the removal may put up a question or a notice.
    EXPECT_TRUE (nq::test::alertsTitled ("Content Manager").isEmpty());
}

TEST_F (ContentManagerDialogTest, AFailedDownloadShowsTheServicesMessage)
{
    // The server has no entry for this path and answers 404, which the service turns into the
    // message checked below.
    serviceWith (server.urlFor ("/missing.zip"), server.urlFor ("/drums.zip"));
    auto dialog = makeDialog();
    dialog->startInstall ("keys");
    ASSERT_TRUE (finishes (*dialog));
    // The box may be opened by a message that is still queued when the download ends.
    nq::test::deliverPendingMessages();
    EXPECT_EQ (boxText(), "Download not possible (404): " + server.urlFor ("/missing.zip"));
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (dialog->getPackageRow (0).statusLabel.getText(), "not installed");
}

TEST_F (ContentManagerDialogTest, WhileDownloadingOnlyItsButtonWorksAndCancellingIsSilent)
{
    // The content need not be a valid archive, since this download is never completed.
    nq::test::StallingHttpServer stalling (randomBytes (256 * 1024));
    serviceWith (stalling.urlFor ("/keys.zip"), server.urlFor ("/drums.zip"));
    auto dialog = makeDialog();
    dialog->startInstall ("keys");
    dialog->startInstall ("drums"); // one download at a time
    // Once the server has stalled, the worker is certainly in the middle of the download, so the
    // checks of the running state cannot race with its end.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return stalling.hasStalled(); }));
    EXPECT_EQ (dialog->getPackageRow (0).statusLabel.getText(), "downloading ...");
    // The second startInstall was ignored, not queued: its row keeps the idle text and its button
    // is disabled until the first download ends.
    EXPECT_EQ (dialog->getPackageRow (1).statusLabel.getText(), "not installed");
    EXPECT_TRUE (dialog->getPackageRow (0).actionButton.isEnabled());
    EXPECT_FALSE (dialog->getPackageRow (1).actionButton.isEnabled());
    EXPECT_TRUE (dialog->getProgressBar().isVisible());
    EXPECT_TRUE (dialog->getCancelButton().isVisible());
    {
        auto image = nq::test::makeBackdrop (dialog->getWidth(), dialog->getHeight(), juce::Colours::black);
        juce::Graphics g (image);
        dialog->paintEntireComponent (g, false);
        EXPECT_TRUE (nq::test::saveSnapshot (image, "content-manager-downloading"));
        // The casts give both entries one pointer type; without them the braces would mix two
        // types and the loop could not deduce a list.
        for (const juce::Component* drawn : { static_cast<juce::Component*> (&dialog->getProgressBar()),
                                              static_cast<juce::Component*> (&dialog->getPackageRow (0).statusLabel) })
            EXPECT_GT (nq::test::inkShare (image, dialog->getLocalArea (drawn, drawn->getLocalBounds())), 0.02)
                << "the progress bar and the row's state are drawn";
    }

    // The cancel has to be delivered before the server lets go. In the other order the install
    // could carry on before it learns of it.
    dialog->getCancelButton().triggerClick();
    nq::test::deliverPendingMessages();
    stalling.finish (true); // the next read returns, and the install sees the cancel
    ASSERT_TRUE (finishes (*dialog));
    nq::test::deliverPendingMessages();
    EXPECT_FALSE (dialog->getProgressBar().isVisible());
    EXPECT_FALSE (dialog->getCancelButton().isVisible());
    EXPECT_EQ (dialog->getPackageRow (0).statusLabel.getText(), "not installed");
    EXPECT_TRUE (dialog->getPackageRow (1).actionButton.isEnabled());
    // A cancel is the user's own choice, so unlike a failed download it raises no box; it also
    // leaves no partial file and reports no change.
    EXPECT_TRUE (nq::test::alertsTitled ("Content Manager").isEmpty());
    EXPECT_FALSE (contentFolder().getChildFile ("keys.download.zip").exists());
    EXPECT_EQ (changes, 0);
}

TEST_F (ContentManagerDialogTest, ClosingDuringAStalledReadHandsTheWorkerToTheKeeperAndNothingIsLeft)
{
    nq::test::StallingHttpServer stalling (randomBytes (256 * 1024));
    serviceWith (stalling.urlFor ("/keys.zip"), server.urlFor ("/drums.zip"));
    auto dialog = makeDialog();
    dialog->startInstall ("keys");
    // Both sides are needed: the server says it has stopped sending, and the service says a read
    // has begun. The first alone could be true while the worker is not yet in a read.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return stalling.hasStalled() && content->getDownloadReadsBegun() > 0; }));
    EXPECT_TRUE (contentFolder().getChildFile ("keys.download.zip").exists());

    // The worker is past its cancel check and in a read that blocks (the stalled body is far less
    // than a read asks for). Closing waits its ten seconds for the worker, then hands it over: the server lets the read
    // go only after the dialog is gone, so a close that waited for the read itself would never return.
    nq::test::LogCapture log;
    dialog.reset();
    // JUCE logs this text when stopThread runs out of time and kills the thread. The capture
    // starts before the dialog is destroyed, so it covers the whole close.
    EXPECT_FALSE (log.take().contains ("!! killing thread by force !!"));
    EXPECT_EQ (keeper.getNumKept(), 1) << "the read still blocks";

    stalling.finish (false); // the server hangs up: the read gives up
    // The checks on disk come only after the keeper has let go of the thread; until then the
    // worker may still be busy with the partial file.
    ASSERT_TRUE (nq::test::waitUntil ([this] { return keeper.getNumKept() == 0; }));
    EXPECT_FALSE (contentFolder().getChildFile ("keys.download.zip").exists());
    EXPECT_FALSE (content->getPackageFolder ("keys").exists());
    EXPECT_FALSE (content->isInstalled ("keys"));
}

TEST_F (ContentManagerDialogTest, OwnFoldersSizeTheDialogAndAMissingOneCanStillBeRemoved)
{
    serviceWith (server.urlFor ("/keys.zip"), server.urlFor ("/drums.zip"));
    auto dialog = makeDialog();
    EXPECT_EQ (dialog->getWidth(), 620);
    // 154 is the fixed part, each package row takes 70 and the empty hint 40, which gives 334. The
    // buttons at the bottom end at 290 + 28 = 318, leaving the 16 pixel margin.
    EXPECT_EQ (dialog->getHeight(), 154 + 70 * 2 + 40);
    EXPECT_TRUE (dialog->getEmptyHintLabel().isVisible());

    // Both columns follow from the width: 620 less two margins of 16 is 588, the right column
    // takes 150 of it and the left one 438, so the right column starts at 16 + 438 = 454.
    const std::pair<juce::Component*, R> empty[] = {
        { &dialog->getIntroLabel(), R (16, 16, 588, 40) },
        { &dialog->getPackageRow (0).nameLabel, R (16, 60, 438, 20) },
        { &dialog->getPackageRow (0).detailsLabel, R (16, 80, 438, 50) },
        { &dialog->getPackageRow (0).actionButton, R (454, 62, 150, 26) },
        { &dialog->getPackageRow (0).statusLabel, R (454, 90, 150, 20) },
        { &dialog->getPackageRow (1).actionButton, R (454, 132, 150, 26) },
        { &dialog->getHeadingLabel(), R (16, 204, 438, 30) },
        { &dialog->getAddButton(), R (454, 205, 150, 28) },
        { &dialog->getEmptyHintLabel(), R (16, 234, 588, 40) },
        { &dialog->getCancelButton(), R (504, 290, 100, 28) },
        { &dialog->getProgressBar(), R (16, 290, 484, 28) },
    };
    for (auto& [component, bounds] : empty)
        EXPECT_EQ (component->getBounds(), bounds) << component->getBounds().toString();

    // the chooser's answer adds the folder; the content folder itself is refused
    juce::File answer = contentFolder();
    // The answer is captured by reference, so assigning to it later changes what the next chooser
    // returns without a new handler.
    nq::ui::ScopedFileChooserHandler chooser (
        [&answer] (const nq::ui::FileChooserRequest& request, nq::ui::FileChooserReply reply)
        {
            EXPECT_EQ (request.title, "Folder with your own SFZ libraries");
            reply ({ answer });
        });
    // The folder is created first, so that the refusal cannot be due to a missing folder.
    contentFolder().createDirectory();
    dialog->getAddButton().triggerClick();
    nq::test::deliverPendingMessages();
    // The same request goes straight to the service to get its error, so the expected text is not
    // repeated here. The row count then shows that neither attempt added the folder.
    const auto refused = content->addUserFolder (contentFolder());
    ASSERT_FALSE (refused);
    EXPECT_EQ (refused.error().code, nq::core::ErrorCode::invalidRequest);
    EXPECT_EQ (boxText(), juce::String::fromUTF8 (refused.error().message.c_str())) << "the service's own message";
    EXPECT_EQ (dialog->getNumFolderRows(), 0);
    nq::test::dismissAlerts ("Content Manager");

    const juce::File folders[] = { scratch / "Strings", scratch / "Brass", scratch / "Usb" };
    for (auto& f : folders)
    {
        // Creating the file also creates its parent folder.
        ASSERT_TRUE (f.getChildFile ("a.sfz").create().wasOk());
        answer = f;
        // The handler replies within the call, so the row is there on return and no messages have
        // to be delivered, unlike after a button click.
        dialog->chooseUserFolder();
    }
    // Files added later are counted only when the rows are rebuilt. That is no change of the
    // folder list: the counter stands at 3 for the three folders added, with nothing for the
    // refusal or the rebuild.
    ASSERT_TRUE (folders[1].getChildFile ("b.sfz").create().wasOk());
    dialog->rebuildUserRows();
    EXPECT_EQ (changes, 3);
    ASSERT_EQ (dialog->getNumFolderRows(), 3);
    // Three folder rows of 44 make 132 and take the place of the hint's 40.
    EXPECT_EQ (dialog->getHeight(), 154 + 70 * 2 + 132);
    EXPECT_FALSE (dialog->getEmptyHintLabel().isVisible());
    EXPECT_EQ (dialog->getFolderRow (0).infoLabel.getText(), "1 instrument");
    EXPECT_EQ (dialog->getFolderRow (1).infoLabel.getText(), "2 instruments");
    EXPECT_EQ (dialog->getFolderRow (0).pathLabel.getBounds(), R (16, 234, 434, 20));
    EXPECT_EQ (dialog->getFolderRow (0).removeButton.getBounds(), R (454, 236, 150, 26));

    // Deleting the folder on disk does not drop its entry. The row stays with a notice, so that a
    // drive that is only unplugged does not lose its place, and can still be removed by hand.
    ASSERT_TRUE (folders[2].deleteRecursively());
    dialog->rebuildUserRows();
    auto& usb = dialog->getFolderRow (2);
    EXPECT_EQ (usb.infoLabel.getText(), "Folder not found (drive not connected?)");
    EXPECT_EQ (usb.infoLabel.findColour (juce::Label::textColourId), juce::Colour (theme::meterHigh));
    {
        auto image = nq::test::makeBackdrop (dialog->getWidth(), dialog->getHeight(), juce::Colours::black);
        juce::Graphics g (image);
        dialog->paintEntireComponent (g, false);
        EXPECT_TRUE (nq::test::saveSnapshot (image, "content-manager-folders"));
        EXPECT_TRUE (nq::test::hasColourNear (
            image, dialog->getLocalArea (&usb.infoLabel, usb.infoLabel.getLocalBounds()), theme::meterHigh, 40))
            << "the missing folder's notice is drawn in the warning colour";
    }

    usb.removeButton.triggerClick();
    // The click is one message and the removal it posts is another, so the queue is run twice.
    // Removing the row within its own button's click would pull the button away from under the
    // caller.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    nq::test::deliverPendingMessages();
    ASSERT_EQ (dialog->getNumFolderRows(), 2);
    EXPECT_EQ (content->getUserFolders().size(), 2u);

    // a removal posted by a dialog that is gone before it runs does nothing
    dialog->getFolderRow (0).removeButton.triggerClick();
    // The click is still queued at this point. Two deliveries follow because a removal would need
    // both to take effect, so the count of 2 would show it.
    dialog.reset();
    nq::test::deliverPendingMessages();
    nq::test::deliverPendingMessages();
    EXPECT_EQ (content->getUserFolders().size(), 2u);

    dialog = makeDialog();
    // Both sizes are smaller than the 150 pixel button column, and the first is smaller than the
    // margins too, so a layout that subtracts without a lower limit would give negative sizes.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (60, 50) })
    {
        dialog->setBounds (0, 0, size.x, size.y);
        dialog->resized();
        for (auto* child : dialog->getChildren())
            EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0) << size.toString();
    }
}

TEST (ThreadKeeper, DeletesAKeptThreadOnceItEndsAndWaitsForItWhenDestroyed)
{
    struct Blocked : juce::Thread
    {
        Blocked (juce::WaitableEvent& e, std::atomic<bool>& f) : juce::Thread ("blocked"), release (e), ended (f) {}
        // The wait belongs in this destructor, because run() uses members of this class that are
        // gone by the time the base destructor runs. -1 means no time limit.
        ~Blocked() override { waitForThreadToExit (-1); }
        void run() override
        {
            release.wait (-1);
            // Set as the last act of run(), so a true value proves the thread reached its end.
            ended = true;
        }
        juce::WaitableEvent& release;
        std::atomic<bool>& ended;
    };

    // The events and the flag are declared outside the keeper's scope because the threads hold
    // references to them until the keeper is destroyed.
    juce::WaitableEvent release, second;
    std::atomic<bool> ended { false };
    {
        nq::ui::ThreadKeeper keeper;
        auto thread = std::make_unique<Blocked> (release, ended);
        thread->startThread();
        keeper.keep (std::move (thread));
        // Certain to be 1, as the thread cannot end before it is released.
        EXPECT_EQ (keeper.getNumKept(), 1);
        release.signal();
        ASSERT_TRUE (nq::test::waitUntil ([&keeper] { return keeper.getNumKept() == 0; }));
        EXPECT_TRUE (ended.load());

        // Reset, or the last check would pass on the first thread's result.
        ended = false;
        auto another = std::make_unique<Blocked> (second, ended);
        another->startThread();
        keeper.keep (std::move (another));
        // There is deliberately no wait between this signal and the end of the scope: the flag can
        // be relied on below only because the destructor waits.
        second.signal(); // ends on its own; the keeper's destructor waits for it
    }
    EXPECT_TRUE (ended.load());
}
} // namespace

namespace
{
juce::DialogWindow* dialogWindowTitled (const juce::String& title)
{
    // JUCE lists a top level window from its construction to its destruction, so null means the
    // window no longer exists, not just that it is hidden.
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* window = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i));
            window != nullptr && window->getName() == title)
            return window;
    return nullptr;
}

TEST_F (ContentManagerDialogTest, ShowOpensAWindowThatFollowsTheDialogAndCloseAllClosesIt)
{
    serviceWith (server.urlFor ("/keys.zip"), server.urlFor ("/drums.zip"));
    ContentManagerDialog::show (*content, keeper, [this] { ++changes; });
    auto* window = dialogWindowTitled ("Content Manager");
    ASSERT_NE (window, nullptr);
    auto* dialog = dynamic_cast<ContentManagerDialog*> (window->getContentComponent());
    ASSERT_NE (dialog, nullptr);
    EXPECT_FALSE (window->isResizable());

    const auto folder = scratch / "Choir";
    ASSERT_TRUE (folder.createDirectory().wasOk());
    dialog->addUserFolder (folder);
    EXPECT_EQ (changes, 1) << "the callback handed to show";
    // One folder row of 44 instead of the hint's 40 takes the dialog from 334 to 338. The small
    // step is enough to show whether the window follows.
    EXPECT_EQ (dialog->getHeight(), 154 + 70 * 2 + 44);
    EXPECT_EQ (window->getHeight(), dialog->getHeight()) << "the window follows the dialog";
    {
        auto image = window->createComponentSnapshot (window->getLocalBounds());
        EXPECT_TRUE (nq::test::saveSnapshot (image, "content-manager-window"));
        const auto& path = dialog->getFolderRow (0).pathLabel;
        EXPECT_GT (nq::test::inkShare (image, window->getLocalArea (&path, path.getLocalBounds())), 0.02)
            << "the added folder's row is drawn inside the window";
    }

    ContentManagerDialog::closeAll();
    // Looked up before any messages are delivered, so the close has to take effect at once. The
    // pointers to the window and the dialog must not be used from here on.
    EXPECT_EQ (dialogWindowTitled ("Content Manager"), nullptr);
    nq::test::deliverPendingMessages();
}
} // namespace
