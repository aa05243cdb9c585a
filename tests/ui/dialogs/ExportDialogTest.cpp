/*
 * Drives the export dialog with the project, track, settings and export services, from choosing
 * target, format and file through to the files written. Pure option checks read the dialog
 * directly after setting a box; real exports run in the background, so those tests click Export,
 * wait for the box titled "Export" and compare its text before looking at the disk. That box has
 * to be dismissed before the next export, or the wait returns the earlier text. Fixture state is
 * built per test, while the LAME paths are shared by the whole process and are restored
 * afterwards.
 */
#include "nq/services/export/ExportService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/project/ProjectSettingsService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/WaveAudioClip.h"
#include "nq/te/render/LAMEManager.h"
#include "nq/test/LogCapture.h"
#include "nq/test/WaitUntil.h"
#include "nq/ui/dialogs/ExportDialog.h"
#include "nq/ui/window/FileChooserSeam.h"

#include "DialogAlerts.h"
#include "LanguageSweep.h"
#include "MapsTestSupport.h"
#include "ServicesFixture.h"
#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace
{
using nq::services::ExportFormat;
using nq::ui::ExportDialog;
using Target = ExportDialog::Target;

/** Puts the LAME paths back as they were. */
struct LamePaths
{
    // Read when the object is built, so it has to exist before a test changes the paths.
    juce::String library = nq::te::LAMEManager::getLibraryPath(), program = nq::te::LAMEManager::getProgramPath();
    ~LamePaths()
    {
        nq::te::LAMEManager::setLibraryPath (library);
        nq::te::LAMEManager::setProgramPath (program);
    }
};

class ExportDialogTest : public nq::test::ServicesTest
{
protected:
    // The base comes first, since the three services are built on its project service and context.
    // TearDown goes the other way round, so none of them outlives what it refers to.
    void SetUp() override
    {
        ServicesTest::SetUp();
        tracks = std::make_unique<nq::services::TrackService> (*projectService);
        exporter = std::make_unique<nq::services::ExportService> (*projectService);
        settings = std::make_unique<nq::services::ProjectSettingsService> (*context, *projectService);
    }
    void TearDown() override
    {
        // A test that stops at a failed assertion can leave a box or the progress window open; it
        // is closed while the services still exist.
        for (auto* title : { "Export", "Exporting...", "Replace file?" })
            nq::test::dismissAlerts (title);
        settings.reset();
        exporter.reset();
        tracks.reset();
        ServicesTest::TearDown();
    }

    std::unique_ptr<ExportDialog> makeDialog()
    {
        return std::make_unique<ExportDialog> (
            ExportDialog::Services { *exporter, *projectService, *settings, *tracks });
    }

    /** A clip of a constant value, one second long, at the position. */
    void addClip (nq::te::AudioTrack& track, double at = 0.0, float value = 0.25f)
    {
        // The value is part of the name, so clips of one value share a file and other values get
        // their own: 0.25 gives tone0.25.wav and 0.5 gives tone0.5.wav.
        const auto file = folder / ("tone" + juce::String (value) + ".wav");
        if (!file.existsAsFile())
            nq::test::writeWav (file, 1.0, 48000.0, 1, [value] (int, int) { return value; });
        // ASSERT_NE needs a function returning void, and a failure leaves only this helper: the
        // calling test runs on, with the failure recorded.
        ASSERT_NE (track.insertWaveClip ("tone", file, nq::te::ClipPosition { { at, at + 1.0 }, 0.0 }, false), nullptr);
    }

    juce::File exportFolder() const { return projectService->getProjectFolder().getChildFile ("Export"); }

    /** The text of the one box titled "Export", once it shows. */
    juce::String waitForOutcome()
    {
        // Each test that exports more than once has to dismiss the box in between, because a box
        // that is already open satisfies this at once. When the wait gives up, the text "(no box)"
        // shows up in the failed comparison.
        if (!nq::test::waitUntil ([] { return !nq::test::alertsTitled ("Export").isEmpty(); }))
            return "(no box)";
        return nq::test::alertText (*nq::test::alertsTitled ("Export").getFirst());
    }

    std::unique_ptr<nq::services::TrackService> tracks;
    std::unique_ptr<nq::services::ExportService> exporter;
    std::unique_ptr<nq::services::ProjectSettingsService> settings;
    // As a member of the fixture it restores the paths after each test, also when an assertion
    // ends the test early.
    LamePaths lame;
};

TEST_F (ExportDialogTest, TargetAndFormatSetTheFileAndTheRowsShown)
{
    addTrack ("Bass");
    auto dialog = makeDialog();
    EXPECT_EQ (dialog->getWidth(), 560);
    EXPECT_EQ (dialog->getHeight(), 600);

    // One step: a change to the dialog, then the file and the rows expected after it. bitDepth
    // also covers the dither toggle, formatRows the sample rate and tail, and stems the All
    // button.
    struct Step
    {
        const char* name;
        std::function<void (ExportDialog&)> change;
        juce::File target;
        bool formatRows, bitDepth, quality, stems;
    };
    const auto folderFile = exportFolder();
    // The steps run on one dialog and build on each other, so the order matters: "back to mixdown"
    // shows that the stems rows go away again, and OGG starts from FLAC. The format box's ids are
    // the enum value plus one, because a JUCE combo box keeps id 0 for no selection.
    const Step steps[] = {
        { "opened", [] (auto&) {}, folderFile.getChildFile ("Song.wav"), true, true, false, false },
        { "stems", [] (auto& d) { d.setTarget (Target::stems); }, folderFile.getChildFile ("Stems"), true, true, false,
          true },
        { "back to mixdown", [] (auto& d) { d.setTarget (Target::mixdown); }, folderFile.getChildFile ("Song.wav"),
          true, true, false, false },
        { "FLAC",
          [] (auto& d) { d.getFormatBox().setSelectedId ((int)ExportFormat::flac + 1, juce::sendNotificationSync); },
          folderFile.getChildFile ("Song.flac"), true, true, false, false },
        { "OGG",
          [] (auto& d)
          { d.getFormatBox().setSelectedId ((int)ExportFormat::oggVorbis + 1, juce::sendNotificationSync); },
          folderFile.getChildFile ("Song.ogg"), true, false, true, false },
        { "MIDI", [] (auto& d) { d.setTarget (Target::midiFile); }, folderFile.getChildFile ("Song.mid"), false, false,
          false, false },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        step.change (*dialog);
        // The file the export would use and the path on show are checked apart, since a label that
        // is not refreshed would mislead the user about where the file goes.
        EXPECT_EQ (dialog->getTargetFile(), step.target);
        EXPECT_EQ (dialog->getPathLabel().getText(), step.target.getFullPathName());
        EXPECT_EQ (dialog->getFormatBox().isVisible(), step.formatRows);
        EXPECT_EQ (dialog->getSampleRateBox().isVisible(), step.formatRows);
        EXPECT_EQ (dialog->getTailToggle().isVisible(), step.formatRows);
        EXPECT_EQ (dialog->getBitDepthBox().isVisible(), step.bitDepth);
        EXPECT_EQ (dialog->getDitherToggle().isVisible(), step.bitDepth);
        EXPECT_EQ (dialog->getQualityBox().isVisible(), step.quality);
        EXPECT_EQ (dialog->getStemViewport().isVisible(), step.stems);
        EXPECT_EQ (dialog->getAllButton().isVisible(), step.stems);
        EXPECT_TRUE (dialog->getExportButton().isVisible());
    }
}

TEST_F (ExportDialogTest, AChosenFileStaysInTheExportFolderOnlyForAMixdown)
{
    auto dialog = makeDialog();
    juce::Array<nq::ui::FileChooserRequest> asked;
    // Captured by reference, like the list of requests: each new value is what the next chooser
    // returns.
    juce::File answer = exportFolder().getChildFile ("Mine.wav");
    nq::ui::ScopedFileChooserHandler chooser (
        [&] (const nq::ui::FileChooserRequest& request, nq::ui::FileChooserReply reply)
        {
            asked.add (request);
            reply ({ answer });
        });
    dialog->getChangeButton().triggerClick();
    // A triggered click is only posted, so the chooser is not asked until messages run. The direct
    // calls to chooseFile() below need no delivery.
    nq::test::deliverPendingMessages();
    ASSERT_EQ (asked.size(), 1);
    EXPECT_EQ (asked[0].title, "Save as");
    EXPECT_EQ (asked[0].filePatterns, "*.wav");
    // The flag leaves the overwrite question to the chooser itself.
    EXPECT_NE (asked[0].flags & juce::FileBrowserComponent::warnAboutOverwriting, 0);
    EXPECT_EQ (dialog->getTargetFile(), answer);

    // A changed format treats a chosen file in one of two ways. Inside the export folder Mine.wav
    // becomes Mine.aiff; outside it, as in the next step, the choice is dropped and the default
    // Song.wav returns.
    dialog->getFormatBox().setSelectedId ((int)ExportFormat::aiff + 1, juce::sendNotificationSync);
    EXPECT_EQ (dialog->getTargetFile(), exportFolder().getChildFile ("Mine.aiff"))
        << "kept, with the format's extension";

    answer = (folder / "Elsewhere.aiff");
    dialog->chooseFile();
    EXPECT_EQ (dialog->getTargetFile(), answer);
    dialog->getFormatBox().setSelectedId ((int)ExportFormat::wav + 1, juce::sendNotificationSync);
    EXPECT_EQ (dialog->getTargetFile(), exportFolder().getChildFile ("Song.wav"))
        << "a file elsewhere gives way to the default";

    // For stems the target is a folder, so the chooser is asked for a directory and an answer
    // outside the export folder is taken as it is.
    dialog->setTarget (Target::stems);
    answer = (folder / "MyStems");
    dialog->chooseFile();
    EXPECT_EQ (asked.getLast().title, "Choose folder for the stems");
    EXPECT_NE (asked.getLast().flags & juce::FileBrowserComponent::canSelectDirectories, 0);
    EXPECT_EQ (dialog->getTargetFile(), answer);

    // a cancelled chooser changes nothing
    nq::ui::ScopedFileChooserHandler cancelled ([] (const nq::ui::FileChooserRequest&, nq::ui::FileChooserReply reply)
                                                { reply ({}); });
    // The newer handler is in force here and replies with an empty list, which stands for a
    // cancel; the folder picked before has to stay.
    dialog->chooseFile();
    EXPECT_EQ (dialog->getTargetFile(), answer);
}

TEST_F (ExportDialogTest, LossyFormatsShowTheirDefaultQualityAndMp3NeedsLame)
{
    {
        auto dialog = makeDialog();
        // An assertion rather than an expectation, because the MP3 half of the test means nothing
        // on a machine without the library.
        ASSERT_TRUE (exporter->isFormatAvailable (ExportFormat::mp3)) << "libmp3lame0 is part of the build machine";
        EXPECT_TRUE (dialog->getFormatBox().isItemEnabled ((int)ExportFormat::mp3 + 1));
        EXPECT_EQ (dialog->getNoteLabel().getText(), "");
        EXPECT_EQ (dialog->collectOptions().quality, -1) << "lossless: no quality";

        // The number is the quality's index, and the box's id is one higher: index 6 for OGG is id
        // 7, and 23 for MP3 is id 24. collectOptions() has to give back the index, not the id.
        const std::pair<ExportFormat, int> lossy[] = { { ExportFormat::oggVorbis, 6 }, { ExportFormat::mp3, 23 } };
        for (auto [format, index] : lossy)
        {
            SCOPED_TRACE ((int)format);
            dialog->getFormatBox().setSelectedId ((int)format + 1, juce::sendNotificationSync);
            EXPECT_EQ (dialog->getQualityBox().getSelectedId(), index + 1);
            EXPECT_EQ (dialog->collectOptions().quality, index);
            EXPECT_FALSE (dialog->getBitDepthBox().isVisible());
            EXPECT_FALSE (dialog->getDitherToggle().isVisible());
        }
    }

    // Clearing both paths makes LAME unavailable to the whole process until the fixture puts them
    // back. The dialog is built after this, so it starts without the encoder.
    nq::te::LAMEManager::setLibraryPath ({});
    nq::te::LAMEManager::setProgramPath ({});
    auto dialog = makeDialog();
    EXPECT_FALSE (dialog->getFormatBox().isItemEnabled ((int)ExportFormat::mp3 + 1));
    EXPECT_EQ (dialog->getNoteLabel().getText(),
               "MP3 is off: the libmp3lame library is missing (install the package libmp3lame0).");
    // The label has room for one note; with stems chosen, how the tracks are rendered matters more
    // than the missing library, which the disabled item still shows.
    dialog->setTarget (Target::stems);
    EXPECT_TRUE (dialog->getNoteLabel().getText().startsWith ("Each selected track is rendered on its own"))
        << "the stems note wins";
}

TEST_F (ExportDialogTest, CollectsTheOptionsAnd32BitTurnsDitherOff)
{
    // The settings are read, changed in one field and written back, so the others keep their
    // values. This comes before makeDialog(), as the first sample rate item names the project's
    // rate.
    auto projectSettings = settings->getSettings();
    projectSettings.sampleRate = 44100.0;
    ASSERT_TRUE (settings->setSettings (projectSettings));
    auto dialog = makeDialog();
    EXPECT_EQ (dialog->getSampleRateBox().getItemText (0), "Same as project (44100 Hz)");

    auto o = dialog->collectOptions();
    EXPECT_EQ (o.file, exportFolder().getChildFile ("Song.wav"));
    EXPECT_EQ (o.format, ExportFormat::wav);
    EXPECT_EQ (o.range, nq::services::ExportRange::wholeProject);
    EXPECT_EQ (o.bitDepth, 24);
    // "Same as project" is resolved to a real rate when the options are collected, so the exporter
    // gets 44100 and not a marker.
    EXPECT_EQ (o.sampleRate, 44100.0);
    EXPECT_TRUE (o.dither);
    EXPECT_TRUE (o.renderTail);
    EXPECT_EQ (o.normaliseMode, 0);

    // Here the id is the bit depth itself, as it is the rate in hertz for the sample rate box;
    // only the format and quality ids are shifted by one.
    dialog->getBitDepthBox().setSelectedId (32, juce::sendNotificationSync);
    EXPECT_FALSE (dialog->getDitherToggle().isEnabled());
    // The toggle is disabled but keeps its state. Dither is therefore back on without a further
    // click when 16 bit is chosen, and collectOptions() has to look at the bit depth as well as
    // the toggle.
    EXPECT_TRUE (dialog->getDitherToggle().getToggleState());
    EXPECT_FALSE (dialog->collectOptions().dither) << "no dither at 32 bit, whatever the toggle says";
    dialog->getBitDepthBox().setSelectedId (16, juce::sendNotificationSync);
    EXPECT_TRUE (dialog->getDitherToggle().isEnabled());
    EXPECT_TRUE (dialog->collectOptions().dither);

    // Without a notification argument these changes are announced later, by a message. No delivery
    // is needed, since collectOptions() reads the boxes themselves.
    dialog->getRangeBox().setSelectedId (2);
    dialog->getSampleRateBox().setSelectedId (96000);
    dialog->getTailToggle().setToggleState (false, juce::dontSendNotification);
    o = dialog->collectOptions();
    EXPECT_EQ (o.range, nq::services::ExportRange::loopRange);
    EXPECT_EQ (o.sampleRate, 96000.0);
    EXPECT_FALSE (o.renderTail);

    // Each row is the box's id, then the mode and level it has to give: id 3 is mode 1 at -1, id 5
    // is mode 2 at -16. Several ids share a mode and differ only in the level, so both are
    // checked.
    const std::tuple<int, int, float> normalise[] = { { 1, 0, 0.0f },   { 2, 1, 0.0f },   { 3, 1, -1.0f },
                                                      { 4, 2, -14.0f }, { 5, 2, -16.0f }, { 6, 2, -23.0f } };
    for (auto [id, mode, level] : normalise)
    {
        dialog->getNormaliseBox().setSelectedId (id);
        EXPECT_EQ (dialog->collectOptions().normaliseMode, mode) << id;
        EXPECT_EQ (dialog->collectOptions().normaliseLevel, level) << id;
    }
    // Id 0 clears the box. The options must fall back to mode 0 instead of working out a mode from
    // an id that is in no row of the table.
    dialog->getNormaliseBox().setSelectedId (0);
    EXPECT_EQ (dialog->collectOptions().normaliseMode, 0) << "nothing selected counts as off";
}

TEST_F (ExportDialogTest, StemRowsNameGroupsAndFxAndAllOrNoneSwitchThem)
{
    auto& bass = addTrack ("Bass");
    auto& drums = addTrack ("Drums");
    auto dialog = makeDialog();
    ASSERT_EQ (dialog->getNumStemRows(), 2);
    EXPECT_EQ (dialog->getStemToggle (0).getButtonText(), "Bass");

    dialog->getNoneButton().triggerClick();
    nq::test::deliverPendingMessages();
    EXPECT_TRUE (dialog->getSelectedStemTrackIds().empty());
    // Set silently: the selection is read from the toggles when asked for, so it must not depend
    // on a click handler having run.
    dialog->getStemToggle (1).setToggleState (true, juce::dontSendNotification);
    // Only Drums comes back, which ties row 1 to the second track and not merely to some track.
    EXPECT_EQ (dialog->getSelectedStemTrackIds(), std::vector<juce::String> { tracks->getTrackId (drums) });
    dialog->getAllButton().triggerClick();
    nq::test::deliverPendingMessages();
    EXPECT_EQ (dialog->getSelectedStemTrackIds().size(), 2u);
    // The ids come in track order, not in the order in which rows were switched on.
    EXPECT_EQ (dialog->getSelectedStemTrackIds()[0], tracks->getTrackId (bass));
}

TEST_F (ExportDialogTest, StemsWithNoRowOnAreRefusedAndNothingStarts)
{
    auto& bass = addTrack ("Bass");
    // With a clip on the track there is something to render, so the refusal can only come from the
    // empty selection.
    addClip (bass);
    auto dialog = makeDialog();
    dialog->setTarget (Target::stems);
    dialog->getNoneButton().triggerClick();
    nq::test::deliverPendingMessages();
    dialog->getExportButton().triggerClick();
    EXPECT_EQ (waitForOutcome(), "No track selected for stems.");
    EXPECT_TRUE (nq::test::alertsTitled ("Exporting...").isEmpty());
    // The selection is checked before the disk is touched; a later check would leave an empty
    // export folder behind.
    EXPECT_FALSE (exportFolder().exists());
}

TEST_F (ExportDialogTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees)
{
    auto& bass = addTrack ("Bass");
    addClip (bass);
    auto dialog = makeDialog();
    dialog->setTarget (Target::mixdown);
    const auto file = dialog->getTargetFile();
    // A known text stands in for an earlier mix, so reading the file back tells at once whether it
    // was kept or overwritten.
    ASSERT_TRUE (file.getParentDirectory().createDirectory() && file.replaceWithText ("the earlier mix"));

    // Cancel goes first, on the same dialog: it also shows that a refused replacement leaves the
    // dialog ready to export again.
    for (const auto* answer : { "Cancel", "Replace" })
    {
        dialog->getExportButton().triggerClick();
        ASSERT_TRUE (nq::test::waitUntil ([] { return nq::test::alertsTitled ("Replace file?").size() == 1; }));
        EXPECT_EQ (nq::test::alertText (*nq::test::alertsTitled ("Replace file?").getFirst()),
                   "\"" + file.getFileName() + "\" already exists. Replace it?");
        EXPECT_TRUE (nq::test::alertsTitled ("Exporting...").isEmpty()) << "nothing starts before the answer";
        nq::test::alertsTitled ("Replace file?").getFirst()->triggerButtonClick (answer);
        nq::test::deliverPendingMessages();
        // Only Cancel can be checked at this point. After Replace the export is still running in
        // the background, so that case is checked below, once the outcome box shows.
        if (juce::String (answer) == "Cancel")
        {
            EXPECT_EQ (file.loadFileAsString(), "the earlier mix") << "kept";
        }
    }
    EXPECT_TRUE (waitForOutcome().isNotEmpty());
    EXPECT_NE (file.loadFileAsString(), "the earlier mix") << "replaced after the user agreed";
}

TEST_F (ExportDialogTest, StemsWrittenBeforeAreReplacedOnlyWhenTheUserAgrees)
{
    for (auto name : { "Bass", "Keys" })
        addClip (addTrack (name));
    auto dialog = makeDialog();
    dialog->setTarget (Target::stems);
    dialog->getExportButton().triggerClick();
    ASSERT_TRUE (waitForOutcome().isNotEmpty());
    EXPECT_TRUE (nq::test::alertsTitled ("Replace files?").isEmpty()) << "nothing was there to replace";
    // The exporter names the stems, so the files are listed from the folder instead of being
    // spelled out here. The same list is used at the end and shows that the second export wrote to
    // the same names.
    const auto stems = dialog->getTargetFile().findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (stems.size(), 2);
    for (const auto& stem : stems)
        ASSERT_TRUE (stem.replaceWithText ("an earlier stem"));
    // The first export's box has to go, or the wait after the loop would find it and return before
    // the second export is done.
    nq::test::dismissAlerts ("Export");
    nq::test::deliverPendingMessages();

    for (const auto* answer : { "Cancel", "Replace" })
    {
        dialog->getExportButton().triggerClick();
        ASSERT_TRUE (nq::test::waitUntil ([] { return nq::test::alertsTitled ("Replace files?").size() == 1; }));
        // One question covers all the files, with their number and the folder's name, rather than
        // a question for each stem.
        EXPECT_EQ (nq::test::alertText (*nq::test::alertsTitled ("Replace files?").getFirst()),
                   "2 stems already exist in \"" + dialog->getTargetFile().getFileName() + "\". Replace them?");
        EXPECT_TRUE (nq::test::alertsTitled ("Exporting...").isEmpty()) << "nothing starts before the answer";
        nq::test::alertsTitled ("Replace files?").getFirst()->triggerButtonClick (answer);
        nq::test::deliverPendingMessages();
        if (juce::String (answer) == "Cancel")
        {
            for (const auto& stem : stems)
                EXPECT_EQ (stem.loadFileAsString(), "an earlier stem") << "kept";
        }
    }
    EXPECT_TRUE (waitForOutcome().isNotEmpty());
    for (const auto& stem : stems)
        EXPECT_NE (stem.loadFileAsString(), "an earlier stem") << "replaced after the user agreed";
}

TEST_F (ExportDialogTest, SpeaksTheInterfaceLanguage)
{
    addTrack ("Bass");
    std::unique_ptr<ExportDialog> dialog;
    // Each target shows other rows and notes, so each needs a pass of its own. The callback
    // returns a reference, which is why the dialog is owned outside it; every call replaces the
    // one before.
    for (const auto target : { Target::mixdown, Target::stems, Target::midiFile })
        nq::test::expectBothLanguagesClean (
            [&]() -> juce::Component&
            {
                dialog = makeDialog();
                dialog->setTarget (target);
                return *dialog;
            },
            { "Bass", "WAV" });
}

TEST_F (ExportDialogTest, LaysOutItsRowsFromTheTop)
{
    addTrack ("Bass");
    auto dialog = makeDialog();
    dialog->setTarget (Target::stems);
    using R = juce::Rectangle<int>;
    // Rows are 26 high and 30 apart from a top margin of 16: 16, 46, 76 and on to 286 for the stem
    // list. The list takes 200 and the note 66, so the Export button starts at 286 + 200 + 66 =
    // 552 and ends at 584, which leaves 16 of the 600. The fields run from 126 to 544, hence the
    // width of 418.
    const std::pair<juce::Component*, R> expected[] = {
        { &dialog->getTargetBox(), R (126, 16, 418, 26) },      { &dialog->getPathLabel(), R (126, 46, 324, 26) },
        { &dialog->getChangeButton(), R (454, 46, 90, 26) },    { &dialog->getFormatBox(), R (126, 76, 418, 26) },
        { &dialog->getNormaliseBox(), R (126, 196, 418, 26) },  { &dialog->getDitherToggle(), R (126, 226, 120, 26) },
        { &dialog->getTailToggle(), R (246, 226, 200, 26) },    { &dialog->getTracksLabel(), R (16, 256, 110, 26) },
        { &dialog->getAllButton(), R (126, 256, 70, 26) },      { &dialog->getNoneButton(), R (200, 256, 70, 26) },
        { &dialog->getStemViewport(), R (126, 286, 418, 200) }, { &dialog->getNoteLabel(), R (16, 486, 528, 66) },
        { &dialog->getExportButton(), R (394, 552, 150, 32) },
    };
    for (auto& [component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName() << " " << component->getBounds().toString();
    // These bounds are relative to the list's content, not to the dialog. The width is what stays
    // visible beside a scroll bar, so no row is cut off.
    EXPECT_EQ (dialog->getStemToggle (0).getBounds(), R (0, 0, dialog->getStemViewport().getMaximumVisibleWidth(), 24));

    // All three are too small for the rows' full size. A layout that subtracts margins and fixed
    // widths without a lower limit would produce negative sizes here.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (40, 30), juce::Point<int> (200, 90) })
    {
        dialog->setSize (size.x, size.y);
        for (auto* child : dialog->getChildren())
            EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0) << size.toString();
    }

    // Back to full size, or the pictures would show the squeezed layout.
    dialog->setSize (560, 600);
    auto image = nq::test::makeBackdrop (560, 600, juce::Colours::black);
    {
        juce::Graphics g (image);
        dialog->paintEntireComponent (g, false);
    }
    EXPECT_TRUE (nq::test::saveSnapshot (image, "export-dialog-stems"));
    // Copying a JUCE image shares its pixels. The stems picture is still preserved, because the
    // variable is given a new image below and the old one is not painted on again.
    const auto stemsImage = image;
    // Taken now and used for both pictures, so the same area is compared with and without the
    // list.
    const auto stemList = dialog->getStemViewport().getBounds();
    auto& firstStem = dialog->getStemToggle (0);
    EXPECT_GT (nq::test::inkShare (stemsImage, dialog->getLocalArea (&firstStem, firstStem.getLocalBounds())), 0.02)
        << "the tracks to choose are listed";
    EXPECT_GT (nq::test::inkShare (stemsImage, dialog->getExportButton().getBounds()), 0.02);
    dialog->setTarget (Target::mixdown);
    dialog->getFormatBox().setSelectedId ((int)ExportFormat::mp3 + 1, juce::sendNotificationSync);
    image = nq::test::makeBackdrop (560, 600, juce::Colours::black);
    {
        juce::Graphics g (image);
        dialog->paintEntireComponent (g, false);
    }
    EXPECT_TRUE (nq::test::saveSnapshot (image, "export-dialog-mp3"));
    // The list covers 418 x 200 = 83600 pixels, so 200 changed ones are a low bar that a few stray
    // pixels still do not reach.
    EXPECT_GT (nq::test::countChangedPixels (stemsImage, image, stemList), 200) << "a mixdown draws no list of tracks";
    EXPECT_GT (nq::test::inkShare (image, dialog->getFormatBox().getBounds()), 0.02);
}

TEST_F (ExportDialogTest, MixdownStemsAndMidiReportWhatWasWritten)
{
    auto& bass = addTrack ("Bass");
    auto& drums = addTrack ("Drums");
    auto& keys = addTrack ("Keys");
    addClip (bass);
    addClip (drums);
    addClip (keys);
    // Keys carries a wave clip and a MIDI clip, so the one project serves all three targets.
    auto* midi = keys.insertMIDIClip ("notes", { 1.0, 2.0 }, nullptr);
    ASSERT_NE (midi, nullptr);
    midi->getSequence().addNote (60, 0.0, 1.0, 100, 0, nullptr);
    auto dialog = makeDialog();
    dialog->getTailToggle().setToggleState (false, juce::dontSendNotification);

    dialog->getExportButton().triggerClick();
    EXPECT_EQ (waitForOutcome(), "Written:\n" + exportFolder().getChildFile ("Song.wav").getFullPathName());
    EXPECT_TRUE (exportFolder().getChildFile ("Song.wav").existsAsFile());
    // Dismissed after each export, so that the next wait can be met only by the new box.
    nq::test::dismissAlerts ("Export");

    dialog->setTarget (Target::stems);
    dialog->getExportButton().triggerClick();
    EXPECT_EQ (waitForOutcome(), "3 stems written to:\n" + exportFolder().getChildFile ("Stems").getFullPathName());
    // Counted on disk as well: the number in the box is the dialog's own claim.
    EXPECT_EQ (exportFolder().getChildFile ("Stems").getNumberOfChildFiles (juce::File::findFiles), 3);
    nq::test::dismissAlerts ("Export");

    // the worker hands the MIDI file to the message thread and waits for it
    dialog->setTarget (Target::midiFile);
    dialog->getExportButton().triggerClick();
    const auto midiFile = exportFolder().getChildFile ("Song.mid");
    // The wait has to let messages run. The worker is waiting for the message thread, so simply
    // blocking here would leave both stuck and no box would ever come.
    EXPECT_EQ (waitForOutcome(), "Written:\n" + midiFile.getFullPathName());
    juce::FileInputStream in (midiFile);
    juce::MidiFile read;
    // Reading the file back shows that it is a well formed MIDI file, not just that something
    // exists under that name.
    ASSERT_TRUE (in.openedOk() && read.readFrom (in));
    EXPECT_GE (read.getNumTracks(), 2);
}

TEST_F (ExportDialogTest, CancellingAStemRenderWithASidechainSourceEndsAtOnceAndUnmutesTheSource)
{
    // Has to come before the plugins are listed, as the search below relies on the internal ones
    // being known.
    context->registerInternalPlugins();
    nq::services::PluginService plugins (*context, *projectService);
    auto& bass = addTrack ("Bass");
    auto& kick = addTrack ("Kick");
    // an hour of project: the render is still running when the test cancels it
    addClip (bass, 3600.0);
    addClip (kick, 0.0, 0.5f);
    juce::String compressor;
    // If no plugin matches, the identifier stays empty and the insert is expected to fail at the
    // assertion below, with the service's message.
    for (const auto& info : plugins.getAllPlugins())
        if (info.name == "NQ Compressor" && info.format == "NQ")
            compressor = info.identifier;
    auto insert = plugins.insertPlugin (bass, compressor);
    ASSERT_TRUE (insert) << nq::test::messageOf (insert);
    // Kick now feeds the compressor on Bass. Rendering the Bass stem therefore needs Kick's signal
    // without letting Kick be heard in the file, which is why the export mutes it.
    ASSERT_TRUE (plugins.setSidechainSource (*insert, tracks->getTrackId (kick)));

    auto dialog = makeDialog();
    dialog->setTarget (Target::stems);
    // Row 1 is Kick. Switched off, it is no stem of its own and takes part only as the side-chain
    // source.
    dialog->getStemToggle (1).setToggleState (false, juce::dontSendNotification);
    const auto stems = exportFolder().getChildFile ("Stems");

    nq::test::LogCapture log;
    dialog->getExportButton().triggerClick();
    // the side-chain source is muted and the render writes its file
    ASSERT_TRUE (nq::test::waitUntil (
        [&] { return tracks->getTrackInfo (kick).muted && stems.getNumberOfChildFiles (juce::File::findFiles) > 0; }));
    auto progress = nq::test::alertsTitled ("Exporting...");
    ASSERT_EQ (progress.size(), 1);
    // The button is found by its text among the progress window's direct children, and is needed
    // as a component for both the picture and the click.
    juce::Button* cancel = nullptr;
    for (auto* child : progress[0]->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child);
            button != nullptr && button->getButtonText() == "Cancel")
            cancel = button;
    ASSERT_NE (cancel, nullptr);

    {
        auto image = progress[0]->createComponentSnapshot (progress[0]->getLocalBounds());
        EXPECT_TRUE (nq::test::saveSnapshot (image, "export-progress"));
        EXPECT_GT (nq::test::inkShare (image, cancel->getBounds()), 0.02) << "the window draws its Cancel button";
    }
    const auto clicked = juce::Time::getMillisecondCounterHiRes();
    // Sent as a mouse click at the button's centre instead of triggerClick(), so it also shows
    // that the button can be reached while the export runs.
    nq::test::PeerMouse (*cancel).click (cancel->getLocalBounds().getCentre());
    EXPECT_EQ (waitForOutcome(), "Export cancelled.");
    // Measured from just before the click until the outcome box was found. A cancel that waited
    // for the render to get through the hour would go far beyond this second.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - clicked, 1000.0);

    nq::test::deliverPendingMessages();
    // JUCE logs this when it stops a thread by force. A thread killed that way would skip its
    // clean-up, so the file and the mute checked below could be left behind.
    EXPECT_FALSE (log.take().contains ("!! killing thread by force !!"));
    EXPECT_EQ (stems.getNumberOfChildFiles (juce::File::findFiles), 0) << "no partial file";
    // Every track is checked, not only Kick, since a mute left on any of them would silently
    // change the user's project.
    for (auto* track : tracks->getAudioTracks())
        EXPECT_FALSE (tracks->getTrackInfo (*track).muted) << tracks->getTrackInfo (*track).name;
}
} // namespace

