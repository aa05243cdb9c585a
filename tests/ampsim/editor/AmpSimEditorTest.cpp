/*
 * Drives the amp simulator's editor through its public methods, its buttons and the handlers it
 * hangs on its children, then checks what is shown and what reaches the chain and the processor.
 * Each test builds its own rig and editor, so no selection or routing carries over. Some results
 * are there as soon as a call returns. Others are posted to the message loop, as button clicks and
 * rebuilt tiles are, and need a turn of the loop or a polling wait before they are checked. One
 * case runs this test program again as a child process, because it needs a display without OpenGL.
 */
#include "EditorTestSupport.h"

#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/chain/RoutingEdits.h"
#include "nq/ampsim/pedals/CustomPedalModule.h"
#include "nq/ampsim/schematic/CircuitBuilderView.h"
#include "nq/ampsim/schematic/CircuitView.h"
#include "nq/ampsim/ui3d/room/RoomPanel.h"
#include "nq/test/ChildProcess.h"
#include "nq/test/WaitUntil.h"
#include "nq/test/XDisplayAvailable.h"

#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace ampsimeditortest
{
using namespace nq::ampsim;
using editortest::EditorFixture;
using editortest::mouseAt;

// Runs the message loop for about a millisecond so that posted calls are delivered. JUCE's
// triggerClick() posts the click, so a check right after it would still see the old state.
void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (1); }

// Copies the ids in row order. The result does not follow later changes, so a test that waits for
// a new tile has to call this again on each poll.
juce::StringArray tileIds (nq::plugins::ui::ChainView& view)
{
    juce::StringArray ids;
    for (int i = 0; i < view.getNumTiles(); ++i)
        ids.add (view.getTileId (i));
    return ids;
}

/** Clicks the builder button of a device panel, as the panel's button does. */
void clickBuilderButton (nq::plugins::ui::PanelView& panel)
{
    // The cast gives null both for a missing control and for one that is not a button, so one
    // check covers both. A failed ASSERT leaves this helper but not the calling test, which goes
    // on to its own checks.
    auto* button = dynamic_cast<juce::Button*> (panel.findControl (openBuilderControlId));
    ASSERT_NE (button, nullptr);
    ASSERT_TRUE (button->onClick != nullptr) << "the editor wires the builder button";
    button->onClick();
}

