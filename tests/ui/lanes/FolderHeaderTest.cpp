/*
 * Drives folder headers and folder lanes over real track and clip services. Helpers build folders
 * with tracks, silent clips and headers; a test then clicks, drags or answers menus through a
 * PeerWindow and reads the result from the services, the undo names or the painted pixels. Headers
 * and lanes show what they last read, so tests call refresh after changing the model. The fixture
 * owns both kinds of component and destroys them before the services they were given.
 */
#include "nq/plugins/ui/Theme.h"
#include "nq/services/clips/ClipService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/te/model/FolderTrack.h"
#include "nq/ui/lanes/FolderHeader.h"

#include "HeaderTestSupport.h"
#include "MouseGestures.h"
#include "ServicesFixture.h"
#include "nq/test/Snapshots.h"

namespace
{
namespace theme = nq::plugins::ui::theme;
using nq::test::MenuRecorder;
using nq::test::PeerWindow;
using nq::ui::FolderHeader;
using nq::ui::FolderLane;

/** Folder headers and lanes over real services. */
class FolderRowTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        tracks = std::make_unique<nq::services::TrackService> (*projectService);
        clips = std::make_unique<nq::services::ClipService> (*projectService);
    }

    void TearDown() override
    {
        // Lanes and headers were handed the track service, so they have to go before it does.
        lanes.clear();
        headers.clear();
        clips.reset();
        tracks.reset();
        ServicesTest::TearDown();
    }

    // Creates the tracks at the top level and then moves them in, named "Band 1", "Band 2" and so
    // on. This leaves undo entries of its own, so tests look at the newest name or at what was
    // added since a known point.
    nq::te::FolderTrack& folderWith (const juce::String& name, int children)
    {
        // The first star unwraps the result of the call, the second follows the pointer inside it.
        // A failed creation is not reported separately here.
        auto& folder = **tracks->createFolderTrack (name);

        for (int i = 0; i < children; ++i)
        {
            auto& track = **tracks->createAudioTrack (name + " " + juce::String (i + 1), 2);
            // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
            // be used in a function that returns a reference.
            EXPECT_TRUE (tracks->moveIntoFolder (track, &folder));
        }

        return folder;
    }

    FolderHeader& makeHeader (nq::te::FolderTrack& folder, int width = 220, int height = 34)
    {
        // Headers are held by pointer, so a reference returned earlier stays valid when the vector
        // grows. It ends when headers is cleared.
        headers.push_back (std::make_unique<FolderHeader> (*tracks, folder));
        headers.back()->setSize (width, height);
        return *headers.back();
    }

    /** A clip of that length at that time, from a silent file. */
    void addClip (nq::te::AudioTrack& track, double start, double length)
    {
        // Here folder is the fixture's directory, not a folder track. The counter gives each clip
        // a file of its own, so a later clip cannot overwrite the audio of an earlier one.
        const auto file = folder.get().getChildFile ("clip" + juce::String (++clipFiles) + ".wav");
        nq::test::writeWav (file, length, 48000.0, 2);
        auto added = clips->importAudioFile (track, file, start);
        ASSERT_TRUE (added) << nq::test::messageOf (added);
    }

    static nq::ui::IconButton& collapseButtonOf (FolderHeader& header)
    {
        return *nq::test::findChild<nq::ui::IconButton> (header);
    }
    static juce::Label& labelOf (FolderHeader& header) { return *nq::test::findChild<juce::Label> (header); }
    static juce::TextButton& textButton (FolderHeader& header, const char* text)
    {
        return *nq::test::findTextButton (header, text);
    }
    // Bounds are relative to the parent, so for a direct child of the header this is a point in
    // header coordinates, as PeerWindow expects. The M button at (160, 6, 26, 22) gives (173, 17).
    static juce::Point<int> centreOf (juce::Component& c) { return c.getBounds().getCentre(); }

    std::unique_ptr<nq::services::TrackService> tracks;
    std::unique_ptr<nq::services::ClipService> clips;
    std::vector<std::unique_ptr<FolderHeader>> headers;
    std::vector<std::unique_ptr<FolderLane>> lanes;
    int clipFiles = 0;
};

