/*
 * Drives a room panel over a real processor's chain with the gestures, buttons, cards and keys a
 * user has, and checks the routing, parameters, messages and camera that result. Points in the
 * scene are projected to view pixels and handed to the panel as drags or drops, so a test passes
 * through camera math, picking, gestures and chain edits together. The chain's callbacks report
 * routing and selection changes back to the panel. Node numbers in the tests are indexes into the
 * list last given to route(), so a rig has to be built before item(), jack() or top() is used.
 * Timer ticks are called by hand, which makes timed behaviour countable.
 */
#include "RoomSceneProbe.h"
#include "RoomPanelBases.h"
#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/artwork/RigAssets.h"
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/ui3d/room/RoomPanel.h"
#include "nq/ampsim/ui3d/room/RoomParameterDock.h"
#include "nq/test/KeyboardFocus.h"
#include "nq/test/ScopedEnvironment.h"
#include "nq/test/WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using nq::ampsim::ui3d::RoomSceneProbe;

namespace nq::ampsim::roompaneltest
{
using nq::ampsim::ui3d::RoomGestures;
using nq::ampsim::ui3d::RoomPanel;
using namespace nq::ampsim::ui3d::test;
using nq::ampsim::ui3d::RoomScene;
using nq::plugins::graph::Edge;
using nq::plugins::ui3d::Vec3;
using Kind = RoomScene::Kind;

// One cable for route(). The two numbers are indexes into the list of node types passed with it,
// not node ids, because the ids do not exist until the nodes are added.
struct Link
{
    int from;
    const char* fromPort;
    int to;
    const char* toPort;
};

/** A room panel over a real processor's chain, wired as the editor wires it, with its 3D view off:
    picking runs on the view's camera math alone. */
class RoomPanelTest : public testing::Test
{
protected:
    /** The 3D view is switched off for this test's panels only; other tests of the program keep theirs. */
    nq::test::ScopedEnvironment no3D { "NQ_UI3D", std::string ("0") };
    // Declaration order matters here: the chain reference is taken from the processor, and the
    // panel is built over the chain and the store, so it is declared after them and destroyed
    // before them.
    AmpSimProcessor processor;
    RigChain& chain = *processor.getChain();
    RigAssetStore store;
    std::unique_ptr<RoomPanel> panel;
    // Node ids of the current rig in the order of the types given to route(). Nodes that a test
    // adds later are not in it.
    std::vector<juce::String> ids;
    // The values the panel has passed to onAmpBlown, oldest first.
    std::vector<bool> blownReports;

    void SetUp() override
    {
        // The shared random generator gets a fixed seed before the panel is built, so what is
        // drawn from it repeats from run to run.
        juce::Random::getSystemRandom().setSeed (51);
        panel = std::make_unique<RoomPanel> (chain, processor.getParameterState(), store);
        panel->setSize (1280, 720);
        chain.onRoutingChanged = [this] { panel->graphChanged(); };
        chain.onSelectionChanged = [this] { panel->selectionChanged(); };
        panel->onAmpBlown = [this] (bool blown)
        {
            blownReports.push_back (blown);
            processor.setAmpsBlown (blown);
        };
    }

    void TearDown() override
    {
        // Both callbacks dereference the panel, so they are detached before it goes.
        chain.onRoutingChanged = nullptr;
        chain.onSelectionChanged = nullptr;
        panel.reset();
    }

    /** Replaces the routing by these node types and cables as one undo step and takes the drinks away. */
    void route (std::vector<const char*> types, std::vector<Link> links)
    {
        auto& document = chain.getRoutingDocument();
        ids.clear();
        // This starts the undo step that holds the whole new routing. The second call after the
        // batch closes it, so that the first edit of a test becomes a step of its own and
        // undoRouting() returns to this rig, not to the one before.
        chain.getRoutingUndo().beginNewTransaction();
        {
            // The batch ends with this scope, so it is finished before the undo step is closed and
            // the panel is told of the new graph.
            RigChain::Batch batch (chain);
            for (const auto& node : document.getNodes())
                document.removeNode (node.id);
            for (size_t i = 0; i < types.size(); ++i)
                ids.push_back (chain.addRoutingNode (types[i], { 100.0f * (float)i, 0.0f }));
            // ASSERT_TRUE leaves route() on the first cable that is refused, but not the test that
            // called it.
            for (const auto& link : links)
                ASSERT_TRUE (
                    document.connect ({ ids[(size_t)link.from], link.fromPort, ids[(size_t)link.to], link.toPort }));
        }
        chain.getRoutingUndo().beginNewTransaction();
        panel->graphChanged();
        clearDrinks();
    }

    // A drink has a picking id of its own and can be hit instead of the amp it stands on. Taking
    // the drinks away lets clicks and drags aimed at an amp reach it; tests that need a drink
    // place one themselves.
    void clearDrinks()
    {
        for (int i = 0; i < (int)panel->getScene().getItems().size(); ++i)
            if (panel->getScene().getItems()[(size_t)i]->kind == Kind::amp)
                panel->getScene().putDrinkAway (i);
    }

    /** input, overdrive (loose), amp, cab, output. */
    void basicRig()
    {
        // The pedal is in the room without a cable, so the rig starts with three edges: input to
        // amp, amp to cab and cab to output.
        route ({ "input", "fx:overdrive", "amp", "cab", "output" },
               { { 0, "out", 2, "in" }, { 2, "out", 3, "in" }, { 3, "out", 4, "in" } });
    }

    // Returns a copy, so a list kept from before an edit can be compared with the one after it.
    // The comparison includes the order of the edges.
    std::vector<Edge> edges() { return chain.getRoutingDocument().getEdges(); }

