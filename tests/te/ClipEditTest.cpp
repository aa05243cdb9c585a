/*
 * Edits clips, takes, markers and track outputs on a model-only edit and checks the resulting
 * times, files and links. Most tests build a few clips with round numbers, apply one operation
 * after another and compare the whole track as text through `spans`, so later expectations depend
 * on the earlier steps. The file tests write short silent WAVs or plain text files into the
 * project folder and into a temporary place outside it, because paths and deletion depend on that
 * boundary. Nothing is played here.
 */
#include "ModelTestSupport.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/EditUtilities.h"
#include "nq/te/model/MarkerClip.h"
#include "nq/te/model/MarkerManager.h"
#include "nq/te/model/MarkerTrack.h"
#include "nq/te/model/MasterTrack.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/SourceFileReference.h"
#include "nq/te/model/TempoSequence.h"
#include "nq/te/model/TrackInsertPoint.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/model/WaveAudioClip.h"
#include "nq/te/devices/TrackOutputDevices.h"

namespace nq::te
{
namespace
{
using ClipEditTest = test::ModelTest;

// Writes every clip as start-end@offset in the track's own order, so one comparison catches a
// wrong time, a missing clip and a wrong order. "0-4@0 4-10@4" is a ten second clip split at 4.
juce::String spans (const ClipTrack& track)
{
    juce::StringArray parts;
    for (auto* c : track.getClips())
        parts.add (juce::String (c->getStart()) + "-" + juce::String (c->getEnd()) + "@" +
                   juce::String (c->getOffset()));
    return parts.joinIntoString (" ");
}

void writeSilentWav (const juce::File& file, double sampleRate, int samples)
{
    file.deleteFile(); // the stream would append to an existing file
    juce::WavAudioFormat wav;
    // The writer takes over the stream and completes the file when it is destroyed, so the WAV can
    // be read as soon as this function returns.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, 1, 16, {}, 0));
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_NE (writer, nullptr);
    juce::AudioBuffer<float> buffer (1, samples);
    buffer.clear();
    writer->writeFromAudioSampleBuffer (buffer, 0, samples);
}
} // namespace

TEST_F (ClipEditTest, MovingTheStartKeepsOrShiftsTheContent)
{
    struct Row
    {
        const char* name;
        double newStart;
        bool preserveSync, keepLength;
        const char* expected; // start-end@offset
    };
    // The clip starts as 2-6@1. With `preserveSync` the offset moves by as much as the start: 2 to
    // 3 gives 1 + 1 = 2, and 2 to 4 gives 1 + 2 = 3. `keepLength` decides whether the end moves
    // along or stays at 6. A start below zero is held at 0 and the length of 4 is kept.
    const Row rows[] = {
        { "move", 6.0, false, true, "6-10@1" },
        { "trim the front", 3.0, true, false, "3-6@2" },
        { "extend the front", 1.0, true, false, "1-6@0" }, // the offset cannot go below the source start
        { "move keeping the content in place", 4.0, true, true, "4-8@3" },
        { "negative start", -2.0, false, true, "0-4@1" },
    };
    auto* track = getAudioTracks (*edit).getFirst();
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto* clip = track->insertWaveClip ("c", {}, { { 2.0, 6.0 }, 1.0 }, false);
        clip->setStart (row.newStart, row.preserveSync, row.keepLength);
        EXPECT_EQ (spans (*track), row.expected);
        // Removing the clip leaves the track empty, so the next row's text shows its own clip
        // alone.
        clip->removeFromParent();
    }
}