TEST_F (FolderRowTest, TheCollapseButtonShowsTheStateAndCountsTheTracksInside)
{
    struct Case
    {
        int children;
        bool collapsed;
        nq::ui::Icon icon;
        juce::String tooltip;
    };

    // The count appears only while the folder is collapsed and its tracks are out of sight, with
    // the singular for exactly one.
    const Case cases[] = {
        { 3, true, nq::ui::Icon::collapsed, "Expand folder (3 tracks)" },
        { 1, true, nq::ui::Icon::collapsed, "Expand folder (1 track)" },
        { 0, true, nq::ui::Icon::collapsed, "Expand folder (0 tracks)" },
        { 3, false, nq::ui::Icon::expanded, "Collapse folder" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tooltip);
        auto& folder = folderWith ("F", c.children);
        tracks->setFolderCollapsed (folder, c.collapsed);
        auto& header = makeHeader (folder);
        auto& button = collapseButtonOf (header);
        EXPECT_EQ (button.getIcon(), c.icon);
        EXPECT_EQ (button.getTooltip(), c.tooltip);

        const auto before = undoNames();
        button.triggerClick();
        // triggerClick posts a message instead of acting at once, so the folder has not changed
        // until the queue is delivered.
        nq::test::deliverPendingMessages();
        EXPECT_EQ (tracks->getFolderInfo (folder).collapsed, !c.collapsed);
        EXPECT_EQ (undoNames(), before) << "collapsing is no undo step";

        // The button's icon follows the model through refresh; the check after it expects the
        // opposite of the state the case began with.
        header.refresh();
        EXPECT_EQ (button.getIcon(), c.collapsed ? nq::ui::Icon::expanded : nq::ui::Icon::collapsed);
    }

    // A nested folder counts as one of its parent's tracks.
    auto& outer = folderWith ("Outer", 1);
    auto& inner = folderWith ("Inner", 2);
    // Outer now holds one track and one folder, which makes 2. Counting the tracks inside Inner as
    // well would give 3.
    ASSERT_TRUE (tracks->moveIntoFolder (inner, &outer));
    tracks->setFolderCollapsed (outer, true);
    EXPECT_EQ (collapseButtonOf (makeHeader (outer)).getTooltip(), "Expand folder (2 tracks)");
}

TEST_F (FolderRowTest, ADoubleClickOnTheBackgroundCollapsesAndOnTheNameRenames)
{
    auto& folder = folderWith ("Drums", 2);
    auto& header = makeHeader (folder);
    PeerWindow window (header);

    // The point (6, 17) is header background: the collapse button starts at x 8. The other tests
    // use the same spot.
    window.doubleClick ({ 6, 17 });
    EXPECT_TRUE (tracks->getFolderInfo (folder).collapsed);
    header.refresh();
    window.doubleClick ({ 54, 4 }); // on the folder symbol, outside every control
    EXPECT_FALSE (tracks->getFolderInfo (folder).collapsed);

    auto& label = labelOf (header);
    // A single click must not open the editor. The double click that does open it must not reach
    // the header too, or the folder would collapse, as the check after it shows.
    window.click (centreOf (label));
    EXPECT_EQ (label.getCurrentTextEditor(), nullptr);
    window.doubleClick (centreOf (label));
    EXPECT_FALSE (tracks->getFolderInfo (folder).collapsed);

    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText ("Percussion");
    // False keeps the typed text, so closing the editor commits the new name. True would throw it
    // away.
    label.hideEditor (false);
    EXPECT_EQ (tracks->getFolderInfo (folder).name, "Percussion");
    EXPECT_EQ (undoNames().strings.getLast(), "Rename folder");
}