    // Turns a node number into its item index by asking the scene for the id each time, so it also
    // holds after the scene has been laid out again.
    int item (int node) { return panel->getScene().findItem (ids[(size_t)node]); }

    // The pixel is valid for the camera as it stands now. A point that cannot be projected fails
    // the test here, where the cause is clear, and not later in a drag that misses.
    juce::Point<float> pixelOf (Vec3 point)
    {
        juce::Point<float> at;
        EXPECT_TRUE (panel->getView().project (point, at));
        return at;
    }

    // A missing port is recorded as a failure, and port 0 is used in its place so that the index
    // never becomes negative.
    juce::Point<float> jack (int node, const char* name, bool isInput)
    {
        const int port = panel->getScene().findPort (item (node), name, isInput);
        EXPECT_GE (port, 0) << node << " " << name;
        return pixelOf (panel->getScene().getPorts()[(size_t)juce::jmax (port, 0)].position);
    }

    // Aims at the middle of the device's top face: the local point (0, top, 0) is carried into the
    // room by the item's placement.
    juce::Point<float> top (int node)
    {
        const auto& it = *panel->getScene().getItems()[(size_t)item (node)];
        return pixelOf (it.placement().transformPoint ({ 0.0f, it.boundsMax.y, 0.0f }));
    }

    /** A point of the view over bare floor, far from every jack. */
    juce::Point<float> floorSpot()
    {
        // Goes 0.6 beyond the rig's largest x and 0.3 beyond its largest z, at floor height. It
        // follows the rig, so it stays clear of the devices when the layout changes.
        return pixelOf ({ RoomSceneProbe (panel->getScene()).rigMax().x + 0.6f, 0.0f,
                          RoomSceneProbe (panel->getScene()).rigMax().z + 0.3f });
    }

