/*
 * Feeds file drags, drops and play-position imports to the arrange view and reads back the tracks,
 * clips, undo steps and messages they cause. One plain test covers the drag text and the accepted
 * extensions; the rest share a fixture that writes real WAV and MIDI files into the test folder
 * and stands in for the view's owner. Its callbacks record each request, and tempo questions stay
 * open until a test calls the stored reply. Imports are checked after settle(), while previews and
 * questions are checked straight after the call that raises them.
 */
#include "nq/ui/arrange/ArrangeDrops.h"

#include "ArrangeViewFixture.h"

namespace
{
using nq::test::ArrangeViewTest;
using nq::ui::ArrangeDrops;
using nq::ui::ArrangeView;

TEST (ArrangeDragTextTest, OnlyTheMediaBrowsersTextCarriesFiles)
{
    // The prefix is cut off and the rest is split at line ends; the empty line between the two
    // paths yields no entry.
    EXPECT_EQ (ArrangeDrops::filesFromDragDescription ("nq-media:/a/b.wav\n\n/c/d.mid"),
               juce::StringArray ({ "/a/b.wav", "/c/d.mid" }));
    // Windows line ends leave no stray character on a path, and a line of blanks counts as empty.
    // The space inside "e.mid"'s path stays, so paths are split at line ends only.
    EXPECT_EQ (ArrangeDrops::filesFromDragDescription ("nq-media:/a/b.wav\r\n   \r\n/c/d e.mid\n"),
               juce::StringArray ({ "/a/b.wav", "/c/d e.mid" }));
    // The prefix must match from the very first character: another scheme, a leading space and a
    // void description each give an empty list.
    EXPECT_TRUE (ArrangeDrops::filesFromDragDescription ("files:/a/b.wav").isEmpty());
    EXPECT_TRUE (ArrangeDrops::filesFromDragDescription (" nq-media:/a/b.wav").isEmpty());
    EXPECT_TRUE (ArrangeDrops::filesFromDragDescription (juce::var()).isEmpty());

    // Upper and mixed case must count like lower case. The last entry is a file merely called
    // "wav": it has no extension, so it is refused.
    const std::pair<const char*, bool> files[] = {
        { "/x/Loop.WAV", true }, { "/x/a.aif", true },  { "/x/a.aiff", true }, { "/x/a.flac", true },
        { "/x/a.ogg", true },    { "/x/a.mp3", true },  { "/x/a.aifc", true }, { "/x/a.w64", true },
        { "/x/a.RF64", true },   { "/x/a.opus", true }, { "/x/a.caf", true },  { "/x/a.MID", true },
        { "/x/a.midi", true },   { "/x/a.txt", false }, { "/x/wav", false },
    };

    // The dialog's patterns form one string separated by semicolons, so they are split before the
    // lookup.
    const auto patterns = juce::StringArray::fromTokens (ArrangeDrops::importPatterns(), ";", {});
    for (const auto& [path, importable] : files)
    {
        EXPECT_EQ (ArrangeDrops::isImportableFile (path), importable) << path;
        // The import dialog offers exactly what a drop takes.
        const auto extension = juce::File (path).getFileExtension().toLowerCase();
        // The lookup is case-sensitive, hence the lower-casing above: "/x/Loop.WAV" is looked up
        // as "*.wav". For "/x/wav" the extension is empty, so this also proves that the list has
        // no bare "*" entry.
        EXPECT_EQ (patterns.contains ("*" + extension), importable) << path;
    }
}

/** Files dropped onto the view at 100 px a second, snapping to beats (0.5 s). */
class ArrangeDropTest : public ArrangeViewTest
{
protected:
    // The mapping and callbacks are set on the new view, so a test that closes the view has to
    // call this again before its next drop.
    ArrangeView& open()
    {
        auto& v = openView();
        setMapping (100.0);
        settle();
        // Plays the owner: it notes the requested name, then makes the track and hands it back for
        // the view to import onto. Tests compare the noted names to see which tracks were asked
        // for here.
        v.onCreateInstrumentTrack = [this] (const juce::String& name) -> nq::te::AudioTrack*
        {
            createdInstrumentTracks.add (name);
            return &midiTrack (name);
        };
        // The reply is stored rather than called, which lets a test look at the project while the
        // question is open, or answer after the view has closed. A question reads like "slow.mid
        // 90.00".
        v.onAskMidiTempo = [this] (const juce::String& fileName, double bpm, std::function<void (bool)> reply)
        {
            questions.add (fileName + " " + juce::String (bpm, 2));
            replies.push_back (std::move (reply));
        };
        return v;
    }