TEST_F (FolderRowTest, MuteAndSoloActOnTheWholeFolderAsNamedSteps)
{
    auto& folder = folderWith ("Band", 2);
    auto& header = makeHeader (folder);
    PeerWindow window (header);

    window.click (centreOf (textButton (header, "M")));
    EXPECT_TRUE (tracks->getFolderInfo (folder).muted);
    EXPECT_EQ (undoNames().strings.getLast(), "Mute folder");

    window.click (centreOf (textButton (header, "S")));
    EXPECT_TRUE (tracks->getFolderInfo (folder).solo);
    EXPECT_EQ (undoNames().strings.getLast(), "Solo folder");

    EXPECT_EQ (textButton (header, "M").getTooltip(), "Mute all tracks in the folder");
    EXPECT_EQ (textButton (header, "S").getTooltip(), "Solo all tracks in the folder");

    // The header shows the state it reads back.
    projectService->undo();
    // Each click was one step: the first undo took back the solo, this one takes back the mute.
    projectService->undo();
    header.refresh();
    EXPECT_FALSE (textButton (header, "M").getToggleState());
    EXPECT_FALSE (textButton (header, "S").getToggleState());
}

TEST_F (FolderRowTest, OnlyARightPressOnTheNameOrBackgroundOpensTheMenuWhoseColoursTickNothing)
{
    auto& folder = folderWith ("Band", 1);
    const auto& palette = nq::services::trackPalette();
    // The folder gets a palette colour on purpose, so that a menu that ticked the current colour
    // would be caught below.
    tracks->setFolderColour (folder, palette[2]);
    auto& header = makeHeader (folder);
    PeerWindow window (header);
    MenuRecorder menus;

    struct Case
    {
        const char* what;
        juce::Point<int> at;
        bool opens;
    };

    const Case cases[] = {
        { "collapse button", centreOf (collapseButtonOf (header)), false },
        { "M", centreOf (textButton (header, "M")), false },
        { "S", centreOf (textButton (header, "S")), false },
        { "name", centreOf (labelOf (header)), true },
        { "background", { 6, 17 }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Cleared for each case, so the count is the menus this press opened. The last case has to
        // be one that opens the menu, because the checks after the loop read the entry it leaves
        // behind.
        menus.menus.clear();
        window.press (c.at, true);
        // The button is let go over the background in every case, so what decides is the place of
        // the press and not that of the release.
        window.releaseAt ({ 6, 17 });
        ASSERT_EQ (menus.menus.size(), c.opens ? 1u : 0u);
    }

    const auto& items = menus.menus[0];
    EXPECT_EQ (nq::test::textsOf (items),
               juce::StringArray ({ "Rename", "Color", "Collapse", "---", "Move up", "Move down", "---",
                                    "Dissolve folder (tracks stay)", "Delete folder with all tracks" }));

    for (const auto& item : items)
        EXPECT_TRUE (item.enabled) << item.text;

    const auto& colours = nq::test::findEntry (items, "Color")->subMenu;
    ASSERT_EQ (colours.size(), 16u);

    for (const auto& colour : colours)
        EXPECT_FALSE (colour.ticked) << colour.text;

    // Colour entries have the id 100 plus their palette index, while the text counts from 1: index
    // 2 is "Color 3" with id 102. The next test picks palette[7] through id 107.
    EXPECT_EQ (colours[2].text, "Color 3");
    EXPECT_EQ (colours[2].id, 102);

    // A collapsed folder offers to expand instead.
    tracks->setFolderCollapsed (folder, true);
    header.refresh();
    window.press ({ 6, 17 }, true);
    window.releaseAt ({ 6, 17 });
    // Index 2 is the place where the open folder had "Collapse".
    EXPECT_EQ (menus.menus.back()[2].text, "Expand");
}

TEST_F (FolderRowTest, EachMenuItemIsOneNamedStepAndRemovingTheFolderRemovesItsHeaderOnTheWay)
{
    auto& first = folderWith ("First", 1);
    auto& band = folderWith ("Band", 2);
    auto& header = makeHeader (band);
    MenuRecorder menus;
    juce::StringArray errors;
    header.onError = [&] (const juce::String& message) { errors.add (message); };
    const auto& palette = nq::services::trackPalette();

    PeerWindow window (header);
    auto choose = [&] (int id)
    {
        // The answer has to be set before the press, as the press is what brings up the menu.
        menus.answerNext (id);
        window.press ({ 6, 17 }, true);
        window.releaseAt ({ 6, 17 });
    };

    struct Case
    {
        int id;
        juce::StringArray steps;
        std::function<void()> check;
    };

    // The cases build on each other and must stay in this order. The second 107 needs the colour
    // set by the first, the two 2s fold and unfold, and 4 moves the folder back below First after
    // 3 put it on top. Rename comes last because it leaves an editor open; it adds no step until
    // the text is committed.
    const Case cases[] = {
        { 107, { "Folder color" }, [&] { EXPECT_EQ (tracks->getFolderInfo (band).colour, palette[7]); } },
        { 107, {}, [] {} }, // the same colour again: nothing to undo
        { 2, {}, [&] { EXPECT_TRUE (tracks->getFolderInfo (band).collapsed); } },
        { 2, {}, [&] { EXPECT_FALSE (tracks->getFolderInfo (band).collapsed); } },
        { 3, { "Move track" }, [&] { EXPECT_EQ (tracks->getTrackList()[0].folder, &band); } },
        { 4, { "Move track" }, [&] { EXPECT_EQ (tracks->getTrackList()[0].folder, &first); } },
        { 1, {}, [&] { EXPECT_NE (labelOf (header).getCurrentTextEditor(), nullptr); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        header.refresh();
        const auto before = undoNames().size();
        choose (c.id);
        auto after = undoNames();
        // Names are listed oldest first, so cutting off as many as there were before leaves just
        // the steps this choice added. An empty list means it was not undoable or changed nothing.
        after.removeRange (0, before);
        EXPECT_EQ (after, c.steps);
        c.check();
    }

    // True discards the editor's content, so the rename left open by the last case adds no undo
    // step.
    labelOf (header).hideEditor (true);

    nq::test::HeaderRowRebuilder rebuilder;
    // Acts as the owner of the row would: when a folder disappears, its header goes too.
    // Dissolving Band leaves one folder, so the header whose menu was used is destroyed as a
    // result of its own command and must not touch itself afterwards.
    rebuilder.rebuild = [&]
    {
        if (tracks->getFolders().size() < 2)
            headers.clear();
    };
    tracks->addListener (rebuilder);

    // Dissolving: the tracks stay, in the folder's place.
    const int tracksBefore = tracks->getAudioTracks().size();
    // From here on the reference called header is dangling, and choose must not be called again.
    choose (5);

    // Has to happen before the next part. Deleting First leaves no folders, and the rebuilder
    // would clear the new header as well, while its window still uses it.
    tracks->removeListener (rebuilder);
    EXPECT_TRUE (headers.empty());
    EXPECT_EQ (tracks->getFolders(), juce::Array<nq::te::FolderTrack*> ({ &first }));
    EXPECT_EQ (tracks->getAudioTracks().size(), tracksBefore);
    EXPECT_EQ (undoNames().strings.getLast(), "Dissolve folder");

    // Deleting with the contents takes the tracks along.
    auto& other = makeHeader (first);
    menus.answerNext (6);
    PeerWindow otherWindow (other);
    otherWindow.press ({ 6, 17 }, true);
    otherWindow.releaseAt ({ 6, 17 });
    EXPECT_TRUE (tracks->getFolders().isEmpty());
    // First had one track and Band two. Dissolving kept all three; deleting First with its
    // contents leaves two.
    EXPECT_EQ (tracks->getAudioTracks().size(), tracksBefore - 1);
    EXPECT_EQ (undoNames().strings.getLast(), "Delete folder with contents");
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("|");
}

TEST_F (FolderRowTest, ADragOfMoreThanFivePixelsOnTheNameOrBackgroundMovesTheRow)
{
    auto& folder = folderWith ("Band", 1);
    auto& header = makeHeader (folder);
    PeerWindow window (header);
    std::vector<int> hovers, drops;
    header.onReorderHover = [&] (int y) { hovers.push_back (y); };
    header.onReorderDrop = [&] (int y) { drops.push_back (y); };

    struct Case
    {
        const char* what;
        juce::Point<int> from;
        int dy;
        bool moves;
    };

    // The limit is strict: 5 px is still a click, 6 px is a drag, upwards as well as downwards.
    // From a button even 20 px move nothing.
    const Case cases[] = {
        { "name, 5 px", centreOf (labelOf (header)), 5, false },
        { "name, 6 px", centreOf (labelOf (header)), 6, true },
        { "background, 6 px", { 6, 17 }, -6, true },
        { "mute button", centreOf (textButton (header, "M")), 20, false },
        { "collapse button", centreOf (collapseButtonOf (header)), 20, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        hovers.clear();
        drops.clear();
        const auto to = c.from + juce::Point<int> (0, c.dy);
        window.press (c.from);
        window.dragTo (to);

        if (c.moves)
        {
            // The second step shows that a drag goes on once it has begun. In the background case
            // it ends at -6 + 10 = 4 px from the start, below the limit, and still has to drop
            // there.
            window.dragTo (to + juce::Point<int> (0, 10));
            window.releaseAt (to + juce::Point<int> (0, 10));
            // Positions are reported in screen coordinates. Each move gives one hover; the release
            // adds a single drop and no further hover.
            EXPECT_EQ (hovers, (std::vector<int> { window.toScreen (to).y, window.toScreen (to).y + 10 }));
            EXPECT_EQ (drops, (std::vector<int> { window.toScreen (to).y + 10 }));
        }
        else
        {
            window.releaseAt (to);
            EXPECT_TRUE (hovers.empty());
            EXPECT_TRUE (drops.empty());
        }
    }
}

TEST_F (FolderRowTest, LaysOutAndPaintsTheHeader)
{
    auto& folder = folderWith ("Band", 1);
    const auto colour = nq::services::trackPalette()[6];
    tracks->setFolderColour (folder, colour);
    auto& header = makeHeader (folder, 220, 34);

    // From the right: a 4 px margin, S, a 4 px gap, then M, and the label takes what is left
    // between x 56 and 160.
    EXPECT_EQ (collapseButtonOf (header).getBounds(), juce::Rectangle<int> (8, 4, 22, 26));
    EXPECT_EQ (labelOf (header).getBounds(), juce::Rectangle<int> (56, 4, 104, 26));
    EXPECT_EQ (textButton (header, "M").getBounds(), juce::Rectangle<int> (160, 6, 26, 22));
    EXPECT_EQ (textButton (header, "S").getBounds(), juce::Rectangle<int> (190, 6, 26, 22));
    EXPECT_TRUE (labelOf (header).getFont().isBold());

    // Narrow: the label is squeezed to nothing first.
    header.setSize (100, 34);
    // At 100 px wide S ends at 96. With the buttons at their full size M would start at 40, left
    // of the label's start at 56, so the label's width has to stop at 0 instead of going negative.
    EXPECT_EQ (labelOf (header).getWidth(), 0);
    EXPECT_EQ (textButton (header, "S").getRight(), 96);

    header.setSize (220, 34);
    const auto image = nq::test::paintComponent (header);
    // The stripe in the folder's colour is over by x 5. Row 3 is above the button and the label,
    // which begin at y 4, and row 33 is the header's last, where the border runs.
    EXPECT_EQ (image.getPixelAt (2, 3), colour);
    EXPECT_EQ (image.getPixelAt (5, 3), theme::backgroundElevated);
    EXPECT_EQ (image.getPixelAt (120, 33), theme::borderSubtle);

    // Looks at the 18 x 18 square from (34, 8). The first count takes in blended edge pixels, the
    // second just those in the exact colour, so it needs only to be above zero. The pixels at x 33
    // and 52 show that the symbol stays inside the square.
    int drawn = 0, inColour = 0;

    for (int y = 8; y < 26; ++y)
        for (int x = 34; x < 52; ++x)
        {
            drawn += image.getPixelAt (x, y) != theme::backgroundElevated ? 1 : 0;
            inColour += image.getPixelAt (x, y) == colour ? 1 : 0;
        }

    EXPECT_GT (drawn, 30) << "the folder symbol";
    EXPECT_GT (inColour, 0) << "in the folder's colour";
    EXPECT_EQ (image.getPixelAt (33, 17), theme::backgroundElevated);
    EXPECT_EQ (image.getPixelAt (52, 17), theme::backgroundElevated);
}

TEST_F (FolderRowTest, TheLaneSummarisesTheClipsOfEveryTrackInside)
{
    auto& outer = folderWith ("Band", 1);
    auto& inner = folderWith ("Horns", 1);
    ASSERT_TRUE (tracks->moveIntoFolder (inner, &outer));
    auto& outside = **tracks->createAudioTrack ("Outside", 2);
    auto& drums = *tracks->getTracksInFolder (outer)[0];
    auto& horns = *tracks->getTracksInFolder (inner)[0];

    addClip (drums, 1.0, 2.0);
    addClip (horns, 4.0, 0.5);
    addClip (outside, 0.0, 8.0);

    lanes.push_back (std::make_unique<FolderLane> (*tracks, outer));
    auto& lane = *lanes.back();
    lane.setSize (400, 40);

    // Segments hold seconds, not pixels, so neither the lane's size nor its mapping matters here.
    // An end is start plus length, 1.0 + 2.0 = 3.0, and the colour is that of the clip's track.
    // The nested folder's clip counts too.
    const auto& segments = lane.getSegments();
    ASSERT_EQ (segments.size(), 2u) << "the track outside the folder is left out";
    EXPECT_DOUBLE_EQ (segments[0].start, 1.0);
    EXPECT_DOUBLE_EQ (segments[0].end, 3.0);
    EXPECT_EQ (segments[0].colour, tracks->getTrackInfo (drums).colour);
    EXPECT_DOUBLE_EQ (segments[1].start, 4.0);
    EXPECT_NEAR (segments[1].end, 4.5, 1.0e-6);
    EXPECT_EQ (segments[1].colour, tracks->getTrackInfo (horns).colour);

    // A new clip shows after a refresh.
    addClip (drums, 6.0, 1.0);
    // Still two: the lane keeps the segments it read last and takes in the new clip with refresh.
    EXPECT_EQ (lane.getSegments().size(), 2u);
    lane.refresh();
    EXPECT_EQ (lane.getSegments().size(), 3u);

    // The lane takes no clicks: presses reach what lies behind it.
    juce::Component behind;
    behind.setSize (400, 40);
    // getComponentAt finds nothing in an invisible component, and one that was never shown starts
    // out invisible.
    behind.setVisible (true);
    behind.addAndMakeVisible (lane);
    EXPECT_EQ (behind.getComponentAt (100, 20), &behind);
    // The lane belongs to lanes and outlives this local parent, so it is detached first.
    behind.removeChildComponent (&lane);
}

TEST_F (FolderRowTest, TheLaneDrawsVisibleBarsAtLeastOnePixelWide)
{
    auto& folder = folderWith ("Band", 1);
    auto& track = *tracks->getTracksInFolder (folder)[0];
    const auto colour = tracks->getTrackInfo (track).colour;
    // The expected bar is the track's colour at 45 % over the panel, so a bar pixel depends on
    // both.
    const auto bar = theme::backgroundPanel.overlaidWith (colour.withAlpha (0.45f));

    // At 40 px a second from 2 s: 3 s to 4 s is x 40 to 80.
    addClip (track, 0.5, 1.0); // ends left of the view
    addClip (track, 3.0, 1.0);
    addClip (track, 6.0, 0.01); // shorter than a pixel
    addClip (track, 20.0, 1.0); // starts right of the lane

    lanes.push_back (std::make_unique<FolderLane> (*tracks, folder));
    auto& lane = *lanes.back();
    lane.setSize (300, 40);
    // x = (time - 2) * 40. The first clip lies at -60 to -20, the fourth starts at 720 in a lane
    // 300 px wide, and the one at 6.0 is 0.4 px long at x 160, which the minimum widens to one
    // pixel.
    nq::ui::TimeMapping mapping;
    mapping.pixelsPerSecond = 40.0;
    mapping.startSeconds = 2.0;
    lane.setMapping (mapping);

    const auto image = nq::test::paintComponent (lane);
    // Bars cover y 6 to 33, 6 px in from the top and bottom of a 40 px lane. The right end is
    // exclusive: 79 is bar, 80 is panel.
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (40, 6), bar));
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (79, 33), bar));
    EXPECT_EQ (image.getPixelAt (80, 20), theme::backgroundPanel);
    EXPECT_EQ (image.getPixelAt (39, 20), theme::backgroundPanel);
    EXPECT_EQ (image.getPixelAt (40, 5), theme::backgroundPanel);
    EXPECT_EQ (image.getPixelAt (40, 34), theme::backgroundPanel);
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (160, 20), bar)) << "the short clip";
    EXPECT_EQ (image.getPixelAt (161, 20), theme::backgroundPanel);
    // The minimum width must not leave a sliver at the edge for a clip that lies wholly outside;
    // the next line checks the same on the right.
    EXPECT_EQ (image.getPixelAt (0, 20), theme::backgroundPanel) << "the clip before the view";
    EXPECT_EQ (image.getPixelAt (299, 20), theme::backgroundPanel);
    EXPECT_EQ (image.getPixelAt (150, 39), theme::borderSubtle);
}

