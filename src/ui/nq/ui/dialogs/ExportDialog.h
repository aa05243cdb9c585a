#pragma once

#include "nq/services/export/ExportService.h"
#include "nq/services/ServicesFwd.h"
#include "nq/ui/look/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace nq::ui
{
/** The window in which the open project is exported: a mixdown to one audio file, stems (one
    file per selected track) into a folder, or a type-1 MIDI file. It collects the settings and
    hands them to an ExportTask behind a modal progress window. Message thread only. */
class ExportDialog : public juce::Component
{
public:
    struct Services
    {
        services::ExportService& exportService;
        services::ProjectService& projectService;
        services::ProjectSettingsService& projectSettingsService;
        services::TrackService& trackService;
    };

    /** The target box's item ids. */
    enum class Target
    {
        mixdown = 1,
        stems = 2,
        midiFile = 3
    };

    /** Opens the dialog in a window of its own without blocking. */
    static void show (Services);

    explicit ExportDialog (Services);
    ~ExportDialog() override;

    void setTarget (Target);
    Target currentTarget() const;
    services::ExportFormat currentFormat() const;

    void fillQualityChoices();
    /** The default file or folder for the target and format, keeping a file chosen in the
        export folder for a mixdown. */
    void updateTargetFile();
    void updateVisibility();
    /** Asks for the file or folder through the program's file chooser. */
    void chooseFile();
    services::ExportOptions collectOptions() const;
    std::vector<juce::String> getSelectedStemTrackIds() const;
    /** Starts the export; a file that exists already is replaced only after the user agrees. */
    void startExport();

    const juce::File& getTargetFile() const noexcept { return targetFile; }

    void resized() override;

private:
    void runExport (Target, services::ExportOptions, std::vector<juce::String> stemTrackIds);

public:
    // the parts, for tests
    juce::ComboBox& getTargetBox() noexcept { return targetBox; }
    juce::ComboBox& getFormatBox() noexcept { return formatBox; }
    juce::ComboBox& getRangeBox() noexcept { return rangeBox; }
    juce::ComboBox& getBitDepthBox() noexcept { return bitDepthBox; }
    juce::ComboBox& getQualityBox() noexcept { return qualityBox; }
    juce::ComboBox& getSampleRateBox() noexcept { return sampleRateBox; }
    juce::ComboBox& getNormaliseBox() noexcept { return normaliseBox; }
    juce::ToggleButton& getDitherToggle() noexcept { return ditherToggle; }
    juce::ToggleButton& getTailToggle() noexcept { return tailToggle; }
    juce::TextButton& getAllButton() noexcept { return allButton; }
    juce::TextButton& getNoneButton() noexcept { return noneButton; }
    juce::TextButton& getChangeButton() noexcept { return changeButton; }
    juce::Label& getPathLabel() noexcept { return pathLabel; }
    juce::Label& getNoteLabel() noexcept { return noteLabel; }
    juce::Label& getTracksLabel() noexcept { return tracksLabel; }
    juce::Viewport& getStemViewport() noexcept { return stemViewport; }
    IconButton& getExportButton() noexcept { return exportButton; }
    int getNumStemRows() const noexcept { return (int)stemRows.size(); }
    juce::ToggleButton& getStemToggle (int index) noexcept { return stemRows[(size_t)index]->toggle; }

private:
    struct StemRow
    {
        juce::String trackId;
        juce::ToggleButton toggle;
    };

    void buildControls();
    void addStemRows();
    void setUpLabel (juce::Label& label, const juce::String& text);
    double projectSampleRate() const;

    Services services;

    juce::Label targetLabel;
    juce::ComboBox targetBox;
    juce::Label destinationLabel, pathLabel;
    juce::TextButton changeButton;
    juce::Label formatLabel;
    juce::ComboBox formatBox;
    juce::Label rangeLabel;
    juce::ComboBox rangeBox;
    juce::Label bitDepthLabel;
    juce::ComboBox bitDepthBox;
    juce::Label qualityLabel;
    juce::ComboBox qualityBox;
    juce::Label sampleRateLabel;
    juce::ComboBox sampleRateBox;
    juce::Label normaliseLabel;
    juce::ComboBox normaliseBox;
    juce::ToggleButton ditherToggle, tailToggle;
    juce::Label tracksLabel;
    juce::TextButton allButton, noneButton;
    juce::Component stemList;
    juce::Viewport stemViewport;
    std::vector<std::unique_ptr<StemRow>> stemRows;
    juce::Label noteLabel;
    IconButton exportButton;
    juce::File targetFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportDialog)
};
} // namespace nq::ui