TEST_F (ClipEditTest, SplitDeleteRegionAndInsertSpace)
{
    auto* track = getAudioTracks (*edit).getFirst();
    auto* clip = track->insertWaveClip ("c", {}, { { 0.0, 10.0 }, 0.0 }, false);
    EXPECT_EQ (track->splitClip (*clip, 10.0), nullptr); // at the end: nothing to split
    // The clip itself keeps the front part and the new clip takes the rest, with an ID of its own
    // and an offset of 4 so that the content stays where it was.
    auto* tail = track->splitClip (*clip, 4.0);
    ASSERT_NE (tail, nullptr);
    EXPECT_NE (tail->itemID, clip->itemID);
    EXPECT_EQ (spans (*track), "0-4@0 4-10@4");

    track->insertWaveClip ("later", {}, { { 12.0, 13.0 }, 0.0 }, false);
    // The region covers the end of one clip and the front of the next. The first is cut to 0-2;
    // the second now starts at 5, and its offset grows from 4 to 5.
    track->deleteRegion ({ 2.0, 5.0 }, nullptr);
    EXPECT_EQ (spans (*track), "0-2@0 5-10@5 12-13@0");

    // A region inside a clip leaves two parts: 5-6@5 and 7-10, whose offset is 5 + 2 = 7.
    track->deleteRegion ({ 6.0, 7.0 }, nullptr); // inside one clip
    EXPECT_EQ (spans (*track), "0-2@0 5-6@5 7-10@7 12-13@0"); // the second part follows its source

    // Two seconds are inserted at 1. The clip lying across that point is split, so 0-1 stays and
    // its rest 1-2@1 becomes 3-4@1. Everything later moves by 2 with its offset unchanged, and the
    // last clip now ends at 15.
    insertSpaceIntoEdit (*edit, { 1.0, 3.0 }, juce::Array<AudioTrack*> { track });
    EXPECT_EQ (spans (*track), "0-1@0 3-4@1 7-8@5 9-12@7 14-15@0");
    EXPECT_DOUBLE_EQ (track->getLength(), 15.0);
    EXPECT_DOUBLE_EQ (edit->getLength(), 15.0);
}

TEST_F (ClipEditTest, MidiClipTimesFollowTheTempoAndMergeKeepsNotesWhereTheySound)
{
    auto* track = getAudioTracks (*edit).getFirst();
    auto* um = edit->getUndoManagerPtr();
    // At 120 bpm a beat lasts half a second, so this clip is four beats long. The note at beat 3.5
    // sounds from 5.75 s and would end at 6.25 s.
    auto* a = track->insertMIDIClip ("A", { 4.0, 6.0 }, nullptr);
    a->getSequence().addNote (60, 0.0, 1.0, 100, 0, um);
    a->getSequence().addNote (61, 3.5, 1.0, 100, 0, um); // starts inside the clip, ends after it
    auto* b = track->insertMIDIClip ("B", { 8.0, 9.0 }, nullptr);
    // Content beat 0 now lies at 7.5 s, before the clip's start at 8. The note at beat 0 ends at
    // 7.75 s and is never heard; beat 1.5 falls at 7.5 + 0.75 = 8.25 s.
    b->setOffset (0.5); // content starts half a second (a beat at 120) before the clip
    b->getSequence().addNote (62, 0.0, 0.5, 100, 0, um); // hidden by the offset
    b->getSequence().addNote (63, 1.5, 0.5, 90, 0, um);
    b->getSequence().addControllerEvent (1.25, MidiControllerEvent::pitchWheelType, 9000, um);

    EXPECT_DOUBLE_EQ (a->getTimeOfContentBeat (0.0), 4.0);
    EXPECT_DOUBLE_EQ (b->getTimeOfContentBeat (1.5), 8.25);

    auto playback =
        MidiList::createDefaultPlaybackMidiSequence (a->getSequence(), *a, MidiList::TimeBase::seconds, false);
    // Two notes give two note-ons and two note-offs. Event times are seconds in the edit and not
    // relative to the clip.
    ASSERT_EQ (playback.getNumEvents(), 4);
    EXPECT_DOUBLE_EQ (playback.getEventTime (3), 6.0); // the late note is cut at the clip's end

    // B is listed first on purpose: the result still takes A's name and A's start, and it reaches
    // to B's end.
    ASSERT_TRUE (mergeMidiClips ({ b, a }, nullptr).wasOk());
    auto clips = track->getClips();
    ASSERT_EQ (clips.size(), 1);
    auto* merged = dynamic_cast<MidiClip*> (clips.getFirst());
    ASSERT_NE (merged, nullptr);
    EXPECT_EQ (merged->getName(), "A");
    EXPECT_DOUBLE_EQ (merged->getStart(), 4.0);
    EXPECT_DOUBLE_EQ (merged->getEnd(), 9.0);

    // Note starts are turned back into edit seconds, so the check holds whatever start beat the
    // merged clip uses for its content.
    juce::StringArray notes;
    for (auto* n : merged->getSequence().getNotes())
        notes.add (juce::String (n->getNoteNumber()) + "@" +
                   juce::String (merged->getTimeOfContentBeat (n->getStartBeat())) + "+" +
                   juce::String (n->getLengthBeats()));
    // Merging keeps what could be heard. Note 61 is shortened from 1 beat to the 0.5 beats between
    // 5.75 s and 6 s, and 62, hidden by B's offset, is gone.
    EXPECT_EQ (notes.joinIntoString (" "), "60@4+1 61@5.75+0.5 63@8.25+0.5");
    ASSERT_EQ (merged->getSequence().getControllerEvents().size(), 1);
    EXPECT_DOUBLE_EQ (merged->getTimeOfContentBeat (merged->getSequence().getControllerEvents()[0]->getBeatPosition()),
                      8.125);

    auto* other = edit->insertNewAudioTrack (TrackInsertPoint::getEndOfTracks (*edit), nullptr)
                      ->insertMIDIClip ("C", { 0.0, 1.0 }, nullptr);
    // Clips on different tracks are refused with an error.
    EXPECT_FALSE (mergeMidiClips ({ merged, other }, nullptr).wasOk());
}

