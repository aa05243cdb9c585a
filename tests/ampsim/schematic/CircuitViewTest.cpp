/*
 * Tests the circuit view of a rig device: editing part values, changing the structure of an amp,
 * undo and redo, the unfinished amp, and the change between drawn and 3D display. Each test opens
 * a CircuitView on the fixture's AmpSimProcessor, acts through the view or its inspector and tool
 * bar, and then checks both the view and the processor. The processor holds the state that
 * outlasts a view, such as circuit edits, model parameters and benchJson. Changes made to
 * parameters from outside reach the view through tick(), which the tests call by hand. The 3D
 * tests switch the circuit on themselves and need a window on the desktop.
 */
#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/EditableCircuit.h"
#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/schematic/CircuitView.h"
#include "nq/ampsim/schematic/CircuitViewInspector.h"
#include "nq/ampsim/schematic/CircuitViewPalette.h"
#include "nq/ampsim/ui3d/CircuitPanel.h"
#include "nq/ampsim/ui3d/ViewSettings.h"

#include "nq/test/Snapshots.h"
#include "nq/test/FirstFrameWatch.h"
#include "nq/test/WaitUntil.h"
#include "nq/plugins/ui3d/SceneView.h"
#include "../rig/RigProcessorSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace nq::ampsim;
using nq::ampsim::test::property;
using nq::ampsim::test::setPlain;

/** The rig's processor, prepared, with the 3D circuit switched off so the views stay drawn. */
struct CircuitViewFixture : ::testing::Test
{
    CircuitViewFixture()
    {
        // Must happen before a view is opened, because a view opened with the switch on starts its
        // 3D mode at once. circuitWas has its value by then, as members are initialised before the
        // constructor body runs.
        ui3d::ViewSettings::setCircuitEnabled (false);
        processor.prepareToPlay (48000.0, 256);
    }
    ~CircuitViewFixture() override { ui3d::ViewSettings::setCircuitEnabled (circuitWas); }

    std::unique_ptr<CircuitView> open (const juce::String& id)
    {
        // Each call makes a new view on the same processor, so a test can close one and see what
        // the next one finds.
        auto view = std::make_unique<CircuitView> (processor, id);
        view->setBounds (0, 0, 1280, 600);
        return view;
    }

    AmpModule& amp (const char* id = "amp")
    {
        // The id must name an amp of the chain: a missing module or one of another type gives a
        // null pointer, which is dereferenced here.
        return *dynamic_cast<AmpModule*> (processor.getChain()->findModule (id));
    }
    float model (const char* parameterId = "amp.model")
    {
        // getValue() returns the normalised value from 0 to 1, not the model index. The tests only
        // compare such values with each other; setPlain takes the plain value instead.
        return processor.getParameterState().getParameter (parameterId)->getValue();
    }

    // The raw flag, without the main switch mixed in, so that exactly the stored value is put
    // back.
    bool circuitWas = ui3d::ViewSettings::settingsFile().getFlag ("circuit", true);
    AmpSimProcessor processor;
};

TEST_F (CircuitViewFixture, ASliderDragIsOneUndoStepAndADragBackIsNone)
{
    auto view = open ("amp");
    view->selectComponent ("ch0.s0.ra");
    ASSERT_EQ (view->getSelectedComponent(), "ch0.s0.ra");
    auto& inspector = view->getInspector();
    const double start = view->getDescription().find ("ch0.s0.ra")->value;

    // The three drag values between start and end of the gesture form one undo step, from the
    // start value straight to 220000.
    inspector.onGestureStart();
    for (const double v : { 150000.0, 180000.0, 220000.0 })
        inspector.onDragValue (v);
    inspector.onGestureEnd();
    EXPECT_EQ (view->getDescription().find ("ch0.s0.ra")->value, 220000.0);
    EXPECT_TRUE (view->canUndo());
    EXPECT_TRUE (property (processor, "circuitEdits").contains ("ch0.s0.ra"));

    // This gesture passes through 300000 but ends at 220000, where it began, so it must leave
    // nothing on the undo stack.
    inspector.onGestureStart();
    inspector.onDragValue (300000.0);
    inspector.onDragValue (220000.0);
    inspector.onGestureEnd();

    // One undo goes past the whole first drag. If the second gesture had left a step, the value
    // would not be back at start and canUndo() would still be true.
    view->undo();
    EXPECT_FALSE (view->canUndo()); // the drag back to its start added no step
    EXPECT_EQ (view->getDescription().find ("ch0.s0.ra")->value, start);
    EXPECT_FALSE (property (processor, "circuitEdits").contains ("ch0.s0.ra"));
    view->redo();
    EXPECT_EQ (view->getDescription().find ("ch0.s0.ra")->value, 220000.0);
    EXPECT_FALSE (view->canRedo());
}

