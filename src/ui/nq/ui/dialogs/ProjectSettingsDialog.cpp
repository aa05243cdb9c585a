/*
 * Builds a settings form whose boxes are filled once from the project and autosave services and
 * then write back on each change. The project's boxes all go through applySettings, which sends
 * the whole set of settings at once, while the autosave box talks to its own service. Box ids
 * carry the values: rates, depths and frame rates are their own ids, and the other choices use an
 * index or mode plus one, because a combo box reserves id 0 for nothing selected. The device line
 * compares the running device with the rate shown in the box, so it has to be refreshed after
 * either one changes.
 */
#include "nq/ui/dialogs/ProjectSettingsDialog.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/services/project/AutosaveService.h"
#include "nq/services/project/ProjectSettingsService.h"

#include <cmath>

namespace nq::ui
{
namespace theme = plugins::ui::theme;

namespace
{
// These numbers serve as item ids as well as labels, so each must be unique and not zero.
constexpr int standardRates[] = { 44100, 48000, 88200, 96000, 176400, 192000 };
constexpr int frameRates[] = { 24, 25, 30 };

// Returns at once; the message box opens asynchronously and does not hold up the caller.
void warn (const juce::String& title, const core::Error& error)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title,
                                            juce::String::fromUTF8 (error.message.c_str()));
}

juce::String rateText (int hz) { return juce::String (hz) + " Hz"; }
} // namespace

// Sets the text and colour and makes the label visible; resized() gives it its place.
juce::Label& ProjectSettingsDialog::caption (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, theme::textSecondary);
    addAndMakeVisible (label);
    return label;
}