TEST_F (ClipEditTest, SourceFilesAreRelativeToTheProjectFolder)
{
    auto* track = getAudioTracks (*edit).getFirst();
    auto inside = folder.getChildFile ("Audio/kick.wav");
    ASSERT_TRUE (inside.getParentDirectory().createDirectory());
    writeSilentWav (inside, 48000.0, 96000);
    auto outside = juce::File::createTempFile (".wav");
    writeSilentWav (outside, 44100.0, 44100);

    auto* clip = track->insertWaveClip ("kick", inside, { { 0.0, 2.0 }, 0.0 }, false);
    // The state holds a path relative to the project folder, written with forward slashes, while
    // `getOriginalFile` gives the full file back.
    EXPECT_EQ (clip->state["source"].toString(), "Audio/kick.wav");
    EXPECT_EQ (clip->getOriginalFile(), inside);
    EXPECT_DOUBLE_EQ (clip->getWaveInfo().getLengthInSeconds(), 2.0);
    EXPECT_DOUBLE_EQ (clip->getWarpTimeManager().getSourceLength(), 2.0);

    clip->getSourceFileReference().setToFile (outside);
    // A file outside the folder is stored by its full path, and `findFileFromString` accepts both
    // forms.
    EXPECT_EQ (clip->state["source"].toString(), outside.getFullPathName());
    EXPECT_EQ (SourceFileReference::findFileFromString (*edit, "Audio/kick.wav"), inside);
    EXPECT_EQ (SourceFileReference::findFileFromString (*edit, outside.getFullPathName()), outside);

    LoopInfo loop;
    // The beat count comes from the tempo and the file's length: the outside file lasts 44100 /
    // 44100 = 1 s, which is 2 beats at 120 bpm.
    loop.setBpm (120.0, clip->getWaveInfo());
    EXPECT_DOUBLE_EQ (loop.getNumBeats(), 2.0);
    clip->setLoopInfo (loop);
    EXPECT_DOUBLE_EQ (clip->getLoopInfo().getBpm (clip->getWaveInfo()), 120.0);
    EXPECT_FALSE (AudioFile (*engine, folder.getChildFile ("missing.wav")).isValid());

    // a file replaced on disk is read again
    writeSilentWav (inside, 48000.0, 48000);
    // Both writes happen within moments, so the time is moved on by ten seconds to make sure the
    // file's stamp differs from the first one. The length must then be 48000 / 48000 = 1 s and not
    // the 2 s read before.
    ASSERT_TRUE (inside.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (10)));
    EXPECT_DOUBLE_EQ (AudioFile (*engine, inside).getLength(), 1.0);
    outside.deleteFile();
}