// Call this once the state to be pictured is reached: it runs the loop itself, so calls still
// pending are delivered before the picture is taken.
void snapshot (AmpSimEditor& editor, const juce::String& name)
{
    // The row's tiles are rebuilt with their pictures at the next turn of the loop.
    for (int i = 0; i < 3; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    nq::test::saveSnapshot (editortest::paintImage (editor), name);
}

TEST (AmpSimEditor, ShowsTheRowAndThePanelOfTheSelectedDevice)
{
    EditorFixture f;
    auto& editor = *f.editor;
    auto& row = editor.getChainView();
    const auto shown = tileIds (row);
    for (const char* id : { "input", "gate", "amp", "cab", "output" })
        EXPECT_TRUE (shown.contains (id)) << id;
    ASSERT_NE (editor.getDetailView(), nullptr);
    // The amp is selected from the start, so its gain control tells whose panel is showing. The
    // same control has to be gone once the gate is selected.
    EXPECT_NE (editor.getDetailView()->findControl ("amp.gain"), nullptr);
    EXPECT_NE (editor.getFaceView(), nullptr);
    snapshot (editor, "editor-rig-level");

    // A press on a tile selects that device and its panel replaces the amp's.
    auto* gate = row.getTile ("gate");
    // The chain knows the new selection as soon as the press is handled, while the tile's
    // highlight follows later. That is why the id is compared directly and the highlight is waited
    // for.
    row.tileMouseDown (*gate, mouseAt (*gate, { 10.0f, 10.0f }));
    EXPECT_EQ (f.chain().getSelectedModuleId(), "gate");
    ASSERT_NE (editor.getDetailView(), nullptr);
    EXPECT_NE (editor.getDetailView()->findControl ("gate.threshold"), nullptr);
    EXPECT_EQ (editor.getDetailView()->findControl ("amp.gain"), nullptr);
    // The tile is looked up again on each poll because the row replaces its tiles when it
    // rebuilds. The pointer taken before the press may no longer be valid, and for a moment there
    // may be no such tile.
    EXPECT_TRUE (nq::test::waitUntil (
        [&] { return row.getTile ("gate") != nullptr && row.getTile ("gate")->getItem().selected; }));

    // A routing change shows in the row.
    f.chain().setStomps ({ "wah" });
    // The list given to setStomps() replaces the old one: "wah" comes in, and "gate", which is not
    // in it, drops out.
    EXPECT_TRUE (nq::test::waitUntil ([&] { return tileIds (row).contains ("wah"); }));
    EXPECT_FALSE (tileIds (row).contains ("gate"));

    // Closing leaves no callback into the window behind.
    f.editor.reset();
    // The chain outlives the editor, so a handler left in it would call into a destroyed window.
    // The selection made after these checks would run such a handler.
    EXPECT_EQ (f.chain().onSelectionChanged, nullptr);
    EXPECT_EQ (f.chain().onRoutingChanged, nullptr);
    f.chain().selectChainItem ("amp");
}

TEST (AmpSimEditor, SizesItsWindowFromTheLevelTheRecorderAndThePresentation)
{
    EditorFixture f;
    auto& editor = *f.editor;
    ASSERT_EQ (editor.maximumHeight(), 1073741823) << "no window, no limit";
    // Takes the content's height, counted as at least 60, off the editor's height. What remains is
    // the part around the content, so the expected sums hold whatever the selected panel's height:
    // 78 + 100 + 8 = 186 at the start.
    const auto fixed = [&] { return editor.getHeight() - std::max (60, editor.contentHeight (editor.getWidth())); };
    EXPECT_EQ (editor.getWidth(), 900);
    EXPECT_EQ (fixed(), 78 + 100 + 8) << "header and closed recorder, the row, a gap";
    EXPECT_EQ (editor.getChainView().getHeight(), 100 - 8);

    editor.getRecorder().setOpen (true);
    // Opening the recorder raises the first term from 78 to 196, 118 pixels more, and leaves the
    // row's 100 + 8 as they were.
    EXPECT_EQ (fixed(), 196 + 100 + 8);
    editor.getNodesButton().triggerClick();
    pump();
    EXPECT_TRUE (nq::test::waitUntil ([&] { return editor.isRoutingShown(); }));
    // The graph takes the row's place in the sum: 330 instead of 100, with the same gap of 8, so
    // 534 in all.
    EXPECT_EQ (fixed(), 196 + 330 + 8);
    EXPECT_EQ (editor.getRoutingView().getHeight(), 330 - 8);
    snapshot (editor, "editor-rig-level-nodes");

    editor.openDevice ("amp", false);
    // At the device level neither row nor graph is shown, so their height and the gap drop out and
    // just the 196 of header and open recorder stays.
    EXPECT_EQ (fixed(), 196);
    EXPECT_EQ (editor.getWidth(), 900);
    editor.openDevice ("amp", true);
    EXPECT_EQ (editor.getWidth(), 1180);
    // The circuit needs the wider window, and its content is a fixed 636 plus whatever the
    // device's panel asks for.
    EXPECT_EQ (editor.contentHeight (1180), 636 + editor.getDetailView()->getPreferredHeight());
}

TEST (AmpSimEditor, InsideAHostsWindowItLeavesRoomForTheFrameItCannotSee)
{
    EditorFixture f;
    auto& editor = *f.editor;
    editor.getRecorder().setOpen (true);
    editor.openDevice ("amp", true); // the tallest view
    // As a host embeds it: a window of its own without a title bar, inside the host's framed one.
    editor.addToDesktop (0);
    // The limit depends on the display the editor is on, so the display is looked up after the
    // editor has been put on the desktop and has screen bounds.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editor.getScreenBounds());
    ASSERT_NE (display, nullptr);
    const int usualFrame = 40 + 4; // a title bar and a bottom border
    // Both the limit and the height in use must leave 44 pixels free. On a display with 1000
    // usable pixels, neither may exceed 956.
    EXPECT_LE (editor.maximumHeight() + usualFrame, display->userArea.getHeight());
    EXPECT_LE (editor.getHeight() + usualFrame, display->userArea.getHeight());
    editor.removeFromDesktop();
}

TEST (AmpSimEditor, ABranchingRoutingOpensOnTheGraphWithTheRowDisabled)
{
    // The rig is built without an editor here, because the routing has to branch before the editor
    // is constructed: the test is about the view it opens with.
    editortest::PreparedRig rig;
    juce::String secondAmp;
    ASSERT_EQ (routingedits::addSecondAmp (rig.chain(), secondAmp), 0);
    // Set before the editor is constructed. Locals are destroyed in reverse order, so the editor
    // goes first, then the variable's old state returns, and the rig the editor refers to goes
    // last.
    editortest::ScopedEnvironment no3d ("NQ_UI3D", std::string ("0"));
    AmpSimEditor editor (rig.processor);
    EXPECT_TRUE (editor.isRoutingShown());
    EXPECT_TRUE (editor.getRoutingView().isVisible());
    EXPECT_FALSE (editor.getChainView().isVisible());
    EXPECT_FALSE (editor.getRowButton().isEnabled());
    EXPECT_EQ (editor.getRowButton().getTooltip(),
               "The signal path branches: use the graph (the row needs a simple chain)");
    EXPECT_TRUE (editor.getNodesButton().getToggleState());
    snapshot (editor, "editor-branching");

    rig.chain().resetRoutingToSimpleChain();
    // No wait is needed: the button is enabled by the time the reset returns.
    EXPECT_TRUE (editor.getRowButton().isEnabled());
    EXPECT_TRUE (editor.isRoutingShown()) << "the graph stays until the user picks the row";
}

TEST (AmpSimEditor, WithoutThreeDViewsNoThreeDButtonShows)
{
    EditorFixture f;
    EXPECT_FALSE (f.editor->getRoomButton().isVisible());
    EXPECT_FALSE (f.editor->get3dButton().isVisible());
    EXPECT_EQ (f.editor->getRoomPanel(), nullptr);
    EXPECT_FALSE (f.editor->isRoomShown());
    // A click sent to the hidden button must not create a room either. The pump delivers the
    // posted click, without which the next check would prove nothing.
    f.editor->getRoomButton().triggerClick();
    pump();
    EXPECT_EQ (f.editor->getRoomPanel(), nullptr);
}

// The room's view fails for real only where the X display offers no OpenGL: the case runs as a
// child under a server of its own without GLX, and its exit status is the verdict.
TEST (AmpSimEditor, AFailedRoomFallsBackToTheRowAndKeepsItsButton)
{
    ASSERT_TRUE (nq::test::xDisplayAvailable());
    editortest::ScopedEnvironment child ("BRASKO_EDITOR_CHILD", std::string ("1"));
    // Starts this same executable under xvfb-run, which picks a free display number and passes the
    // quoted options to the server. The child inherits the variable set above. The filter names
    // the one case to run, and the last flag is needed because gtest skips names that begin with
    // DISABLED_.
    const auto pid = nq::test::startChildProcess (
        { "xvfb-run", "-a", "-s", "-extension GLX -screen 0 1600x900x24",
          juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString(),
          "--gtest_filter=AmpSimEditorChild.DISABLED_AFailedRoomFallsBackToTheRowAndKeepsItsButton",
          "--gtest_also_run_disabled_tests" },
        false);
    ASSERT_GT (pid, 0);
    // A status of -1 does not count as a normal exit, so if the wait runs out before the child
    // ends, the verdict below fails as well.
    int status = -1;
    // With WNOHANG, waitpid() returns 0 while the child is running and its pid once it has ended.
    // The poll therefore never blocks, and it fills in the status on the turn that succeeds.
    EXPECT_TRUE (nq::test::waitUntil ([&] { return waitpid (pid, &status, WNOHANG) == pid; }));
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "the child's case failed (its output is above)";
}

TEST (AmpSimEditorChild, DISABLED_AFailedRoomFallsBackToTheRowAndKeepsItsButton)
{
    // Stops the case when someone runs the disabled tests directly: on a display with working
    // OpenGL the room would not fail and the waits below would run out.
    ASSERT_NE (std::getenv ("BRASKO_EDITOR_CHILD"), nullptr) << "a child case, started by the test after it";
    EditorFixture f ("1");
    auto& editor = *f.editor;
    // The room exists at first even though its view cannot work here; the failure shows later,
    // during the wait below. The checks up to there describe the editor while the room is up.
    ASSERT_NE (editor.getRoomPanel(), nullptr);
    EXPECT_TRUE (editor.inRoom());
    EXPECT_EQ (editor.getDetailView() != nullptr, true);
    EXPECT_EQ (editor.getFaceView(), nullptr) << "the room shows the device itself";
    EXPECT_EQ (editor.getOpenDeviceButton().getButtonText(), "Look inside");
    EXPECT_FALSE (editor.get3dButton().isVisible());
    // A zoom from the room centres on its middle, whatever the device.
    const auto room = editor.getRoomPanel()->getBounds();
    EXPECT_EQ (editor.moduleBoundsInSignalPath ("gate"), juce::Rectangle<int> (200, 120).withCentre (room.getCentre()));
    f.chain().selectChainItem ("cab");
    EXPECT_EQ (editor.getOpenDeviceButton().getButtonText(), "Open device") << "a cab opens its front panel";
    f.chain().selectChainItem ("amp");

    // The fallback comes without any call from the test. Once the panel is gone, the row and the
    // room's button must be back.
    EXPECT_TRUE (nq::test::waitUntil ([&] { return editor.getRoomPanel() == nullptr; }));
    EXPECT_FALSE (editor.isRoomShown());
    EXPECT_TRUE (editor.getRoomButton().isVisible());
    EXPECT_TRUE (editor.getChainView().isVisible());
    EXPECT_NE (editor.getFaceView(), nullptr) << "leaving the room brings the face back";
    EXPECT_EQ (editor.getOpenDeviceButton().getButtonText(), "Open device");
    // The failed 3D device view went too; the 2D face stays.
    EXPECT_TRUE (nq::test::waitUntil ([&] { return editor.getDevicePanel() == nullptr; }));
    EXPECT_TRUE (editor.getFaceView()->isVisible());

    // The room can be tried again.
    editor.getRoomButton().onClick();
    // The handler was called directly instead of through triggerClick(), so the new room can be
    // checked at once, before it fails a second time.
    EXPECT_NE (editor.getRoomPanel(), nullptr);
    EXPECT_TRUE (nq::test::waitUntil ([&] { return editor.getRoomPanel() == nullptr && !editor.isRoomShown(); }));
}

TEST (AmpSimEditor, WalksTheLevelsAndKeepsTheTrail)
{
    EditorFixture f;
    auto& editor = *f.editor;
    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);
    // keyPressed() returns false for a key it did not use, which lets JUCE offer the key to a
    // parent component.
    EXPECT_FALSE (editor.keyPressed (escape)) << "not consumed at the rig level";

    editor.openDevice ("amp", false);
    EXPECT_EQ (editor.getView(), AmpSimEditor::deviceLevel);
    EXPECT_TRUE (editor.getDeviceBar().isVisible());
    EXPECT_FALSE (editor.getChainView().isVisible());
    // The trail has three entries: the rig, the device and the part of it being shown. The middle
    // one depends on the amp model, so it is left to the test that changes the model.
    const auto trail = editor.getDeviceBar().getTrail();
    ASSERT_EQ (trail.size(), 3);
    EXPECT_EQ (trail[0], "Rig");
    EXPECT_EQ (trail[2], "Front panel");
    snapshot (editor, "editor-device-level");

    // Ctrl + wheel: forward into the circuit.
    editor.mouseWheelMove (mouseAt (editor, { 400.0f, 400.0f }, juce::ModifierKeys::ctrlModifier),
                           editortest::wheel (0.5f));
    EXPECT_EQ (editor.getView(), AmpSimEditor::circuitLevel);
    ASSERT_NE (editor.getCircuitView(), nullptr);
    EXPECT_EQ (editor.getDeviceBar().getTrail()[2], "Circuit");
    EXPECT_TRUE (editor.getDeviceBar().getCircuitTab().getToggleState());
    snapshot (editor, "editor-circuit-level");

    // Escape steps back to the front panel without the room, then to the rig.
    EXPECT_TRUE (editor.keyPressed (escape));
    EXPECT_EQ (editor.getView(), AmpSimEditor::deviceLevel);
    // The circuit view exists just while the circuit is shown, so a pointer to it must not be kept
    // across a level change.
    EXPECT_EQ (editor.getCircuitView(), nullptr);
    EXPECT_TRUE (editor.keyPressed (escape));
    EXPECT_EQ (editor.getView(), AmpSimEditor::rigLevel);

    // The device bar: the circuit tab, trail entry 1, the back button; Ctrl + wheel backward.
    editor.openDevice ("cab", false);
    editor.getDeviceBar().onShowCircuit (true);
    EXPECT_EQ (editor.getView(), AmpSimEditor::circuitLevel);
    // Entry 1 of the trail is the device, so this goes from the cab's circuit to its front panel,
    // not all the way to the rig.
    editor.navigate (1);
    EXPECT_EQ (editor.getView(), AmpSimEditor::deviceLevel);
    editor.mouseWheelMove (mouseAt (editor, { 400.0f, 400.0f }, juce::ModifierKeys::ctrlModifier),
                           editortest::wheel (-0.5f));
    EXPECT_EQ (editor.getView(), AmpSimEditor::rigLevel);
    editor.mouseWheelMove (mouseAt (editor, { 400.0f, 400.0f }, juce::ModifierKeys::ctrlModifier),
                           editortest::wheel (0.5f));
    EXPECT_EQ (editor.getView(), AmpSimEditor::rigLevel) << "nothing special at the rig level";
    editor.openDevice ("gate", false);
    editor.getDeviceBar().getBackButton().triggerClick();
    // The back button's click is posted, so the level changes on a later turn of the loop.
    EXPECT_TRUE (nq::test::waitUntil ([&] { return editor.getView() == AmpSimEditor::rigLevel; }));

    // The input is no device: nothing opens.
    editor.openDevice ("input", false);
    EXPECT_EQ (editor.getView(), AmpSimEditor::rigLevel);
}

