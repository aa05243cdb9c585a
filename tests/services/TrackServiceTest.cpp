/*
 * Drives TrackService against an open edit supplied by the project fixture and reads the outcome
 * back as track order, colours, undo step names, error texts and listener calls. Tests create
 * tracks through the service or through the fixture, and reach into the engine's track objects
 * where they need a state the service would not produce, such as a baked track or a missing
 * colour. The service borrows the fixture's project service, so it is built after the fixture and
 * destroyed before it. Refused or pointless edits are checked by comparing the undo names before
 * and after. The last tests cover the bake lock, which follows output routing from track to group.
 */
#include "ServicesFixture.h"

#include "nq/services/mixing/BakeLock.h"
#include "nq/services/tracks/TrackProperties.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/te/model/Clip.h"
#include "nq/te/model/FolderTrack.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/TrackFreeze.h"
#include "nq/te/model/TrackUtilities.h"

using nq::core::ErrorCode;
using nq::services::TrackKind;
using nq::services::TrackService;

namespace
{
// Counts the two callbacks separately, so a test can tell which kind of change was reported.
// Assigning {} to it clears the counters while the object keeps its address, so its registration
// with the service still holds.
struct CountingListener : TrackService::Listener
{
    void tracksChanged() override { ++structure; }
    void contentChanged() override { ++content; }
    int structure = 0, content = 0;
};

// Leaves contentChanged to the base class. The coalescing test expects calls to equal structure
// plus content, so the inherited contentChanged has to end up in tracksChanged.
struct StructureOnlyListener : TrackService::Listener
{
    void tracksChanged() override { ++calls; }
    int calls = 0;
};

// Freezes the track through the engine and not through TrackService, which gives the tests a baked
// track without involving the service under test.
void bake (nq::te::AudioTrack& track)
{
    nq::te::setFrozen (track, true, nq::te::FreezeType::individualFreeze, nullptr);
}
} // namespace

class TrackServiceTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        tracks = std::make_unique<TrackService> (*projectService);
    }
    void TearDown() override
    {
        // The service holds a reference into the fixture, so it has to go before the fixture takes
        // the project service down.
        tracks.reset();
        ServicesTest::TearDown();
    }

    // Goes through createAudioTrack, which opens an "Add track" undo step. Tests that compare undo
    // names have to count that step.
    nq::te::AudioTrack& create (const juce::String& name)
    {
        auto t = tracks->createAudioTrack (name, 2);
        EXPECT_TRUE (t) << nq::test::messageOf (t);
        return **t;
    }

    // Lists only what sits directly at the top level, in edit order. A track inside a folder is
    // absent, which is how the folder tests see that a move worked. The filter drops top-level
    // tracks that are neither audio nor folder tracks, so the expected lists need not mention
    // them.
    juce::StringArray topLevelNames()
    {
        juce::StringArray names;
        for (auto* t : nq::te::getTopLevelTracks (edit()))
            if (t->isAudioTrack() || t->isFolderTrack())
                names.add (t->getName());
        return names;
    }

    std::unique_ptr<TrackService> tracks;
};

TEST_F (TrackServiceTest, AppendedTracksTakeThePaletteInTurnAndStoreTheirChannels)
{
    // Pairs of requested and stored channel counts. One stays mono; 0, 2 and 8 all end up as
    // stereo, so out-of-range requests are corrected and not refused.
    const std::pair<int, int> channelCases[] { { 1, 1 }, { 0, 2 }, { 2, 2 }, { 8, 2 } };
    for (auto [asked, stored] : channelCases)
    {
        auto track = tracks->createAudioTrack ({}, asked);
        ASSERT_TRUE (track);
        EXPECT_EQ ((int)(*track)->state[nq::services::trackProperties::channels], stored);
        EXPECT_EQ (TrackService::getNumChannels (**track), stored);
    }
    const auto all = tracks->getAudioTracks();
    ASSERT_EQ (all.size(), 4);
    // Colours go by creation order: the first track has palette entry 0 and the third has entry 2.
    EXPECT_EQ (all[0]->getColour(), juce::Colour (0xff4f8cff));
    EXPECT_EQ (all[2]->getColour(), juce::Colour (0xfff5a623));
    EXPECT_TRUE (all[0]->getName().isNotEmpty()); // the engine's default name stays

    // Four tracks exist already, so twelve more make sixteen. The seventeenth then gets the first
    // colour again, which shows a palette of sixteen entries that wraps.
    for (int i = 4; i < 16; ++i)
        ASSERT_TRUE (tracks->appendAudioTrack ("T", 2));
    auto seventeenth = tracks->appendAudioTrack ("T", 2);
    ASSERT_TRUE (seventeenth);
    EXPECT_EQ ((*seventeenth)->getColour(), juce::Colour (0xff4f8cff));
    // Only the four createAudioTrack calls left a name. The thirteen appendAudioTrack calls opened
    // no step of their own, so a caller of that method has to open one if it wants a named step.
    EXPECT_EQ (undoNames(), juce::StringArray ({ "Add track", "Add track", "Add track", "Add track" }));
}

