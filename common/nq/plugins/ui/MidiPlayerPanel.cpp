/*
 * Shows and drives a playback object that holds a MIDI player and a library of songs. Controls
 * write straight to the player, and refreshState copies the player's state back into them, after
 * each action and 15 times a second from the timer. Songs are loaded through openSong, whether
 * they come from the list, the step buttons, a drop or the end of the previous piece. List rows
 * are indices into the library's songs, so each change of the library is followed by
 * refreshLibrary before rows are used again.
 */
#include "nq/plugins/ui/MidiPlayerPanel.h"

#include "nq/plugins/ui/MidiPlayerIcons.h"

#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::plugins::ui
{
namespace
{
using namespace nq::plugins::ui;

juce::String asTime (double seconds)
{
    // Negative and non-finite times show as 0:00, and the upper limit keeps the cast to an integer
    // defined. 125.9 gives 2:05; hours are not split off, so 3725 gives 62:05.
    const auto whole = std::isfinite (seconds) ? std::max (0.0, std::floor (seconds)) : 0.0;
    const auto s = static_cast<long long> (std::min (whole, 1.0e12));
    return juce::String (s / 60) + ":" + juce::String (s % 60).paddedLeft ('0', 2);
}

void styleLabel (juce::Label& label, juce::Colour colour, juce::Justification justification)
{
    label.setFont (juce::Font (13.0f));
    // A scale of 1 keeps long text from being squeezed; it is cut off instead.
    label.setMinimumHorizontalScale (1.0f);
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (justification);
}

juce::Rectangle<int> slot (juce::Rectangle<int> area) { return area.withSizeKeepingCentre (26, 26); }
} // namespace

// The panel keeps a reference, so the playback object must outlive it. Play and pause are two
// buttons in one place, of which refreshState shows one.
MidiPlayerPanel::MidiPlayerPanel (player::MidiPlayback& playbackToDrive)
    : playback (playbackToDrive),
      previousButton (previousIcon (false), juce::translate ("Previous piece in the library"), false),
      playButton (playIcon(), juce::translate ("Play the MIDI file"), false),
      pauseButton (pauseIcon(), juce::translate ("Pause"), false),
      stopButton (stopIcon(), juce::translate ("Stop and return to the beginning"), false),
      nextButton (previousIcon (true), juce::translate ("Next piece in the library"), false),
      repeatButton (repeatIcon(), juce::translate ("Repeat the piece"), true),
      libraryButton (libraryIcon(), juce::translate ("Show or hide the MIDI library"), true),
      metronomeButton (metronomeIcon(), juce::translate ("Metronome: clicks on the beats of the MIDI file"), true),
      addFilesButton (addIcon(), juce::translate ("Add MIDI files to the library..."), false),
      foldersButton (folderIcon(), juce::translate ("Library folders: add or remove a folder with MIDI files"), false),
      removeButton (removeIcon(),
                    juce::translate ("Remove the selected piece from the library (the file stays on disk)"), false)
{
    auto& player = playback.player;

    previousButton.onClick = [this] { step (-1); };
    playButton.onClick = [this] { togglePlay(); };
    pauseButton.onClick = [this] { togglePlay(); };
    stopButton.onClick = [this]
    {
        playback.player.stop();
        refreshState();
    };
    nextButton.onClick = [this] { step (1); };
    // The button has already toggled itself when this runs, so its state is the new setting.
    repeatButton.onClick = [this] { playback.player.setLooping (repeatButton.getToggleState()); };
    libraryButton.onClick = [this] { setLibraryOpen (libraryButton.getToggleState()); };
    metronomeButton.onClick = [this] { playback.player.setMetronome (metronomeButton.getToggleState()); };
    addFilesButton.onClick = [this] { chooseFiles(); };
    foldersButton.onClick = [this] { showFolderMenu(); };
    removeButton.onClick = [this] { removeSelected(); };

    // The playback object carries its own settings, so the controls start from them, without
    // notifications that would write the values back.
    repeatButton.setToggleState (player.isLooping(), juce::dontSendNotification);
    metronomeButton.setToggleState (player.isMetronomeOn(), juce::dontSendNotification);

    styleLabel (titleLabel, theme::textPrimary, juce::Justification::centredLeft);
    styleLabel (timeLabel, theme::textSecondary, juce::Justification::centredLeft);
    styleLabel (tempoCaption, theme::textSecondary, juce::Justification::centredRight);
    styleLabel (tempoLabel, theme::textPrimary, juce::Justification::centredLeft);
    styleLabel (emptyHint, theme::textSecondary, juce::Justification::centred);
    tempoCaption.setText (juce::translate ("Tempo"), juce::dontSendNotification);
    emptyHint.setText (
        juce::translate ("No MIDI files yet. Drag MIDI files or a folder here, or use the buttons on the right."),
        juce::dontSendNotification);
    // The hint lies over the list, and clicks must reach the list beneath it.
    emptyHint.setInterceptsMouseClicks (false, false);

    for (auto* slider : { &positionSlider, &speedSlider, &volumeSlider })
    {
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    }
    positionSlider.setTooltip (juce::translate ("Position in the piece: drag or click to jump"));
    positionSlider.setRange (0.0, 1.0);
    // The jump happens when the drag ends, not for each position passed on the way.
    positionSlider.onDragEnd = [this] { playback.player.seek (positionSlider.getValue()); };

    speedSlider.setTooltip (
        juce::translate ("Playback tempo in percent of the tempo in the file (double-click: 100 %)"));
    speedSlider.setRange (25.0, 200.0, 1.0);
    // The skew puts 100 percent at the middle of the track; a linear range from 25 to 200 would
    // have 112.5 there.
    speedSlider.setSkewFactorFromMidPoint (100.0);
    speedSlider.setDoubleClickReturnValue (true, 100.0);
    speedSlider.setValue (player.getSpeed() * 100.0, juce::dontSendNotification);
    speedSlider.onValueChange = [this]
    {
        // The slider counts in percent and the player in factors, so 150 becomes 1.5. The lower
        // end of 25 keeps the speed, by which refreshState divides, above zero.
        playback.player.setSpeed (static_cast<float> (speedSlider.getValue() / 100.0));
        refreshState();
    };

    volumeSlider.setTooltip (juce::translate ("Metronome volume"));
    volumeSlider.setRange (0.0, 1.0);
    volumeSlider.setValue (player.getMetronomeLevel(), juce::dontSendNotification);
    volumeSlider.onValueChange = [this]
    { playback.player.setMetronomeLevel (static_cast<float> (volumeSlider.getValue())); };

    songList.setModel (this);
    songList.setRowHeight (22);
    songList.setColour (juce::ListBox::backgroundColourId, theme::backgroundInput);
    songList.setColour (juce::ListBox::outlineColourId, theme::borderSubtle);
    songList.setOutlineThickness (1);
    songList.setTooltip (juce::translate ("Double-click a piece to play it"));

    for (auto* visible : std::initializer_list<juce::Component*> {
             &previousButton, &playButton, &pauseButton, &stopButton, &nextButton, &repeatButton, &libraryButton,
             &metronomeButton, &titleLabel, &timeLabel, &tempoCaption, &tempoLabel, &positionSlider, &speedSlider,
             &volumeSlider })
        addAndMakeVisible (visible);
    // These are added invisible, as the library starts closed; resized and refreshState show them
    // later.
    for (auto* hidden : std::initializer_list<juce::Component*> { &songList, &emptyHint, &addFilesButton,
                                                                  &foldersButton, &removeButton })
        addChildComponent (hidden);

    // The library is read first, because refreshState enables buttons according to whether there
    // are songs.
    refreshLibrary();
    refreshState();
    startTimerHz (15);
}

MidiPlayerPanel::~MidiPlayerPanel()
{
    // The list points to this object as its model and must not call it during destruction.
    songList.setModel (nullptr);
    // Dropping the chooser ends a file dialog that is still open.
    chooser.reset();
}

void MidiPlayerPanel::setLibraryOpen (bool open)
{
    // The button is set before the early return, so it matches the panel even when this is called
    // from code rather than by a click.
    libraryButton.setToggleState (open, juce::dontSendNotification);
    if (libraryOpen == open)
        return;
    libraryOpen = open;
    if (open)
    {
        // Reading the folders again on opening picks up files that were added or deleted on disk
        // while the list was closed.
        playback.library.rescan();
        songList.updateContent();
        songList.repaint();
    }
    refreshState();
    resized();
    // The callback comes last, when libraryOpen already has its new value and an owner can compute
    // the height from it.
    if (onPreferredHeightChanged)
        onPreferredHeightChanged();
}

void MidiPlayerPanel::refreshLibrary()
{
    playback.library.rescan();
    // The list keeps its own row count, so it must be told after each rescan.
    songList.updateContent();
    songList.repaint();
}

void MidiPlayerPanel::showMessage (const juce::String& text)
{
    // The message takes the place of the title until a song loads successfully or an empty text is
    // set.
    statusMessage = text;
    refreshState();
}

void MidiPlayerPanel::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundPanel);
    g.setColour (theme::borderSubtle);
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
    if (dragging)
    {
        g.setColour (theme::accent);
        g.drawRect (getLocalBounds().reduced (1), 2);
    }
}

