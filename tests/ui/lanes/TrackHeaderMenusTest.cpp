/*
 * Opens the context and bake menus of a TrackHeader on tracks of a live project and compares the
 * recorded entries, undo steps and callbacks with what the track's state calls for. MenuRecorder
 * stands in for the pop-up: an answer is queued with answerNext() before the click, or held with
 * hold() and given later with answerHeld(). Context menu choices act on the track service and
 * leave named undo steps, whereas the bake menu reports its choice through `onBake`. Single
 * actions have small fixed ids, colours count from 100 and folders from 200.
 */
#include "nq/te/model/FolderTrack.h"
#include "nq/te/model/TrackFreeze.h"

#include "TrackHeaderFixture.h"

namespace
{
using nq::services::TrackKind;
using nq::test::MenuEntry;
using nq::test::MenuRecorder;
using nq::ui::BakeAction;
using nq::ui::TrackHeader;

/** The track header's menus and what their items do. */
class TrackHeaderMenuTest : public nq::test::TrackHeaderFixture
{
protected:
    /** Opens the context menu with a right-press on the name, answering it with the id. */
    static void chooseFromContextMenu (TrackHeader& header, MenuRecorder& menus, int id)
    {
        // The answer is queued before the press, since the menu takes it as it opens. Id 0
        // dismisses the menu, which lets a test record the entries without acting on them.
        nq::test::PeerWindow window (header);
        menus.answerNext (id);
        const auto at = labelOf (header).getBounds().getCentre();
        window.press (at, true);
        window.releaseAt (at);
    }

    // Looks an entry up by its text. A missing one fails the test without ending it, so the caller
    // still gets a default entry to read.
    static const MenuEntry& entry (const std::vector<MenuEntry>& entries, const juce::String& text)
    {
        const auto* found = nq::test::findEntry (entries, text);
        EXPECT_NE (found, nullptr) << text;
        static const MenuEntry none;
        return found != nullptr ? *found : none;
    }

    nq::te::AudioTrack& trackAt (int index) { return *tracks->getAudioTracks()[index]; }
};

TEST_F (TrackHeaderMenuTest, TheContextMenuFollowsTheTrackAndTheFolders)
{
    auto& track = **tracks->createAudioTrack ("Guitar", 2);
    const auto& palette = nq::services::trackPalette();
    tracks->setTrackColour (track, palette[5]);
    auto& header = makeHeader (track);
    MenuRecorder menus;

    chooseFromContextMenu (header, menus, 0);
    ASSERT_EQ (menus.menus.size(), 1u);
    const auto& top = menus.menus[0];
    EXPECT_EQ (
        nq::test::textsOf (top),
        juce::StringArray ({ "Rename", "Color", "Duplicate", "---", "Move up", "Move down", "Move to folder",
                             "Take out of folder", "Hide (toolbar: eye to show again)", "---", "Delete track" }));
    // The track lies in no folder yet; the same entry is enabled at the end of the test, once it
    // does.
    EXPECT_FALSE (entry (top, "Take out of folder").enabled);

    const auto& colours = entry (top, "Color").subMenu;
    ASSERT_EQ (colours.size(), 16u);

    // Entry i has the id 100 + i and stands for palette colour i. The track was given colour 5, so
    // the tick belongs to the entry with the id 105.
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ (colours[(size_t)i].text, "Color " + juce::String (i + 1));
        EXPECT_EQ (colours[(size_t)i].id, 100 + i);
        EXPECT_TRUE (colours[(size_t)i].hasImage);
        EXPECT_EQ (colours[(size_t)i].ticked, i == 5) << i;
    }

    // Without folders there is nothing to separate the new folder from.
    EXPECT_EQ (nq::test::textsOf (entry (top, "Move to folder").subMenu),
               juce::StringArray ({ "New folder with this track" }));

    auto& drums = **tracks->createFolderTrack ("Drums");
    auto& keys = **tracks->createFolderTrack ("Keys");
    ASSERT_TRUE (tracks->moveIntoFolder (track, &keys));
    (void)drums;
    header.refresh();

