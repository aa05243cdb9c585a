/*
 * Drives the MIDI player panel without a message loop: buttons are found by name or title and
 * their onClick is called directly, while drops and timer ticks are plain method calls. The
 * effects are read back from the panel's labels and from the playback object it was built on. Some
 * tests change that object's library directly and must then call refreshLibrary before they use
 * the panel. The last test runs the player block by block, as an audio thread would, and a timer
 * call then lets the panel react.
 */
#include "nq/test/ScratchFolder.h"

#include "nq/plugins/ui/MidiPlayerPanel.h"

#include <gtest/gtest.h>

namespace
{
using nq::plugins::player::MidiLibrary;
using nq::plugins::player::MidiPlayback;
using nq::plugins::ui::MidiPlayerPanel;

/** Writes a one-track file at 120 BPM whose single note ends after the given number of beats. */
juce::File writeSong (const juce::File& file, double beats)
{
    // No tempo event is written, so the MIDI default of 120 BPM holds and a beat lasts half a
    // second: 120 beats make 60 seconds.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (10, 38, 0.8f), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (10, 38), beats * 480.0);
    track.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    EXPECT_TRUE (file.getParentDirectory().createDirectory());
    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk() && out.truncate().wasOk());
    EXPECT_TRUE (midi.writeTo (out));
    return file;
}

// Searches direct children only. A child that has the name but another type is passed over, so the
// search goes on to a later match.
template <typename Type>
Type* childNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name || child->getTitle() == name)
            if (auto* typed = dynamic_cast<Type*> (child))
                return typed;
    return nullptr;
}

/** The label whose text contains the given piece, as one text so a failure shows what is there. */
juce::String labelWith (juce::Component& parent, const juce::String& piece)
{
    for (auto* child : parent.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText().contains (piece))
            return label->getText();
    return {};
}

// Runs the handler at once, with no mouse event and no look at whether the button is enabled, so a
// test can also press a disabled button. A failed ASSERT leaves just this helper, and the test
// carries on.
void click (MidiPlayerPanel& panel, const juce::String& tooltip)
{
    auto* button = childNamed<juce::Button> (panel, tooltip);
    ASSERT_NE (button, nullptr) << tooltip;
    ASSERT_TRUE (button->onClick != nullptr);
    // A real click flips a toggle button before its handler runs, so that is done here. It is done
    // without notification, or the handler would run twice.
    if (button->getClickingTogglesState())
        button->setToggleState (!button->getToggleState(), juce::dontSendNotification);
    button->onClick();
}

class PlayerPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel = std::make_unique<MidiPlayerPanel> (playback);
        panel->setSize (720, panel->getPreferredHeight());
        // Set after the first setSize, so the count starts at zero when the test begins. The
        // callback plays the parent's part and gives the panel the height it asks for; getHeight
        // would not follow otherwise.
        panel->onPreferredHeightChanged = [this]
        {
            ++heightChanges;
            panel->setSize (720, panel->getPreferredHeight());
        };
    }

    void TearDown() override { panel.reset(); }

    juce::File file (const juce::String& relative) const { return root.get().getChildFile (relative); }

    // Declared before playback, whose initialiser takes the settings path from it.
    nq::test::ScratchFolder root;
    MidiPlayback playback { MidiLibrary (root.get().getChildFile ("settings/midi-library.json")), {} };
    std::unique_ptr<MidiPlayerPanel> panel;
    int heightChanges = 0;
};

TEST_F (PlayerPanel, EmptyLibraryAsksForAFileAndStaysFolded)
{
    EXPECT_EQ (panel->getTitleText(), "MIDI player: drag a MIDI file here");
    // Folded height. Opening adds 176 for the library, 68 + 176 = 244, and 8 of those 176 are not
    // part of the list.
    EXPECT_EQ (panel->getPreferredHeight(), 68);
    EXPECT_FALSE (panel->isLibraryOpen());
    EXPECT_EQ (panel->getSongList().getModel()->getNumRows(), 0);
    EXPECT_FALSE (childNamed<juce::Button> (*panel, "Play the MIDI file")->isEnabled());
    EXPECT_EQ (labelWith (*panel, " / "), "0:00 / 0:00");
    EXPECT_EQ (labelWith (*panel, "%"), "100 %");

    // Nothing to play or step to: the buttons do nothing and leave the panel as it was.
    click (*panel, "Next piece in the library");
    // Play is disabled here, but click calls its handler anyway, so the handler itself must cope
    // with an empty library.
    click (*panel, "Play the MIDI file");
    EXPECT_EQ (playback.player.getSong(), nullptr);
    EXPECT_FALSE (playback.player.isPlaying());

    panel->setLibraryOpen (true);
    EXPECT_EQ (panel->getPreferredHeight(), 244);
    EXPECT_EQ (heightChanges, 1);
    EXPECT_EQ (panel->getSongList().getHeight(), 176 - 8);
    EXPECT_TRUE (labelWith (*panel, "No MIDI files yet").isNotEmpty());
    panel->setLibraryOpen (true);
    EXPECT_EQ (heightChanges, 1);
    panel->setLibraryOpen (false);
    EXPECT_EQ (panel->getPreferredHeight(), 68);
    EXPECT_FALSE (panel->getSongList().isVisible());
}

