#pragma once

#include "nq/plugins/player/MidiPlayback.h"
#include "nq/plugins/ui/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace nq::plugins::ui
{
/**
    The editor strip that plays MIDI songs through the instrument: a transport row, a row with time,
    position, tempo and metronome, and a library list that folds out below. Files and folders dropped
    on it go into the library. Message thread only; polls the player 15 times a second.
*/
class MidiPlayerPanel
    : public juce::Component
    , public juce::FileDragAndDropTarget
    , public juce::ListBoxModel
    , private juce::Timer
{
public:
    explicit MidiPlayerPanel (player::MidiPlayback& playback);
    ~MidiPlayerPanel() override;

    /** Called after the library list opened or closed; the owner then gives the new height. */
    std::function<void()> onPreferredHeightChanged;

    int getPreferredHeight() const noexcept { return libraryOpen ? 244 : 68; }
    bool isLibraryOpen() const noexcept { return libraryOpen; }
    void setLibraryOpen (bool open);
    void refreshLibrary();
    void showMessage (const juce::String& text);

    juce::ListBox& getSongList() noexcept { return songList; }
    juce::Slider& getSpeedSlider() noexcept { return speedSlider; }
    juce::String getTitleText() const { return titleLabel.getText(); }

    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    /** Advances as the timer does: opens the next piece after a finished one, then refreshes. */
    void timerCallback() override;

private:
    void refreshState();
    void openSong (const juce::File& file, bool play);
    void togglePlay();
    void step (int direction);
    int currentRow() const;
    void chooseFiles();
    void showFolderMenu();
    void removeSelected();
    void addPaths (const juce::StringArray& paths);
    bool isValidRow (int row) const;

    player::MidiPlayback& playback;
    IconButton previousButton, playButton, pauseButton, stopButton, nextButton, repeatButton, libraryButton,
        metronomeButton, addFilesButton, foldersButton, removeButton;
    juce::Label titleLabel, timeLabel, tempoCaption, tempoLabel, emptyHint;
    juce::Slider positionSlider, speedSlider, volumeSlider;
    juce::ListBox songList;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::String statusMessage;
    bool libraryOpen = false;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPlayerPanel)
};
} // namespace nq::plugins::ui