TEST_F (FolderRowTest, SnapshotsOfTheFolderRowOpenAndCollapsed)
{
    auto& folder = folderWith ("Band", 3);
    tracks->setFolderColour (folder, nq::services::trackPalette()[1]);
    const auto inside = tracks->getTracksInFolder (folder);
    addClip (*inside[0], 0.5, 4.0);
    addClip (*inside[1], 2.0, 3.0);
    addClip (*inside[2], 6.0, 2.5);
    // A very short clip at 7.0 s, inside the time of the one from 6.0 to 8.5 on another track, so
    // that the picture shows overlapping bars.
    addClip (*inside[0], 7.0, 0.01);

    auto& header = makeHeader (folder, 220, 34);
    lanes.push_back (std::make_unique<FolderLane> (*tracks, folder));
    auto& lane = *lanes.back();
    lane.setSize (400, 34);

    // Two rows of 34 px: the header takes the first 220 px, the lane the other 400. The open state
    // is above, the collapsed one below.
    auto sheet = nq::test::makeBackdrop (620, 68, theme::backgroundBase);
    {
        juce::Graphics g (sheet);
        g.drawImageAt (nq::test::paintComponent (header), 0, 0);
        g.drawImageAt (nq::test::paintComponent (lane), 220, 0);
        tracks->setFolderCollapsed (folder, true);
        // Without this the second row would show the open header again, as the change was made
        // through the service.
        header.refresh();
        g.drawImageAt (nq::test::paintComponent (header), 0, 34);
        g.drawImageAt (nq::test::paintComponent (lane), 220, 34);
    }

    EXPECT_EQ (collapseButtonOf (header).getIcon(), nq::ui::Icon::collapsed);
    EXPECT_TRUE (nq::test::saveSnapshot (sheet.rescaled (1240, 136), "FolderRow_open_and_collapsed"));
    const auto open = sheet.getClippedImage ({ 0, 0, 620, 34 }), collapsed = sheet.getClippedImage ({ 0, 34, 620, 34 });
    auto& button = collapseButtonOf (header);
    // The button's area is converted to header coordinates. These fit both strips, because the
    // header is drawn at x 0 in each of them.
    EXPECT_GT (nq::test::countChangedPixels (open, collapsed, header.getLocalArea (&button, button.getLocalBounds())),
               5)
        << "the button shows the row's state";
    EXPECT_GT (nq::test::inkShare (open, { 220, 0, 400, 34 }), 0.05) << "the lane sums up the clips inside";
}
} // namespace