TEST_F (TrackServiceTest, ATrackWithoutColourShowsThePaletteColourOfItsPosition)
{
    addTrack ("A");
    addTrack ("B");
    auto& third = addTrack ("C");
    // Takes the stored colour away, so getTrackInfo has to derive one. At position 2 that is the
    // third palette entry, and after the move to position 0 it is the first.
    third.state.removeProperty (nq::te::IDs::colour, nullptr);
    EXPECT_EQ (tracks->getTrackInfo (third).colour, juce::Colour (0xfff5a623));

    ASSERT_TRUE (tracks->moveTrack (third, 0));
    EXPECT_EQ (tracks->getTrackInfo (third).colour, juce::Colour (0xff4f8cff));

    // A stored colour wins over the position: the track stays red after moving back to index 2.
    tracks->setTrackColour (third, juce::Colours::red);
    ASSERT_TRUE (tracks->moveTrack (third, 2));
    EXPECT_EQ (tracks->getTrackInfo (third).colour, juce::Colours::red);
}

TEST_F (TrackServiceTest, FoldersAreNamedAndColouredAtTheEndOfTheTopLevel)
{
    // With one track already there, the list below can show that a new folder goes to the end and
    // not to the front.
    addTrack ("X");
    auto folder = tracks->createFolderTrack ({});
    ASSERT_TRUE (folder);
    EXPECT_EQ ((*folder)->getName(), "Folder");
    EXPECT_EQ ((*folder)->getColour(), juce::Colour (0xff8a93a6));
    EXPECT_EQ (topLevelNames(), juce::StringArray ({ "X", "Folder" }));
    EXPECT_EQ (undoNames().strings.getLast(), "Add folder track");

    // The service outlives the project. Without one, creating calls return an error and the list
    // queries return empty results, so callers need not check for an open project first.
    closeProject();
    EXPECT_EQ (tracks->createFolderTrack ("F").error().message, "No project is open.");
    EXPECT_EQ (tracks->appendAudioTrack ("F", 2).error().code, ErrorCode::invalidRequest);
    EXPECT_TRUE (tracks->getAudioTracks().isEmpty());
    EXPECT_TRUE (tracks->getTrackList().isEmpty());
}

TEST_F (TrackServiceTest, KindsFollowTheTrackPropertiesInOrder)
{
    using nq::services::trackProperties::externalMidi;
    using nq::services::trackProperties::fx;
    using nq::services::trackProperties::group;
    using nq::services::trackProperties::rackRole;
    struct Case
    {
        std::vector<std::pair<juce::Identifier, juce::var>> properties;
        TrackKind expected;
    };
    // Rows with two properties fix the precedence: group beats fx, while fx and the rack output
    // role each beat external MIDI. A rack role other than "output", here "midi", leaves the track
    // an ordinary audio track.
    const Case cases[] {
        { {}, TrackKind::audio },
        { { { group, true }, { fx, true } }, TrackKind::group },
        { { { fx, true }, { externalMidi, true } }, TrackKind::fx },
        { { { rackRole, "output" }, { externalMidi, true } }, TrackKind::rackOutput },
        { { { rackRole, "midi" } }, TrackKind::audio },
        { { { externalMidi, true } }, TrackKind::externalMidi },
    };
    for (const auto& c : cases)
    {
        auto& track = addTrack ("K");
        for (auto& [id, value] : c.properties)
            track.state.setProperty (id, value, nullptr);
        EXPECT_EQ (tracks->getKind (track), c.expected);
    }
}

