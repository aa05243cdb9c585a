#pragma once

#include "nq/ui/look/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace nq::services
{
class PreviewService;
class WaveformService;
} // namespace nq::services

namespace nq::te
{
class SmartThumbnail;
}

namespace nq::ui
{
/** The lower zone's file panel: audio and MIDI files in a tree under a start folder, an audition
    of the selected file with its waveform, and the selection handed to the arrangement by the
    insert callback or dragged as "nq-media:" and one absolute path a line. Message thread; the
    tree's folders are read on its own thread "NQ Medien". */
class MediaBrowser
    : public juce::Component
    , public juce::FileBrowserListener
    , private juce::Timer
{
public:
    /** Absolute paths of files to insert at the play position. */
    std::function<void (const juce::StringArray& paths)> onInsertFiles;

    MediaBrowser (services::PreviewService&, services::WaveformService&);
    ~MediaBrowser() override;

    /** The selected entries that are files (MIDI included), in the tree's selection order. */
    juce::StringArray getSelectedAudioFiles() const;
    /** Shows the folder in the tree; one that does not exist shows the home folder. */
    void setRoot (const juce::File& folder);
    /** Starts an audition of the current file, or stops the one playing. */
    void togglePreview();

    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File& file) override;
    void browserRootChanged (const juce::File&) override {}

    void paint (juce::Graphics& g) override;
    void resized() override;

    // the parts, for tests
    juce::FileTreeComponent& getTree() noexcept { return tree; }
    juce::DirectoryContentsList& getDirectoryList() noexcept { return directory; }
    juce::ComboBox& getRootChooser() noexcept { return rootChooser; }
    juce::Label& getInfo() noexcept { return info; }
    IconButton& getAuditionButton() noexcept { return audition; }
    IconButton& getInsertButton() noexcept { return insert; }
    const juce::File& getCurrentFile() const noexcept { return currentFile; }
    te::SmartThumbnail* getThumbnail() const noexcept { return thumbnail.get(); }
    juce::Rectangle<int> getWaveformBox() const noexcept { return waveformBox; }

    /** The 10 Hz poll (the timer's job; tests call it). */
    void poll();

private:
    void timerCallback() override { poll(); }
    void insertSelection();

    services::PreviewService& preview;
    services::WaveformService& waveforms;
    juce::TimeSliceThread fileThread { "NQ Medien" };
    juce::WildcardFileFilter filter { "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3;*.mid;*.midi", "*",
                                      "Audio- und MIDI-Dateien" };
    juce::DirectoryContentsList directory { &filter, fileThread };
    juce::FileTreeComponent tree { directory };
    juce::ComboBox rootChooser;
    juce::Label info;
    IconButton audition;
    IconButton insert;
    std::unique_ptr<te::SmartThumbnail> thumbnail;
    juce::File currentFile;
    juce::Rectangle<int> waveformBox, bottomStrip;
};
} // namespace nq::ui