void MidiPlayerPanel::resized()
{
    // Fixed parts are cut from both ends of each row, so the order of the calls is the order on
    // screen, and the title and the position slider take what is left. At width 800 the area is
    // 768; the second row gives away 470 and leaves 298 for the position.
    auto area = getLocalBounds().withTrimmedLeft (16).withTrimmedRight (16);
    auto strip = area.removeFromTop (68);
    auto row1 = strip.removeFromTop (34).withTrimmedTop (4);
    auto row2 = strip.removeFromTop (34).withTrimmedBottom (4);

    previousButton.setBounds (slot (row1.removeFromLeft (26)));
    const auto playSlot = slot (row1.removeFromLeft (26));
    playButton.setBounds (playSlot);
    pauseButton.setBounds (playSlot);
    stopButton.setBounds (slot (row1.removeFromLeft (26)));
    nextButton.setBounds (slot (row1.removeFromLeft (26)));
    row1.removeFromLeft (4);
    repeatButton.setBounds (slot (row1.removeFromLeft (26)));
    libraryButton.setBounds (slot (row1.removeFromRight (26)));
    row1.removeFromLeft (8);
    titleLabel.setBounds (row1);

    timeLabel.setBounds (row2.removeFromLeft (92));
    volumeSlider.setBounds (row2.removeFromRight (64));
    metronomeButton.setBounds (slot (row2.removeFromRight (26)));
    row2.removeFromRight (8);
    tempoLabel.setBounds (row2.removeFromRight (104));
    speedSlider.setBounds (row2.removeFromRight (120));
    tempoCaption.setBounds (row2.removeFromRight (52));
    row2.removeFromRight (4);
    positionSlider.setBounds (row2);

    // The hint is missing here because it also depends on the library being empty, which
    // refreshState checks.
    for (auto* part :
         std::initializer_list<juce::Component*> { &songList, &addFilesButton, &foldersButton, &removeButton })
        part->setVisible (libraryOpen);
    if (!libraryOpen)
        return;

    // The library part takes 176 below the strip of 68, so an open panel needs 244 in height.
    auto library = area.removeFromTop (176).withTrimmedBottom (8);
    auto column = library.removeFromRight (30).withTrimmedLeft (4);
    for (auto* button : { &addFilesButton, &foldersButton, &removeButton })
        button->setBounds (column.removeFromTop (30).withSizeKeepingCentre (26, 26));
    songList.setBounds (library);
    emptyHint.setBounds (library.reduced (16));
}