    static bool hasEdge (const std::vector<Edge>& list, const Edge& edge)
    {
        return std::find (list.begin(), list.end(), edge) != list.end();
    }
};

TEST_F (RoomPanelTest, IdsFollowThePickingOrder)
{
    basicRig();
    auto& scene = panel->getScene();
    const int amp = item (2);
    RoomSceneProbe (scene).placeDrink (amp, 1);
    const auto& it = *scene.getItems()[(size_t)amp];
    // The point is given in the amp's own coordinates: 0.09 in from the largest x, 0.06 above the
    // top and 0.07 in from the smallest z, where the placed drink is hit before the amp.
    const auto drink =
        it.placement().transformPoint ({ it.boundsMax.x - 0.09f, it.boundsMax.y + 0.06f, it.boundsMin.z + 0.07f });
    EXPECT_EQ (interactionOf (*panel).controlAt (panel->getView().rayAt (pixelOf (drink))),
               RoomGestures::drinkBase + amp);
    scene.putDrinkAway (amp);

    // Far away the amp is one device; close enough its knobs are picked.
    const auto centre = it.placement().transformPoint ({ 0.0f, it.boundsMax.y, 0.0f });
    EXPECT_EQ (interactionOf (*panel).controlAt (panel->getView().rayAt (pixelOf (centre))),
               RoomGestures::itemBase + amp);
    // No tick runs between this call and the scan below, so the camera has to be in place when it
    // returns.
    panel->getView().showFraming (scene.getItemFraming (amp), false);
    int knobs = 0;
    // Knob positions are not known here, so the view is sampled every 8 pixels and whatever
    // control a ray hits is checked. Misses and ids from itemBase upwards are left out.
    for (int y = 0; y < panel->getView().getHeight(); y += 8)
        for (int x = 0; x < panel->getView().getWidth(); x += 8)
            if (const int id = interactionOf (*panel).controlAt (panel->getView().rayAt ({ (float)x, (float)y }));
                id >= 0 && id < RoomGestures::itemBase)
            {
                // A knob's id holds its item index above the low eight bits. For an item with
                // index 2 the ids run from 512 to 767, and shifting right by 8 gives 2 back.
                EXPECT_EQ (id >> 8, amp);
                EXPECT_TRUE (interactionOf (*panel).controlTakesWheel (id));
                ++knobs;
            }
    // Without this the test would also pass if the scan had found no knob at all.
    EXPECT_GT (knobs, 0);

    EXPECT_EQ (interactionOf (*panel).controlValueText (RoomGestures::itemBase + amp), juce::String());
    EXPECT_FALSE (interactionOf (*panel).controlTakesWheel (RoomGestures::itemBase + amp));
    EXPECT_TRUE (interactionOf (*panel).controlName (RoomGestures::itemBase + amp).startsWith (it.title));
}

TEST_F (RoomPanelTest, CableGesturesPlugAndRefuseCircles)
{
    basicRig();
    const auto original = edges();

    // Same direction: nothing.
    panel->simulateDrag (jack (1, "out", false), jack (3, "out", false));
    EXPECT_EQ (edges(), original);

    // The loose pedal's output onto the amp's input replaces the input's cable.
    panel->simulateDrag (jack (1, "out", false), jack (2, "in", true));
    EXPECT_TRUE (hasEdge (edges(), { ids[1], "out", ids[2], "in" }));
    // An amp input holds one cable, so plugging in the pedal has to take the input's old cable
    // off.
    EXPECT_FALSE (hasEdge (edges(), { ids[0], "out", ids[2], "in" }));
    const auto plugged = edges();

    // The cab's output into the pedal would close a circle: refused, the cab keeps its cable to the output.
    panel->simulateDrag (jack (1, "in", true), jack (3, "out", false));
    EXPECT_EQ (edges(), plugged);
    EXPECT_EQ (panel->getMessage().getText(),
               "Not connected: this cable would close a circle (feedback loops are not possible)");

    // The plug was one undo step.
    chain.undoRouting();
    // The undo has to bring back the replaced cable as well as remove the new one, so plugging and
    // replacing belong to the same step.
    EXPECT_EQ (edges(), original);
}

TEST_F (RoomPanelTest, GrabbedCableReplugsOrUnplugs)
{
    route ({ "input", "fx:overdrive", "amp", "cab", "output" },
           { { 0, "out", 1, "in" }, { 1, "out", 2, "in" }, { 2, "out", 3, "in" }, { 3, "out", 4, "in" } });
    const auto original = edges();
    const Edge ampToCab { ids[2], "out", ids[3], "in" };

    // The amp's cable, taken off the cab and pushed into the pedal before the amp, would loop: it goes back.
    panel->simulateDrag (jack (3, "in", true), jack (1, "in", true));
    // The whole list is compared, so the cable has to return with its old ends and in its old
    // place in the order.
    EXPECT_EQ (edges(), original);
    EXPECT_EQ (panel->getMessage().getText(),
               "Not connected: this cable would close a circle (feedback loops are not possible)");

    // A press without moving, or a drop back on its own jack, changes nothing.
    panel->simulateDrag (jack (3, "in", true), jack (3, "in", true));
    EXPECT_EQ (edges(), original);

    // Pulled away over bare floor it is unplugged; one undo brings it back.
    panel->simulateDrag (jack (3, "in", true), floorSpot());
    EXPECT_FALSE (hasEdge (edges(), ampToCab));
    // Exactly one edge is gone, so pulling the cable off disturbs no other connection.
    EXPECT_EQ (edges().size(), original.size() - 1);
    EXPECT_EQ (panel->getMessage().getText(), "Cable unplugged");
    chain.undoRouting();
    EXPECT_EQ (edges(), original);
}

TEST_F (RoomPanelTest, DeviceDroppedOnDeviceConnectsThem)
{
    basicRig();
    // The dragged device becomes the source: pedal 1 dropped on amp 2 connects the pedal's output
    // to the amp's input, replacing the cable from the input node.
    panel->simulateDrag (top (1), top (2));
    EXPECT_TRUE (hasEdge (edges(), { ids[1], "out", ids[2], "in" }));
    chain.undoRouting();
    EXPECT_TRUE (hasEdge (edges(), { ids[0], "out", ids[2], "in" }));

    // A click selects the device and nothing else changes.
    const auto before = edges();
    // A drag that starts and ends on the same pixel counts as a click.
    panel->simulateDrag (top (2), top (2));
    EXPECT_EQ (panel->getScene().getSelectedItem(), item (2));
    EXPECT_EQ (edges(), before);
    EXPECT_TRUE (panel->getTopBar().getLookInsideButton().isEnabled());
}

TEST_F (RoomPanelTest, EditsRefuseWhatCannotBeDone)
{
    basicRig();
    const auto before = edges();
    // Nodes 0 and 4 are the rig's input and output, and neither can be removed.
    EXPECT_FALSE (panel->removeNode (ids[0]));
    EXPECT_FALSE (panel->removeNode (ids[4]));
    EXPECT_EQ (edges(), before);

    // A second amp, one undo step; a third is refused.
    EXPECT_TRUE (panel->getTopBar().getSecondAmpButton().isEnabled());
    EXPECT_TRUE (panel->addSecondAmp (-1));
    EXPECT_FALSE (panel->getTopBar().getSecondAmpButton().isEnabled());
    EXPECT_FALSE (panel->addSecondAmp (-1));
    EXPECT_EQ (panel->getMessage().getText(), "Both amps are already in the room");
    chain.undoRouting();
    EXPECT_EQ (edges(), before);

    // Only so many overdrives exist.
    juce::String added;
    int count = 0;
    // addNode() returns an empty id once no device is free, which ends the loop. The limit of 64
    // turns a panel that keeps on adding into a failed test instead of an endless one.
    do
        added = panel->addNode ("fx:overdrive", nullptr, false);
    while (added.isNotEmpty() && ++count < 64);
    EXPECT_LT (count, 64);
    EXPECT_EQ (panel->getMessage().getText(), "No free device of this kind left");

    // Removing a device between two others reconnects them.
    route ({ "input", "fx:overdrive", "amp", "cab", "output" },
           { { 0, "out", 1, "in" }, { 1, "out", 2, "in" }, { 2, "out", 3, "in" }, { 3, "out", 4, "in" } });
    // Taking node 1 out of 0 - 1 - 2 has to leave a cable from 0 to 2, so the signal path stays
    // whole.
    EXPECT_TRUE (panel->removeNode (ids[1]));
    EXPECT_TRUE (hasEdge (edges(), { ids[0], "out", ids[2], "in" }));
}

TEST_F (RoomPanelTest, ButtonsFollowTheSelection)
{
    basicRig();
    panel->selectItem (item (0));
    EXPECT_FALSE (panel->getTopBar().getRemoveButton().isEnabled());
    panel->selectItem (item (3));
    EXPECT_TRUE (panel->getTopBar().getRemoveButton().isEnabled());
    // Looking inside is offered for an amp, as the click test above shows, but not for a cab.
    EXPECT_FALSE (panel->getTopBar().getLookInsideButton().isEnabled());
    EXPECT_EQ (panel->getDockModuleId(), panel->getScene().getItems()[(size_t)item (3)]->moduleId);

    // Selecting an amp while the browser shows speakers switches to amps; a cab keeps "Mics".
    panel->getBrowser().setCategory (7);
    panel->selectItem (item (2));
    EXPECT_EQ (panel->getBrowser().getCategory(), 0);
    panel->getBrowser().setCategory (5);
    panel->selectItem (item (3));
    EXPECT_EQ (panel->getBrowser().getCategory(), 5);

    // Selects cable 0 and no item. This goes straight to the scene, past the panel, so
    // updateButtons() has to be called by hand.
    panel->getScene().setSelection (-1, 0);
    panel->updateButtons();
    EXPECT_TRUE (panel->getTopBar().getRemoveButton().isEnabled());
    panel->deleteSelection();
    // The basic rig has three cables, so deleting the selected one leaves two.
    EXPECT_EQ (edges().size(), 2u);
}

TEST_F (RoomPanelTest, MessageGoesAfterFiveSecondsOfTicks)
{
    basicRig();
    timerOf (*panel).timerCallback(); // the failed view: the panel drops to its idle rate
    ASSERT_EQ (panel->getTimerInterval(), 166);
    panel->showMessage ("hello");
    // Thirty ticks of 166 ms make 4.98 s, just short of five seconds, so the message is still
    // there. The next tick reaches 5.15 s and clears it.
    for (int tick = 0; tick < 30; ++tick)
        timerOf (*panel).timerCallback();
    EXPECT_EQ (panel->getMessage().getActive(), 30);
    timerOf (*panel).timerCallback();
    EXPECT_EQ (panel->getMessage().getActive(), 0);
    EXPECT_TRUE (panel->getMessage().getText().isEmpty());
}

TEST_F (RoomPanelTest, KnockedOverDrinkBlowsTheAmpUntilRepair)
{
    basicRig();
    const int amp = item (2);
    RoomSceneProbe (panel->getScene()).placeDrink (amp, 2);
    // Choosing entry 2 of the drink's menu tips the drink over. The panel then calls onAmpBlown,
    // and the handler from SetUp passes the state on to the processor.
    panel->drinkMenuChosen (ids[2], 2);
    EXPECT_TRUE (processor.ampsBlown.load());
    EXPECT_TRUE (panel->getTopBar().getRepairButton().isVisible());
    EXPECT_EQ (panel->getTimerInterval(), 33);
    // The panel now ticks every 33 ms, so 40 ticks make about 1.3 s and carry gagTime past 1.
    for (int tick = 0; tick < 40; ++tick)
        timerOf (*panel).timerCallback();
    EXPECT_GT (panel->getScene().getItems()[(size_t)amp]->gagTime, 1.0f);

    panel->getTopBar().getRepairButton().onClick();
    EXPECT_FALSE (processor.ampsBlown.load());
    EXPECT_FALSE (panel->getTopBar().getRepairButton().isVisible());
    EXPECT_EQ (panel->getMessage().getText(), "Repaired: new tubes, dry chassis");
}

TEST_F (RoomPanelTest, BlownSecondAmpUndoneOrClosedClearsTheProcessor)
{
    // The closing case has to come last. It ends with a new panel that has no onAmpBlown handler,
    // so a blown amp would no longer reach the processor through it.
    for (const bool undo : { true, false })
    {
        SCOPED_TRACE (undo ? "undo" : "close");
        basicRig();
        ASSERT_TRUE (panel->addSecondAmp (-1));
        // The new amp is not in ids, so it is found as the amp whose node id differs from that of
        // the rig's own amp.
        int second = -1;
        for (int i = 0; i < (int)panel->getScene().getItems().size(); ++i)
            if (panel->getScene().getItems()[(size_t)i]->kind == Kind::amp &&
                panel->getScene().getItems()[(size_t)i]->nodeId != ids[2])
                second = i;
        ASSERT_GE (second, 0);
        RoomSceneProbe (panel->getScene()).placeDrink (second, 1);
        panel->knockDrinkOver (second);
        ASSERT_TRUE (processor.ampsBlown.load());

        if (undo)
        {
            chain.undoRouting(); // the blown amp leaves the room without a repair
            EXPECT_FALSE (panel->getScene().anyBlown());
            EXPECT_FALSE (processor.ampsBlown.load());
            EXPECT_FALSE (panel->getTopBar().getRepairButton().isVisible());
            EXPECT_EQ (blownReports.back(), false);
        }
        else
        {
            panel.reset();
            // Destroying the panel has to report the amps as no longer blown. The handler touches
            // the processor and the report list but not the panel, so it can run while the panel
            // is going away.
            EXPECT_FALSE (processor.ampsBlown.load());
            // The chain's callbacks are still attached and use the panel, so there has to be one
            // again before the routing can change.
            panel = std::make_unique<RoomPanel> (chain, processor.getParameterState(), store);
            panel->setSize (1280, 720);
        }
    }
}
} // namespace nq::ampsim::roompaneltest