TEST (AmpSimEditor, AnimatesLevelChangesButReturnsAtOnceWhenTheDeviceVanishes)
{
    EditorFixture f;
    auto& editor = *f.editor;
    // This editor sits in no window, so the test has to ask for the animation. It must be set
    // before the first level change.
    editor.setTransitionsWithoutWindow (true);
    editor.openDevice ("amp", true);
    EXPECT_TRUE (editor.getZoomTransition().isRunning());
    // The level changes at once while the zoom is still running, so getView() tells the target and
    // not how far the picture has got.
    EXPECT_EQ (editor.getView(), AmpSimEditor::circuitLevel);
    editor.getZoomTransition().finish();

    // Ctrl + wheel waits while a zoom runs.
    editor.openDevice ("amp", false);
    ASSERT_TRUE (editor.getZoomTransition().isRunning());
    editor.mouseWheelMove (mouseAt (editor, { 400.0f, 400.0f }, juce::ModifierKeys::ctrlModifier),
                           editortest::wheel (0.5f));
    // The same turn of the wheel leads from the front panel into the circuit when no zoom is
    // running. Here it has to be ignored.
    EXPECT_EQ (editor.getView(), AmpSimEditor::deviceLevel);
    editor.getZoomTransition().finish();

    // Selecting the input at the device level: back to the rig, no animation.
    f.chain().selectChainItem ("input");
    EXPECT_EQ (editor.getView(), AmpSimEditor::rigLevel);
    EXPECT_FALSE (editor.getZoomTransition().isRunning());
    // The input cannot be opened, so the button that would open it is hidden.
    EXPECT_FALSE (editor.getOpenDeviceButton().isVisible());
}

