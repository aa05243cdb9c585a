#include "WindowFixture.h"

#include "nq/ui/arrange/ArrangeDrops.h"
#include "nq/ui/window/FileChooserSeam.h"
#include "nq/ui/window/ProjectComponent.h"

namespace
{
/** The editable text field of a file browser, where a path can be typed. */
juce::TextEditor* fileField (juce::Component& browser)
{
    for (auto* child : browser.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            return field;
    return nullptr;
}

TEST (ImportDialog, TheFrameworksDialogTakesATypedPathAndTheDesktopsChoosesSeveral)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto folder = juce::File::createTempFile ("import-dialog");
    ASSERT_TRUE (folder.createDirectory());
    const auto song = folder.getChildFile ("take 1.wav");
    ASSERT_TRUE (song.create());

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
    field->setText (song.getFullPathName(), true);
    ASSERT_EQ (browser.getNumSelectedFiles(), 1);
    EXPECT_EQ (browser.getSelectedFile (0), song);

    folder.deleteRecursively();
}

class ImportDialogWindowTest : public nq::test::WindowTest
{
};

TEST_F (ImportDialogWindowTest, StartsInTheFolderOfTheLastImportAndOffersEveryReadableKind)
{
    juce::Array<nq::ui::FileChooserRequest> requests;
    const auto takes = folder / "takes";
    ASSERT_TRUE (takes.createDirectory());
    const auto chosen = takes.getChildFile ("riff.wav");
    nq::test::writeWav (chosen, 0.25);
    nq::ui::ScopedFileChooserHandler handler (
        [&] (const nq::ui::FileChooserRequest& request, nq::ui::FileChooserReply reply)
        {
            requests.add (request);
            reply ({ chosen });
        });

    content().importAudioFile();
    content().importAudioFile();
    ASSERT_EQ (requests.size(), 2);
    EXPECT_EQ (requests[0].initialFileOrDirectory, juce::File::getSpecialLocation (juce::File::userMusicDirectory));
    EXPECT_EQ (requests[1].initialFileOrDirectory, chosen.getParentDirectory());
    for (const auto* pattern : { "*.wav", "*.aifc", "*.w64", "*.rf64", "*.opus", "*.mp3", "*.mid" })
        EXPECT_TRUE (juce::StringArray::fromTokens (requests[0].filePatterns, ";", {}).contains (pattern)) << pattern;
}
} // namespace