TEST_F (TrackServiceTest, EditsOpenTheirNamedUndoStepsAndTogglesJoinTheOpenOne)
{
    auto& track = create ("Bass");
    tracks->setTrackName (track, "Lead");
    // Muting opens no step, so the change falls into the "Rename track" step that is still open.
    // Hiding, showing and colouring each open their own.
    tracks->setMuted (track, true);
    tracks->setHidden (track, true);
    tracks->setHidden (track, false);
    tracks->setTrackColour (track, juce::Colours::green);
    EXPECT_EQ (undoNames(),
               juce::StringArray ({ "Add track", "Rename track", "Hide track", "Show track", "Track color" }));
    EXPECT_TRUE (track.isMuted (false));
    // Four undos take back colour, show, hide and rename, in that order, and leave only "Add
    // track". The mute goes with the rename.
    projectService->undo();
    projectService->undo();
    projectService->undo();
    projectService->undo();
    EXPECT_EQ (track.getName(), "Bass");
    EXPECT_FALSE (track.isMuted (false)) << "the mute was part of the rename";
}

TEST_F (TrackServiceTest, DuplicateLandsAfterItsSourceInTheSameFolder)
{
    auto folder = tracks->createFolderTrack ("F");
    auto& a = create ("A");
    auto& b = create ("B");
    ASSERT_TRUE (tracks->moveIntoFolder (a, *folder));
    ASSERT_TRUE (tracks->moveIntoFolder (b, *folder));

    // The folder holds A and then B, so a copy appended at the end would read A, B, A copy. The
    // check below wants it directly behind its source.
    auto copy = tracks->duplicateTrack (a);
    ASSERT_TRUE (copy) << nq::test::messageOf (copy);
    EXPECT_EQ ((*copy)->getName(), "A copy");
    EXPECT_EQ (tracks->getParentFolder (**copy), *folder);
    juce::StringArray inFolder;
    for (auto* t : tracks->getTracksInFolder (**folder))
        inFolder.add (t->getName());
    EXPECT_EQ (inFolder, juce::StringArray ({ "A", "A copy", "B" }));
}

TEST_F (TrackServiceTest, BakedTracksAreNotDuplicatedButTracksFeedingABakedGroupAre)
{
    auto& track = create ("Drums");
    auto group = tracks->createGroupTrack ("Bus");
    ASSERT_TRUE (group);
    // Routing goes by track ID, and the track feeds the group before the group is baked. That
    // gives one baked track and one unbaked track whose sound is part of the bake.
    ASSERT_TRUE (tracks->setOutput (track, tracks->getTrackId (**group)));
    bake (**group);
    // Taken after the setup, so that the refused duplicate can be shown to leave no undo step
    // behind.
    const auto before = undoNames();

    auto refused = tracks->duplicateTrack (**group);
    ASSERT_FALSE (refused);
    EXPECT_EQ (refused.error().message, "Baked tracks cannot be duplicated. Please unbake the track first.");
    EXPECT_EQ (undoNames(), before);
    EXPECT_TRUE (tracks->duplicateTrack (track));

    const auto info = tracks->getTrackInfo (track);
    // A track feeding a baked group does not count as baked itself. bakedInto carries the group's
    // name instead, and duplicating the track stays allowed.
    EXPECT_FALSE (info.baked);
    EXPECT_EQ (info.bakedInto, "Bus");
    EXPECT_EQ (info.outputId, tracks->getTrackId (**group));
    EXPECT_EQ (info.outputName, "Bus");
    EXPECT_TRUE (tracks->getTrackInfo (**group).baked);
    EXPECT_EQ (tracks->getTrackInfo (**group).kind, TrackKind::group);
    EXPECT_EQ (tracks->getTrackInfo (**group).outputName, "Master");
}