ProjectSettingsDialog::ProjectSettingsDialog (services::ProjectSettingsService& settings,
                                              services::AutosaveService& autosaveToUse)
    : settingsService (settings), autosaveService (autosaveToUse)
{
    using services::RecordFormat;
    const auto current = settingsService.getSettings();

    caption (sampleRateCaption, TRANS ("Sample rate"));
    // Item ids are integers, so the project's rate is rounded to whole hertz.
    const auto projectRate = (int)std::lround (current.sampleRate);
    for (auto rate : standardRates)
        sampleRate.addItem (rateText (rate), rate);
    // A project at a rate outside the list, such as 32000, gets an item of its own; without it the
    // box would have nothing to select. A rate of 0 is left out, as 0 is no valid item id.
    if (std::find (std::begin (standardRates), std::end (standardRates), projectRate) == std::end (standardRates) &&
        projectRate > 0)
        sampleRate.addItem (rateText (projectRate), projectRate);
    sampleRate.setTooltip (TRANS ("Sample rate of the project. The audio device should run at the same rate."));
    addAndMakeVisible (sampleRate);

    deviceInfo.setFont (12.0f);
    addAndMakeVisible (deviceInfo);
    switchButton.setButtonText (TRANS ("Switch device"));
    switchButton.setTooltip (TRANS ("Switch the audio device to the project sample rate"));
    addAndMakeVisible (switchButton);

    caption (formatCaption, TRANS ("Recording format"));
    // The enum value plus one is the id; reading the box subtracts the one again.
    for (auto f : { RecordFormat::wav, RecordFormat::flac, RecordFormat::aiff })
        format.addItem (services::ProjectSettingsService::getFormatName (f), (int)f + 1);
    format.setTooltip (TRANS ("File format of new recordings. FLAC saves about half the space, lossless."));
    addAndMakeVisible (format);

    caption (bitDepthCaption, TRANS ("Bit depth"));
    bitDepth.setTooltip (TRANS ("24 bit is enough for recordings; 32 bit float tolerates overs inside the computer."));
    addAndMakeVisible (bitDepth);

    caption (audioModeCaption, TRANS ("Audio recording"));
    audioMode.addItem (TRANS ("Keep takes"), 1);
    audioMode.addItem (TRANS ("Replace"), 2);
    audioMode.setTooltip (TRANS ("Keep takes: the new recording is on top, earlier ones stay selectable "
                                 "as takes. Replace: clips in the recorded range are replaced."));
    addAndMakeVisible (audioMode);

    caption (midiModeCaption, TRANS ("MIDI recording"));
    midiMode.addItem (TRANS ("New clip"), 1);
    midiMode.addItem (TRANS ("Merge"), 2);
    midiMode.addItem (TRANS ("Replace"), 3);
    midiMode.setTooltip (TRANS ("New clip: each recording is its own clip. Merge: notes go into the "
                                "existing clip (overdub). Replace: notes in the range are replaced."));
    addAndMakeVisible (midiMode);

    caption (timecodeCaption, TRANS ("Timecode"));
    for (auto fps : frameRates)
        timecode.addItem (juce::String (fps) + " fps", fps);
    timecode.setTooltip (TRANS ("Frames per second for the timecode display in the transport bar (click the time)."));
    addAndMakeVisible (timecode);

    crossfades.setButtonText (TRANS ("Automatic crossfades on overlapping audio clips"));
    crossfades.setTooltip (TRANS (
        "When two audio clips overlap, they fade into each other in the overlapping area instead of cutting hard."));
    addAndMakeVisible (crossfades);

    caption (autosaveCaption, TRANS ("Autosave"));
    // Ids are the array index plus one: off (0 minutes) gets id 1 and 30 minutes gets id 7.
    for (size_t i = 0; i < autosaveMinutes.size(); ++i)
    {
        const auto minutes = autosaveMinutes[i];
        autosave.addItem (minutes == 0 ? TRANS ("off")
                                       : plugins::i18n::format (TRANS ("every {minutes} min"),
                                                                { { "minutes", juce::String (minutes) } }),
                          (int)i + 1);
    }
    autosave.setTooltip (
        TRANS ("Automatic backup to Backups/ when there are unsaved changes. Applies to all projects."));
    addAndMakeVisible (autosave);

    note.setText (TRANS ("Format and bit depth apply to new recordings. Existing files with a "
                         "different rate are converted by the engine during playback."),
                  juce::dontSendNotification);
    note.setFont (12.0f);
    note.setColour (juce::Label::textColourId, theme::textSecondary);
    addAndMakeVisible (note);

    // what the project holds, shown without reacting to it
    sampleRate.setSelectedId (projectRate, juce::dontSendNotification);
    format.setSelectedId ((int)current.recordFormat + 1, juce::dontSendNotification);
    // Must follow the choice of format, whose depths it offers; it selects the project's depth if
    // that format has it.
    fillBitDepths (current.recordFormat, current.bitDepth);
    // Mode 1 is Replace, id 2; every other value shows as Keep takes.
    audioMode.setSelectedId (current.audioRecordMode == 1 ? 2 : 1, juce::dontSendNotification);
    // Modes 0, 1 and 2 stand at ids 1, 2 and 3: New clip, Merge, Replace.
    midiMode.setSelectedId (current.midiRecordMode + 1, juce::dontSendNotification);
    timecode.setSelectedId (current.timecodeFps, juce::dontSendNotification);
    crossfades.setToggleState (current.autoCrossfades, juce::dontSendNotification);
    // The service counts in seconds and the choices in minutes: 300 seconds give 5 minutes, found
    // at index 3 and selected as id 4. If no choice equals the whole minutes, the box stays
    // without a selection.
    const auto minutes = (int)(autosaveService.getInterval() / 60);
    for (size_t i = 0; i < autosaveMinutes.size(); ++i)
        if (autosaveMinutes[i] == minutes)
            autosave.setSelectedId ((int)i + 1, juce::dontSendNotification);
    updateDeviceInfo();

    // The handlers are attached after the boxes are filled, so opening the dialog writes nothing
    // to the services. This one also refreshes the device line, as a new project rate can turn a
    // match into a difference.
    sampleRate.onChange = [this]
    {
        applySettings();
        updateDeviceInfo();
    };
    format.onChange = [this]
    {
        // The depths are refilled before the settings are written, so the service gets the new
        // format together with a depth that was offered for it. The refill is silent, which keeps
        // this to a single write.
        fillBitDepths ((services::RecordFormat) (format.getSelectedId() - 1), bitDepth.getSelectedId());
        applySettings();
    };
    for (auto* box : { &bitDepth, &audioMode, &midiMode, &timecode })
        box->onChange = [this] { applySettings(); };
    crossfades.onClick = [this] { applySettings(); };
    autosave.onChange = [this]
    {
        const auto id = autosave.getSelectedId();
        // The id is 0 while nothing is selected, so the range is checked before it becomes an
        // index. Id 4, for example, leads to index 3, 5 minutes and 300 seconds.
        if (id >= 1 && id <= (int)autosaveMinutes.size())
            autosaveService.setInterval ((std::int64_t)autosaveMinutes[(size_t)id - 1] * 60);
    };
    switchButton.onClick = [this] { switchDeviceRate(); };

    // Comes last, because setting the size runs resized() over the finished parts. The rows and
    // margins use 362 of the 422 pixels of height.
    setSize (480, 422);
}

void ProjectSettingsDialog::show (services::ProjectSettingsService& settings, services::AutosaveService& autosave)
{
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (new ProjectSettingsDialog (settings, autosave));
    options.dialogTitle = TRANS ("Project Settings");
    options.dialogBackgroundColour = theme::backgroundBase;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.escapeKeyTriggersCloseButton = true;
    options.launchAsync();
}