namespace nq::ampsim::roompaneltest
{
TEST_F (RoomPanelTest, QuickViewsNameEveryPlace)
{
    route ({ "input", "fx:overdrive", "amp", "cab", "output" },
           { { 0, "out", 1, "in" }, { 1, "out", 2, "in" }, { 2, "out", 3, "in" }, { 3, "out", 4, "in" } });
    // The "Room" view exists only when the cab's room is switched on, so the expected list follows
    // the cab's state and does not assume a default.
    const bool room = panel->getScene().getItems()[(size_t)item (3)]->studioState.roomEnabled;
    juce::StringArray expected { "Rig", "Pedalboard", "Amp", "Cab" };
    if (room)
        expected.add ("Room");
    expected.add ("Rack / Output");
    EXPECT_EQ (panel->getQuickViewNames(), expected);
    // Buttons, views and names run in parallel, so one index serves all three. Index 2 is "Amp"
    // here, and the lookup of "Amp A" below relies on the same rule.
    ASSERT_EQ (panel->getQuickViews().getButtons().size(), panel->getQuickViews().getViews().size());
    EXPECT_EQ (panel->getQuickViews().getButtons()[2]->getButtonText(), "Amp");

    ASSERT_TRUE (panel->addSecondAmp (-1));
    const auto names = panel->getQuickViewNames();
    EXPECT_TRUE (names.contains ("Amp A") && names.contains ("Amp B") && names.contains ("Cab A") &&
                 names.contains ("Cab B"))
        << names.joinIntoString (", ");
    EXPECT_FALSE (names.contains ("Amp"));

    // The leftmost amp is "Amp A"; its quick view selects it.
    const int index = names.indexOf ("Amp A");
    panel->showQuickView (index, false);
    const auto* selected = panel->getScene().getItems()[(size_t)panel->getScene().getSelectedItem()].get();
    EXPECT_EQ (selected->moduleId, panel->getQuickViews().getViews()[(size_t)index].moduleId);
    // No amp may stand further left than the selected one. The selected amp is compared with
    // itself too, which is why equality is allowed.
    for (const auto& other : panel->getScene().getItems())
    {
        if (other->kind == Kind::amp)
        {
            EXPECT_LE (selected->position.x, other->position.x);
        }
    }
    panel->showQuickView (99, false); // out of range: nothing
}
} // namespace nq::ampsim::roompaneltest