bool MidiPlayerPanel::isValidRow (int row) const
{
    return row >= 0 && row < static_cast<int> (playback.library.getSongs().size());
}

// Safe to call at any time from the message thread: it sets values without notifications, so no
// slider or button handler runs and writes back to the player.
void MidiPlayerPanel::refreshState()
{
    auto& player = playback.player;
    const auto song = player.getSong();
    const auto playing = player.isPlaying();
    const bool noSongs = playback.library.getSongs().empty();

    playButton.setVisible (!playing);
    pauseButton.setVisible (playing);
    // Play is also offered without a loaded song when the library has some, since togglePlay then
    // opens one.
    playButton.setEnabled (!noSongs || song != nullptr);
    stopButton.setEnabled (song != nullptr);
    positionSlider.setEnabled (song != nullptr);
    previousButton.setEnabled (!noSongs);
    nextButton.setEnabled (!noSongs);

    juce::String title;
    juce::Colour colour;
    // A message outranks the song title, and the title outranks the hint on what to do next.
    if (statusMessage.isNotEmpty())
    {
        title = statusMessage;
        colour = theme::meterHigh;
    }
    else if (song != nullptr)
    {
        title = song->title;
        colour = theme::textPrimary;
    }
    else
    {
        title = noSongs ? juce::translate ("MIDI player: drag a MIDI file here")
                        : juce::translate ("Choose a piece from the library");
        colour = theme::textSecondary;
    }
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setColour (juce::Label::textColourId, colour);

    const double length = song != nullptr ? song->lengthSeconds : 0.0;
    // The length of at least 1 keeps the slider's range from collapsing when there is no song.
    positionSlider.setRange (0.0, std::max (1.0, length), 0.0);
    // While the user holds the slider the player must not move it, or the drag would jump back
    // with each tick.
    if (!positionSlider.isMouseButtonDown())
        positionSlider.setValue (player.getPositionSeconds(), juce::dontSendNotification);

    const double speed = player.getSpeed();
    // Times are shown as heard, not as written in the file: 180 seconds at speed 1.5 read 2:00.
    // The position comes from the slider, so the label follows a drag before the jump is made.
    timeLabel.setText (asTime (positionSlider.getValue() / speed) + " / " + asTime (length / speed),
                       juce::dontSendNotification);

    auto tempo = juce::String (juce::roundToInt (speed * 100.0)) + " %";
    // The beat rate is scaled as well: 120 at 75 percent is shown as 90 BPM.
    if (song != nullptr)
        tempo << " " << juce::String::fromUTF8 ("\xc2\xb7") << " "
              << juce::String (juce::roundToInt (song->bpm * speed)) << " BPM";
    tempoLabel.setText (tempo, juce::dontSendNotification);

    const auto selected = songList.getSelectedRow();
    // The row is checked first, since it is -1 without a selection and the list may have shrunk.
    // The library decides whether the song counts as a single file that can be removed.
    removeButton.setEnabled (isValidRow (selected) &&
                             playback.library.isSingleFile (playback.library.getSongs()[(size_t)selected]));
    emptyHint.setVisible (noSongs && libraryOpen);
}

