/*
 * Drives a whole window with synthetic clicks and key presses and checks which commands act. The
 * fixture adds one track and waits until the arrange view has a row for it, so that the tests have
 * a lane and a header to click. Keys enter at the window's peer through press(), so keyboard focus
 * decides who sees them first; direct calls on the content skip that route. Button clicks are
 * posted, so pending messages are delivered after an input before its effect is checked.
 */
#include "DialogAlerts.h"
#include "MapsTestSupport.h"
#include "WindowFixture.h"
#include "ArrangeViewProbe.h"

#include "nq/services/tracks/TrackService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/te/model/Edit.h"
#include "nq/test/KeyboardFocus.h"
#include "nq/test/WaitUntil.h"
#include "nq/ui/lanes/TrackHeader.h"
#include "nq/ui/lanes/TrackLane.h"

namespace
{
using nq::ui::Command;

/** Command keys pressed through the window's peer, the way the desktop delivers them, after the
    user clicked somewhere in the window. */
class WindowKeysTest : public nq::test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A skip or fatal failure only leaves the function it happens in, so the base SetUp
        // returns here either way. Without this check the track would be added to a fixture that
        // is not fully set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE (all().tracks.createAudioTrack ("Guitar", 2));
        // The view catches up with the model through messages. A new probe on each poll reads the
        // rows as they are then, not as they were at the first look.
        ASSERT_TRUE (nq::test::waitUntil (
            [this] { return nq::ui::ArrangeViewProbe (content().getArrangeView()).getTrackRows().size() == 1; }));
        nq::test::deliverPendingMessages();
    }

    void TearDown() override
    {
        // A test that stopped halfway may leave playback running, so it ends before the base class
        // takes the services down.
        if (!IsSkipped())
            all().transport.stop();
        WindowTest::TearDown();
    }

    // Asks the live bindings instead of naming a key, so the tests follow a changed default. Where
    // a command has several keys, the first one is used.
    juce::KeyPress keyOf (Command command) { return content().getKeyBindings().keysFor (command).getFirst(); }

    void press (const juce::KeyPress& key)
    {
        auto* peer = window->getPeer();
        // A fatal assertion in a helper ends only the helper: without a peer no key is sent, but
        // the calling test carries on.
        ASSERT_NE (peer, nullptr);
        peer->handleKeyPress (key);
        nq::test::deliverPendingMessages(); // the posted button clicks
    }

    void clickOn (juce::Component& target)
    {
        nq::test::PeerMouse mouse (target);
        mouse.click (target.getLocalBounds().getCentre());
        nq::test::deliverPendingMessages();
    }
};

TEST_F (WindowKeysTest, SpaceHomeAndUndoActWhereverTheUserClicked)
{
    auto& c = content();
    auto& transport = all().transport;
    // Found again for every click: adding a track and undoing it rebuild the rows.
    const std::pair<const char*, std::function<juce::Component&()>> places[] = {
        { "tool button", [&]() -> juce::Component& { return c.getToolbar().rangeToolButton; } },
        { "grid box", [&]() -> juce::Component& { return c.getToolbar().gridBox; } },
        { "lane",
          [&]() -> juce::Component&
          { return *nq::ui::ArrangeViewProbe (c.getArrangeView()).getTrackRows().front().lane; } },
        { "track header",
          [&]() -> juce::Component&
          { return *nq::ui::ArrangeViewProbe (c.getArrangeView()).getTrackRows().front().header; } },
    };
    // Each pass leaves things as it found them: playback is toggled twice and the added track is
    // undone. So all four places are tried from the same state, and a failure in one does not come
    // from the one before.
    for (const auto& [name, place] : places)
    {
        SCOPED_TRACE (name);
        clickOn (place());
        // A click can open a popup menu, as on a box with choices, and an open menu would take the
        // keys meant for the window.
        juce::PopupMenu::dismissAllActiveMenus();
        nq::test::deliverPendingMessages();

        // Moves away from zero first, otherwise the jump to the start would pass without doing
        // anything.
        transport.setPositionSeconds (5.0);
        press (keyOf (Command::returnToStart));
        EXPECT_EQ (transport.getPositionSeconds(), 0.0);

        const bool wasPlaying = transport.isPlaying();
        const juce::KeyPress space (juce::KeyPress::spaceKey, 0, ' ');
        press (space);
        EXPECT_NE (transport.isPlaying(), wasPlaying);
        press (space);
        EXPECT_EQ (transport.isPlaying(), wasPlaying);

        ASSERT_TRUE (all().tracks.createAudioTrack ("Extra", 1));
        // Counted after the track was added: with the fixture's one track that makes 2, and the
        // undo must bring it back to 1.
        const auto before = all().tracks.getAudioTracks().size();
        press (keyOf (Command::undo));
        EXPECT_EQ (all().tracks.getAudioTracks().size(), before - 1);
    }
}

