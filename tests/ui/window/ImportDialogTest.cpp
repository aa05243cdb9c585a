/*
 * Covers the import's file dialog from its flags to the imported track. The first test drives the
 * framework's browser component alone. The window tests install a ScopedFileChooserHandler, which
 * receives each request for a file: one handler records the request and answers at once, the other
 * opens the framework's dialog so that a path can be typed into it. What the handler replies with
 * is what importAudioFile imports.
 */
#include "WindowFixture.h"

#include "nq/te/model/TrackUtilities.h"
#include "nq/ui/arrange/ArrangeDrops.h"
#include "nq/ui/window/FileBrowserDialog.h"
#include "nq/ui/window/FileChooserSeam.h"
#include "nq/ui/window/ProjectComponent.h"

namespace
{
/** The editable text field of a file browser, where a path can be typed. */
juce::TextEditor* fileField (juce::Component& browser)
{
    // Looks at direct children only, so a text field nested deeper, such as one inside a combo
    // box, isn't mistaken for the file name field.
    for (auto* child : browser.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            return field;
    return nullptr;
}

TEST (ImportDialog, TheFrameworksDialogTakesATypedPathAndTheDesktopsChoosesSeveral)
{
    // This test has no window fixture, so it starts the framework's GUI side itself; components
    // need it for as long as they live.
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto folder = juce::File::createTempFile ("import-dialog");
    ASSERT_TRUE (folder.createDirectory());
    const auto song = folder.getChildFile ("take 1.wav");
    ASSERT_TRUE (song.create());

    // The argument tells whether the desktop's own dialog is used: true allows several files,
    // false one.
    EXPECT_NE (nq::ui::importChooserFlags (true) & juce::FileBrowserComponent::canSelectMultipleItems, 0);
    EXPECT_EQ (nq::ui::importChooserFlags (false) & juce::FileBrowserComponent::canSelectMultipleItems, 0);

    // The framework's dialog, as the import shows it without a desktop dialog: the typed path is the choice.
    juce::WildcardFileFilter filter (nq::ui::ArrangeDrops::importPatterns(), "*", {});
    juce::FileBrowserComponent browser (nq::ui::importChooserFlags (false),
                                        juce::File::getSpecialLocation (juce::File::userHomeDirectory), &filter,
                                        nullptr);
    auto* field = fileField (browser);
    ASSERT_NE (field, nullptr);
    EXPECT_FALSE (field->isReadOnly());
    // The browser was opened on the home folder and the song lies in a temporary one. A full path
    // counts as it stands, so the choice is the song and not a name below the folder shown.
    field->setText (song.getFullPathName(), true);
    ASSERT_EQ (browser.getNumSelectedFiles(), 1);
    EXPECT_EQ (browser.getSelectedFile (0), song);

    folder.deleteRecursively();
}

// A fixture class of its own, since GoogleTest lets all tests of one suite share a single fixture
// class and the suite above uses plain TEST.
class ImportDialogWindowTest : public nq::test::WindowTest
{
};

TEST_F (ImportDialogWindowTest, StartsInTheFolderOfTheLastImportAndOffersEveryReadableKind)
{
    // The handler refers to requests and chosen, so both are declared before it and outlive it.
    juce::Array<nq::ui::FileChooserRequest> requests;
    const auto takes = folder / "takes";
    ASSERT_TRUE (takes.createDirectory());
    const auto chosen = takes.getChildFile ("riff.wav");
    nq::test::writeWav (chosen, 0.25);
    nq::ui::ScopedFileChooserHandler handler (
        [&] (const nq::ui::FileChooserRequest& request, nq::ui::FileChooserReply reply)
        {
            requests.add (request);
            // Answers within the call, so each import has its file before importAudioFile returns
            // and the second request can already start from the first one's folder.
            reply ({ chosen });
        });

    content().importAudioFile();
    content().importAudioFile();
    ASSERT_EQ (requests.size(), 2);
    EXPECT_EQ (requests[0].initialFileOrDirectory, juce::File::getSpecialLocation (juce::File::userMusicDirectory));
    EXPECT_EQ (requests[1].initialFileOrDirectory, chosen.getParentDirectory());
    // The patterns come as one text separated by semicolons; splitting it keeps *.w64 from being
    // found as a mere part of another entry.
    for (const auto* pattern : { "*.wav", "*.aifc", "*.w64", "*.rf64", "*.opus", "*.mp3", "*.mid" })
        EXPECT_TRUE (juce::StringArray::fromTokens (requests[0].filePatterns, ";", {}).contains (pattern)) << pattern;
}
TEST_F (ImportDialogWindowTest, AFullPathTypedIntoTheFrameworksDialogImportsOnTheFirstEnter)
{
    const auto takes = folder / "takes";
    ASSERT_TRUE (takes.createDirectory());
    const auto riff = takes.getChildFile ("riff.wav");
    nq::test::writeWav (riff, 0.25);
    const nq::ui::ScopedFileChooserHandler handler (nq::ui::showFileBrowserDialog);

    struct Row
    {
        const char* name;
        juce::File typed;
        bool imports; // else the dialog stays open, showing the typed folder
    };
    // The order matters: the folder row has to leave no track and no open dialog behind, because
    // the file row then expects exactly one track.
    for (const auto& row : { Row { "a folder", takes, false }, Row { "a file", riff, true } })
    {
        SCOPED_TRACE (row.name);
        content().importAudioFile();
        auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (box, nullptr);
        juce::FileBrowserComponent* browser = nullptr;
        // A std::function, because the search calls itself by name. Once browser is set the
        // condition fails for each remaining child, so the first match stays.
        std::function<void (juce::Component&)> find = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
                if (browser == nullptr && (browser = dynamic_cast<juce::FileBrowserComponent*> (child)) == nullptr)
                    find (*child);
        };
        find (*box);
        ASSERT_NE (browser, nullptr);
        auto* field = fileField (*browser);
        ASSERT_NE (field, nullptr);
        field->selectAll(); // over the name the dialog starts with
        field->insertTextAtCaret (row.typed.getFullPathName());
        // Calls the field's key handler directly, so the test doesn't depend on the window having
        // the focus.
        EXPECT_TRUE (field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        // The dialog closes and hands over its result through the message queue, so the checks
        // wait for it to be worked off.
        nq::test::deliverPendingMessages();

        const auto tracks = nq::te::getAudioTracks (*projectService->getEdit());
        if (row.imports)
        {
            EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "the dialog closed";
            ASSERT_EQ (tracks.size(), 1);
            EXPECT_EQ (tracks[0]->getName(), "riff");
        }
        else
        {
            EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), box);
            EXPECT_EQ (browser->getRoot().getFullPathName(), takes.getFullPathName());
            EXPECT_TRUE (tracks.isEmpty());
            // Nothing else closes the dialog in this row. Result 0 stands for cancel, so no file
            // is imported, and the next row finds no modal component left from this one.
            box->exitModalState (0);
            nq::test::deliverPendingMessages();
        }
    }
}
} // namespace