TEST (AmpSimEditor, OpensAndClosesTheBuilders)
{
    EditorFixture f;
    auto& editor = *f.editor;
    // The custom pedal's panel button opens the Effect Builder.
    f.chain().selectChainItem ("custom-pedal");
    ASSERT_NE (editor.getDetailView(), nullptr);
    clickBuilderButton (*editor.getDetailView());
    // The builder takes the place of both the panel and the face, which are gone and not merely
    // hidden. The panel pointer used for the click must not be used again.
    ASSERT_NE (editor.getBuilder(), nullptr);
    EXPECT_EQ (editor.getDetailView(), nullptr);
    EXPECT_EQ (editor.getFaceView(), nullptr);
    EXPECT_FALSE (editor.getOpenDeviceButton().isVisible());
    // With a builder open the content has a height of its own and does not follow a device panel.
    EXPECT_EQ (editor.contentHeight (900), 640);
    EXPECT_EQ (editor.getBuilder()->getBounds(), editor.getContent().getLocalBounds());

    // Another selection keeps the builder; "Back to the rig" closes it.
    f.chain().selectChainItem ("gate");
    EXPECT_NE (editor.getBuilder(), nullptr);
    editor.getBuilder()->backButton.triggerClick();
    EXPECT_TRUE (nq::test::waitUntil ([&] { return editor.getBuilder() == nullptr; }));
    // The selection made while the builder was open was kept: closing it shows the gate's panel,
    // not that of the custom pedal.
    ASSERT_NE (editor.getDetailView(), nullptr);
    EXPECT_NE (editor.getDetailView()->findControl ("gate.threshold"), nullptr);

    // The amp panel's "Amp Builder..." opens the amp's circuit; opening a device closes a builder.
    f.chain().selectChainItem ("amp");
    ASSERT_NE (editor.getDetailView(), nullptr);
    clickBuilderButton (*editor.getDetailView());
    // The same control id leads to different places: the custom pedal's button opens a builder,
    // the amp's goes to its circuit.
    EXPECT_EQ (editor.getView(), AmpSimEditor::circuitLevel);
    editor.openAmpBuilder();
    EXPECT_EQ (editor.getView(), AmpSimEditor::rigLevel);
    ASSERT_NE (editor.getBuilder(), nullptr);
    editor.openDevice ("cab", false);
    EXPECT_EQ (editor.getBuilder(), nullptr);
    EXPECT_EQ (editor.getView(), AmpSimEditor::deviceLevel);
}