// A MIDI clip's other takes each become a clip of their own notes on a new track below, the current one stays.
TEST_F (ClipEditTest, MidiTakesUnpackToClipsOfTheirOwnNotes)
{
    auto* track = getAudioTracks (*edit).getFirst();
    auto* um = edit->getUndoManagerPtr();
    auto* clip = track->insertMIDIClip ("Riff", { 2.0, 6.0 }, nullptr);
    clip->getSequence().addNote (60, 0.0, 1.0, 100, 0, um);
    for (int pitch : { 62, 64 })
    {
        auto* take = clip->addTake();
        ASSERT_NE (take, nullptr);
        take->addNote (pitch, 1.0, 0.5, 90, 0, um);
    }
    // Two calls to `addTake` make three takes, because the notes the clip already had count as the
    // first.
    ASSERT_EQ (clip->getNumTakes (true), 3);
    // Takes are counted from 0, so this picks pitch 62; 60 and 64 are the ones left to unpack.
    clip->setCurrentTake (1);

    const auto unpacked = clip->unpackTakes (true);
    ASSERT_EQ (unpacked.size(), 2);
    const auto tracks = getAudioTracks (*edit);
    ASSERT_EQ (tracks.size(), 3);
    const int expectedPitch[] { 60, 64 };
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        auto* midi = dynamic_cast<MidiClip*> (unpacked[i]);
        ASSERT_NE (midi, nullptr);
        EXPECT_EQ (midi->getClipTrack(), tracks[i + 1]);
        EXPECT_NE (midi->itemID, clip->itemID);
        EXPECT_DOUBLE_EQ (midi->getStart(), 2.0);
        EXPECT_DOUBLE_EQ (midi->getEnd(), 6.0);
        // An unpacked clip carries plain notes and no takes of its own.
        EXPECT_EQ (midi->getNumTakes (true), 0);
        const auto notes = midi->getSequence().getNotes();
        ASSERT_EQ (notes.size(), 1);
        EXPECT_EQ (notes[0]->getNoteNumber(), expectedPitch[i]);
    }
    EXPECT_EQ (clip->getCurrentTake(), 1);
    EXPECT_EQ (clip->getClipTrack(), tracks[0]);
}

TEST_F (ClipEditTest, TakesAndWarpMarkers)
{
    auto* track = getAudioTracks (*edit).getFirst();
    auto* clip = track->insertWaveClip ("Vocal", folder.getChildFile ("one.wav"), { { 0.0, 4.0 }, 0.0 }, false);
    EXPECT_FALSE (clip->hasAnyTakes());
    clip->addTake (folder.getChildFile ("one.wav"));
    clip->addTake (folder.getChildFile ("two.wav"));
    clip->addTake (folder.getChildFile ("three.wav"));
    // Descriptions count from 1, while `setCurrentTake` below counts from 0: index 1 is "2. two".
    EXPECT_EQ (clip->getTakeDescriptions(), (juce::StringArray { "1. one", "2. two", "3. three" }));
    clip->setCurrentTake (1);
    EXPECT_EQ (clip->getOriginalFile(), folder.getChildFile ("two.wav"));
    // An index past the last take is ignored and the current take stays.
    clip->setCurrentTake (7);
    EXPECT_EQ (clip->getCurrentTake(), 1);

    // The current take, two.wav, is left out, so the two new clips play one.wav and three.wav on
    // two new tracks.
    auto unpacked = clip->unpackTakes (true);
    ASSERT_EQ (unpacked.size(), 2);
    EXPECT_EQ (getAudioTracks (*edit).size(), 3);
    EXPECT_EQ (dynamic_cast<WaveAudioClip*> (unpacked[0])->getOriginalFile(), folder.getChildFile ("one.wav"));
    EXPECT_EQ (dynamic_cast<WaveAudioClip*> (unpacked[1])->getOriginalFile(), folder.getChildFile ("three.wav"));

    auto outside = juce::File::createTempFile (".wav");
    ASSERT_TRUE (outside.replaceWithText ("not ours"));
    // Until here the takes were only names. The files have to exist now, so that the checks below
    // can tell a deleted file from one that was never there.
    for (auto name : { "one.wav", "two.wav", "three.wav", "four.wav" })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("take"));
    clip->addTake (outside);
    clip->addTake (folder.getChildFile ("four.wav"));
    // Dropping the takes also deletes their files, but only those inside the project folder that
    // no clip uses any more. Of the five takes just four.wav qualifies.
    clip->deleteAllUnusedTakes (true);
    EXPECT_EQ (clip->getNumTakes (true), 0);
    EXPECT_EQ (clip->getOriginalFile(), folder.getChildFile ("two.wav"));
    EXPECT_TRUE (folder.getChildFile ("two.wav").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("one.wav").existsAsFile()); // the unpacked clips still play these
    EXPECT_TRUE (folder.getChildFile ("three.wav").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("four.wav").existsAsFile());
    EXPECT_TRUE (outside.existsAsFile()); // outside the project folder: left alone
    outside.deleteFile();

    // warp markers: start and end markers of a 0 s (unreadable) source, user markers in between, in order
    auto& warp = clip->getWarpTimeManager();
    EXPECT_EQ (warp.getNumMarkers(), 2);
    // Inserted out of order on purpose: the list is kept sorted, with the start marker at index 0,
    // these two at 2 and 1, and the end marker at 3.
    warp.insertMarker ({ 0.8, 1.0 });
    warp.insertMarker ({ 0.4, 0.3 });
    auto markers = warp.getMarkers();
    ASSERT_EQ (markers.size(), 4);
    EXPECT_DOUBLE_EQ (markers[1].sourceTime, 0.4);
    EXPECT_DOUBLE_EQ (markers[2].sourceTime, 0.8);
    // The end marker has no neighbour after it and moves freely. Marker 1 asks for 2.0 but stops
    // at 1.0, the warped time of marker 2.
    EXPECT_DOUBLE_EQ (warp.moveMarker (3, 5.0), 5.0);
    EXPECT_DOUBLE_EQ (warp.moveMarker (1, 2.0), 1.0); // not past its neighbour
    // The start and end markers are there again after this; only the user's markers are gone.
    warp.removeAllMarkers();
    EXPECT_EQ (warp.getNumMarkers(), 2);
}

