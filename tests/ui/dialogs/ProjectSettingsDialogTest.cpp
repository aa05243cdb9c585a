/*
 * Drives ProjectSettingsDialog through its own boxes and buttons and compares what they show with
 * what the settings and autosave services hold. Each fixture builds both services on the context
 * and project of its base fixture, and a test then creates the dialog on references to them, so
 * stored values have to be in place before the dialog is constructed. Changes are sent with
 * sendNotificationSync, so the services can be read straight after a box was set. One fixture runs
 * without an active audio device, the other against a JACK device at 44.1 kHz, which brings the
 * device line and the switch button into play.
 */
#include "nq/services/project/AutosaveService.h"
#include "nq/services/project/ProjectSettingsService.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/test/WaitUntil.h"
#include "nq/ui/look/NqLookAndFeel.h"
#include "nq/ui/dialogs/ProjectSettingsDialog.h"

#include "JackServicesTest.h"
#include "LanguageSweep.h"
#include "MouseGestures.h"
#include "ServicesFixture.h"
#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace
{
/** A JACK device at 44.1 kHz, a rate it cannot be switched from. */
using DeviceAt44100 = nq::test::JackServicesTestAt<44100>;
namespace theme = nq::plugins::ui::theme;
using nq::services::RecordFormat;
using nq::ui::ProjectSettingsDialog;

class ProjectSettingsDialogTest : public nq::test::ServicesTest
{
protected:
    // The base class goes first, because both services are built from its context and
    // projectService.
    void SetUp() override
    {
        ServicesTest::SetUp();
        settings = std::make_unique<nq::services::ProjectSettingsService> (*context, *projectService);
        autosave = std::make_unique<nq::services::AutosaveService> (*projectService, *context);
    }
    // Reverse order of SetUp: the services go while the context and project they were built on
    // still exist.
    void TearDown() override
    {
        autosave.reset();
        settings.reset();
        ServicesTest::TearDown();
    }
    // Starts from the current settings, so that only the three given fields change and the rest
    // keep their values. A failing assertion leaves just this helper; the calling test carries on.
    void store (double rate, RecordFormat format, int depth)
    {
        auto s = settings->getSettings();
        s.sampleRate = rate;
        s.recordFormat = format;
        s.bitDepth = depth;
        ASSERT_TRUE (settings->setSettings (s));
    }
    // Joins each entry's text and id, as in "24 bit#24", so that one comparison covers texts, ids,
    // order and number of entries.
    static juce::StringArray itemTexts (const juce::ComboBox& box)
    {
        juce::StringArray texts;
        for (int i = 0; i < box.getNumItems(); ++i)
            texts.add (box.getItemText (i) + "#" + juce::String (box.getItemId (i)));
        return texts;
    }

    std::unique_ptr<nq::services::ProjectSettingsService> settings;
    std::unique_ptr<nq::services::AutosaveService> autosave;
};

TEST_F (ProjectSettingsDialogTest, AnUnusualProjectRateIsAddedAndSelected)
{
    store (22050.0, RecordFormat::wav, 24);
    ProjectSettingsDialog dialog (*settings, *autosave);
    auto& rates = dialog.getSampleRateBox();
    // 22050 is not among the six usual rates, so it becomes a seventh entry. It goes to the end,
    // at index 6, although it is smaller than 48000, and the usual entries keep their positions.
    // The id is the rate in Hz itself.
    EXPECT_EQ (rates.getNumItems(), 7);
    EXPECT_EQ (rates.getItemText (6), "22050 Hz");
    EXPECT_EQ (rates.getSelectedId(), 22050);
    EXPECT_EQ (rates.getItemText (1), "48000 Hz");
}

TEST_F (ProjectSettingsDialogTest, TheFormatOffersItsDepthsAndKeepsTheChosenOneWhereItCan)
{
    // 32 bit is the depth that WAV offers and FLAC does not, so the change of format below has to
    // replace it.
    store (48000.0, RecordFormat::wav, 32);
    ProjectSettingsDialog dialog (*settings, *autosave);
    EXPECT_EQ (itemTexts (dialog.getBitDepthBox()),
               juce::StringArray ({ "16 bit#16", "24 bit#24", "32 bit float#32" }));
    EXPECT_EQ (dialog.getBitDepthBox().getSelectedId(), 32);

    // The ids are the enum value plus one, since a ComboBox reads id 0 as nothing selected. The
    // depth list is refilled within this call: 32 is gone, the selection falls to 24, and both the
    // format and the new depth reach the service.
    dialog.getFormatBox().setSelectedId ((int)RecordFormat::flac + 1, juce::sendNotificationSync);
    EXPECT_EQ (itemTexts (dialog.getBitDepthBox()), juce::StringArray ({ "16 bit#16", "24 bit#24" }));
    EXPECT_EQ (dialog.getBitDepthBox().getSelectedId(), 24);
    EXPECT_EQ (settings->getSettings().recordFormat, RecordFormat::flac);
    EXPECT_EQ (settings->getSettings().bitDepth, 24);

    // The way back does not restore the earlier 32: 24 exists for WAV as well, so it stays
    // selected and stored.
    dialog.getFormatBox().setSelectedId ((int)RecordFormat::wav + 1, juce::sendNotificationSync);
    EXPECT_EQ (dialog.getBitDepthBox().getSelectedId(), 24);
    EXPECT_EQ (settings->getSettings().recordFormat, RecordFormat::wav);
    EXPECT_EQ (settings->getSettings().bitDepth, 24);

    // the other boxes write what they show
    dialog.getAudioRecordingBox().setSelectedId (2, juce::sendNotificationSync);
    dialog.getMidiRecordingBox().setSelectedId (3, juce::sendNotificationSync);
    dialog.getTimecodeBox().setSelectedId (30, juce::sendNotificationSync);
    // Inverts whatever state the toggle has, so that there is a real change to be written
    // whichever default applies.
    dialog.getCrossfadeToggle().setToggleState (!dialog.getCrossfadeToggle().getToggleState(),
                                                juce::sendNotificationSync);
    // The record mode boxes store their id minus one, so ids 2 and 3 arrive as modes 1 and 2. The
    // timecode box uses the frame rate itself as id, so 30 stays 30.
    const auto s = settings->getSettings();
    EXPECT_EQ (s.audioRecordMode, 1);
    EXPECT_EQ (s.midiRecordMode, 2);
    EXPECT_EQ (s.timecodeFps, 30);
    EXPECT_EQ (s.autoCrossfades, dialog.getCrossfadeToggle().getToggleState());
}

TEST_F (ProjectSettingsDialogTest, AnIntervalOfNoEntryLeavesAutosaveUnselectedAndOffIsZero)
{
    // 420 seconds are 7 minutes, for which the box has no entry; the selected id is then 0, the
    // ComboBox value for no selection.
    autosave->setInterval (420);
    ProjectSettingsDialog dialog (*settings, *autosave);
    EXPECT_EQ (dialog.getAutosaveBox().getSelectedId(), 0);
    EXPECT_EQ (dialog.getAutosaveBox().getItemText (0), "off");
    EXPECT_EQ (dialog.getAutosaveBox().getItemText (4), "every 10 min");
    dialog.getAutosaveBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (autosave->getInterval(), 0);
    // Id 5 is the entry at index 4, "every 10 min", and the service counts in seconds: 10 * 60 =
    // 600.
    dialog.getAutosaveBox().setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (autosave->getInterval(), 600);

    // The interval is changed at the service, and a second dialog is built afterwards to pick it
    // up: 300 seconds select id 4.
    autosave->setInterval (300);
    ProjectSettingsDialog again (*settings, *autosave);
    EXPECT_EQ (again.getAutosaveBox().getSelectedId(), 4);
}

TEST_F (ProjectSettingsDialogTest, WithoutADeviceThereIsNothingToSwitch)
{
    ProjectSettingsDialog dialog (*settings, *autosave);
    EXPECT_EQ (dialog.getDeviceInfo().getText(), "No audio device active");
    EXPECT_FALSE (dialog.getSwitchButton().isVisible());

    // Sizing the dialog lays out its children without a window on screen. The button ends 16
    // pixels before the right edge (334 + 130 = 464), and the device text ends where the button
    // begins (136 + 198 = 334), so the button's place stays reserved while it is hidden.
    dialog.setSize (480, 422);
    const auto switchBounds = dialog.getSwitchButton().getBounds();
    EXPECT_EQ (switchBounds, juce::Rectangle<int> (334, 46, 130, 26));
    EXPECT_EQ (dialog.getDeviceInfo().getBounds(), juce::Rectangle<int> (136, 46, 198, 26));
    EXPECT_EQ (dialog.getAutosaveBox().getBounds(), juce::Rectangle<int> (136, 260, 160, 26));
    // as the program shows it: its look, on the dialog window's background
    nq::ui::NqLookAndFeel look;
    dialog.setLookAndFeel (&look);
    // The backdrop has the dialog's size, so the bounds of its child boxes can serve directly as
    // image regions below.
    auto image = nq::test::makeBackdrop (480, 422, theme::backgroundBase);
    juce::Graphics g (image);
    dialog.paintEntireComponent (g, false);
    nq::test::saveSnapshot (image, "project-settings");
    EXPECT_GT (nq::test::inkShare (image, dialog.getDeviceInfo().getBounds()), 0.02) << "the missing device is told";
    EXPECT_GT (nq::test::inkShare (image, dialog.getAutosaveBox().getBounds()), 0.02);
    // The look is declared after the dialog and is therefore destroyed first, so the dialog must
    // let go of it here.
    dialog.setLookAndFeel (nullptr);
}

/** The dialog against a JACK device at 44.1 kHz. */
class ProjectSettingsAgainstADevice : public DeviceAt44100
{
protected:
    void SetUp() override
    {
        DeviceAt44100::SetUp();
        settings = std::make_unique<nq::services::ProjectSettingsService> (*context, *projectService);
        autosave = std::make_unique<nq::services::AutosaveService> (*projectService, *context);
    }
    // Services first, base last, for the same reason as in the fixture above.
    void TearDown() override
    {
        autosave.reset();
        settings.reset();
        DeviceAt44100::TearDown();
    }
    std::unique_ptr<nq::services::ProjectSettingsService> settings;
    std::unique_ptr<nq::services::AutosaveService> autosave;
};

/** The alert windows on screen, by title. */
juce::StringArray alertTitles()
{
    juce::StringArray titles;
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            titles.add (alert->getName());
    return titles;
}

TEST_F (ProjectSettingsAgainstADevice, ADifferingDeviceIsShownAndARefusedSwitchExplainsWhy)
{
    // 48000 Hz against the device's 44100 Hz gives the mismatch that the text, its colour and the
    // visible button report.
    auto s = settings->getSettings();
    s.sampleRate = 48000.0;
    ASSERT_TRUE (settings->setSettings (s));
    ProjectSettingsDialog dialog (*settings, *autosave);
    EXPECT_EQ (dialog.getDeviceInfo().getText(), "Device: 44100 Hz, differs");
    EXPECT_EQ (dialog.getDeviceInfo().findColour (juce::Label::textColourId), theme::record);
    EXPECT_TRUE (dialog.getSwitchButton().isVisible());

    // a JACK server keeps its own rate
    dialog.switchDeviceRate();
    // The explanation may open only after the call has returned, hence the polling.
    ASSERT_TRUE (nq::test::waitUntil ([] { return alertTitles().contains ("Sample rate"); }));
    // Counts down, because a window that closes can drop out of the global list and shift the
    // indices after it.
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            alert->exitModalState (0);
    // Leaving the modal state does not remove the window at once, so the test waits for the list
    // to empty.
    EXPECT_TRUE (nq::test::waitUntil ([] { return alertTitles().isEmpty(); }));

    // a project at the device's rate matches
    dialog.getSampleRateBox().setSelectedId (44100, juce::sendNotificationSync);
    EXPECT_EQ (settings->getSettings().sampleRate, 44100.0);
    EXPECT_EQ (dialog.getDeviceInfo().getText(), "Device: 44100 Hz, matches");
    EXPECT_EQ (dialog.getDeviceInfo().findColour (juce::Label::textColourId), theme::textSecondary);
    EXPECT_FALSE (dialog.getSwitchButton().isVisible());
}
TEST_F (ProjectSettingsDialogTest, SpeaksTheInterfaceLanguage)
{
    // Held outside the lambda so that the returned reference stays valid after the call; each
    // further call replaces the previous dialog with a new one.
    std::unique_ptr<ProjectSettingsDialog> dialog;
    nq::test::expectBothLanguagesClean (
        [&]() -> juce::Component&
        {
            dialog = std::make_unique<ProjectSettingsDialog> (*settings, *autosave);
            return *dialog;
        },
        { "WAV", "FLAC", "AIFF" });
}

} // namespace