TEST_F (CircuitViewFixture, RefusedValuesWarnAndLeaveNoStep)
{
    auto view = open ("amp");
    view->selectComponent ("ch0.s0.ra");
    // 5 ohms lies below the lower limit of 10 k. A refused value reports the range as a warning
    // and must not create a step, whereas 68000 further down lies within the range and does.
    EXPECT_FALSE (view->setSelectedValue (5.0));
    EXPECT_TRUE (view->isStatusWarning());
    EXPECT_EQ (view->getStatusText(), juce::String::fromUTF8 ("Ra must be between 10 k\xce\xa9 and 1 M\xce\xa9"));
    EXPECT_FALSE (view->canUndo());
    EXPECT_TRUE (view->setSelectedValue (68000.0));
    EXPECT_TRUE (view->canUndo());
}

TEST_F (CircuitViewFixture, CompareHoldsItsTextUntilSwitchedOff)
{
    auto view = open ("amp");
    // With no edits there is nothing to compare, so the button is off and its tooltip says what to
    // do first.
    EXPECT_FALSE (view->getToolBar().get (CircuitToolBar::compare).isEnabled());
    EXPECT_EQ (view->getToolBar().get (CircuitToolBar::compare).getTooltip(), "A/B compare: change a part first");
    view->selectComponent ("ch0.s0.ra");
    ASSERT_TRUE (view->setSelectedValue (68000.0));
    EXPECT_TRUE (view->getToolBar().get (CircuitToolBar::compare).isEnabled());
    view->setCompare (true);
    EXPECT_TRUE (view->getCompare());
    EXPECT_TRUE (view->getToolBar().get (CircuitToolBar::compare).getToggleState());
    EXPECT_EQ (view->getStatusText(), "A/B: you hear the factory circuit. Your changes are kept.");
    // Many ticks stand for a long wait: the message has to stay for as long as compare is on,
    // because the user hears something other than the circuit being edited. Only switching compare
    // off clears it.
    for (int i = 0; i < 300; ++i)
        view->tick();
    EXPECT_EQ (view->getStatusText(), "A/B: you hear the factory circuit. Your changes are kept.");
    view->setCompare (false);
    EXPECT_TRUE (view->getStatusText().isEmpty());
    // Compare plays the factory circuit without discarding the edits.
    EXPECT_TRUE (amp().hasCircuitEdits());
}

TEST_F (CircuitViewFixture, EscapeDisarmsThenClearsThenLeaves)
{
    auto view = open ("amp");
    view->selectSection ("ch0.s1");
    // Arming a block returns the gaps it may go into and marks them on the canvas; an empty list
    // would mean there is no place for it.
    ASSERT_FALSE (view->armBlock ("triode").isEmpty());
    EXPECT_EQ (view->getStatusText(), "Choose one of the marked places.");
    // Each call takes back one level and returns true if there was one. The first drops the armed
    // block and its marked gaps but keeps the section, the second drops the section, and the third
    // returns false because nothing is left.
    EXPECT_TRUE (view->clearSelection());
    EXPECT_TRUE (view->getArmedType().isEmpty());
    EXPECT_TRUE (view->getCanvas().getDropGaps().isEmpty());
    EXPECT_EQ (view->getSelectedSection(), "ch0.s1");
    EXPECT_TRUE (view->clearSelection());
    EXPECT_TRUE (view->getSelectedSection().isEmpty());
    EXPECT_FALSE (view->clearSelection());
}