TEST_F (TrackServiceTest, NotificationsAreCoalescedAndSortedIntoStructureAndContent)
{
    auto& track = create ("A");
    auto folder = tracks->createFolderTrack ("F");
    auto* clip = track.insertMIDIClip ("M", { 0.0, 2.0 }, nullptr);
    // Creating the track, folder and clip may have queued notifications. They are delivered before
    // the listeners join, so that the first case starts from zero.
    nq::test::deliverPendingMessages();

    CountingListener counts;
    StructureOnlyListener structureOnly;
    tracks->addListener (counts);
    // The second registration of the same listener must have no effect: the counts below stay at 1
    // per change, not 2.
    tracks->addListener (counts);
    tracks->addListener (structureOnly);

    struct Case
    {
        const char* what;
        std::function<void()> change;
        int structure, content;
    };
    // Expected calls per change. Notes and names count as content; colour, hiding and collapsing
    // count as structure; a plug-in parameter counts as neither. When one turn holds both kinds, a
    // single structure call covers them, so a listener must treat a structure change as including
    // content. Twenty renames in one turn still give one call.
    const Case cases[] {
        { "note added",
          [&] { static_cast<nq::te::MidiClip*> (clip)->getSequence().addNote (60, 0, 1, 100, 0, nullptr); }, 0, 1 },
        { "rename", [&] { track.setName ("B"); }, 0, 1 },
        { "colour", [&] { track.setColour (juce::Colours::red); }, 1, 0 },
        { "hidden", [&] { track.setHidden (true); }, 1, 0 },
        { "collapse", [&] { tracks->setFolderCollapsed (**folder, true); }, 1, 0 },
        { "plug-in parameter", [&] { track.getVolumePluginState().setProperty (nq::te::IDs::volume, 0.5, nullptr); }, 0,
          0 },
        { "track and clip in one turn",
          [&]
          {
              track.setMute (true);
              track.setColour (juce::Colours::blue);
              clip->setName ("N");
          },
          1, 0 },
        { "twenty renames",
          [&]
          {
              for (int i = 0; i < 20; ++i)
                  track.setName (juce::String (i));
          },
          0, 1 },
    };
    for (const auto& c : cases)
    {
        counts = {};
        structureOnly.calls = 0;
        c.change();
        // Nothing may arrive while the change is being made. Delivery waits for the message loop,
        // which is what allows several changes to merge into one call.
        EXPECT_EQ (counts.structure + counts.content, 0) << c.what << ": delivered late, not inside the change";
        nq::test::deliverPendingMessages();
        EXPECT_EQ (counts.structure, c.structure) << c.what;
        EXPECT_EQ (counts.content, c.content) << c.what;
        EXPECT_EQ (structureOnly.calls, c.structure + c.content) << c.what;
    }

    counts = {};
    // Deletion is the exception to late delivery. No messages are pumped here, so the count must
    // already be 1 when the call returns, before a listener could use a pointer to the deleted
    // track.
    tracks->deleteTrack (track);
    EXPECT_EQ (counts.structure, 1) << "a deleted track is reported before the call returns";
    EXPECT_TRUE (tracks->getAudioTracks().isEmpty());

    counts = {};
    closeProject();
    EXPECT_EQ (counts.structure, 1) << "a project change is reported at once";
    // The service lives until TearDown, longer than these local listeners, so they have to be
    // removed before the test body ends.
    tracks->removeListener (counts);
    tracks->removeListener (structureOnly);
}

TEST_F (TrackServiceTest, QueriesDuringARemovalNoLongerListTheRemovedTrack)
{
    auto& keep = create ("Keep");
    auto& gone = create ("Gone");
    // Queries the service from inside the callback and keeps the names. It records what a listener
    // would see at the moment of the notification, which may differ from what the queries return
    // once the removal has finished.
    struct Probe : TrackService::Listener
    {
        TrackService& service;
        juce::StringArray seen, listed;
        explicit Probe (TrackService& s) : service (s) {}
        void tracksChanged() override
        {
            seen.clear();
            listed.clear();
            for (auto* t : service.getAudioTracks())
                seen.add (t->getName());
            // A list entry is either a track or a folder, so the pointer that is set decides where
            // the name comes from.
            for (const auto& entry : service.getTrackList())
                listed.add (entry.track != nullptr ? entry.track->getName() : entry.folder->getName());
        }
    } probe (*tracks);
    auto box = tracks->createFolderTrack ("Box");
    ASSERT_TRUE (box);
    auto inner = tracks->createFolderTrack ("Inner");
    ASSERT_TRUE (inner);
    ASSERT_TRUE (tracks->moveIntoFolder (**inner, *box));
    tracks->addListener (probe);
    // The notification arrives within the call, so the probe has its lists filled by the next line
    // without pumping messages.
    tracks->deleteTrack (gone);
    EXPECT_EQ (probe.seen, juce::StringArray ({ "Keep" }));
    EXPECT_EQ (probe.listed, juce::StringArray ({ "Keep", "Box", "Inner" }));
    // The false argument asks for deletion together with the contents. "Inner" is empty, so only
    // its own row may vanish from the list.
    ASSERT_TRUE (tracks->deleteFolder (**inner, false));
    EXPECT_EQ (probe.listed, juce::StringArray ({ "Keep", "Box" }));
    EXPECT_EQ (tracks->findTrack (tracks->getTrackId (keep)), &keep);
    tracks->removeListener (probe);
}