    chooseFromContextMenu (header, menus, 0);
    ASSERT_EQ (menus.menus.size(), 2u);
    const auto& folders = entry (menus.menus[1], "Move to folder").subMenu;
    ASSERT_EQ (nq::test::textsOf (folders),
               juce::StringArray ({ "Drums", "Keys", "---", "New folder with this track" }));
    // Folder ids are 200 plus the folder's index, here 200 and 201. The separator takes position 2
    // in the list, so the new-folder entry, with its own id 7, is at position 3.
    EXPECT_EQ (folders[0].id, 200);
    EXPECT_TRUE (folders[0].enabled);
    EXPECT_FALSE (folders[0].ticked);
    EXPECT_EQ (folders[1].id, 201);
    EXPECT_FALSE (folders[1].enabled) << "the present parent";
    EXPECT_TRUE (folders[1].ticked);
    EXPECT_EQ (folders[3].id, 7);
    EXPECT_TRUE (entry (menus.menus[1], "Take out of folder").enabled);
}

// Runs the menu's items one after the other on the same project. Each case starts from what the
// earlier ones left, so their order matters: moving down has to come before moving up, and the
// track has to be in the folder before it can be taken out.
TEST_F (TrackHeaderMenuTest, EachItemIsOneNamedStepOfTheTrackService)
{
    auto& guitar = **tracks->createAudioTrack ("Guitar", 2);
    auto& bass = **tracks->createAudioTrack ("Bass", 2);
    auto& folder = **tracks->createFolderTrack ("Band");
    auto& header = makeHeader (guitar);
    MenuRecorder menus;
    juce::StringArray errors;
    header.onError = [&] (const juce::String& message) { errors.add (message); };
    const auto& palette = nq::services::trackPalette();
    // Row of the guitar in the track list just before the current case; the loop sets it and the
    // check of id 7 reads it through its reference capture.
    int rowBefore = -1;

    struct Case
    {
        int id;
        juce::StringArray steps; // the new undo steps, oldest first
        std::function<void()> check;
    };

    // Traced from Guitar, Bass, Band: 4 moves the guitar down so that Bass leads, 3 brings it
    // back, 200 puts it into Band, the first folder, and 8 takes it out. Id 7 is a single choice
    // but three undo steps. Id 250 would be folder index 50, so it changes nothing and reports
    // nothing.
    const Case cases[] = {
        { 103, { "Track color" }, [&] { EXPECT_EQ (guitar.getColour(), palette[3]); } },
        { 121, { "Track color" }, [&] { EXPECT_EQ (guitar.getColour(), palette[5]); } }, // 121 - 100 is 5 modulo 16
        { 4, { "Move track" }, [&] { EXPECT_EQ (&trackAt (0), &bass); } },
        { 3, { "Move track" }, [&] { EXPECT_EQ (&trackAt (0), &guitar); } },
        { 200, { "Move into folder" }, [&] { EXPECT_EQ (tracks->getParentFolder (guitar), &folder); } },
        { 8, { "Move out of folder" }, [&] { EXPECT_EQ (tracks->getParentFolder (guitar), nullptr); } },
        { 7,
          { "Add folder track", "Move track", "Move into folder" },
          [&]
          {
              auto* created = tracks->getParentFolder (guitar);
              // A failed ASSERT leaves just this lambda, so the loop goes on with the remaining
              // cases; it also keeps a null folder from being dereferenced below.
              ASSERT_NE (created, nullptr);
              EXPECT_EQ (tracks->getFolderInfo (*created).name, "Folder");
              EXPECT_EQ (tracks->getTrackList()[rowBefore].folder, created)
                  << "the new folder stands where the track stood";
          } },
        { 2, { "Duplicate track" }, [&] { EXPECT_EQ (tracks->getAudioTracks().size(), 3); } },
        { 5, { "Hide track" }, [&] { EXPECT_TRUE (tracks->getTrackInfo (guitar).hidden); } },
        { 1, {}, [&] { EXPECT_NE (labelOf (header).getCurrentTextEditor(), nullptr); } },
        { 0, {}, [] {} },
        { 250, {}, [] {} }, // no folder of that index
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        header.refresh();
        const auto before = undoNames().size();
        const auto rows = tracks->getTrackList();

        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].track == &guitar)
                rowBefore = i;

        chooseFromContextMenu (header, menus, c.id);

        auto after = undoNames();
        // Dropping the earlier names leaves the steps this case added, oldest first. This relies
        // on new steps being appended to the list.
        after.removeRange (0, before);
        EXPECT_EQ (after, c.steps);
        c.check();
    }

    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("|");
}