TEST (AmpSimEditor, DrawsTheThumbnailsOfAmpAndCab)
{
    EditorFixture f;
    for (const auto& [id, drawn] :
         { std::pair { "amp", true }, std::pair { "cab", true }, std::pair { "no-such-module", false } })
    {
        juce::Image image (juce::Image::ARGB, 80, 60, true);
        {
            // The inner block ends the drawing context before the pixels are read, so the image is
            // complete by then.
            juce::Graphics g (image);
            f.editor->drawModuleIcon (id, g, { 0.0f, 0.0f, 80.0f, 60.0f });
        }
        // Looks at every second pixel both ways, 40 x 30 = 1200 samples, and counts those that are
        // not fully transparent. More than 100 counts as a picture; an unknown id must stay at or
        // below that.
        int painted = 0;
        for (int y = 0; y < 60; y += 2)
            for (int x = 0; x < 80; x += 2)
                painted += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        EXPECT_EQ (painted > 100, drawn) << id;
    }
}

TEST (AmpSimEditor, WiresTheRoomToTheProcessorAndTheRecorder)
{
    EditorFixture f ("1");
    auto& editor = *f.editor;
    auto* room = editor.getRoomPanel();
    ASSERT_NE (room, nullptr);
    auto& p = f.processor;

    // The handlers are called as the room would call them, so the wiring is tested without drawing
    // a scene.
    room->onAmpBlown (true);
    EXPECT_TRUE (p.ampsBlown.load());
    EXPECT_TRUE (p.blowPending.load());
    // Clearing the flag by hand lets the next check tell whether a repeated report sets it again
    // while the amps are already blown.
    p.blowPending.store (false);
    room->onAmpBlown (true);
    EXPECT_FALSE (p.blowPending.load()) << "only the first report starts a burst";

    room->onShowRecorder();
    EXPECT_TRUE (editor.getRecorder().isOpen());
    p.getRecorder().setLoopEnabled (false);
    room->onRecorderKey (4);
    EXPECT_TRUE (p.getRecorder().isLoopEnabled());
    // The room gets the recorder's state as one number. The loop adds 256 to it: alone it is the
    // whole value, and after key 1 it is one term of the sum.
    EXPECT_EQ (room->getRecorderState(), 256);
    room->onRecorderKey (1);
    EXPECT_EQ (room->getRecorderState(), TapeRecorder::countingIn + 16 * 2 + 256);
    room->onRecorderKey (3);

    room->onSelectModule ("gate");
    EXPECT_EQ (f.chain().getSelectedModuleId(), "gate");
    // The panel is fetched again, so the test does not depend on whether the selection kept the
    // old one.
    room = editor.getRoomPanel();
    ASSERT_NE (room, nullptr);

    // The room reports from its destructor: its handler holds the processor, not the editor.
    auto blown = room->onAmpBlown;
    // The handler was copied first because the room is destroyed along with the editor. The
    // fixture's processor is still there, so the copy can be called afterwards.
    f.editor.reset();
    blown (false);
    EXPECT_FALSE (p.ampsBlown.load());
}