    // Writes a mono tone at 48 kHz and returns its full path, the form in which drops deliver
    // files. The length matters where a later clip has to start at the end of this one.
    juce::String wav (const juce::String& name, double seconds = 1.0)
    {
        const auto file = folder / name;
        nq::test::writeWav (file, seconds, 48000.0, 1,
                            [] (int, int sample) { return 0.2f * std::sin ((float)sample * 0.03f); });
        return file.getFullPathName();
    }

    /** A MIDI file with one note per track; a tempo event in the first track when `bpm` is given. */
    juce::String midiFile (const juce::String& name, int trackCount, double bpm = 0.0)
    {
        std::vector<nq::test::MidiTrackEvents> content;

        for (int t = 0; t < trackCount; ++t)
        {
            nq::test::MidiTrackEvents events;
            // A tempo event holds microseconds per quarter note: 90 bpm gives 60000000 / 90,
            // rounded to 666667. With no such event a standard MIDI file counts as 120 bpm.
            if (t == 0 && bpm > 0.0)
                events.emplace_back (0, juce::MidiMessage::tempoMetaEvent ((int)std::round (60000000.0 / bpm)));
            events.emplace_back (0, juce::MidiMessage::noteOn (1, 60 + t, (juce::uint8)100));
            events.emplace_back (480, juce::MidiMessage::noteOff (1, 60 + t));
            content.push_back (std::move (events));
        }

        const auto file = folder / name;
        nq::test::writeMidiFile (file, content);
        return file.getFullPathName();
    }

    juce::StringArray clipNames (nq::te::AudioTrack& track)
    {
        juce::StringArray names;
        for (const auto& clip : tracks->getClips (track))
            names.add (clip.name + "@" + juce::String (clip.start, 2));
        return names;
    }

    juce::StringArray trackNames()
    {
        juce::StringArray names;
        for (auto* track : tracks->getAudioTracks())
            names.add (track->getName());
        return names;
    }

    /** A point below the last row, inside the rows' area. */
    juce::Point<int> belowTheRows (double seconds)
    {
        // The time mapping counts from the left edge of the lanes, so the header width is added to
        // reach view coordinates. The rows must end more than 40 px above the view's bottom edge,
        // or the point would hit one of them.
        return { nq::ui::ArrangeViewProbe::headerWidth + view->getTimeMapping().secondsToX (seconds),
                 view->getHeight() - 40 };
    }