TEST_F (TrackHeaderMenuTest, TheColourTheTrackHasIsTickedAndChoosingItChangesNothing)
{
    auto& track = **tracks->createAudioTrack ("Guitar", 2);
    const auto& palette = nq::services::trackPalette();
    tracks->setTrackColour (track, palette[9]);
    auto& header = makeHeader (track);
    MenuRecorder menus;

    const auto before = undoNames();
    // 109 is colour index 9, the one the track already has.
    chooseFromContextMenu (header, menus, 109);
    ASSERT_EQ (menus.menus.size(), 1u);
    EXPECT_TRUE (entry (menus.menus[0], "Color").subMenu[9].ticked);
    EXPECT_EQ (track.getColour(), palette[9]);
    EXPECT_EQ (undoNames(), before);
}

TEST_F (TrackHeaderMenuTest, AFailedActionIsReportedAndTheRestStaysAsItWas)
{
    auto& track = **tracks->createAudioTrack ("Guitar", 2);
    // Sets the baked state directly on the engine's track, which makes the service refuse to
    // duplicate it.
    nq::te::setFrozen (track, true, nq::te::FreezeType::individualFreeze, nullptr);
    auto& header = makeHeader (track);
    MenuRecorder menus;
    juce::StringArray errors;
    header.onError = [&] (const juce::String& message) { errors.add (message); };

    const auto before = undoNames();
    chooseFromContextMenu (header, menus, 2);

    EXPECT_EQ (errors, juce::StringArray ({ "Baked tracks cannot be duplicated. Please unbake the track first." }));
    EXPECT_EQ (tracks->getAudioTracks().size(), 1);
    EXPECT_EQ (undoNames(), before);
}

TEST_F (TrackHeaderMenuTest, DeletingTheTrackFromItsOwnMenuDeletesTheHeaderOnTheWay)
{
    auto& track = **tracks->createAudioTrack ("Guitar", 2);
    auto& header = makeHeader (track);
    MenuRecorder menus;
    int errors = 0;
    header.onError = [&] (const juce::String&) { ++errors; };

    // Plays the part of a view that rebuilds its headers when tracks change. Once the last audio
    // track is gone it destroys the header whose menu answer is still being handled, so that
    // handling must not touch the header after the deletion.
    nq::test::HeaderRowRebuilder rebuilder;
    rebuilder.rebuild = [&]
    {
        if (tracks->getAudioTracks().isEmpty())
            headers.clear();
    };
    tracks->addListener (rebuilder);

    nq::test::PeerWindow window (header);
    menus.answerNext (6);
    const auto at = labelOf (header).getBounds().getCentre();
    window.press (at, true);
    window.releaseAt (at);

    // The listener was registered by reference and is a local object, so it is taken off before it
    // goes out of scope.
    tracks->removeListener (rebuilder);
    EXPECT_TRUE (headers.empty());
    EXPECT_TRUE (tracks->getAudioTracks().isEmpty());
    EXPECT_EQ (undoNames().strings.getLast(), "Delete track");
    EXPECT_EQ (errors, 0);
}

TEST_F (TrackHeaderMenuTest, AnAnswerAfterTheHeaderOrTheFolderHasGoneDoesNothing)
{
    auto& track = **tracks->createAudioTrack ("Guitar", 2);
    auto& folder = **tracks->createFolderTrack ("Band");
    auto& header = makeHeader (track);
    MenuRecorder menus;
    menus.hold();

    nq::test::PeerWindow window (header);
    const auto at = labelOf (header).getBounds().getCentre();

    // The folder the menu offered is deleted while the menu is open.
    window.press (at, true);
    window.releaseAt (at);
    ASSERT_TRUE (tracks->deleteFolder (folder, false));
    auto before = undoNames();
    // 200 meant the first folder when the menu opened; with no folder left, the late answer must
    // not move the track or add a step.
    menus.answerHeld (200);
    EXPECT_EQ (tracks->getParentFolder (track), nullptr);
    EXPECT_EQ (undoNames(), before);

    // The header is rebuilt away while the menu is open.
    window.press (at, true);
    window.releaseAt (at);
    headers.clear();
    // 6 deletes the track while the header lives; here the header is gone, so the track has to
    // survive.
    menus.answerHeld (6);
    EXPECT_EQ (tracks->getAudioTracks().size(), 1);
    EXPECT_EQ (undoNames(), before);
}

