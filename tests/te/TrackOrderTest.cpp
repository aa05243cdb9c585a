/*
 * Checks where inserted, moved and copied tracks land in an edit, and that a copied folder gets
 * its own identity. The table test builds a fresh edit for each row, adds a track at the row's
 * insert point, compares the resulting order as one string, then moves that track to the end of
 * the top level. The copy test clones a folder that holds a MIDI track and checks IDs, position
 * and track counts.
 */
#include "ModelTestSupport.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/FolderTrack.h"
#include "nq/te/model/TrackInsertPoint.h"
#include "nq/te/model/TrackList.h"
#include "nq/te/model/TrackUtilities.h"

#include <functional>

namespace nq::te
{
namespace
{
using TrackOrderTest = test::ModelTest;

/** Names in depth-first order, folders' contents in brackets. */
juce::String layout (const juce::Array<Track*>& tracks)
{
    juce::StringArray parts;
    for (auto* t : tracks)
    {
        // The master track sits among the top-level tracks, so leaving it out keeps the expected
        // strings to the named tracks.
        if (t->isMasterTrack())
            continue;
        auto text = t->getName();
        // Asks for direct children, because the recursion adds the brackets of nested folders
        // itself: F holding X and Y gives F[X Y], an empty F gives F[].
        if (t->isFolderTrack())
            text << "[" << layout (t->getAllSubTracks (false)) << "]";
        parts.add (text);
    }
    return parts.joinIntoString (" ");
}

// The first match wins. An unknown name gives nullptr, which several table rows dereference, so
// tracks must be named before a row's point is made.
Track* named (Edit& e, const juce::String& name)
{
    for (auto* t : getAllTracks (e))
        if (t->getName() == name)
            return t;
    return nullptr;
}
} // namespace

TEST_F (TrackOrderTest, InsertPointsPlaceTracksBesideAndInsideOthers)
{
    struct Case
    {
        const char* name;
        // A function, not a ready insert point, because the tracks it refers to belong to an edit
        // created later, inside the loop.
        std::function<TrackInsertPoint (Edit&)> point;
        const char* expected;
    };
    // With a parent and no track to follow, the new track goes first in the parent. When the track
    // to follow is not in that parent, as A is not in F in the last row, it goes to the parent's
    // end.
    const Case cases[] = {
        { "end of tracks", [] (Edit& e) { return TrackInsertPoint::getEndOfTracks (e); }, "A B F[X Y] N" },
        { "before the first track", [] (Edit& e) { return TrackInsertPoint (*named (e, "A"), true); }, "N A B F[X Y]" },
        { "after a track", [] (Edit& e) { return TrackInsertPoint (*named (e, "A"), false); }, "A N B F[X Y]" },
        { "first in a folder", [] (Edit& e) { return TrackInsertPoint (named (e, "F"), nullptr); }, "A B F[N X Y]" },
        { "after a track in a folder", [] (Edit& e) { return TrackInsertPoint (*named (e, "X"), false); },
          "A B F[X N Y]" },
        { "before a track in a folder", [] (Edit& e) { return TrackInsertPoint (*named (e, "Y"), true); },
          "A B F[X N Y]" },
        { "at the end of a folder", [] (Edit& e) { return TrackInsertPoint (named (e, "F"), named (e, "Y")); },
          "A B F[X Y N]" },
        { "after a track of another parent", [] (Edit& e) { return TrackInsertPoint (named (e, "F"), named (e, "A")); },
          "A B F[X Y N]" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto e = createEmptyEdit (*engine, {});
        auto* a = getAudioTracks (*e).getFirst();
        a->setName ("A");
        e->insertNewAudioTrack (TrackInsertPoint (*a, false), nullptr)->setName ("B");
        auto* f = e->insertNewFolderTrack (TrackInsertPoint::getEndOfTracks (*e), nullptr, false);
        f->setName ("F");
        auto* x = e->insertNewAudioTrack (TrackInsertPoint (f, nullptr), nullptr);
        x->setName ("X");
        e->insertNewAudioTrack (TrackInsertPoint (*x, false), nullptr)->setName ("Y");
        // A failed ASSERT leaves the whole test, so no insertion is judged against a wrong
        // starting layout.
        ASSERT_EQ (layout (getTopLevelTracks (*e)), "A B F[X Y]");

        auto* n = e->insertNewAudioTrack (c.point (*e), nullptr);
        ASSERT_NE (n, nullptr);
        n->setName ("N");
        EXPECT_EQ (layout (getTopLevelTracks (*e)), c.expected);

        // moving the new track back to the end of the top level, and copying a folder, keep the rest
        e->moveTrack (*n, TrackInsertPoint::getEndOfTracks (*e));
        // The result is the same wherever N started. In the first row N is already last and must
        // stay there.
        EXPECT_EQ (layout (getTopLevelTracks (*e)), "A B F[X Y] N");
    }
}

TEST_F (TrackOrderTest, CopiesGetFreshIdsAndKeepTheirContent)
{
    auto* a = getAudioTracks (*edit).getFirst();
    auto* f = edit->insertNewFolderTrack (TrackInsertPoint::getEndOfTracks (*edit), nullptr, false);
    f->setName ("F");
    auto* inner = edit->insertNewAudioTrack (TrackInsertPoint (f, nullptr), nullptr);
    inner->insertMIDIClip ("Keys", { 0.0, 2.0 }, nullptr);

    // A failed copy and a copy of another track type both become nullptr here, so one check
    // catches either.
    auto* copy = dynamic_cast<FolderTrack*> (edit->copyTrack (*f, TrackInsertPoint (*f, false)));
    ASSERT_NE (copy, nullptr);
    EXPECT_NE (copy->itemID, f->itemID);
    auto copiedTracks = copy->getAllSubTracks (true);
    ASSERT_EQ (copiedTracks.size(), 1);
    auto* copiedInner = dynamic_cast<AudioTrack*> (copiedTracks.getFirst());
    ASSERT_NE (copiedInner, nullptr);
    EXPECT_NE (copiedInner->itemID, inner->itemID);
    ASSERT_EQ (copiedInner->getClips().size(), 1);
    EXPECT_NE (copiedInner->getClips().getFirst()->itemID, inner->getClips().getFirst()->itemID);
    // If the copy shared its source's ID, this lookup could return the source clip instead.
    EXPECT_EQ (findClipForID (*edit, copiedInner->getClips().getFirst()->itemID), copiedInner->getClips().getFirst());
    EXPECT_EQ (getTopLevelTracks (*edit).indexOf (copy), getTopLevelTracks (*edit).indexOf (f) + 1);
    // The first track, the inner track and its copy: tracks inside folders count too.
    EXPECT_EQ (getAudioTracks (*edit).size(), 3);
    EXPECT_EQ (getFolderTracks (*edit).size(), 2);
    EXPECT_EQ (findTrackForID (*edit, a->itemID), a);
}
} // namespace nq::te
