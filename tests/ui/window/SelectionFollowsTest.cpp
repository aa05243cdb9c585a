/*
 * Checks that other views follow the selection: a track just added becomes selected and is shown
 * in the inspector, and a clicked MIDI clip is shown in the list editor. The fixture creates
 * tracks through the services, finds rows and clip views through a probe and clicks them through
 * the window's peer, so the path from mouse event to view is covered. Pending messages are
 * delivered after a track is made and after a click, because the views catch up through the
 * message loop.
 */
#include "ArrangeViewFixture.h"
#include "InspectorProbe.h"
#include "WindowFixture.h"

#include "nq/services/midi/ExternalMidiService.h"
#include "nq/services/midi/MidiClipService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/ui/editors/ListEditor.h"
#include "nq/ui/lanes/ClipView.h"
#include "nq/ui/window/MenuSeam.h"
#include "nq/ui/window/ProjectComponent.h"
#include "nq/ui/window/ProjectToolbar.h"

namespace
{
/** The main window, clicked through its peer as a user clicks. */
class SelectionFollowsTest : public nq::test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // Clicks are aimed at laid-out bounds, so the window gets its size before any of them.
        layOut (1280, 720);
        mouse = std::make_unique<nq::test::ArrangePeerMouse> (*window);
    }

    nq::ui::ArrangeViewProbe probe() { return nq::ui::ArrangeViewProbe (content().getArrangeView()); }
    nq::services::TrackService& tracks() { return content().getServices().trackService; }

    nq::te::AudioTrack& midiTrack (const juce::String& name)
    {
        auto created = content().getServices().externalMidiService.createMidiTrack (name);
        EXPECT_TRUE (created) << nq::test::messageOf (created);
        // Without this the new track's row may not exist yet when a test looks for it.
        nq::test::deliverPendingMessages();
        return **created;
    }

    void click (juce::Component& target, juce::Point<int> at)
    {
        // The mouse works in the window's coordinates, so a point in a nested component is
        // converted first.
        const auto inWindow = window->getLocalPoint (&target, at);
        mouse->press (inWindow);
        mouse->release (inWindow);
        nq::test::deliverPendingMessages();
    }

    /** A press on an empty stretch of the track's lane, which selects the track. */
    void clickLaneOf (nq::te::AudioTrack& track)
    {
        // Aims 10 pixels from the lane's right end, at half its height. The return leaves the loop
        // straight after the click, so rows that change because of it are not walked any further.
        for (const auto& row : probe().getTrackRows())
            if (row.track == &track)
                return click (*row.lane, { row.lane->getWidth() - 10, row.lane->getHeight() / 2 });
        ADD_FAILURE() << "no row";
    }

    void clickClip (const juce::String& clipId)
    {
        // Searches the lanes' children for the view whose clip has this id; finding none fails the
        // test instead of passing for a click without effect.
        for (const auto& row : probe().getTrackRows())
            for (auto* child : row.lane->getChildren())
                if (auto* view = dynamic_cast<nq::ui::ClipView*> (child);
                    view != nullptr && view->getClipInfo().id == clipId)
                    return click (*view, view->getLocalBounds().getCentre());
        ADD_FAILURE() << "no clip view";
    }

    std::unique_ptr<nq::test::ArrangePeerMouse> mouse;
};

TEST_F (SelectionFollowsTest, ANewTrackIsSelectedAndTheInspectorShowsIt)
{
    // These two tracks explain the numbers expected below: the audio track becomes the third and
    // the MIDI track the fourth. The rows build on each other, so their order matters.
    auto& drums = midiTrack ("Drums");
    midiTrack ("Bass");

    struct Row
    {
        const char* name;
        std::function<void()> add;
        const char* expected; // the new track's name
    };
    const Row rows[] {
        { "the tool bar's Audio menu, stereo",
          [&]
          {
              // The handler only has to last for this lambda, because click delivers the messages
              // that open the menu.
              const nq::ui::ScopedMenuHandler handler (
                  [] (juce::PopupMenu, const juce::PopupMenu::Options&, nq::ui::MenuReply reply) { reply (2); });
              auto& button = content().getToolbar().addAudioButton;
              click (button, button.getLocalBounds().getCentre());
          },
          "Audio 3" },
        { "the Track menu's MIDI track", [&] { content().menuItemSelected (36, 0); }, "MIDI 4" },
        { "the Track menu's Duplicate", [&] { content().menuItemSelected (25, 0); }, "Drums copy" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Going back to Drums before each row proves that the new selection comes from the added
        // track, and gives Duplicate its source.
        clickLaneOf (drums);
        ASSERT_EQ (content().getArrangeView().getSelectedTrack(), &drums);
        ASSERT_EQ (nq::ui::InspectorProbe (content().getInspector()).getNameLabel().getText(), "Drums");

        row.add();
        nq::test::deliverPendingMessages();
        auto* selected = content().getArrangeView().getSelectedTrack();
        ASSERT_NE (selected, nullptr);
        EXPECT_EQ (selected->getName(), row.expected);
        EXPECT_EQ (nq::ui::InspectorProbe (content().getInspector()).getNameLabel().getText(), row.expected);
    }

    // an edit that adds no track leaves the selection where it is
    clickLaneOf (drums);
    tracks().setTrackName (drums, "Kit");
    nq::test::deliverPendingMessages();
    EXPECT_EQ (content().getArrangeView().getSelectedTrack(), &drums);
}

TEST_F (SelectionFollowsTest, TheListEditorShowsTheMidiClipClicked)
{
    auto& keys = midiTrack ("Keys");
    auto& clips = content().getServices().midiClipService;
    const auto first = clips.createEmptyClip (keys, 0.0, 2.0);
    // Starts at 4, clear of the first clip, which begins at 0 with a length of 2, so a click on
    // either centre meets one clip.
    const auto second = clips.createEmptyClip (keys, 4.0, 2.0);
    ASSERT_TRUE (first && second);
    nq::test::deliverPendingMessages();
    auto& list = content().getListEditor();
    ASSERT_EQ (list.getClipId(), "");

    // The later clip goes first, so a list that merely showed the first clip would fail.
    for (const auto& clip : { *second, *first })
    {
        clickClip (clip);
        ASSERT_EQ (probe().getSelectedClipIds(), juce::StringArray { clip });
        EXPECT_EQ (list.getClipId(), clip);
    }

    // both selected: the list stays on the one it shows
    probe().selectClip (*second, juce::ModifierKeys::ctrlModifier);
    ASSERT_EQ (probe().getSelectedClipIds().size(), 2);
    EXPECT_EQ (list.getClipId(), *first);
}
} // namespace