TEST_F (PlayerPanel, DroppedFolderAndFilesFillTheLibraryAndLoadTheFirstFile)
{
    writeSong (file ("drops/folder/groove.mid"), 8.0);
    const auto fill = writeSong (file ("drops/fill.mid"), 120.0);
    const auto outro = writeSong (file ("drops/outro.midi"), 4.0);
    ASSERT_TRUE (file ("drops/notes.txt").replaceWithText ("not a song"));
    // The folder stands first and a text file lies between the songs, so loading fill shows that
    // the panel picks the first single MIDI file, not the first dropped path.
    const juce::StringArray dropped { file ("drops/folder").getFullPathName(), fill.getFullPathName(),
                                      file ("drops/notes.txt").getFullPathName(), outro.getFullPathName() };

    EXPECT_TRUE (panel->isInterestedInFileDrag (dropped));
    EXPECT_FALSE (panel->isInterestedInFileDrag (juce::StringArray (file ("drops/notes.txt").getFullPathName())));
    panel->fileDragEnter (dropped, 10, 10);
    panel->filesDropped (dropped, 10, 10);

    EXPECT_TRUE (panel->isLibraryOpen());
    EXPECT_EQ (heightChanges, 1);
    EXPECT_EQ (panel->getHeight(), 244);
    EXPECT_EQ (playback.library.getFolders(), juce::StringArray (file ("drops/folder").getFullPathName()));
    EXPECT_EQ (panel->getSongList().getModel()->getNumRows(), 3);

    // The first single file is loaded, not played, and selected in the list.
    ASSERT_NE (playback.player.getSong(), nullptr);
    EXPECT_EQ (playback.player.getSong()->file, fill);
    EXPECT_FALSE (playback.player.isPlaying());
    EXPECT_EQ (panel->getTitleText(), "fill");
    const auto selected = panel->getSongList().getSelectedRow();
    ASSERT_GE (selected, 0);
    EXPECT_EQ (playback.library.getSongs()[(size_t)selected], fill);
    EXPECT_TRUE (
        childNamed<juce::Button> (*panel, "Remove the selected piece from the library (the file stays on disk)")
            ->isEnabled());

    // 60 s of song at half tempo last two minutes of played time.
    EXPECT_EQ (labelWith (*panel, " / "), "0:00 / 1:00");
    // The slider counts in percent. A synchronous notification has its effect before the next line
    // reads the player. 60 s / 0.5 = 120 s, and 120 BPM * 0.5 = 60 BPM.
    panel->getSpeedSlider().setValue (50.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (playback.player.getSpeed(), 0.5f);
    EXPECT_EQ (labelWith (*panel, " / "), "0:00 / 2:00");
    EXPECT_EQ (labelWith (*panel, "BPM"), juce::String::fromUTF8 ("50 % \xc2\xb7 60 BPM"));
}

TEST_F (PlayerPanel, TransportStepsAroundTheListAndResumesTheLoadedSong)
{
    const auto a = writeSong (file ("songs/a.mid"), 4.0);
    const auto b = writeSong (file ("songs/b.mid"), 4.0);
    const auto c = writeSong (file ("songs/c.mid"), 4.0);
    ASSERT_TRUE (playback.library.addFolder (file ("songs")));
    // The library was changed without the panel, so the panel must be told. The timer is called by
    // hand, as no message loop runs.
    panel->refreshLibrary();
    panel->timerCallback();
    EXPECT_EQ (panel->getTitleText(), "Choose a piece from the library");

    // Previous without a song starts from the end; next wraps around.
    click (*panel, "Previous piece in the library");
    ASSERT_NE (playback.player.getSong(), nullptr);
    EXPECT_EQ (playback.player.getSong()->file, c);
    EXPECT_FALSE (playback.player.isPlaying());
    // c is the last row, so next goes to the first. Stepping keeps the play state: nothing was
    // playing, so a is loaded and waits for Play.
    click (*panel, "Next piece in the library");
    EXPECT_EQ (playback.player.getSong()->file, a);

    // Play resumes the loaded song; with another row selected it opens that one, still playing on next.
    click (*panel, "Play the MIDI file");
    EXPECT_TRUE (playback.player.isPlaying());
    EXPECT_EQ (playback.player.getSong()->file, a);
    click (*panel, "Pause");
    EXPECT_FALSE (playback.player.isPlaying());
    panel->getSongList().selectRow (1);
    click (*panel, "Play the MIDI file");
    EXPECT_EQ (playback.player.getSong()->file, b);
    EXPECT_TRUE (playback.player.isPlaying());
    click (*panel, "Next piece in the library");
    EXPECT_EQ (playback.player.getSong()->file, c);
    EXPECT_TRUE (playback.player.isPlaying());

    click (*panel, "Stop and return to the beginning");
    EXPECT_FALSE (playback.player.isPlaying());
    EXPECT_EQ (playback.player.getSong()->file, c);

    // Toggles reach the player.
    click (*panel, "Repeat the piece");
    EXPECT_TRUE (playback.player.isLooping());
    click (*panel, "Metronome: clicks on the beats of the MIDI file");
    EXPECT_TRUE (playback.player.isMetronomeOn());

    // A piece inside a library folder is not a single file and cannot be removed on its own.
    panel->getSongList().selectRow (0);
    EXPECT_FALSE (
        childNamed<juce::Button> (*panel, "Remove the selected piece from the library (the file stays on disk)")
            ->isEnabled());
}

TEST_F (PlayerPanel, UnreadableSongShowsItsErrorAndKeepsTheLoadedSong)
{
    const auto good = writeSong (file ("good.mid"), 4.0);
    const auto broken = file ("broken.mid");
    ASSERT_TRUE (broken.replaceWithText ("MThd but nothing after"));

    panel->filesDropped (juce::StringArray (good.getFullPathName()), 0, 0);
    ASSERT_NE (playback.player.getSong(), nullptr);
    // The library takes this file because of its name; the fault shows when the panel tries to
    // open it.
    ASSERT_TRUE (playback.library.addFile (broken));
    panel->refreshLibrary();

    // The list is sorted by name: next from "good" wraps round to "broken".
    ASSERT_EQ (playback.library.getSongs().front(), broken);
    click (*panel, "Next piece in the library");
    // An error is shown as the file name with its extension, a colon and the message. The song
    // loaded before stays in the player.
    EXPECT_TRUE (panel->getTitleText().startsWith ("broken.mid: ")) << panel->getTitleText();
    EXPECT_EQ (playback.player.getSong()->file, good);
    EXPECT_FALSE (playback.player.isPlaying());

    // A dropped file the library refuses reports its name; a successful open clears the message.
    panel->filesDropped (juce::StringArray (file ("missing.mid").getFullPathName()), 0, 0);
    EXPECT_TRUE (panel->getTitleText().startsWith ("missing.mid: ")) << panel->getTitleText();
    const auto other = writeSong (file ("other.mid"), 4.0);
    panel->filesDropped (juce::StringArray (other.getFullPathName()), 0, 0);
    EXPECT_EQ (panel->getTitleText(), "other");
}
} // namespace