namespace nq::ampsim::roompaneltest
{
TEST_F (RoomPanelTest, DockGroupsACabsParameters)
{
    basicRig();
    panel->selectItem (item (3));
    ASSERT_NE (panel->getDock(), nullptr);
    const auto& cab = *panel->getScene().getItems()[(size_t)item (3)];
    EXPECT_EQ (panel->getDock()->titleLabel.getText(), cab.title);
    EXPECT_EQ (panel->getDock()->getGroupTitles(),
               juce::StringArray ({ "Cab", "Microphone 1", "Microphone 2", "Room", "Mix", "Filter" }));

    // Every parameter of the cab but its bypass has a row; microphone names lose their prefix.
    int expected = 0;
    // The expected row count comes from the processor's own parameter list, so it keeps up when a
    // cab gains parameters. The dot after the module id stops an id that is the beginning of a
    // longer one from matching that module's parameters too.
    for (auto* each : processor.getParameters())
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (each);
            p != nullptr && p->getParameterID().startsWith (cab.moduleId + "."))
            expected += p->getParameterID().endsWith (".bypass") ? 0 : 1;
    EXPECT_EQ (panel->getDock()->getNumParameterRows(), expected);
    for (const auto& name : panel->getDock()->getRowNames())
        EXPECT_FALSE (name.startsWithIgnoreCase ("Mic 1 ") || name.startsWithIgnoreCase ("Mic 2 ")) << name;
    EXPECT_EQ (panel->getDock()->getWidth(), 262);

    // An amp has no dock.
    panel->selectItem (item (2));
    // Selecting the amp has to remove the cab's dock and clear the id it was showing, not leave
    // the old one standing.
    EXPECT_EQ (panel->getDock(), nullptr);
    EXPECT_TRUE (panel->getDockModuleId().isEmpty());
}
} // namespace nq::ampsim::roompaneltest

namespace nq::ampsim::roompaneltest
{
TEST_F (RoomPanelTest, PedalSlidAlongItsRowReordersTheChain)
{
    route ({ "input", "fx:overdrive", "fx:fuzz", "amp", "cab", "output" }, { { 0, "out", 1, "in" },
                                                                             { 1, "out", 2, "in" },
                                                                             { 2, "out", 3, "in" },
                                                                             { 3, "out", 4, "in" },
                                                                             { 4, "out", 5, "in" } });
    const auto original = edges();
    auto& scene = panel->getScene();
    Vec3 along, across, up;
    // Fills in the directions of the row that the pedal stands in. Points on the row are built
    // from these, so the test holds for a row at any angle.
    scene.getRowAxes (item (1), along, across, up);
    const auto& first = *scene.getItems()[(size_t)item (1)];
    // Gives the pixel of a point shifted along the row from a device's position. The height is
    // taken from the first pedal for both devices, just above its top, so the pointer moves level
    // with the row.
    const auto onRow = [&] (int node, float offset)
    {
        const auto& it = *scene.getItems()[(size_t)item (node)];
        return pixelOf (it.position + along * offset + up * (first.boundsMax.y + 0.02f));
    };

    // Back near its own slot: nothing changes, and the preview is gone.
    panel->simulateDrag (top (1), onRow (1, 0.01f));
    EXPECT_EQ (edges(), original);
    // Sliding a pedal moves devices for a preview, and the saved positions have to be used up once
    // the drag ends, whether or not the order changed.
    EXPECT_TRUE (RoomSceneProbe (scene).previewSaved().empty());

    // Past the second pedal: it comes after it, as one undo step.
    panel->simulateDrag (top (1), onRow (2, 0.05f));
    EXPECT_TRUE (RoomSceneProbe (scene).previewSaved().empty());
    // The order input, overdrive, fuzz, amp becomes input, fuzz, overdrive, amp, which takes three
    // changed cables. The single undo below has to restore them all.
    EXPECT_TRUE (hasEdge (edges(), { ids[0], "out", ids[2], "in" }));
    EXPECT_TRUE (hasEdge (edges(), { ids[2], "out", ids[1], "in" }));
    EXPECT_TRUE (hasEdge (edges(), { ids[1], "out", ids[3], "in" }));
    chain.undoRouting();
    EXPECT_EQ (edges(), original);

    // The cable at a row position: the one entering the pedal just beyond the pointer, or leaving the row's end.
    const auto at = [&] (int node, float offset)
    { return panel->rowEdgeAt (panel->getView().rayAt (onRow (node, offset))); };
    // Just before the second pedal's middle, that pedal is the next one beyond the pointer, so the
    // answer is the cable entering it. At 0.05 past its middle no pedal follows in the row, and
    // the answer is the cable leaving it.
    EXPECT_EQ (at (2, -0.02f), std::optional<Edge> (Edge { ids[1], "out", ids[2], "in" }));
    EXPECT_EQ (at (2, 0.05f), std::optional<Edge> (Edge { ids[2], "out", ids[3], "in" }));
}
} // namespace nq::ampsim::roompaneltest