TEST_F (TrackServiceTest, DissolvingAFolderPutsItsTracksInItsPlace)
{
    create ("X");
    auto folder = tracks->createFolderTrack ("F");
    auto& a = create ("A");
    auto& b = create ("B");
    create ("Y");
    ASSERT_TRUE (tracks->moveIntoFolder (a, *folder));
    ASSERT_TRUE (tracks->moveIntoFolder (b, *folder));
    // The audio tracks read X, A, B, Y, because tracks inside folders are included, so index 3 is
    // Y. The folder therefore belongs directly in front of Y.
    ASSERT_TRUE (
        tracks->moveTrackBefore (**folder, tracks->findTrack (tracks->getTrackId (*tracks->getAudioTracks()[3]))));
    EXPECT_EQ (topLevelNames(), juce::StringArray ({ "X", "F", "Y" }));

    // With true the folder goes and its tracks stay, taking its place in their old order between X
    // and Y. One undo brings back the folder with both tracks inside.
    ASSERT_TRUE (tracks->deleteFolder (**folder, true));
    EXPECT_EQ (topLevelNames(), juce::StringArray ({ "X", "A", "B", "Y" }));
    EXPECT_EQ (undoNames().strings.getLast(), "Dissolve folder");
    projectService->undo();
    EXPECT_EQ (topLevelNames(), juce::StringArray ({ "X", "F", "Y" }));
}

TEST_F (TrackServiceTest, DissolvingAnInnerFolderKeepsItsTracksInTheOuterOne)
{
    auto outer = tracks->createFolderTrack ("Outer");
    auto inner = tracks->createFolderTrack ("Inner");
    auto& a = create ("A");
    ASSERT_TRUE (tracks->moveIntoFolder (**inner, *outer));
    ASSERT_TRUE (tracks->moveIntoFolder (a, *inner));
    // The tracks move up one level only: A goes to the parent of the dissolved folder, not to the
    // top level.
    ASSERT_TRUE (tracks->deleteFolder (**inner, true));
    EXPECT_EQ (tracks->getParentFolder (a), *outer);

    auto& b = create ("B");
    ASSERT_TRUE (tracks->moveIntoFolder (b, *outer));
    // Outer holds A from the dissolved folder as well as B, and both go with it.
    ASSERT_TRUE (tracks->deleteFolder (**outer, false));
    EXPECT_TRUE (tracks->getAudioTracks().isEmpty());
    EXPECT_EQ (undoNames().strings.getLast(), "Delete folder with contents");
}