void ProjectSettingsDialog::fillBitDepths (services::RecordFormat recordFormat, int preferredDepth)
{
    // Neither the clearing nor the new selection notifies, so this method never writes settings by
    // itself; the caller does that when needed.
    bitDepth.clear (juce::dontSendNotification);
    const auto depths = services::ProjectSettingsService::getBitDepths (recordFormat);
    for (auto depth : depths)
        bitDepth.addItem (depth == 32
                              ? TRANS ("32 bit float")
                              : plugins::i18n::format (TRANS ("{bits} bit"), { { "bits", juce::String (depth) } }),
                          depth);
    // Keeps the depth across a change of format where possible. If 32 was selected and the new
    // list holds 16 and then 24, the last entry, 24, is taken.
    if (depths.contains (preferredDepth))
        bitDepth.setSelectedId (preferredDepth, juce::dontSendNotification);
    else if (!depths.isEmpty())
        bitDepth.setSelectedId (depths.getLast(), juce::dontSendNotification);
}

void ProjectSettingsDialog::applySettings()
{
    // Starts from the service's current settings and overwrites just the fields that have a
    // control here, so that any other field keeps its value.
    auto settings = settingsService.getSettings();
    settings.sampleRate = sampleRate.getSelectedId();
    settings.recordFormat = (services::RecordFormat) (format.getSelectedId() - 1);
    settings.bitDepth = bitDepth.getSelectedId();
    // Turns the ids back into modes, the reverse of the constructor: id 2 is mode 1 and anything
    // else is mode 0.
    settings.audioRecordMode = audioMode.getSelectedId() == 2 ? 1 : 0;
    // An empty box has id 0, which would give mode -1; the limit turns that into 0, New clip.
    settings.midiRecordMode = juce::jlimit (0, 2, midiMode.getSelectedId() - 1);
    settings.timecodeFps = timecode.getSelectedId();
    settings.autoCrossfades = crossfades.getToggleState();
    if (auto written = settingsService.setSettings (settings); !written)
        warn (TRANS ("Error"), written.error());
}

void ProjectSettingsDialog::updateDeviceInfo()
{
    const auto deviceRate = settingsService.getDeviceSampleRate();
    // A rate of zero or below counts as no running device; there is nothing to compare or switch,
    // so the button goes away.
    if (deviceRate <= 0.0)
    {
        deviceInfo.setText (TRANS ("No audio device active"), juce::dontSendNotification);
        deviceInfo.setColour (juce::Label::textColourId, theme::textSecondary);
        switchButton.setVisible (false);
        return;
    }
    // Half a hertz of tolerance absorbs fractions in the reported rate: 44100.3 matches 44100,
    // while 48000 does not.
    const bool matches = std::abs (deviceRate - sampleRate.getSelectedId()) < 0.5;
    const auto rate = juce::String ((int)std::lround (deviceRate));
    deviceInfo.setText (
        plugins::i18n::format (matches ? TRANS ("Device: {rate} Hz, matches") : TRANS ("Device: {rate} Hz, differs"),
                               { { "rate", rate } }),
        juce::dontSendNotification);
    deviceInfo.setColour (juce::Label::textColourId, matches ? theme::textSecondary : theme::record);
    switchButton.setVisible (!matches);
}

void ProjectSettingsDialog::switchDeviceRate()
{
    if (auto switched = settingsService.setDeviceSampleRate (sampleRate.getSelectedId()); !switched)
        warn (TRANS ("Sample rate"), switched.error());
    // Reads the device again after success and failure alike, so the line shows the rate it really
    // has and not the one asked for.
    updateDeviceInfo();
}

void ProjectSettingsDialog::resized()
{
    auto area = getLocalBounds().reduced (16);
    // Holds the area by reference: each call cuts a row of 26 and a gap of 4 off the top, so the
    // order of the calls is the order on screen.
    auto pair = [&area] (juce::Label& label, juce::Component& box)
    {
        auto row = area.removeFromTop (26);
        label.setBounds (row.removeFromLeft (120));
        box.setBounds (row.removeFromLeft (160));
        area.removeFromTop (4);
    };

    auto rateRow = area.removeFromTop (26);
    sampleRateCaption.setBounds (rateRow.removeFromLeft (120));
    sampleRate.setBounds (rateRow.removeFromLeft (160));
    area.removeFromTop (4);
    auto deviceRow = area.removeFromTop (26);
    deviceRow.removeFromLeft (120);
    // The button's place is reserved even while it is hidden, so the text does not move when it
    // appears. Of 448 pixels, 120 are indent and 130 button, which leaves 198 for the text.
    switchButton.setBounds (deviceRow.removeFromRight (130));
    deviceInfo.setBounds (deviceRow);
    area.removeFromTop (8);

    pair (formatCaption, format);
    pair (bitDepthCaption, bitDepth);
    pair (audioModeCaption, audioMode);
    pair (midiModeCaption, midiMode);
    pair (timecodeCaption, timecode);
    crossfades.setBounds (area.removeFromTop (26));
    area.removeFromTop (4);
    pair (autosaveCaption, autosave);
    area.removeFromTop (4);
    note.setBounds (area.removeFromTop (52));
}
} // namespace nq::ui