namespace nq::ampsim::roompaneltest
{
TEST_F (RoomPanelTest, BrowserListsTheCurrentGearPerCategory)
{
    basicRig();
    auto& tree = processor.getParameterState();
    const auto cabId = panel->getScene().getItems()[(size_t)item (3)]->moduleId;
    struct Case
    {
        int category;
        const char* prefix;
        juce::String parameter; // whose raw value is the current card's index; empty: not checked
    };
    // In the rows that name a parameter, the position of the current card in the list has to equal
    // the parameter's value. If the parameter reads 3, the fourth card is the current one.
    const std::vector<Case> cases {
        { 0, "amp|", {} },
        { 1, "cab|", cabId + ".model" },
        { 5, "mic|", cabId + ".mic1Type" },
        { 6, "room|", cabId + ".room" },
        { 7, "speaker|", cabId + ".speaker" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.prefix);
        panel->getBrowser().setCategory (c.category);
        const auto& entries = panel->getBrowser().getEntries();
        ASSERT_FALSE (entries.empty());
        int current = -1, currents = 0;
        for (int i = 0; i < (int)entries.size(); ++i)
        {
            EXPECT_TRUE (entries[(size_t)i].key.startsWith (c.prefix)) << entries[(size_t)i].key;
            if (entries[(size_t)i].current)
                current = i, ++currents;
        }
        // Exactly one card is marked as current, so the index kept by the loop is not just the
        // last of several.
        EXPECT_EQ (currents, 1);
        if (c.parameter.isNotEmpty())
        {
            EXPECT_EQ (current, (int)tree.getRawParameterValue (c.parameter)->load());
        }
    }
    panel->getBrowser().setCategory (7);
    EXPECT_EQ (panel->getBrowser().getEntries().front().key, "speaker|0|as-built");

    // Effects as pedals, routing nodes whether or not they have modules, none current.
    panel->getBrowser().setCategory (2);
    const auto& effects = panel->getBrowser().getEntries();
    EXPECT_TRUE (
        std::any_of (effects.begin(), effects.end(), [] (const auto& e) { return e.key == "node|fx:overdrive"; }));
    panel->getBrowser().setCategory (4);
    juce::StringArray routing;
    for (const auto& e : panel->getBrowser().getEntries())
        routing.add (e.key);
    // Sorting leaves the check independent of the order in which the browser shows the cards.
    routing.sort (false);
    EXPECT_EQ (routing, juce::StringArray ({ "node|mix", "node|pan", "node|split" }));
}

TEST_F (RoomPanelTest, ChosenCardsChangeTheRig)
{
    basicRig();
    // An amp card dropped on empty floor with one amp in the room adds the second with that model.
    panel->getBrowser().setCategory (0);
    // The card is copied, because choosing it can change the browser's entries.
    const auto card = panel->getBrowser().getEntries()[1];
    // The last argument tells a drop from a click. A drop uses the position to find its target;
    // the clicks below pass an empty position.
    panel->choose (card, floorSpot(), true);
    int amps = 0;
    for (const auto& it : panel->getScene().getItems())
        amps += it->kind == Kind::amp ? 1 : 0;
    EXPECT_EQ (amps, 2);
    EXPECT_EQ (panel->getMessage().getText(), "Second amp added: split, amp B with its cab, mixer");
    chain.undoRouting();

    // A microphone card set on the microphone touched last.
    const auto cabId = panel->getScene().getItems()[(size_t)item (3)]->moduleId;
    // Microphones are counted from 0 here and from 1 in parameter names and messages, so active
    // microphone 1 sets mic2Type and is reported as "Microphone 2".
    panel->getGestures().setActiveMic (1);
    panel->getBrowser().setCategory (5);
    const auto mic = panel->getBrowser().getEntries().back();
    panel->choose (mic, {}, false);
    EXPECT_EQ ((int)processor.getParameterState().getRawParameterValue (cabId + ".mic2Type")->load(),
               (int)panel->getBrowser().getEntries().size() - 1);
    EXPECT_TRUE (panel->getMessage().getText().startsWith ("Microphone 2: "));
    EXPECT_TRUE (panel->getBrowser().getEntries().back().current);

    // An effect card clicked goes in front of the amp, one undo step.
    const auto before = edges();
    panel->choose ({ "node|fx:fuzz", "Fuzz", false }, {}, false);
    // Putting a device on a cable replaces that cable by two, so the count goes up by one, from
    // three to four.
    EXPECT_EQ (edges().size(), before.size() + 1);
    chain.undoRouting();
    EXPECT_EQ (edges(), before);

    // Drag-and-drop takes gear cards only.
    juce::DragAndDropTarget::SourceDetails gear { "brasko-gear|node|fx:fuzz", nullptr, {} },
        other { "something", nullptr, {} };
    EXPECT_TRUE (dropTargetOf (*panel).isInterestedInDragSource (gear));
    EXPECT_FALSE (dropTargetOf (*panel).isInterestedInDragSource (other));
}

TEST_F (RoomPanelTest, TheStripAsksForEveryShownCardAndAClickChooses)
{
    // The browser's own requests reach the panel, and each is answered: with the 3D view off
    // there is no picture, so every shown card ends waiting and shows its drawn still.
    for (int category = 0; category < panel->getBrowser().getNumTabs(); ++category)
    {
        panel->getBrowser().setCategory (category);
        // Requests may be answered later, so the state is polled. Cards outside the visible strip
        // are passed over, since an answer is expected just for those on show.
        ASSERT_TRUE (nq::test::waitUntil (
            [&]
            {
                const auto& entries = panel->getBrowser().getEntries();
                for (int i = 0; i < (int)entries.size(); ++i)
                    if (panel->getBrowser().cardBounds (i).intersects (panel->getBrowser().stripBounds()) &&
                        panel->getBrowser().isWaitingFor (entries[(size_t)i].key))
                        return false;
                return true;
            }))
            << category;
    }

    // A click on a card (press and release on it) chooses it.
    panel->getBrowser().setCategory (0);
    const auto& entries = panel->getBrowser().getEntries();
    ASSERT_GE (entries.size(), 2u);
    const auto where = panel->getBrowser().cardBounds (1).getCentre().toFloat();
    const auto at = [&] (juce::Point<float> p)
    {
        // The press position equals the event position and the dragged flag is false, so the pair
        // of events below is a click and not the start of a drag.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &panel->getBrowser(), &panel->getBrowser(), juce::Time(), p, juce::Time(), 1, false);
    };
    auto* amp = dynamic_cast<AmpModule*> (panel->currentAmp());
    ASSERT_NE (amp, nullptr);
    // This is a reference to the parameter's live value, so reading it again after the click gives
    // the new model.
    const auto& model = *processor.getParameterState().getRawParameterValue (amp->getModelParameterId());
    // If model 1 were set already, the click on card 1 would prove nothing.
    ASSERT_NE ((int)model.load(), 1);
    panel->getBrowser().mouseDown (at (where));
    panel->getBrowser().mouseUp (at (where));
    EXPECT_EQ ((int)model.load(), 1);
}
} // namespace nq::ampsim::roompaneltest