TEST_F (TrackServiceTest, MovesRefuseLoopsAndOpenNoStepWhenNothingMoves)
{
    auto folder = tracks->createFolderTrack ("F");
    auto inner = tracks->createFolderTrack ("G");
    auto& a = create ("A");
    auto& b = create ("B");
    ASSERT_TRUE (tracks->moveIntoFolder (**inner, *folder));
    ASSERT_TRUE (tracks->moveIntoFolder (a, *inner));
    // From here to the second undo comparison no call may add a step: the first three are refused,
    // and the next four succeed without changing anything.
    const auto before = undoNames();

    // The target A sits in G, which sits in F, so placing F before A would put F inside its own
    // grandchild. The check has to walk up all parents, not just the nearest.
    EXPECT_EQ (tracks->moveTrackBefore (**folder, &a).error().message, "A folder cannot be placed inside itself.");
    EXPECT_EQ (tracks->moveIntoFolder (**folder, *folder).error().message, "A folder cannot be placed inside itself.");
    EXPECT_EQ (tracks->moveIntoFolder (**folder, *inner).error().message, "A folder cannot be placed inside itself.");
    // These requests ask for the state that already holds: B is at the top level and last there, F
    // is first, and A is the first audio track. They count as success, so a caller needs no
    // special case for them.
    EXPECT_TRUE (tracks->moveIntoFolder (b, nullptr));
    EXPECT_TRUE (tracks->moveWithinFolder (**folder, -1));
    EXPECT_TRUE (tracks->moveWithinFolder (b, +1));
    EXPECT_TRUE (tracks->moveTrack (a, 0));
    EXPECT_EQ (undoNames(), before);

    // Indexes outside the range are clamped: 1000 means the last place and -5 the first. The new
    // neighbour is B at the top level, so A leaves folder G.
    ASSERT_TRUE (tracks->moveTrack (a, 1000));
    EXPECT_EQ (tracks->getAudioTracks().getLast(), &a);
    EXPECT_EQ (tracks->getParentFolder (a), nullptr) << "a track joins the folder of its new neighbour";
    ASSERT_TRUE (tracks->moveTrack (a, -5));
    EXPECT_EQ (tracks->getAudioTracks().getFirst(), &a);
    // A null target means the end of the top level.
    ASSERT_TRUE (tracks->moveTrackBefore (a, nullptr));
    EXPECT_EQ (topLevelNames().strings.getLast(), "A");
}

TEST_F (TrackServiceTest, TheTrackListSkipsHiddenTracksAndCollapsedFolderContent)
{
    auto open = tracks->createFolderTrack ("Open");
    auto shut = tracks->createFolderTrack ("Shut");
    auto& visible = create ("Visible");
    auto& hidden = create ("Hidden");
    auto& inside = create ("Inside");
    ASSERT_TRUE (tracks->moveIntoFolder (visible, *open));
    ASSERT_TRUE (tracks->moveIntoFolder (hidden, *open));
    ASSERT_TRUE (tracks->moveIntoFolder (inside, *shut));
    // Hiding the track and collapsing the folder both remove rows, but for different reasons, and
    // the checks below keep the two apart.
    hidden.setHidden (true);
    tracks->setFolderCollapsed (**shut, true);

    juce::StringArray rows;
    for (const auto& row : tracks->getTrackList())
        rows.add ((row.folder != nullptr ? row.folder->getName() : row.track->getName()) + "@" +
                  juce::String (row.depth));
    EXPECT_EQ (rows, juce::StringArray ({ "Open@0", "Visible@1", "Shut@0" }));
    // The child count includes the hidden track, so it can be larger than the number of rows shown
    // under the folder.
    EXPECT_EQ (tracks->getFolderInfo (**open).childCount, 2);
    EXPECT_TRUE (tracks->getFolderInfo (**shut).collapsed);
    // Collapsing a folder is not the same as hiding: the list above has one audio row, yet two
    // tracks count as visible.
    EXPECT_EQ (tracks->getVisibleTracks().size(), 2);
    EXPECT_EQ (tracks->findTrack (tracks->getTrackId (visible)), &visible);
    // The ID of a folder finds nothing here, because findTrack looks up audio tracks only.
    EXPECT_EQ (tracks->findTrack ((*open)->itemID.toString()), nullptr);
}