TEST_F (WindowKeysTest, SpaceTypesIntoAnOpenTempoEditorAndAKeyOfNoCommandTravelsOn)
{
    auto& tempo = content().getTransportBar().tempoLabel;
    tempo.showEditor();
    auto* editor = tempo.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // The key is given to the peer, not to the editor, so it reaches the editor only if that has
    // the focus.
    ASSERT_TRUE (nq::test::takeKeyboardFocus (*editor));
    // The caret goes behind the text so that the space is appended, turning "12" into "12 ". The
    // false keeps setText from sending a change message.
    editor->setText ("12", false);
    editor->moveCaretToEnd();
    const bool wasPlaying = all().transport.isPlaying();
    press (juce::KeyPress (juce::KeyPress::spaceKey, 0, ' ')); // as the desktop sends it, with its character
    EXPECT_EQ (editor->getText(), "12 ");
    EXPECT_EQ (all().transport.isPlaying(), wasPlaying);
    // True discards what was typed, so "12 " never becomes the tempo.
    tempo.hideEditor (true);

    // The return value matters here: false tells JUCE that the key was not used, and it may go on
    // to other components.
    EXPECT_FALSE (content().keyPressed (
        juce::KeyPress ('q', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 0)));
    // This test adds no marker to jump to, yet the key still counts as used.
    EXPECT_TRUE (content().keyPressed (keyOf (Command::nextMarker)))
        << "a command key answers true even with nothing done";
}

TEST_F (WindowKeysTest, CommandsThatClickADisabledButtonDoNothing)
{
    projectService->closeProject();
    nq::test::deliverPendingMessages();
    ASSERT_FALSE (content().getToolbar().saveButton.isEnabled());
    // Both commands end in a button click, and a disabled button ignores it. The messages are
    // delivered before the check so that an alert from a posted click would have had its chance to
    // appear.
    content().performCommand (Command::save);
    content().performCommand (Command::undo);
    nq::test::deliverPendingMessages();
    EXPECT_TRUE (nq::test::alertsTitled ("Error").isEmpty()) << "no save was tried";

    // The menu's Save is no button: without a project it says so.
    content().menuItemSelected (3, 0);
    EXPECT_TRUE (nq::test::waitUntil ([] { return !nq::test::alertsTitled ("Error").isEmpty(); }));
    EXPECT_EQ (nq::test::alertText (*nq::test::alertsTitled ("Error").getFirst()), "No project is open.");
    nq::test::dismissAlerts ("Error");
}

TEST_F (WindowKeysTest, ToolTipsFollowTheKeysAndKeepTheirBaseText)
{
    auto& save = content().getToolbar().saveButton;
    // The tooltip is read straight after each change with no messages delivered in between, so it
    // has to be updated within setKeys and resetAll. An empty key list removes the brackets as
    // well, and the reset shows that the base text was not lost on the way.
    EXPECT_EQ (save.getTooltip(), "Save project (Ctrl+S)");
    content().getKeyBindings().setKeys (Command::save, { juce::KeyPress (juce::KeyPress::F12Key) });
    EXPECT_EQ (save.getTooltip(), "Save project (F12)");
    content().getKeyBindings().setKeys (Command::save, {});
    EXPECT_EQ (save.getTooltip(), "Save project");
    content().getKeyBindings().resetAll();
    EXPECT_EQ (save.getTooltip(), "Save project (Ctrl+S)");
}
} // namespace