TEST_F (TrackHeaderMenuTest, TheBakeMenuOffersWhatTheKindCanBake)
{
    auto& synth = instrumentTrack ("Lead");
    auto& baked = **tracks->createAudioTrack ("Printed", 2);
    nq::te::setFrozen (baked, true, nq::te::FreezeType::individualFreeze, nullptr);

    struct Case
    {
        const char* what;
        nq::te::AudioTrack& track;
        juce::StringArray texts;
        std::vector<int> ids;
        bool unbakeEnabled;
    };

    const juce::String unbake = "Unbake: live and editable again";
    const juce::String slots = "Choose individual insert slots: in the Inspector (mark at the slot)";
    // Id 2 is shared by "Bake Inserts" and "Bake group", and only the instrument track has id 1.
    // Separators have id 0 and the hint about slots has -1. Unbaking keeps id 3 for each kind and
    // is enabled just for the baked track.
    const Case cases[] = {
        { "instrument",
          synth,
          { "Bake Track: instrument to audio (inserts stay live)", "Bake Inserts: instrument and all inserts", "---",
            unbake, "---", slots },
          { 1, 2, 0, 3, 0, -1 },
          false },
        { "group",
          trackOfKind (TrackKind::group, "Bus"),
          { "Bake group (with all feeding tracks)", "---", unbake, "---", slots },
          { 2, 0, 3, 0, -1 },
          false },
        { "audio",
          trackOfKind (TrackKind::audio, "Audio"),
          { "Bake Inserts: clips through all inserts", "---", unbake, "---", slots },
          { 2, 0, 3, 0, -1 },
          false },
        { "baked audio",
          baked,
          { "Bake Inserts: clips through all inserts", "---", unbake, "---", slots },
          { 2, 0, 3, 0, -1 },
          true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& header = makeHeader (c.track);
        auto& bake = iconButton (header, nq::ui::Icon::bake);
        ASSERT_TRUE (bake.isVisible());
        std::vector<BakeAction> chosen;
        header.onBake = [&] (BakeAction action) { chosen.push_back (action); };

        MenuRecorder menus;
        menus.answerNext (3);
        // Puts the button in the opposite of the true state, so the check after the click shows
        // that the header sets it back. For the baked track it starts off and has to end on.
        bake.setToggleState (!c.unbakeEnabled, juce::dontSendNotification);
        bake.triggerClick();
        nq::test::deliverPendingMessages(); // buttons click asynchronously

        ASSERT_EQ (menus.menus.size(), 1u);
        const auto& items = menus.menus[0];
        EXPECT_EQ (nq::test::textsOf (items), c.texts);
        EXPECT_EQ (menus.targets[0], &bake);
        EXPECT_EQ (bake.getToggleState(), c.unbakeEnabled) << "the button shows the baked state again";

        for (size_t i = 0; i < items.size() && i < c.ids.size(); ++i)
        {
            EXPECT_EQ (items[i].id, c.ids[i]) << i;

            if (!items[i].separator)
            {
                // Positive ids are the real actions and carry an image; the hint with -1 has none.
                EXPECT_EQ (items[i].hasImage, items[i].id > 0) << i;
            }
        }

        EXPECT_EQ (entry (items, unbake).enabled, c.unbakeEnabled);
        EXPECT_FALSE (entry (items, slots).enabled);
        // The recorder gives its answer even where the entry is disabled, so id 3 arrives as
        // unbake in each case.
        ASSERT_EQ (chosen.size(), 1u);
        EXPECT_EQ (chosen[0], BakeAction::unbake);
    }

    // The first two ids are the two bake actions; a dismissed menu reports nothing.
    auto& header = makeHeader (synth);
    std::vector<BakeAction> chosen;
    header.onBake = [&] (BakeAction action) { chosen.push_back (action); };
    MenuRecorder menus;

    for (int id : { 1, 2, 0 })
    {
        menus.answerNext (id);
        iconButton (header, nq::ui::Icon::bake).triggerClick();
        nq::test::deliverPendingMessages();
    }

    EXPECT_EQ (chosen, (std::vector<BakeAction> { BakeAction::bakeTrack, BakeAction::bakeInserts }));

    // The instrument's own button opens it.
    auto& open = iconButton (header, nq::ui::Icon::pluginWindow);
    EXPECT_TRUE (open.isVisible());
    EXPECT_EQ (open.getTooltip(), "Open instrument: NQ Synth");
    int opened = 0;
    header.onOpenInstrument = [&] { ++opened; };
    open.triggerClick();
    nq::test::deliverPendingMessages();
    EXPECT_EQ (opened, 1);
    EXPECT_EQ (boxOf (header).getX(), 196) << "after the instrument and bake buttons";
}
} // namespace