TEST_F (TrackServiceTest, GroupRoutingRefusesLoopsAndUnknownTargets)
{
    auto& t = create ("T");
    auto g = tracks->createGroupTrack ("G");
    auto h = tracks->createGroupTrack ("H");
    // T exists but is no group, so it is refused with the same message as a missing target.
    ASSERT_TRUE (tracks->setOutput (**g, tracks->getTrackId (t)).error().message == "Group track not found.");
    ASSERT_TRUE (tracks->setOutput (**g, tracks->getTrackId (**h)));

    // T is no group; routing G into H makes H's output list lack G.
    juce::StringArray offeredToH;
    for (auto& o : tracks->getAvailableOutputs (**h))
        offeredToH.add (o.name);
    EXPECT_EQ (offeredToH, juce::StringArray ({ "Master" }));
    EXPECT_EQ (tracks->setOutput (**h, tracks->getTrackId (**g)).error().message,
               "Routing loop: G already feeds into this track.");
    // Routing a group to itself counts as the shortest loop and gives the same message as the
    // longer one.
    EXPECT_EQ (tracks->setOutput (**g, tracks->getTrackId (**g)).error().message,
               "Routing loop: G already feeds into this track.");
    EXPECT_EQ (tracks->setOutput (t, "device:nothing").error().message, "Output not found.");
    // The failed request must leave the output as it was, which is still the master.
    EXPECT_EQ (tracks->getOutputId (t), "master");
    ASSERT_TRUE (tracks->setOutput (t, "master"));
}

TEST_F (TrackServiceTest, BakeLockNamesTheBakedTrackOrTheBakedGroup)
{
    auto& inner = create ("Guitar");
    auto& bus = **tracks->createGroupTrack ("Bus");
    auto& outer = **tracks->createGroupTrack ("Mix");
    ASSERT_TRUE (tracks->setOutput (inner, tracks->getTrackId (bus)));
    ASSERT_TRUE (tracks->setOutput (bus, tracks->getTrackId (outer)));
    // Routing alone locks nothing. The clips are locked only once a track further down the chain
    // is baked.
    EXPECT_TRUE (nq::services::bakeLock::checkClipsUnlocked (inner));

    bake (outer);
    // The search passes through "Bus", which is not baked, and ends two steps away at "Mix". The
    // message names that group, since it is the one to unbake.
    EXPECT_EQ (nq::services::bakeLock::findBakedDestination (inner), &outer);
    EXPECT_EQ (nq::services::bakeLock::checkClipsUnlocked (inner).error().message,
               "\"Guitar\" is baked into the group \"Mix\". To edit it, unbake it there.");
    EXPECT_EQ (nq::services::bakeLock::checkClipsUnlocked (outer).error().message,
               "\"Mix\" is baked. To edit it, unbake it first (track header or inspector).");

    juce::ValueTree plugin ("PLUGIN");
    // In a track that feeds a baked group all of its sound is in the bake, so even a plug-in
    // without a mark is locked. In the baked track itself only plug-ins marked "frozen" are.
    EXPECT_TRUE (nq::services::bakeLock::isPluginLocked (&inner, plugin));
    EXPECT_FALSE (nq::services::bakeLock::isPluginLocked (&outer, plugin))
        << "effects after the freeze point stay editable";
    plugin.setProperty ("frozen", true, nullptr);
    EXPECT_TRUE (nq::services::bakeLock::isPluginLocked (&outer, plugin));
}

TEST_F (TrackServiceTest, ALongOrLoopingOutputChainEndsTheBakeSearch)
{
    juce::Array<nq::te::AudioTrack*> chain;
    // Builds 66 groups, at indexes 0 to 65, to sit on both sides of the step limit.
    for (int i = 0; i < 66; ++i)
        chain.add (&**tracks->createGroupTrack ("G" + juce::String (i)));
    // Sets the outputs on the engine directly, so the service's loop check takes no part. The loop
    // made further down depends on that.
    for (int i = 0; i + 1 < chain.size(); ++i)
        chain[i]->getOutput().setOutputToTrack (chain[i + 1]);
    bake (*chain.getLast());
    // From index 1 to index 65 is 64 steps, the longest way the search still follows. Starting at
    // index 0 takes 65 and gives null.
    EXPECT_EQ (nq::services::bakeLock::findBakedDestination (*chain[1]), chain.getLast()) << "64 steps reach it";
    EXPECT_EQ (nq::services::bakeLock::findBakedDestination (*chain[0]), nullptr) << "65 steps do not";

    chain[1]->getOutput().setOutputToTrack (chain[0]); // a loop saved by an older version
    // The chain now runs 0, 1, 0 and never reaches the baked track. The search has to end and
    // return null instead of circling.
    EXPECT_EQ (nq::services::bakeLock::findBakedDestination (*chain[0]), nullptr);
}