TEST (AmpSimEditor, OpeningAndClosingWhileCallsArePendingLeavesNothingBehind)
{
    editortest::PreparedRig rig;
    // The remainders mix the settings differently from round to round. Round 3, for example, has
    // the room and the 3D device views, selects the amp and does not pump; round 5 has the room,
    // opens and leaves the pedal builder, and pumps before closing.
    for (int round = 0; round < 20; ++round)
    {
        editortest::ScopedEnvironment ui3d ("NQ_UI3D", std::string (round % 2 == 0 ? "0" : "1"));
        // Some rounds build the 3D device views as well.
        nq::ampsim::ui3d::ViewSettings::setEnabled (round % 4 == 3);
        auto editor = std::make_unique<AmpSimEditor> (rig.processor);
        rig.chain().selectChainItem (round % 3 == 0 ? "gate" : "amp");
        rig.chain().setStomps (round % 2 == 0 ? juce::StringArray { "wah", "delay" } : juce::StringArray { "gate" });
        editor->getRoutingView().onOpenDevice ("amp");
        if (round % 4 == 1)
            editor->openPedalBuilder(), editor->getBuilder()->backButton.triggerClick();
        if (auto* room = editor->getRoomPanel())
            room->onLookInside ("cab");
        // Rounds 0, 5, 10 and 15 deliver the pending calls while the editor is alive. In the
        // others it is destroyed with them still queued, which is the case at risk.
        if (round % 5 == 0)
            pump();
        editor.reset();
        EXPECT_EQ (rig.chain().onSelectionChanged, nullptr);
        EXPECT_EQ (rig.chain().onRoutingChanged, nullptr);
    }
    // The posted calls arrive after their editors have gone and do nothing.
    for (int i = 0; i < 20; ++i)
        pump();
    // A last selection shows that the chain still works once the editors are gone.
    rig.chain().selectChainItem ("cab");
    EXPECT_EQ (rig.chain().getSelectedModuleId(), "cab");
}