void MidiPlayerPanel::openSong (const juce::File& file, bool play)
{
    // The file is loaded before the player is touched, so a file that cannot be read leaves the
    // current song playing and just shows the error.
    auto loaded = player::loadMidiSong (file);
    if (!loaded)
    {
        statusMessage = file.getFileName() + ": " + juce::String::fromUTF8 (loaded.error().message.c_str());
        refreshState();
        return;
    }
    auto& player = playback.player;
    // The old song is stopped before it is replaced, so playback does not run on into the new one.
    player.stop();
    player.setSong (std::move (loaded).value());
    statusMessage.clear();
    if (play)
        player.play();
    const auto row = currentRow();
    if (row >= 0)
    {
        songList.selectRow (row, false, true);
        songList.scrollToEnsureRowIsOnscreen (row);
    }
    else
    {
        // A song from outside the library has no row. A selection left standing would differ from
        // it, and togglePlay would open the selected piece instead of resuming this one.
        songList.deselectAllRows();
    }
    // The current song has its own text colour, so the rows need painting even when the selection
    // stays the same.
    songList.repaint();
    refreshState();
}

void MidiPlayerPanel::togglePlay()
{
    auto& player = playback.player;
    if (player.isPlaying())
    {
        player.pause();
        refreshState();
        return;
    }
    const auto selected = songList.getSelectedRow();
    const bool hasSelection = isValidRow (selected);
    // Selecting another piece and pressing play switches to it instead of resuming the loaded one.
    // Without a song currentRow is -1, so any valid selection counts as other.
    const bool other = hasSelection && selected != currentRow();
    if (player.getSong() != nullptr && !other)
    {
        player.play();
        refreshState();
        return;
    }
    const auto& songs = playback.library.getSongs();
    if (songs.empty())
        return;
    // Row 0 is reached when no song is loaded and nothing is selected.
    openSong (songs[(size_t)(other ? selected : 0)], true);
}