    juce::StringArray createdInstrumentTracks;
    juce::StringArray questions;
    std::vector<std::function<void (bool)>> replies;
};

// The only row holds an instrument track, which cannot take audio, so the drop has to make its own
// track even though the pointer is over a row.
TEST_F (ArrangeDropTest, AnAudioFileOverAnInstrumentTrackGoesOntoANewAudioTrack)
{
    auto& keys = midiTrack ("Keys");
    open();
    const auto loop = wav ("loop.wav");
    const juce::StringArray files { loop, (folder / "notes.txt").getFullPathName() };
    // One importable file is enough for the drag to be accepted; a drag with the text file alone
    // is refused.
    ASSERT_TRUE (view->isInterestedInFileDrag (files));
    EXPECT_FALSE (view->isInterestedInFileDrag ({ (folder / "notes.txt").getFullPathName() }));

    const auto at = inLane (0, 1.1);
    view->fileDragEnter (files, at.x, at.y);
    ASSERT_TRUE (probe().getDropPreview().has_value());
    // Row -1 stands for a track still to be made. The time is still taken from the pointer: 1.1 s
    // snaps to the beat at 1.0 s.
    EXPECT_EQ (probe().getDropPreview()->rowIndex, -1);
    EXPECT_EQ (probe().getDropPreview()->label, "New audio track");
    EXPECT_DOUBLE_EQ (probe().getDropPreview()->seconds, 1.0);

    view->filesDropped (files, at.x, at.y);
    settle();
    EXPECT_FALSE (probe().getDropPreview().has_value());
    // The new track is named after the file without its extension and follows the existing one.
    // The text file adds neither a track nor, as checked at the end, an error.
    EXPECT_EQ (trackNames(), juce::StringArray ({ "Keys", "loop" }));
    EXPECT_TRUE (tracks->getClips (keys).isEmpty());
    auto* created = tracks->getAudioTracks()[1];
    EXPECT_EQ (clipNames (*created), juce::StringArray ({ "loop@1.00" }));
    EXPECT_EQ (view->getSelectedTrack(), created);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("|");
}

// Two files fit on the rows from the drop row down, while a third runs out of rows and needs a new
// track. Row 0 lies above the drop and must stay empty.
TEST_F (ArrangeDropTest, FilesFillTheFittingRowsBelowTheDropRowAndThenNewTracks)
{
    for (int count : { 2, 3 })
    {
        SCOPED_TRACE (count);
        // Both rounds share one project, so the view is closed and the old tracks are deleted
        // before the three empty ones are made again.
        closeView();
        for (auto* track : tracks->getAudioTracks())
            tracks->deleteTrack (*track);
        audioTrack ("One");
        audioTrack ("Two");
        audioTrack ("Three");
        open();

        juce::StringArray files;
        // The round's number is part of each name, as in "r3f0.wav", so a clip left from the first
        // round could not pass for one of the second.
        for (int i = 0; i < count; ++i)
            files.add (wav ("r" + juce::String (count) + "f" + juce::String (i) + ".wav"));

        const auto at = inLane (1, 2.0);
        view->fileDragMove (files, at.x, at.y);
        EXPECT_EQ (probe().getDropPreview()->rowIndex, 1);
        view->filesDropped (files, at.x, at.y);
        settle();

        const auto all = tracks->getAudioTracks();
        // Two files dropped on row 1 use rows 1 and 2, leaving three tracks; with three files the
        // last one adds a fourth.
        ASSERT_EQ (all.size(), count == 2 ? 3 : 4);
        EXPECT_TRUE (tracks->getClips (*all[0]).isEmpty());
        const auto prefix = "r" + juce::String (count);
        EXPECT_EQ (clipNames (*all[1]), juce::StringArray (prefix + "f0@2.00"));
        EXPECT_EQ (clipNames (*all[2]), juce::StringArray (prefix + "f1@2.00"));
        if (count == 3)
        {
            EXPECT_EQ (all[3]->getName(), prefix + "f2");
            EXPECT_EQ (clipNames (*all[3]), juce::StringArray (prefix + "f2@2.00"));
        }
        // The selection ends on the track of the last file: "Three" in the first round, the new
        // track in the second.
        EXPECT_EQ (view->getSelectedTrack(), all.getLast());
    }
}

TEST_F (ArrangeDropTest, EachTrackOfAMidiFileGetsAFittingRowOrANewInstrumentTrack)
{
    auto& keys = midiTrack ("Keys");
    auto& audio = audioTrack ("Audio");
    open();
    const auto song = midiFile ("song.mid", 3);
    // Makes sure the written file really counts as three tracks, since all the numbers below rest
    // on that.
    ASSERT_EQ (nq::services::ClipService::countMidiTracks (juce::File (song)), 3);

    const auto at = inLane (0, 0.0);
    view->fileDragMove ({ song }, at.x, at.y);
    EXPECT_EQ (probe().getDropPreview()->rowIndex, 0);
    view->filesDropped ({ song }, at.x, at.y);
    settle();

    // The file's tempo is the project's 120: nothing is asked.
    EXPECT_TRUE (questions.isEmpty());
    // The first MIDI track takes the row under the pointer. "Audio" does not fit the other two, so
    // they ask for new tracks, numbered by their place in the file.
    EXPECT_EQ (createdInstrumentTracks, juce::StringArray ({ "song 2", "song 3" }));
    EXPECT_EQ (trackNames(), juce::StringArray ({ "Keys", "Audio", "song 2", "song 3" }));
    EXPECT_EQ (tracks->getClips (keys).size(), 1);
    EXPECT_TRUE (tracks->getClips (audio).isEmpty());
    EXPECT_EQ (tracks->getClips (*tracks->getAudioTracks()[2]).size(), 1);
    EXPECT_EQ (tracks->getClips (*tracks->getAudioTracks()[3]).size(), 1);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("|");

    // Without an owner that makes instrument tracks, a MIDI file below the rows is refused.
    view->onCreateInstrumentTrack = nullptr;
    // The whole error list is compared, so the refusal must add exactly one message.
    const auto below = belowTheRows (1.0);
    view->filesDropped ({ song }, below.x, below.y);
    EXPECT_EQ (errors, juce::StringArray ("MIDI file: no instrument track it fits on."));
}

TEST_F (ArrangeDropTest, AFileTempoThatDiffersIsAskedAboutAndADeclineImportsUnchanged)
{
    auto& keys = midiTrack ("Keys");
    open();
    const auto slow = midiFile ("slow.mid", 1, 90.0);
    const auto at = inLane (0, 2.0);

    view->filesDropped ({ slow }, at.x, at.y);
    // The question comes before filesDropped() returns, and the import waits for its answer: the
    // track is still empty here.
    ASSERT_EQ (questions, juce::StringArray ("slow.mid 90.00"));
    EXPECT_TRUE (tracks->getClips (keys).isEmpty());

    // Counted while the question is open, so the one step added later belongs to the import alone.
    const auto stepsBefore = undoNames().size();
    replies[0](false);
    settle();
    ASSERT_EQ (tracks->getClips (keys).size(), 1);
    EXPECT_DOUBLE_EQ (tracks->getClips (keys)[0].start, 2.0);
    // 5 s lies well after the drop at 2 s, where a tempo change taken from the file would show.
    EXPECT_NEAR (signatures->getTempoAt (5.0), 120.0, 1e-3);
    EXPECT_EQ (undoNames().size(), stepsBefore + 1);
    EXPECT_EQ (questions.size(), 1);

    // Accepted: the file's tempo from the drop time on, then the same import.
    view->filesDropped ({ slow }, at.x, at.y);
    // The earlier decline is not remembered: the project still runs at 120, so the same file
    // raises the question again.
    ASSERT_EQ (questions.size(), 2);
    replies[1](true);
    settle();
    EXPECT_EQ (tracks->getClips (keys).size(), 2);
    EXPECT_NEAR (signatures->getTempoAt (5.0), 90.0, 1e-3);

    // A reply after the view is gone does nothing.
    view->filesDropped ({ midiFile ("fast.mid", 1, 150.0) }, at.x, at.y);
    // From 2 s on the project now runs at 90, so a file at 150 differs again and leaves a third
    // reply open for the closed view.
    ASSERT_EQ (replies.size(), 3u);
    closeView();
    replies[2](false);
    EXPECT_EQ (tracks->getClips (keys).size(), 2);
}

TEST_F (ArrangeDropTest, AWavDroppedBelowTheRowsAddsATrackAndImportsInTwoSteps)
{
    audioTrack ("Existing");
    open();
    const auto take = wav ("take.wav");
    const auto below = belowTheRows (3.1);
    view->fileDragMove ({ take }, below.x, below.y);
    EXPECT_EQ (probe().getDropPreview()->rowIndex, -1);
    // Leaving the view must clear the preview, as no drop follows to do it.
    view->fileDragExit ({ take });
    EXPECT_FALSE (probe().getDropPreview().has_value());

    const auto before = undoNames();
    view->filesDropped ({ take }, below.x, below.y);
    settle();
    auto after = undoNames();
    // Making the track and importing the file are separate undo steps. The older names are cut off
    // the front to compare just the new ones, in order.
    ASSERT_EQ (after.size(), before.size() + 2);
    after.removeRange (0, before.size());
    EXPECT_EQ (after, juce::StringArray ({ "Add track", "Import audio file" }));
    EXPECT_EQ (clipNames (*tracks->getAudioTracks()[1]), juce::StringArray ({ "take@3.00" }));

    // The media browser's drag carries its files in the text; a foreign text is not taken.
    const ArrangeView::SourceDetails media ("nq-media:" + take + "\n", nullptr, inLane (0, 1.0));
    const ArrangeView::SourceDetails foreign ("file://" + take, nullptr, inLane (0, 1.0));
    EXPECT_TRUE (view->isInterestedInDragSource (media));
    EXPECT_FALSE (view->isInterestedInDragSource (foreign));
    view->itemDragMove (media);
    EXPECT_EQ (probe().getDropPreview()->rowIndex, 0);
    // An empty label means that the file goes onto the existing row; a text appears when a new
    // track would be made.
    EXPECT_TRUE (probe().getDropPreview()->label.isEmpty());
    view->itemDropped (media);
    settle();
    ASSERT_EQ (tracks->getClips (*tracks->getAudioTracks()[0]).size(), 1);
    EXPECT_DOUBLE_EQ (tracks->getClips (*tracks->getAudioTracks()[0])[0].start, 1.0);
}
} // namespace

