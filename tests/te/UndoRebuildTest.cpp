/*
 * Checks that model changes survive undo and redo, and that moves leave held pointers usable. The
 * table test turns the edit's objects into text before and after a change, then expects undo, redo
 * and a second undo to reproduce those texts exactly. That last undo also restores the starting
 * state on which the next row relies. Two further tests follow a deleted track back by its ID, and
 * move clips, tracks and folders while holding on to the same pointers.
 */
#include "ModelTestSupport.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/FolderTrack.h"
#include "nq/te/model/MarkerClip.h"
#include "nq/te/model/MarkerManager.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/PitchSequence.h"
#include "nq/te/model/TempoSequence.h"
#include "nq/te/model/TrackInsertPoint.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/model/WaveAudioClip.h"

#include <functional>

namespace nq::te
{
namespace
{
using UndoRebuildTest = test::ModelTest;

/** What the objects of an edit say, so that a state can be compared after undo and redo. */
juce::String describeObjects (const Edit& edit)
{
    // The text is read from the track, clip and sequence objects, so an object that fails to
    // follow an undo shows up as a differing line. A property that is not written here, such as a
    // time signature's denominator, can change unnoticed.
    juce::StringArray lines;
    for (auto* t : getAllTracks (edit))
    {
        lines.add ("track " + t->itemID.toString() + " " + t->getName() + " parent " +
                   (t->getParentTrack() != nullptr ? t->getParentTrack()->itemID.toString() : "-"));
        // Tracks that hold no clips, such as folders, contribute just their own line.
        if (auto* ct = dynamic_cast<ClipTrack*> (t))
            for (auto* c : ct->getClips())
            {
                // The track ID comes from the clip's own link to its track, so a clip listed under
                // one track but still pointing to another is visible in the text.
                auto line = "  clip " + c->itemID.toString() + " " + c->getName() + " " + juce::String (c->getStart()) +
                            "-" + juce::String (c->getEnd()) + " on " + c->getClipTrack()->itemID.toString();
                // Notes are counted, not described: adding or removing one changes the text,
                // altering its pitch would not.
                if (auto* m = dynamic_cast<MidiClip*> (c))
                    line << " notes " << m->getSequence().getNotes().size();
                lines.add (line);
            }
    }
    auto& tempo = edit.getTempoSequence();
    for (int i = 0; i < tempo.getNumTempos(); ++i)
        lines.add ("tempo " + juce::String (tempo.getTempo (i)->getStartBeat()) + " " +
                   juce::String (tempo.getTempo (i)->getBpm()));
    for (int i = 0; i < tempo.getNumTimeSigs(); ++i)
        lines.add ("sig " + juce::String (tempo.getTimeSig (i)->getStartBeat()) + " " +
                   juce::String (tempo.getTimeSig (i)->getNumerator()));
    auto& pitch = edit.getPitchSequence();
    for (int i = 0; i < pitch.getNumPitches(); ++i)
        lines.add ("key " + juce::String (pitch.getPitch (i)->getStartBeat()) + " " +
                   juce::String (pitch.getPitch (i)->getPitch()));
    for (auto* m : edit.getMarkerManager().getMarkers())
        lines.add ("marker " + juce::String (m->getMarkerID()) + " " + juce::String (m->getStart()));
    return lines.joinIntoString ("\n");
}

AudioTrack* firstAudioTrack (Edit& e) { return getAudioTracks (e).getFirst(); }
} // namespace

TEST_F (UndoRebuildTest, EveryKindOfChangeUndoesAndRedoesIntoTheSameObjects)
{
    // a starting point with a folder, clips and notes
    auto* guitar = firstAudioTrack (*edit);
    // Riff spans 0 to 4 on the first audio track, and the table rows for splitting, moving and
    // removing a clip act on it.
    guitar->insertWaveClip ("Riff", folder.getChildFile ("riff.wav"), { { 0.0, 4.0 }, 0.0 }, false);
    auto* folderTrack = edit->insertNewFolderTrack (TrackInsertPoint::getEndOfTracks (*edit), nullptr, false);
    auto* keys = edit->insertNewAudioTrack (TrackInsertPoint (folderTrack, nullptr), nullptr);
    keys->insertMIDIClip ("Chords", { 2.0, 6.0 }, nullptr)
        ->getSequence()
        .addNote (60, 0.0, 1.0, 100, 0, edit->getUndoManagerPtr());
    // Drops the set-up steps from the history, so an undo in the loop cannot reach back and take
    // away the folder, clips or notes.
    edit->getUndoManager().clearUndoHistory();

    struct Change
    {
        const char* name;
        // Rows look their tracks up through the edit passed in, and do not capture guitar or keys,
        // so they do not depend on those pointers outliving an earlier row's delete and undo.
        std::function<void (Edit&)> apply;
    };
    // Index 1 among the audio tracks is the keys track inside the folder, and its first clip is
    // Chords. This holds in each row because the loop undoes the row before it.
    const Change changes[] = {
        { "rename track", [] (Edit& e) { firstAudioTrack (e)->setName ("Lead"); } },
        { "add audio track", [] (Edit& e) { e.insertNewAudioTrack (TrackInsertPoint::getEndOfTracks (e), nullptr); } },
        { "delete track with clips", [] (Edit& e) { e.deleteTrack (firstAudioTrack (e)); } },
        { "delete folder with contents", [] (Edit& e) { e.deleteTrack (getFolderTracks (e).getFirst()); } },
        { "copy track",
          [] (Edit& e) { e.copyTrack (*firstAudioTrack (e), TrackInsertPoint (*firstAudioTrack (e), false)); } },
        { "move track into folder", [] (Edit& e)
          { e.moveTrack (*firstAudioTrack (e), TrackInsertPoint (getFolderTracks (e).getFirst(), nullptr)); } },
        { "move track out of folder",
          [] (Edit& e) { e.moveTrack (*getAudioTracks (e)[1], TrackInsertPoint (nullptr, nullptr)); } },
        { "add clip",
          [] (Edit& e) {
              // From 8 to 9, clear of Riff, and with an empty file, since the test compares the
              // model and plays nothing.
              firstAudioTrack (e)->insertWaveClip ("New", {}, { { 8.0, 9.0 }, 0.0 }, false);
          } },
        { "remove clip", [] (Edit& e) { firstAudioTrack (e)->getClips().getFirst()->removeFromParent(); } },
        { "split clip",
          [] (Edit& e)
          {
              auto* t = firstAudioTrack (e);
              // The time must fall inside the clip for two parts to result; 1.0 lies within Riff's
              // 0 to 4.
              t->splitClip (*t->getClips().getFirst(), 1.0);
          } },
        { "move clip to another track",
          [] (Edit& e) { firstAudioTrack (e)->getClips().getFirst()->moveTo (*getAudioTracks (e)[1]); } },
        { "move clip in time",
          [] (Edit& e) { firstAudioTrack (e)->getClips().getFirst()->setStart (3.0, false, true); } },
        { "add note",
          [] (Edit& e)
          {
              // The undo manager is passed along so that the note joins the current transaction.
              // The described note count goes from 1 to 2.
              dynamic_cast<MidiClip*> (getAudioTracks (e)[1]->getClips().getFirst())
                  ->getSequence()
                  .addNote (62, 1.0, 1.0, 90, 0, e.getUndoManagerPtr());
          } },
        { "remove note",
          [] (Edit& e)
          {
              auto& list = dynamic_cast<MidiClip*> (getAudioTracks (e)[1]->getClips().getFirst())->getSequence();
              // The count drops from 1 to 0, and undo must bring the note back.
              list.removeNote (*list.getNotes().getFirst(), e.getUndoManagerPtr());
          } },
        { "insert tempo", [] (Edit& e) { e.getTempoSequence().insertTempo (8.0, 90.0, 1.0f); } },
        { "insert time signature", [] (Edit& e) { e.getTempoSequence().insertTimeSig (8.0)->setNumerator (3); } },
        { "insert key", [] (Edit& e) { e.getPitchSequence().insertPitch (4.0, 67); } },
        { "add marker", [] (Edit& e) { e.getMarkerManager().createMarker (1, 2.0, 0.0, nullptr); } },
    };

    for (auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        auto before = describeObjects (*edit);
        // Starts a new undo step, so that one undo reverses the whole change, however many actions
        // it took, and nothing from the previous row.
        edit->getUndoManager().beginNewTransaction (change.name);
        change.apply (*edit);
        auto after = describeObjects (*edit);
        // Guards the comparisons below: a change that did nothing, or that the description does
        // not show, would otherwise pass them without testing anything.
        ASSERT_NE (before, after);

        ASSERT_TRUE (edit->getUndoManager().undo());
        EXPECT_EQ (describeObjects (*edit), before);
        ASSERT_TRUE (edit->getUndoManager().redo());
        EXPECT_EQ (describeObjects (*edit), after);
        // Shows that a redone change can be undone again, and puts the edit back for the next row.
        ASSERT_TRUE (edit->getUndoManager().undo());
        EXPECT_EQ (describeObjects (*edit), before);
    }
}

TEST_F (UndoRebuildTest, DeletedTrackComesBackWithItsIdAndClips)
{
    auto* track = firstAudioTrack (*edit);
    // IDs are copied out as values because the track and clip pointers must not be used once the
    // track is deleted.
    auto trackID = track->itemID;
    auto* clip = track->insertWaveClip ("Riff", folder.getChildFile ("riff.wav"), { { 1.0, 3.0 }, 0.0 }, false);
    auto clipID = clip->itemID;

    // Separates the deletion from the clip insertion above. In one shared transaction, the undo
    // would take back the insertion as well and the clip would not return.
    edit->getUndoManager().beginNewTransaction ("Delete track");
    edit->deleteTrack (track);
    EXPECT_EQ (findTrackForID (*edit, trackID), nullptr);
    EXPECT_EQ (findClipForID (*edit, clipID), nullptr);

    ASSERT_TRUE (edit->getUndoManager().undo());
    auto* restored = findAudioTrackForID (*edit, trackID);
    ASSERT_NE (restored, nullptr);
    auto* restoredClip = findClipForID (*edit, clipID);
    ASSERT_NE (restoredClip, nullptr);
    // The restored clip must link to the restored track, not merely be found by its ID.
    EXPECT_EQ (restoredClip->getClipTrack(), restored);
    EXPECT_EQ (restoredClip->getName(), "Riff");
    EXPECT_DOUBLE_EQ (restoredClip->getEnd(), 3.0);
}

TEST_F (UndoRebuildTest, MovesKeepTheObjectsCallersHold)
{
    auto* a = firstAudioTrack (*edit);
    auto* folderTrack = edit->insertNewFolderTrack (TrackInsertPoint::getEndOfTracks (*edit), nullptr, false);
    auto* b = edit->insertNewAudioTrack (TrackInsertPoint (folderTrack, nullptr), nullptr);
    auto* clip = a->insertWaveClip ("Riff", {}, { { 0.0, 1.0 }, 0.0 }, false);

    clip->moveTo (*b);
    EXPECT_EQ (clip->getClipTrack(), b);
    clip->setStart (5.0, false, true); // still a live object after the move
    EXPECT_EQ (b->getClips().getFirst(), clip);
    EXPECT_TRUE (a->getClips().isEmpty());

    // No parent and no track to follow means the front of the top level. The folder was created
    // after track a and now comes before it.
    edit->moveTrack (*folderTrack, TrackInsertPoint (nullptr, nullptr));
    EXPECT_EQ (getTopLevelTracks (*edit).indexOf (folderTrack), 1); // right after the master track
    EXPECT_EQ (b->getParentTrack(), folderTrack);
    // Moving the folder carries its contents along: b and the clip on it are still the same
    // objects.
    EXPECT_EQ (b->getClips().getFirst(), clip);

    // Names b as the track to follow inside the folder, which gives the order b, a.
    edit->moveTrack (*a, TrackInsertPoint (folderTrack, b));
    EXPECT_EQ (a->getParentTrack(), folderTrack);
    EXPECT_EQ (folderTrack->getAllSubTracks (false), (juce::Array<Track*> { b, a }));

    // placing a track after itself leaves it where it is
    edit->moveTrack (*b, TrackInsertPoint (*b, false));
    EXPECT_EQ (folderTrack->getAllSubTracks (false), (juce::Array<Track*> { b, a }));

    // a folder cannot be moved into itself or below itself
    edit->moveTrack (*folderTrack, TrackInsertPoint (folderTrack, nullptr));
    // The refused move leaves the folder at the top level, where a null parent is expected.
    EXPECT_EQ (folderTrack->getParentTrack(), nullptr);
}
} // namespace nq::te