void MidiPlayerPanel::step (int direction)
{
    const auto& songs = playback.library.getSongs();
    if (songs.empty())
        return;
    const auto count = static_cast<int> (songs.size());
    const auto row = currentRow();
    // The row wraps at both ends; adding the count keeps the remainder from going negative, so
    // with five songs stepping back from 0 gives 4. Without a current row, next starts at the
    // first song and previous at the last.
    const auto target = row >= 0 ? (row + direction + count) % count : (direction > 0 ? 0 : count - 1);
    // The playing state is read before openSong stops the player, so stepping goes on playing or
    // stays silent as before.
    openSong (songs[(size_t)target], playback.player.isPlaying());
}

// Finds the loaded song by comparing its file with each entry, so the result stays right after a
// rescan has moved the rows. It is -1 when nothing is loaded or the song is not in the library.
int MidiPlayerPanel::currentRow() const
{
    const auto song = playback.player.getSong();
    if (song == nullptr)
        return -1;
    const auto& songs = playback.library.getSongs();
    for (size_t i = 0; i < songs.size(); ++i)
        if (songs[i] == song->file)
            return static_cast<int> (i);
    return -1;
}

void MidiPlayerPanel::chooseFiles()
{
    // The dialog runs asynchronously, so the chooser must be a member; a local one would be gone
    // before the user answers.
    chooser = std::make_unique<juce::FileChooser> (juce::translate ("Add MIDI files"),
                                                   juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                   "*.mid;*.midi;*.kar", true);
    const auto flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
                       juce::FileBrowserComponent::canSelectMultipleItems;
    chooser->launchAsync (flags,
                          [safe = juce::Component::SafePointer<MidiPlayerPanel> (this)] (const juce::FileChooser& fc)
                          {
                              // The panel may have been deleted while the dialog was open. A
                              // cancelled dialog returns no files and changes nothing.
                              if (safe == nullptr)
                                  return;
                              juce::StringArray paths;
                              for (const auto& file : fc.getResults())
                                  paths.add (file.getFullPathName());
                              if (!paths.isEmpty())
                                  safe->addPaths (paths);
                          });
}

void MidiPlayerPanel::showFolderMenu()
{
    const auto folders = playback.library.getFolders();
    juce::PopupMenu menu;
    menu.addItem (1, juce::translate ("Add a folder with MIDI files..."));
    menu.addItem (2, juce::translate ("Read the folders again"), !folders.isEmpty());
    if (!folders.isEmpty())
    {
        menu.addSectionHeader (juce::translate ("Remove from the library"));
        // Folder entries start at 100 to stay clear of the fixed choices: the third folder has the
        // id 102. A dismissed menu answers 0, which matches no branch.
        for (int i = 0; i < folders.size(); ++i)
            menu.addItem (100 + i, folders[i]);
    }
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (&foldersButton),
        [safe = juce::Component::SafePointer<MidiPlayerPanel> (this), folders] (int choice)
        {
            if (safe == nullptr)
                return;
            auto& self = *safe;
            if (choice == 1)
            {
                self.chooser = std::make_unique<juce::FileChooser> (
                    juce::translate ("Add a folder with MIDI files"),
                    juce::File::getSpecialLocation (juce::File::userHomeDirectory), juce::String(), true);
                self.chooser->launchAsync (
                    juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                    [inner = juce::Component::SafePointer<MidiPlayerPanel> (&self)] (const juce::FileChooser& fc)
                    {
                        const auto folder = fc.getResult();
                        // An empty file means that the dialog was cancelled.
                        if (inner != nullptr && folder != juce::File())
                            inner->addPaths (juce::StringArray (folder.getFullPathName()));
                    });
            }
            else if (choice == 2)
            {
                self.refreshLibrary();
                self.refreshState();
            }
            else if (choice >= 100 && choice - 100 < folders.size())
            {
                const auto removed = self.playback.library.removeFolder (juce::File (folders[choice - 100]));
                if (!removed)
                {
                    self.statusMessage = juce::String::fromUTF8 (removed.error().message.c_str());
                    self.refreshState();
                }
                self.refreshLibrary();
                self.refreshState();
            }
        });
}