namespace
{
TEST_F (ArrangeDropTest, FilesImportedAtThePlayPositionGoOntoTheSelectedTrack)
{
    auto& one = audioTrack ("One");
    auto& two = audioTrack ("Two");
    open();
    view->selectTrack (&one);
    transport->setPositionSeconds (2.2);

    view->importFilesAtPlayhead ({ wav ("here.wav") });
    settle();
    ASSERT_EQ (tracks->getClips (one).size(), 1);
    // The play position of 2.2 s snaps to the beat at 2.0 s, as a drop would.
    EXPECT_DOUBLE_EQ (tracks->getClips (one)[0].start, 2.0);
    EXPECT_TRUE (tracks->getClips (two).isEmpty());

    // A second file at the same place covers no clip: it starts where the first one ends, and a
    // third after both.
    view->importFilesAtPlayhead ({ wav ("again.wav", 1.5) });
    // Called without settling in between, so this import already has to take the one before it
    // into account.
    view->importFilesAtPlayhead ({ wav ("third.wav") });
    settle();
    auto onOne = tracks->getClips (one);
    ASSERT_EQ (onOne.size(), 3);
    std::sort (onOne.begin(), onOne.end(), [] (const auto& a, const auto& b) { return a.start < b.start; });
    EXPECT_DOUBLE_EQ (onOne[0].start, 2.0);
    // The first clip runs from 2.0 to 3.0 s; the second is 1.5 s long, so the third starts at 4.5
    // s.
    EXPECT_NEAR (onOne[1].start, 3.0, 1e-6);
    EXPECT_NEAR (onOne[2].start, 4.5, 1e-6);
    EXPECT_EQ (onOne[1].name, "again");

    // Without a selected track the file goes onto a new one.
    view->selectTrack (nullptr);
    view->importFilesAtPlayhead ({ wav ("there.wav") });
    settle();
    ASSERT_EQ (tracks->getAudioTracks().size(), 3);
    EXPECT_EQ (tracks->getAudioTracks()[2]->getName(), "there");
    EXPECT_EQ (tracks->getClips (*tracks->getAudioTracks()[2]).size(), 1);
}
} // namespace

