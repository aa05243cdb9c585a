#pragma once

#include "nq/services/project/ProjectSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace nq::services
{
class AutosaveService;
class ProjectSettingsService;
} // namespace nq::services

namespace nq::ui
{
/** The settings kept in the open project (rate, recording format and depth, how recordings treat
    what is there, timecode, crossfades) and the program's autosave interval. Every change applies
    at once. It reads the services when opened and after its own changes only. Message thread. */
class ProjectSettingsDialog : public juce::Component
{
public:
    ProjectSettingsDialog (services::ProjectSettingsService&, services::AutosaveService&);

    /** Opens the dialog in a window of its own ("Project Settings"), which owns it. */
    static void show (services::ProjectSettingsService&, services::AutosaveService&);

    /** Autosave choices in minutes, at ids 1 to 7; 0 is off. */
    static constexpr std::array<int, 7> autosaveMinutes { 0, 1, 2, 5, 10, 15, 30 };

    /** Writes what the boxes show into the project's settings; a refusal is shown in a box. */
    void applySettings();
    /** Offers the format's bit depths and selects the preferred one, else the deepest. */
    void fillBitDepths (services::RecordFormat format, int preferredDepth);
    /** Tells whether the running device matches the chosen project rate. */
    void updateDeviceInfo();
    /** Asks the device to run at the chosen project rate. */
    void switchDeviceRate();

    void resized() override;

    // the parts, for tests
    juce::ComboBox& getSampleRateBox() noexcept { return sampleRate; }
    juce::ComboBox& getFormatBox() noexcept { return format; }
    juce::ComboBox& getBitDepthBox() noexcept { return bitDepth; }
    juce::ComboBox& getAudioRecordingBox() noexcept { return audioMode; }
    juce::ComboBox& getMidiRecordingBox() noexcept { return midiMode; }
    juce::ComboBox& getTimecodeBox() noexcept { return timecode; }
    juce::ComboBox& getAutosaveBox() noexcept { return autosave; }
    juce::ToggleButton& getCrossfadeToggle() noexcept { return crossfades; }
    juce::Label& getDeviceInfo() noexcept { return deviceInfo; }
    juce::TextButton& getSwitchButton() noexcept { return switchButton; }

private:
    juce::Label& caption (juce::Label& label, const juce::String& text);

    services::ProjectSettingsService& settingsService;
    services::AutosaveService& autosaveService;

    juce::Label sampleRateCaption, formatCaption, bitDepthCaption, audioModeCaption, midiModeCaption, timecodeCaption,
        autosaveCaption;
    juce::ComboBox sampleRate, format, bitDepth, audioMode, midiMode, timecode, autosave;
    juce::Label deviceInfo, note;
    juce::TextButton switchButton;
    juce::ToggleButton crossfades;
};
} // namespace nq::ui