void MidiPlayerPanel::removeSelected()
{
    const auto selected = songList.getSelectedRow();
    if (!isValidRow (selected))
        return;
    // The player is not touched, so a loaded song can go on playing after it leaves the library;
    // currentRow then finds no row for it.
    const auto removed = playback.library.removeFile (playback.library.getSongs()[(size_t)selected]);
    if (!removed)
    {
        statusMessage = juce::String::fromUTF8 (removed.error().message.c_str());
        refreshState();
    }
    refreshLibrary();
    refreshState();
}

// Adds files and folders one by one, so a failure does not keep the others out. Of several errors
// the last one is shown.
void MidiPlayerPanel::addPaths (const juce::StringArray& paths)
{
    juce::File firstFile;
    juce::String error;
    for (const auto& path : paths)
    {
        const juce::File item (path);
        const bool folder = item.isDirectory();
        const auto added = folder ? playback.library.addFolder (item) : playback.library.addFile (item);
        if (!added)
            error = item.getFileName() + ": " + juce::String::fromUTF8 (added.error().message.c_str());
        else if (!folder && firstFile == juce::File())
            firstFile = item;
    }

    // This must precede openSong, which looks for the new song's row in the list.
    refreshLibrary();
    libraryButton.setToggleState (true, juce::dontSendNotification);
    // A closed library is opened so that the user sees what was added.
    if (!libraryOpen)
    {
        libraryOpen = true;
        refreshLibrary();
        refreshState();
        resized();
        if (onPreferredHeightChanged)
            onPreferredHeightChanged();
    }
    // The song is loaded but not started, and whatever was playing stops.
    if (firstFile != juce::File())
        openSong (firstFile, false);
    if (error.isNotEmpty())
        statusMessage = error;
    refreshState();
}

bool MidiPlayerPanel::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
        if (const juce::File file (path); file.isDirectory() || player::MidiLibrary::isMidiFile (file))
            return true;
    return false;
}

void MidiPlayerPanel::fileDragEnter (const juce::StringArray&, int, int)
{
    dragging = true;
    repaint();
}

void MidiPlayerPanel::fileDragExit (const juce::StringArray&)
{
    dragging = false;
    repaint();
}

void MidiPlayerPanel::filesDropped (const juce::StringArray& files, int, int)
{
    dragging = false;
    repaint();
    juce::StringArray kept;
    for (const auto& path : files)
        if (const juce::File file (path); file.isDirectory() || player::MidiLibrary::isMidiFile (file))
            kept.add (path);
    addPaths (kept);
}

int MidiPlayerPanel::getNumRows() { return static_cast<int> (playback.library.getSongs().size()); }

void MidiPlayerPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // The list may ask for rows beyond the last song to fill its height, and these stay empty.
    if (!isValidRow (row))
        return;
    if (selected)
        g.fillAll (theme::accentSoft);
    const auto& file = playback.library.getSongs()[(size_t)row];
    g.setFont (juce::Font (13.0f));
    g.setColour (row == currentRow() ? theme::accent : theme::textPrimary);
    // The file name gets three fifths and its folder the rest: at width 400 the name ends at 240
    // and the folder runs from 248 to 392.
    const auto split = 3 * width / 5;
    g.drawText (file.getFileNameWithoutExtension(), 8, 0, split - 8, height, juce::Justification::centredLeft, true);
    g.setColour (theme::textSecondary);
    g.drawText (file.getParentDirectory().getFileName(), split + 8, 0, width - split - 16, height,
                juce::Justification::centredLeft, true);
}

// Whether the remove button is enabled depends on the selected row.
void MidiPlayerPanel::selectedRowsChanged (int) { refreshState(); }

void MidiPlayerPanel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (isValidRow (row))
        openSong (playback.library.getSongs()[(size_t)row], true);
}

void MidiPlayerPanel::timerCallback()
{
    if (playback.player.consumeFinished())
    {
        const auto row = currentRow();
        // The next piece follows without wrapping, so playback ends after the last one. The
        // current row needs its own check: for a song outside the library it is -1, and row + 1
        // would wrongly name the first piece.
        if (isValidRow (row) && isValidRow (row + 1))
            openSong (playback.library.getSongs()[(size_t)(row + 1)], true);
    }
    refreshState();
}
} // namespace nq::plugins::ui