namespace nq::ampsim::roompaneltest
{
TEST_F (RoomPanelTest, FlightFollowsTheHeldKeys)
{
    basicRig();
    std::set<int> held;
    // The panel asks this function which keys are down instead of the real keyboard. It reads held
    // by reference, so assigning a new set presses and releases keys at once.
    panel->getCameraMoves().setKeyState ([&held] (int key) { return held.count (key) > 0; });
    panel->addToDesktop (0);
    panel->setVisible (true);
    // Flight stops when the panel loses the keyboard focus, so the panel needs a real window that
    // holds it before any key is tried.
    ASSERT_TRUE (nq::test::takeKeyboardFocus (*panel));

    // A flight key with Ctrl starts nothing.
    held = { 'w' };
    EXPECT_FALSE (componentOf (*panel).keyPressed (juce::KeyPress ('w', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (panel->getCameraMoves().isFlying());

    struct Case
    {
        std::set<int> keys;
        float forward; // target movement along the view direction, in steps
        float turn; // yaw change, radians
    };
    // Opposite keys held together cancel out, yet the flight still counts as running. One tick of
    // an arrow key turns the view by 0.022 radians, with left as the positive direction.
    const std::vector<Case> cases {
        { { 'w', 's' }, 0.0f, 0.0f },
        { { 'w' }, 1.0f, 0.0f },
        { { juce::KeyPress::leftKey }, 0.0f, 0.022f },
        { { juce::KeyPress::rightKey }, 0.0f, -0.022f },
    };
    for (const auto& c : cases)
    {
        held = c.keys;
        // The press only starts the flight; the tick then reads the full set of held keys. That is
        // why sending the first key of the set is enough even when two are held.
        ASSERT_TRUE (componentOf (*panel).keyPressed (juce::KeyPress (*c.keys.begin())));
        EXPECT_TRUE (panel->getCameraMoves().isFlying());
        EXPECT_EQ (panel->getTimerInterval(), 16);
        const auto before = panel->getView().getCamera();
        // The single tick called by hand is the one step between the two camera copies.
        timerOf (*panel).timerCallback();
        const auto after = panel->getView().getCamera();
        // A step covers a sixtieth of a second and grows with the camera's distance: at distance 4
        // it is (3.6 + 0.6) / 60 = 0.07.
        const auto step = (before.distance * 0.9f + 0.6f) / 60.0f;
        // Measures how far the target moved along the view direction, which is minus (sin yaw, cos
        // yaw) in x and z. At yaw 0 forward is negative z, so a target going from z = 1 to 0.93
        // has moved 0.07.
        const auto moved = -((after.target.x - before.target.x) * std::sin (before.yaw) +
                             (after.target.z - before.target.z) * std::cos (before.yaw));
        EXPECT_NEAR (moved, c.forward * step, 1e-4f);
        EXPECT_NEAR (after.yaw - before.yaw, c.turn, 1e-5f);
    }

    // Letting go ends the flight on the next tick.
    held.clear();
    timerOf (*panel).timerCallback();
    EXPECT_FALSE (panel->getCameraMoves().isFlying());
    EXPECT_EQ (panel->getTimerInterval(), 166);

    // Losing the focus ends it with keys held.
    held = { 'w' };
    ASSERT_TRUE (componentOf (*panel).keyPressed (juce::KeyPress ('w')));
    // The keys stay in held, so the lost focus alone has to end the flight.
    panel->giveAwayKeyboardFocus();
    timerOf (*panel).timerCallback();
    EXPECT_FALSE (panel->getCameraMoves().isFlying());
    panel->removeFromDesktop();
}
} // namespace nq::ampsim::roompaneltest

namespace nq::ampsim::roompaneltest
{
TEST_F (RoomPanelTest, AMicrophoneCardDroppedOnTheOtherCabsSecondMicrophoneSetsThatOne)
{
    basicRig();
    ASSERT_TRUE (panel->addSecondAmp (-1));
    const auto firstCab = panel->getScene().getItems()[(size_t)item (3)]->moduleId;
    const RoomScene::MicHandle* handle = nullptr;
    // Slots count from 0, so slot 1 is the second microphone. The cab must not be the rig's own,
    // which leaves the one that came with the second amp.
    for (const auto& h : panel->getScene().getMicHandles())
        if (h.slot == 1 && panel->getScene().getItems()[(size_t)h.item]->moduleId != firstCab)
            handle = &h;
    ASSERT_NE (handle, nullptr);
    const auto otherCab = panel->getScene().getItems()[(size_t)handle->item]->moduleId;
    ASSERT_NE (otherCab, firstCab);

    // The first microphone is made active, so the drop itself has to switch to the second.
    panel->getGestures().setActiveMic (0);
    panel->getBrowser().setCategory (5);
    const auto card = panel->getBrowser().getEntries().back();
    // A microphone card's place in the list is its type value, so the last card stands for the
    // number of cards minus one.
    const int type = (int)panel->getBrowser().getEntries().size() - 1;
    auto typeOf = [this] (const juce::String& cab, int mic)
    {
        return (int)processor.getParameterState()
            .getRawParameterValue (cab + ".mic" + juce::String (mic) + "Type")
            ->load();
    };
    // The target must not have this type yet, or the drop could do nothing and still pass.
    ASSERT_NE (typeOf (otherCab, 2), type);
    // The other three microphones are recorded before the drop, to show that it changes the one it
    // lands on and leaves the rest alone.
    const int untouched[] { typeOf (firstCab, 1), typeOf (firstCab, 2), typeOf (otherCab, 1) };

    panel->choose (card, pixelOf (handle->position), true);
    EXPECT_EQ (panel->getGestures().getActiveMic(), 1) << "microphone 2 is the one touched last now";
    EXPECT_EQ (typeOf (otherCab, 2), type);
    EXPECT_EQ (typeOf (firstCab, 1), untouched[0]);
    EXPECT_EQ (typeOf (firstCab, 2), untouched[1]);
    EXPECT_EQ (typeOf (otherCab, 1), untouched[2]);
    EXPECT_EQ (panel->getMessage().getText(), "Microphone 2: " + card.title);

    // A click afterwards sets microphone 2 of the current cab, the one touched last.
    panel->getBrowser().setCategory (5);
    const auto first = panel->getBrowser().getEntries().front();
    panel->choose (first, {}, false);
    EXPECT_EQ (panel->getMessage().getText(), "Microphone 2: " + first.title);
}

TEST_F (RoomPanelTest, AnEffectCardDraggedOverTheRoomHighlightsTheCableItWouldGoOn)
{
    basicRig();
    // The cable from the cab to the output, aimed at half way along it.
    int aimed = -1;
    // Looks the cable up by the nodes at its two ends, since its place in the scene's list is not
    // fixed by the order given to route().
    for (int c = 0; c < (int)panel->getScene().getCables().size(); ++c)
        if (panel->getScene().getCables()[(size_t)c].from == ids[3] &&
            panel->getScene().getCables()[(size_t)c].to == ids[4])
            aimed = c;
    ASSERT_GE (aimed, 0);
    const auto& path = panel->getScene().getCables()[(size_t)aimed].path;
    ASSERT_FALSE (path.empty());
    // pixelOf() counts from the view's corner, while a drag over the panel counts from the
    // panel's. With the view at (10, 40), pixel (200, 100) becomes (210, 140).
    const auto inPanel = (pixelOf (path[path.size() / 2]) + panel->getView().getPosition().toFloat()).toInt();
    ASSERT_TRUE (panel->getView().getBounds().contains (inPanel));
    const auto drag = [&] (const juce::String& key, juce::Point<int> at) {
        dropTargetOf (*panel).itemDragMove ({ "brasko-gear|" + key, nullptr, at });
    };

    drag ("node|fx:fuzz", inPanel);
    EXPECT_EQ (RoomSceneProbe (panel->getScene()).targetCable(), aimed);
    // Keeps the same x but goes 5 pixels below the view, so leaving the view is what removes the
    // highlight.
    drag ("node|fx:fuzz", { inPanel.x, panel->getView().getBottom() + 5 });
    EXPECT_EQ (RoomSceneProbe (panel->getScene()).targetCable(), -1) << "outside the view nothing is highlighted";

    for (const char* key : { "amp|1", "cab|2", "mic|0", "room|1", "speaker|1" })
    {
        // An effect card first lights the cable up again in each round. Otherwise the check after
        // it would pass simply because nothing was highlighted.
        drag ("post|fx:delay", inPanel);
        ASSERT_EQ (RoomSceneProbe (panel->getScene()).targetCable(), aimed);
        drag (key, inPanel);
        EXPECT_EQ (RoomSceneProbe (panel->getScene()).targetCable(), -1) << key << " never goes on a cable";
    }

    drag ("node|fx:fuzz", inPanel);
    // Leaving the panel in the middle of a drag ends it without a drop, so the highlight has to be
    // taken away here too.
    dropTargetOf (*panel).itemDragExit ({ "brasko-gear|node|fx:fuzz", nullptr, inPanel });
    EXPECT_EQ (RoomSceneProbe (panel->getScene()).targetCable(), -1);

    // A drop outside the view only takes the highlight away.
    const auto before = edges();
    drag ("node|fx:fuzz", inPanel);
    dropTargetOf (*panel).itemDropped (
        { "brasko-gear|node|fx:fuzz", nullptr, { inPanel.x, panel->getView().getBottom() + 5 } });
    EXPECT_EQ (RoomSceneProbe (panel->getScene()).targetCable(), -1);
    // The drag had a valid cable highlighted just before, so this shows that the place of the drop
    // decides and not the last highlight.
    EXPECT_EQ (edges(), before);
}
} // namespace nq::ampsim::roompaneltest