TEST_F (CircuitViewFixture, AFunctionBlockDeviceShowsItsSubtitleAndOffersNothingToEdit)
{
    auto view = open ("delay");
    EXPECT_FALSE (view->isElectrical());
    EXPECT_EQ (view->getStatusText(), view->getDescription().subtitle);
    EXPECT_FALSE (view->getToolBar().get3dButton().isVisible());
    EXPECT_EQ (view->getPalette(), nullptr);
    EXPECT_FALSE (view->getToolBar().get (CircuitToolBar::startFromZero).isVisible());
    EXPECT_FALSE (view->getToolBar().get (CircuitToolBar::save).isEnabled());
    // The undo shortcut with an empty history must do nothing, and in particular must not leave a
    // redo step behind.
    view->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
    EXPECT_FALSE (view->canRedo());
    EXPECT_FALSE (view->canUndo());
}

TEST_F (CircuitViewFixture, WithoutThe3dEnvironmentThereIsNoButtonAndNoPanel)
{
    const juce::String before = juce::SystemStats::getEnvironmentVariable ("NQ_UI3D", {});
    // Set before the view is opened, and with the circuit's flag on, so that the environment alone
    // keeps the 3D mode away. Even asking for it with set3dShown() must not create a panel.
    setenv ("NQ_UI3D", "0", 1);
    ui3d::ViewSettings::setCircuitEnabled (true);
    auto view = open ("amp");
    EXPECT_FALSE (view->getToolBar().get3dButton().isVisible());
    EXPECT_FALSE (view->getToolBar().getVectorButton().isVisible());
    EXPECT_EQ (view->getPanel3d(), nullptr);
    view->set3dShown (true);
    EXPECT_EQ (view->getPanel3d(), nullptr);
    EXPECT_TRUE (view->getCanvas().isVisible());
    // The variable belongs to the whole process and would affect later tests. An empty earlier
    // value is treated as not set, so the variable is removed rather than set to an empty text.
    if (before.isEmpty())
        unsetenv ("NQ_UI3D");
    else
        setenv ("NQ_UI3D", before.toRawUTF8(), 1);
}

TEST_F (CircuitViewFixture, AStructureEditMakesTheCustomAmpAndUndoBringsTheFactoryAmpBack)
{
    auto view = open ("amp");
    const float factoryModel = model();
    const auto factoryJson = processor.getAmpCircuit()->toJson();
    const auto gaps = view->armBlock ("triode");
    ASSERT_FALSE (gaps.isEmpty());
    // The first structure edit of a factory amp does two things in one step: it makes a custom amp
    // from it and moves the model parameter to that custom model.
    ASSERT_TRUE (view->placeBlock ("triode", gaps[0]));
    EXPECT_EQ (view->getStatusText(), "This is now your own amp with one channel (model Amp Builder). The "
                                      "factory amp is unchanged; undo takes you back to it.");
    EXPECT_EQ (amp().requestedModelIndex(), amp().getCustomModelIndex());
    const float customModel = model();
    const auto customJson = processor.getAmpCircuit()->toJson();

    // The amp is already custom, so this edit changes only its circuit, and the status says so
    // with a different text. The gaps are asked for again because the circuit is no longer the one
    // they were found in.
    const auto more = view->armBlock ("triode");
    ASSERT_FALSE (more.isEmpty());
    ASSERT_TRUE (view->placeBlock ("triode", more[0]));
    EXPECT_EQ (view->getStatusText(), "The amp is complete and plays.");
    // The history holds two steps. The first undo takes back the second triode and stays on the
    // custom amp; the second returns to the factory model. The redo must bring back both the model
    // and the circuit with one triode added.
    view->undo();
    EXPECT_EQ (processor.getAmpCircuit()->toJson(), customJson);
    view->undo();
    EXPECT_EQ (model(), factoryModel);
    EXPECT_NE (amp().requestedModelIndex(), amp().getCustomModelIndex());
    view->redo();
    EXPECT_EQ (model(), customModel);
    EXPECT_EQ (processor.getAmpCircuit()->toJson(), customJson);
    juce::ignoreUnused (factoryJson);
}

