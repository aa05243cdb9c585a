/*
 * Drives a MediaBrowser over real files in a temporary folder and checks what a selection does to
 * the label, thumbnail, drag text, buttons and audition. The fixture writes the files first, then
 * builds the preview and waveform services and the browser on top of them, and waits until the
 * folder has been listed. Tests then pick entries through select(), which works on the tree's rows
 * and so depends on that wait. Clicks and waveforms finish later than the call that starts them,
 * so their results are waited for as well.
 */
#include "nq/services/clips/PreviewService.h"
#include "nq/services/clips/WaveformService.h"
#include "nq/test/LogCapture.h"
#include "nq/test/WaitUntil.h"
#include "nq/ui/window/MediaBrowser.h"

#include "MouseGestures.h"
#include "ServicesFixture.h"
#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace
{
using nq::ui::MediaBrowser;

/** A browser over a folder with three WAV files, a MIDI file in capitals and a sub-folder. */
class MediaBrowserTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the folder, context and project service used below are set
        // up by it.
        ServicesTest::SetUp();
        media = folder.get().getChildFile ("Media");
        // Mono files of 1.5 seconds, the length that the label test expects to read. A sine at
        // half of full scale gives the waveform something to draw.
        for (auto name : { "a.wav", "b.wav", "c.wav" })
            nq::test::writeWav (media.getChildFile (name), 1.5, 48000.0, 1,
                                [] (int, int i) { return 0.5f * std::sin (0.05f * (float)i); });
        nq::test::writeMidiFile (media.getChildFile ("song.MID"),
                                 { { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8)100) },
                                     { 480, juce::MidiMessage::noteOff (1, 60) } } });
        media.getChildFile ("Sub").createDirectory();

        preview = std::make_unique<nq::services::PreviewService> (*context);
        waveforms = std::make_unique<nq::services::WaveformService> (*projectService);
        browser = std::make_unique<MediaBrowser> (*preview, *waveforms);
        browser->setSize (600, 300);
        // Comes after the files are written, so the listing finds them all.
        browser->setRoot (media);
        // Five rows are the three WAV files, the MIDI file and the sub-folder. The listing runs in
        // the background, and the rows are counted too because select() looks only at rows that
        // are there.
        ASSERT_TRUE (nq::test::waitUntil (
            [this]
            { return !browser->getDirectoryList().isStillLoading() && browser->getTree().getNumRowsInTree() == 5; }));
    }
    void TearDown() override
    {
        // The reverse of the order of creation: the browser was given both services, and these
        // were given the context and the project service that the base looks after.
        browser.reset();
        waveforms.reset();
        preview.reset();
        ServicesTest::TearDown();
    }
    /** Selects the tree's entries with these names, in this order. */
    void select (std::initializer_list<const char*> names)
    {
        auto& tree = browser->getTree();
        tree.clearSelectedItems();
        // Names are the outer loop, so entries are selected in the order asked for and not in the
        // order of the rows. The slash in front makes the whole file name match: "/a.wav" does not
        // fit "data.wav". A name without a row is passed over silently.
        for (auto name : names)
            for (int row = 0; row < tree.getNumRowsInTree(); ++row)
                if (auto* item = tree.getItemOnRow (row);
                    item != nullptr && item->getUniqueName().endsWith (juce::String ("/") + name))
                    item->setSelected (true, false);
    }
    juce::String path (const char* name) const { return media.getChildFile (name).getFullPathName(); }

    juce::File media;
    std::unique_ptr<nq::services::PreviewService> preview;
    std::unique_ptr<nq::services::WaveformService> waveforms;
    std::unique_ptr<MediaBrowser> browser;
};

TEST_F (MediaBrowserTest, ThreeFilesShowTheFirstWithACountAndDragAsThreeLines)
{
    select ({ "a.wav", "b.wav", "c.wav" });
    EXPECT_EQ (browser->getSelectedAudioFiles().joinIntoString ("|"),
               path ("a.wav") + "|" + path ("b.wav") + "|" + path ("c.wav"));
    // The prefix stands once, in front of the first path; line breaks separate the paths.
    EXPECT_EQ (browser->getTree().getDragAndDropDescription(),
               "nq-media:" + path ("a.wav") + "\n" + path ("b.wav") + "\n" + path ("c.wav"));
    // Name and length are those of the first file, and the count is of the others: 3 selected less
    // 1 shown.
    EXPECT_EQ (browser->getInfo().getText(), "a.wav   1.5 s   (+2 more)");
    EXPECT_NE (browser->getThumbnail(), nullptr);
    EXPECT_TRUE (browser->getAuditionButton().isEnabled());

    juce::StringArray inserted;
    browser->onInsertFiles = [&inserted] (const juce::StringArray& paths) { inserted = paths; };
    // triggerClick() only posts the click, so the callback runs once messages are handled; hence
    // the wait.
    browser->getInsertButton().triggerClick();
    ASSERT_TRUE (nq::test::waitUntil ([&] { return inserted.size() == 3; }));
    // All three files are still selected, yet only the double-clicked one is inserted. The handler
    // is called directly, so there is nothing to wait for.
    browser->fileDoubleClicked (media.getChildFile ("b.wav"));
    EXPECT_EQ (inserted, juce::StringArray (path ("b.wav")));
    browser->fileDoubleClicked (media.getChildFile ("Sub")); // a folder inserts nothing
    EXPECT_EQ (inserted, juce::StringArray (path ("b.wav")));
}