TEST (AmpSimEditor, AnotherAmpModelRebuildsTheFaceAndTheTrail)
{
    EditorFixture f;
    auto& editor = *f.editor;
    editor.openDevice ("amp", false);
    ASSERT_NE (editor.getFaceView(), nullptr);
    // A copy of the id, not a reference, because the face view it comes from is about to be
    // replaced.
    const auto before = editor.getFaceView()->getDescription().assetId;
    auto* model = f.processor.getParameterState().getParameter ("amp.model");
    ASSERT_NE (model, nullptr);
    // Parameter values run from 0 to 1 here. Jumping to the far end, from 0.2 to 1 or from 0.7 to
    // 0, picks a different model whichever one was set.
    model->setValueNotifyingHost (model->getValue() < 0.5f ? 1.0f : 0.0f);
    EXPECT_TRUE (nq::test::waitUntil (
        [&] { return editor.getFaceView() != nullptr && editor.getFaceView()->getDescription().assetId != before; }));
    auto* amp = dynamic_cast<AmpModule*> (f.chain().findModule ("amp"));
    EXPECT_EQ (editor.getDeviceBar().getTrail()[1], amp->getModels()[(size_t)amp->getSelectedModelIndex()].name);
    // Changing the model rebuilds the views in place and does not throw the user back to the rig.
    EXPECT_EQ (editor.getView(), AmpSimEditor::deviceLevel);
}

TEST (AmpSimEditor, ADoubleClickOnTheRowOpensTheSelectedDevice)
{
    EditorFixture f;
    auto& editor = *f.editor;
    // This double click comes from the editor's own surface and must do nothing. The second one
    // comes from a tile, and that one opens the device.
    editor.mouseDoubleClick (mouseAt (editor, { 400.0f, 20.0f }, {}, 2));
    EXPECT_EQ (editor.getView(), AmpSimEditor::rigLevel);
    auto* amp = editor.getChainView().getTile ("amp");
    ASSERT_NE (amp, nullptr);
    editor.mouseDoubleClick (mouseAt (*amp, { 20.0f, 20.0f }, {}, 2));
    EXPECT_EQ (editor.getView(), AmpSimEditor::deviceLevel);
}
} // namespace ampsimeditortest