TEST_F (CircuitViewFixture, StructureEditsOnTheSecondAmpPlayThereAndLeaveTheFirst)
{
    auto view = open ("amp2");
    const float firstBefore = model ("amp.model");
    const auto gaps = view->armBlock ("triode");
    ASSERT_FALSE (gaps.isEmpty());
    ASSERT_TRUE (view->placeBlock ("triode", gaps[0]));
    // The second amp has its own model parameter and custom model. Both are checked on each amp,
    // since an edit that always went to "amp" would otherwise look right in this view.
    EXPECT_EQ (amp ("amp2").requestedModelIndex(), amp ("amp2").getCustomModelIndex());
    EXPECT_EQ (model ("amp.model"), firstBefore);
    EXPECT_NE (amp ("amp").requestedModelIndex(), amp ("amp").getCustomModelIndex());
    EXPECT_FALSE (view->isUnfinished());

    // Undo follows the second amplifier's model parameter.
    view->undo();
    EXPECT_NE (amp ("amp2").requestedModelIndex(), amp ("amp2").getCustomModelIndex());
}

TEST_F (CircuitViewFixture, AnUnfinishedAmpSurvivesReopeningAndGoesWithAModelChange)
{
    {
        // The inner block destroys the first view, so the one opened below can know of the
        // unfinished amp only through the processor's benchJson.
        auto view = open ("amp");
        view->startFromZero();
        EXPECT_TRUE (view->isUnfinished());
        EXPECT_TRUE (
            view->getDescription().note.startsWith ("Not playable yet. You still hear the last complete amp."));
        EXPECT_EQ (view->getDescription().title, "My amp");
        EXPECT_FALSE (processor.benchJson.isEmpty());
        // An unfinished amp is not selected as the model; the last complete one keeps playing
        // until the new one can.
        EXPECT_NE (amp().requestedModelIndex(), amp().getCustomModelIndex());
    }
    auto view = open ("amp");
    ASSERT_TRUE (view->isUnfinished());
    EXPECT_TRUE (view->getStatusText().startsWith ("Not playable yet. You still hear the last complete amp."));
    // The parts of an unfinished amp are shown but cannot be edited.
    for (const auto& c : view->getDescription().components)
        EXPECT_FALSE (c.editable) << c.id;

    setPlain (processor, "amp.model", 1.0f);
    // The view notices the model change in tick(). Choosing another model gives up the unfinished
    // amp, so benchJson is emptied as well.
    view->tick();
    EXPECT_FALSE (view->isUnfinished());
    EXPECT_TRUE (processor.benchJson.isEmpty());
    // The drawn circuit may follow the parameter a few ticks later, so the title is read only
    // after six more. Plain value 1 stands for index 1 of getModels().
    for (int i = 0; i < 6; ++i)
        view->tick();
    EXPECT_EQ (view->getDescription().title, amp().getModels()[1].name);
}

TEST_F (CircuitViewFixture, TheSecondAmpsUnfinishedBenchFollowsItsOwnModelParameter)
{
    auto view = open ("amp2");
    view->startFromZero();
    ASSERT_TRUE (view->isUnfinished());
    // A change of the first amp's model must not touch the second amp's unfinished work; only
    // amp2.model further down ends it.
    setPlain (processor, "amp.model", 2.0f);
    view->tick();
    EXPECT_TRUE (view->isUnfinished());
    setPlain (processor, "amp2.model", 2.0f);
    view->tick();
    EXPECT_FALSE (view->isUnfinished());
    EXPECT_TRUE (processor.benchJson.isEmpty());
}