TEST_F (MediaBrowserTest, AFolderAloneDragsNothingAndKeepsTheLabel)
{
    select ({ "a.wav" });
    const auto shown = browser->getInfo().getText();
    select ({ "Sub" });
    // The prefix without a path: the folder itself is not offered as a file.
    EXPECT_EQ (browser->getTree().getDragAndDropDescription(), "nq-media:");
    EXPECT_EQ (browser->getThumbnail(), nullptr);
    // The thumbnail goes but the text of the file selected before stays.
    EXPECT_EQ (browser->getInfo().getText(), shown);
    EXPECT_TRUE (browser->getSelectedAudioFiles().isEmpty());
}

TEST_F (MediaBrowserTest, AMidiFileInCapitalsHasNoWaveformAndNoAudition)
{
    // The ending is in capitals, so it has to be recognised as MIDI whatever its case.
    select ({ "song.MID" });
    EXPECT_EQ (browser->getThumbnail(), nullptr);
    EXPECT_FALSE (browser->getAuditionButton().isEnabled());
    EXPECT_EQ (browser->getInfo().getText(), "song.MID   MIDI file: inserting creates one clip per track of the file");
}

TEST_F (MediaBrowserTest, AMissingStartFolderShowsHome)
{
    browser->setRoot (folder.get().getChildFile ("no such folder"));
    EXPECT_EQ (browser->getDirectoryList().getDirectory(),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory));
}

TEST_F (MediaBrowserTest, TheAuditionButtonStopsWhatPlaysWhateverIsSelected)
{
    select ({ "a.wav" });
    browser->togglePreview();
    ASSERT_TRUE (preview->isPlaying());
    EXPECT_EQ (preview->getCurrentFile(), media.getChildFile ("a.wav"));
    // The button takes its state from the preview service in poll(), which is called by hand here
    // before the state is read.
    browser->poll();
    EXPECT_TRUE (browser->getAuditionButton().getToggleState());

    select ({ "b.wav" }); // does not stop it
    EXPECT_TRUE (preview->isPlaying());
    // While something plays, the toggle stops it, even though b.wav is now selected; it does not
    // switch over to the new file.
    browser->togglePreview();
    EXPECT_FALSE (preview->isPlaying());
    browser->poll();
    EXPECT_FALSE (browser->getAuditionButton().getToggleState());
}

TEST_F (MediaBrowserTest, TheLayoutGivesTheStripsTheirPlacesAndNothingNegativeWhenTiny)
{
    using R = juce::Rectangle<int>;
    // The numbers are for the 600 x 300 set in SetUp(). The label, tree and waveform box all end
    // at x = 592, 8 short of the edge, for example 196 + 396. The tree ends at y = 228 and the box
    // begins 4 below it and ends at 296.
    EXPECT_EQ (browser->getRootChooser().getBounds(), R (8, 4, 180, 20));
    EXPECT_EQ (browser->getInfo().getBounds(), R (196, 4, 396, 20));
    EXPECT_EQ (browser->getTree().getBounds(), R (8, 28, 584, 200));
    EXPECT_EQ (browser->getAuditionButton().getBounds(), R (10, 234, 44, 28));
    EXPECT_EQ (browser->getInsertButton().getBounds(), R (10, 266, 44, 28));
    EXPECT_EQ (browser->getWaveformBox(), R (64, 232, 528, 64));

    select ({ "a.wav" });
    // A thumbnail exists before its file has been read, so its length has to be above zero before
    // painting; otherwise the box could still be blank.
    ASSERT_TRUE (nq::test::waitUntil (
        [this] { return browser->getThumbnail() != nullptr && browser->getThumbnail()->getTotalLength() > 0.0; }));
    const auto image = nq::test::paintComponent (*browser);
    nq::test::saveSnapshot (image, "media-browser");
    EXPECT_GT (nq::test::inkShare (image, browser->getWaveformBox()), 0.05) << "the file's waveform is drawn";
    EXPECT_GT (nq::test::inkShare (image, browser->getTree().getBounds()), 0.01) << "and the files";

    // Too narrow, too low, and no size at all.
    for (auto [w, h] : { std::pair { 10, 300 }, std::pair { 600, 10 }, std::pair { 0, 0 } })
    {
        browser->setSize (w, h);
        for (auto* child : browser->getChildren())
            EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0) << w << "x" << h;
        // The box is a plain rectangle and not a child component, so the loop above does not cover
        // it. At a width of 10 its left offset of 64 is already more than there is.
        EXPECT_TRUE (browser->getWaveformBox().getWidth() >= 0 && browser->getWaveformBox().getHeight() >= 0);
    }
}
} // namespace