TEST_F (ClipEditTest, MarkersAndTrackOutputs)
{
    auto& markers = edit->getMarkerManager();
    EXPECT_EQ (markers.getNextUniqueID (1), 1);
    auto* first = markers.createMarker (1, 4.0, 0.0, nullptr);
    markers.createMarker (2, 8.0, 0.0, nullptr);
    ASSERT_NE (first, nullptr);
    // The answer is the lowest free number from the given one upwards: 3 while 1 and 2 are taken,
    // and 1 again once that marker is removed.
    EXPECT_EQ (markers.getNextUniqueID (1), 3);
    first->removeFromParent();
    EXPECT_EQ (markers.getNextUniqueID (1), 1);
    EXPECT_EQ (markers.getMarkers().size(), 1);
    EXPECT_DOUBLE_EQ (edit->getLength(), 0.0); // markers do not make the edit longer
    auto* markerClip = markers.getMarkers().getFirst();
    markerClip->moveTo (*getAudioTracks (*edit).getFirst()); // a marker belongs on the marker track only
    EXPECT_EQ (markerClip->getClipTrack(), static_cast<ClipTrack*> (edit->getMarkerTrack()));

    auto* a = getAudioTracks (*edit).getFirst();
    auto* group = edit->insertNewAudioTrack (TrackInsertPoint::getEndOfTracks (*edit), nullptr);
    auto* bus = edit->insertNewAudioTrack (TrackInsertPoint::getEndOfTracks (*edit), nullptr);
    EXPECT_TRUE (a->getOutput().usesDefaultAudioOut());
    a->getOutput().setOutputToTrack (group);
    group->getOutput().setOutputToTrack (bus);
    EXPECT_EQ (a->getOutput().getDestinationTrack(), group);
    // `feedsInto` follows the whole chain, so A feeds the bus through the group although its own
    // destination is the group.
    EXPECT_TRUE (a->getOutput().feedsInto (bus));
    EXPECT_FALSE (bus->getOutput().feedsInto (a));
    bus->getOutput().setOutputToTrack (a); // a loop as an older file might hold: walking it ends
    EXPECT_FALSE (a->getOutput().feedsInto (edit->getMasterTrack()));
    // Deleting a track must not leave another track's output pointing at it.
    edit->deleteTrack (group);
    EXPECT_EQ (a->getOutput().getDestinationTrack(), nullptr);
    EXPECT_FALSE (setOutputToDeviceID (a->getOutput(), "no such device"));
}
} // namespace nq::te