TEST_F (CircuitViewFixture, RemovingAndMovingSectionsKeepTheChainRules)
{
    auto view = open ("amp");
    // The input block can never go. The refusal gives its reason in the status and leaves no undo
    // step.
    EXPECT_FALSE (view->removeSection ("in"));
    EXPECT_EQ (view->getStatusText(), "This block has to stay: the rest of the amp would not work without it.");
    EXPECT_FALSE (view->canUndo());

    view->selectSection ("in");
    // The remove button follows the selection: off for a block that has to stay, on for one that
    // may go.
    EXPECT_FALSE (view->getToolBar().get (CircuitToolBar::remove).isEnabled());
    EXPECT_EQ (view->getToolBar().get (CircuitToolBar::remove).getTooltip(), "Remove a block: click its board first");
    view->selectSection ("ch0.s1");
    EXPECT_TRUE (view->getToolBar().get (CircuitToolBar::remove).isEnabled());

    const auto moves = view->movesFor ("ch0.s1");
    // Whether this section can move depends on the amp's layout, so the move is tried only if a
    // target is offered.
    if (!moves.isEmpty())
    {
        EXPECT_TRUE (view->moveSection ("ch0.s1", moves[0]));
        EXPECT_TRUE (view->canUndo());
    }
    // An unknown target is refused and must not leave a block armed.
    EXPECT_FALSE (view->moveSection ("ch0.s1", "nowhere"));
    EXPECT_TRUE (view->getArmedType().isEmpty());

    // A part selected: Delete does not remove its section.
    view->selectComponent ("ch0.s0.ra");
    const auto sections = view->getDescription().sections.size();
    // With a part selected the key is not consumed, so pressing Delete on a resistor cannot take
    // its whole section away.
    EXPECT_FALSE (view->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (view->getDescription().sections.size(), sections);
}

TEST_F (CircuitViewFixture, ResetAllDiscardsAnUnfinishedAmpOrTheEdits)
{
    auto view = open ("amp");
    view->selectComponent ("ch0.s0.ra");
    ASSERT_TRUE (view->setSelectedValue (68000.0));
    // resetAll() has two meanings. On a complete amp it removes the value edits; while an amp is
    // unfinished it discards that one and goes back to the amp that plays. Both can be undone, as
    // the two halves of this test show.
    view->resetAll();
    EXPECT_EQ (view->getStatusText(), "Circuit reset to factory. Undo brings your changes back.");
    EXPECT_FALSE (amp().hasCircuitEdits());
    view->undo();
    EXPECT_TRUE (amp().hasCircuitEdits());

    view->startFromZero();
    EXPECT_EQ (view->getToolBar().get (CircuitToolBar::resetAll).getTooltip(),
               "Discard the unfinished amp and go back to the amp that plays");
    view->resetAll();
    EXPECT_EQ (view->getStatusText(), "Unfinished amp discarded. Undo brings it back.");
    EXPECT_FALSE (view->isUnfinished());
    view->undo();
    EXPECT_TRUE (view->isUnfinished());
}
} // namespace

namespace
{
TEST_F (CircuitViewFixture, CircuitViewSnapshot)
{
    auto view = open ("amp");
    view->selectComponent ("ch0.s0.tube");
    juce::Image image (juce::Image::ARGB, 1280, 600, true);
    juce::Graphics g (image);
    view->paintEntireComponent (g, false);
    nq::test::saveSnapshot (image, "CircuitViewTube");

    view->selectComponent ("ch0.s0.ra");
    // The second picture differs from the first in the selected part and in its value, so a view
    // that repaints neither would fail the pixel count below.
    ASSERT_TRUE (view->setSelectedValue (150000.0));
    juce::Image edited (juce::Image::ARGB, 1280, 600, true);
    juce::Graphics g2 (edited);
    view->paintEntireComponent (g2, false);
    nq::test::saveSnapshot (edited, "CircuitViewEdited");
    auto& canvas = view->getCanvas();
    // Both measurements are limited to the canvas area, so changes in the tool bar or the
    // inspector do not count as a drawn circuit.
    const auto drawing = view->getLocalArea (&canvas, canvas.getLocalBounds());
    EXPECT_GT (nq::test::inkShare (image, drawing), 0.05) << "the circuit is drawn";
    EXPECT_GT (nq::test::countChangedPixels (image, edited, drawing), 50) << "another part selected and changed shows";
}
} // namespace

namespace
{
TEST_F (CircuitViewFixture, CircuitPedalSnapshot)
{
    // The model is chosen before the view is opened.
    setPlain (processor, "overdrive.model", 2.0f);
    auto view = open ("overdrive");
    view->tick();
    EXPECT_TRUE (view->isElectrical());
    EXPECT_FALSE (view->getDescription().components.empty());
    // A pedal's parts can be shown, but there is no palette of blocks for changing its structure.
    EXPECT_EQ (view->getPalette(), nullptr);
    juce::Image image (juce::Image::ARGB, 1280, 600, true);
    juce::Graphics g (image);
    view->paintEntireComponent (g, false);
    nq::test::saveSnapshot (image, "CircuitViewPedal");
    auto& canvas = view->getCanvas();
    EXPECT_GT (nq::test::inkShare (image, view->getLocalArea (&canvas, canvas.getLocalBounds())), 0.05)
        << "the pedal's circuit is drawn";
}
} // namespace