namespace
{
/** Runs the player in blocks until it reports the song's end; false when it never does. */
bool playToTheEnd (nq::plugins::player::MidiPlayer& player, int maxBlocks)
{
    juce::MidiBuffer buffer;
    // The limit turns a song that does not end into a failed check instead of an endless loop. At
    // 48000 Hz a one-second song needs 48000 / 512 = 93.75, so 94 blocks, far below the 1000
    // allowed.
    for (int block = 0; block < maxBlocks; ++block)
    {
        buffer.clear();
        player.process (buffer, 512);
        if (!player.isPlaying())
            return true;
    }
    return false;
}

TEST_F (PlayerPanel, FinishedPieceOpensTheNextUntilTheLast)
{
    const auto a = writeSong (file ("set/a.mid"), 2.0);
    const auto b = writeSong (file ("set/b.mid"), 2.0);
    ASSERT_TRUE (playback.library.addFolder (file ("set")));
    panel->refreshLibrary();
    // process counts in samples, so the player needs the rate before it runs.
    playback.player.prepare (48000.0);

    click (*panel, "Play the MIDI file");
    ASSERT_EQ (playback.player.getSong()->file, a);
    ASSERT_TRUE (playToTheEnd (playback.player, 1000));
    // The player stops by itself at the end of a; the panel notices on its timer, then opens and
    // starts the next row.
    panel->timerCallback();
    EXPECT_EQ (playback.player.getSong()->file, b);
    EXPECT_TRUE (playback.player.isPlaying());
    EXPECT_EQ (panel->getSongList().getSelectedRow(), 1);

    // After the last piece the library stops instead of wrapping round.
    ASSERT_TRUE (playToTheEnd (playback.player, 1000));
    panel->timerCallback();
    EXPECT_EQ (playback.player.getSong()->file, b);
    EXPECT_FALSE (playback.player.isPlaying());
}
} // namespace