namespace
{
TEST_F (ExportDialogTest, ShowOpensAFixedSizeWindowTitledExport)
{
    addTrack ("Bass");
    // The window has to be looked up, as show() hands nothing back to this test.
    ExportDialog::show ({ *exporter, *projectService, *settings, *tracks });
    juce::DialogWindow* window = nullptr;
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* w = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i));
            w != nullptr && w->getName() == "Export")
            window = w;
    ASSERT_NE (window, nullptr);
    EXPECT_NE (dynamic_cast<ExportDialog*> (window->getContentComponent()), nullptr);
    EXPECT_FALSE (window->isResizable());
    EXPECT_TRUE (window->isVisible());
    const auto shot = window->createComponentSnapshot (window->getLocalBounds());
    EXPECT_TRUE (nq::test::saveSnapshot (shot, "export-dialog-window"));
    auto* content = window->getContentComponent();
    const auto contentArea = window->getLocalArea (content, content->getLocalBounds());
    // The pixel just inside the content's corner serves as the background colour. More than 5
    // percent of the area has to differ from it, so a blank window fails whatever its colour is.
    EXPECT_GT (
        nq::test::shareDiffering (shot, contentArea, shot.getPixelAt (contentArea.getX() + 1, contentArea.getY() + 1)),
        0.05)
        << "the dialog's rows are drawn";
    delete window; // it owns itself through its modal state, which lets go of it
    // Lets messages left over from the closed window run while the services it was given still
    // exist.
    nq::test::deliverPendingMessages();
}
} // namespace