namespace
{
// The 3D mode starts behind the drawn view and takes over once its view is ready, as it does with
// the software renderer here; the drawn-view button switches it off.
TEST_F (CircuitViewFixture, The3dModeTakesOverOnceItsViewIsReady)
{
    // The circuit's switch counts only under the main one, which other tests of the program turn off.
    ui3d::ViewSettings::setEnabled (true);
    // Undoes the fixture's switching off. The fixture's destructor puts the earlier value back.
    ui3d::ViewSettings::setCircuitEnabled (true);
    auto view = open ("amp");
    ASSERT_NE (view->getPanel3d(), nullptr);
    EXPECT_TRUE (view->getCanvas().isVisible()); // starting: the drawn view stays until the 3D one is ready
    EXPECT_TRUE (view->getToolBar().get3dButton().getToggleState());
    // The 3D view needs a real window that is showing before it can become ready.
    view->addToDesktop (0);
    view->setVisible (true);
    // Ends on success, when the canvas is hidden, and also on failure, when the panel is gone. A
    // failed 3D view is then reported by the next line at once instead of running into the
    // time-out.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return view->getPanel3d() == nullptr || !view->getCanvas().isVisible(); }));
    ASSERT_NE (view->getPanel3d(), nullptr) << "the 3D view failed";
    EXPECT_TRUE (view->getPanel3d()->getView().isReady());
    EXPECT_TRUE (view->shows3d());
    EXPECT_TRUE (view->getToolBar().get3dButton().getToggleState());
    // The stored switch changes only through the buttons.
    EXPECT_TRUE (ui3d::ViewSettings::isCircuitEnabled());
    // The click arrives as a message.
    view->getToolBar().getVectorButton().triggerClick();
    EXPECT_TRUE (
        nq::test::waitUntil ([&] { return view->getPanel3d() == nullptr && !ui3d::ViewSettings::isCircuitEnabled(); }));
    EXPECT_TRUE (view->getCanvas().isVisible());
    view->removeFromDesktop();
}

// A 3D view that fails (here its first-frame watch expires: its render is made too small to be
// drawn, and the tests' watch clock is moved past the time-out) hands back to the drawn view and
// its button, without changing the stored switch.
TEST_F (CircuitViewFixture, AFailed3dModeFallsBackToTheDrawnView)
{
    ui3d::ViewSettings::setEnabled (true);
    ui3d::ViewSettings::setCircuitEnabled (true);
    auto view = open ("amp");
    ASSERT_NE (view->getPanel3d(), nullptr);
    // The reference is valid only as long as the panel exists, so it is not used after the wait
    // for the fallback.
    auto& scene = view->getPanel3d()->getView();
    // At one hundredth of its size even a view 1280 wide covers only about 13 pixels.
    scene.setTransform (juce::AffineTransform::scale (0.01f));
    view->addToDesktop (0);
    view->setVisible (true);
    ASSERT_TRUE (scene.isShowing());
    // The timer is called by hand to make the steps certain: the first call lets the watch begin,
    // the clock then moves on by 6001 ms, and the second call finds the time used up.
    scene.timerCallback();
    nq::test::moveFirstFrameWatchOn (6001.0);
    scene.timerCallback();
    ASSERT_TRUE (scene.hasFailed());
    EXPECT_NE (view->getPanel3d(), nullptr) << "the fallback is posted, not made inside the view's call";
    EXPECT_FALSE (view->shows3d());
    // Only when the message loop runs is the panel removed; until then it exists but shows3d() is
    // already false.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return view->getPanel3d() == nullptr; }));
    EXPECT_TRUE (view->getCanvas().isVisible());
    EXPECT_TRUE (view->getToolBar().getVectorButton().getToggleState());
    EXPECT_FALSE (view->getToolBar().get3dButton().getToggleState());
    EXPECT_FALSE (view->shows3d());
    // A failure counts for this view only. The user's choice stays stored, so a view opened later
    // can try 3D again.
    EXPECT_TRUE (ui3d::ViewSettings::isCircuitEnabled());
    view->removeFromDesktop();
}
} // namespace