namespace
{
// What the import made of a file that the user should know arrives once for the whole drop.
TEST_F (ArrangeDropTest, ADroppedFileOfSixChannelsSaysItIsMixedDown)
{
    // The project has no tracks yet, so each dropped file gets a new one.
    auto& v = open();
    juce::StringArray notices;
    v.onNotice = [&notices] (const juce::String& message) { notices.add (message); };
    const auto six = folder / "six.wav";
    // Each channel has its own level, from 0.05 for the first to 0.30 for the sixth.
    nq::test::writeWav (six, 0.5, 48000.0, 6,
                        [] (int channel, int sample)
                        { return 0.05f * (float)(channel + 1) * std::sin ((float)sample * 0.03f); });
    const juce::StringArray files { six.getFullPathName(), wav ("plain.wav") };
    const auto at = belowTheRows (1.0);
    view->filesDropped (files, at.x, at.y);
    settle();
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("|");
    EXPECT_EQ (trackNames(), juce::StringArray ({ "six", "plain" }));
    // The mono file has nothing to report, so the list holds the one message about the six-channel
    // file.
    EXPECT_EQ (notices, juce::StringArray ({ "six.wav has 5.1: the track plays it mixed down to stereo by the "
                                             "standard downmix (centre and surrounds at -3 dB, the LFE channel left "
                                             "out)." }));
}
} // namespace
