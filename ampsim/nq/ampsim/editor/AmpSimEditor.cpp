/*
 * Builds the plug-in window, lays it out, and turns clicks, keys, wheel moves and model changes
 * into navigation. Three fields steer nearly everything: view holds the level, roomShown and
 * routingShown pick how the signal path is drawn. Handlers change these and then call
 * updateSignalPathView, rebuildDetail or applyView, which bring visibility, buttons and window
 * size back in line. The chain reports selection and routing changes through two callbacks set in
 * the constructor and cleared in the destructor. Model parameters can change on other threads, so
 * they reach the editor through an asynchronous update.
 */
#include "nq/ampsim/editor/AmpSimEditor.h"

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/cab/CabModule.h"
#include "nq/ampsim/pedals/CustomPedalModule.h"
#include "nq/ampsim/editor/RigIcons.h"
#include "nq/ampsim/io/InputModule.h"
#include "nq/ampsim/pedals/CircuitPedalModule.h"
#include "nq/ampsim/schematic/CircuitBuilderView.h"
#include "nq/ampsim/schematic/CircuitView.h"
#include "nq/ampsim/ui3d/ViewSettings.h"
#include "nq/ampsim/ui3d/DevicePanel.h"
#include "nq/ampsim/ui3d/StudioPanel.h"
#include "nq/ampsim/ui3d/room/RoomPanel.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/plugins/ui3d/SceneView.h"

namespace nq::ampsim
{
namespace theme = plugins::ui::theme;

namespace
{
bool allows3d() { return plugins::ui3d::SceneView::isAllowedByEnvironment(); }
} // namespace

// JUCE sets createInstance from the entry point of an application, so it stays null when the code
// is loaded as a plug-in by a host.
bool AmpSimEditor::insideStandaloneApp() { return juce::JUCEApplicationBase::createInstance != nullptr; }

AmpSimEditor::AmpSimEditor (AmpSimProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), header (p), recorder (p.getRecorder(), p.getMetronome()),
      chainRow (*p.getChain(), [this] (const juce::String& id, juce::Graphics& g, juce::Rectangle<float> area)
                { drawModuleIcon (id, g, area); }),
      chainView (chainRow),
      routingView (*p.getChain(), [this] (const juce::String& id, juce::Graphics& g, juce::Rectangle<float> area)
                   { drawModuleIcon (id, g, area); }),
      roomButton (TRANS ("3D"), {}), rowButton (TRANS ("Row"), {}), nodesButton (TRANS ("Nodes"), {}),
      openDeviceButton (TRANS ("Open device"), {}), startCard (*this, p), stateNotice (p)
{
    addChildComponent (stateNotice);
    auto& chain = *processor.getChain();
    setWantsKeyboardFocus (true);
    setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (header);
    header.onLogoClicked = [this] { startCard.show (false); };
    addAndMakeVisible (recorder);
    recorder.onOpenChanged = [this] { updateSize(); };

    // The false leaves ownership with the editor, because content is a member and must not be
    // deleted by the viewport.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    addAndMakeVisible (chainView);
    addChildComponent (routingView);
    addAndMakeVisible (roomButton);
    addAndMakeVisible (rowButton);
    addAndMakeVisible (nodesButton);
    addChildComponent (zoomTransition);
    content.addChildComponent (deviceBar);
    content.addChildComponent (openDeviceButton);
    content.addChildComponent (button3d);

    openDeviceButton.setTooltip (
        TRANS ("Open this device: large front panel and its circuit (or double-click it in the signal path)"));
    openDeviceButton.setColour (juce::TextButton::buttonColourId, theme::accent.withAlpha (0.25f));
    openDeviceButton.setIcon (rigicons::inside());
    // The selected module is looked up at click time, so the button needs no rewiring when the
    // selection changes.
    openDeviceButton.onClick = [this]
    { openDevice (processor.getChain()->getSelectedModuleId(), opensCircuitDirectly()); };

    button3d.setButtonText (TRANS ("3D"));
    button3d.setTooltip (TRANS ("Show this device as a 3D model (off: the vector view)"));
    button3d.setClickingTogglesState (true);
    button3d.setToggleState (ui3d::ViewSettings::isEnabled(), juce::dontSendNotification);
    button3d.setColour (juce::TextButton::buttonOnColourId, theme::accent.withAlpha (0.6f));
    button3d.onClick = [this]
    {
        // The button has already flipped when onClick runs, so its state is the new setting. It
        // has to be stored before the rebuild, which reads it to choose between 3D and flat views.
        ui3d::ViewSettings::setEnabled (button3d.getToggleState());
        rebuildDetail();
    };

    deviceBar.onTrailClick = [this] (int index) { navigate (index); };
    deviceBar.onShowCircuit = [this] (bool circuit)
    { openDevice (processor.getChain()->getSelectedModuleId(), circuit); };
    routingView.onOpenDevice = [this] (const juce::String& moduleId)
    {
        // Posted, so the graph's callback returns before openDevice hides the graph. The id is
        // copied because the reference may not outlive the callback, and the SafePointer covers an
        // editor closed in the meantime.
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<AmpSimEditor> (this), moduleId]
            {
                if (safe != nullptr)
                    safe->openDevice (moduleId, false);
            });
    };
    // The true also delivers events from the tiles nested inside the row, which is how a
    // double-click on a tile arrives in mouseDoubleClick.
    chainView.addMouseListener (this, true);

    roomButton.setIcon (rigicons::cube());
    rowButton.setIcon (rigicons::row());
    nodesButton.setIcon (rigicons::routing());
    setUpPresentationButton (roomButton,
                             TRANS ("The whole rig in the room, in 3D: amps, cabs, microphones, pedals and cables"));
    setUpPresentationButton (rowButton, TRANS ("Signal path as a row: input, pedals, amp, cab, output"));
    setUpPresentationButton (nodesButton, TRANS ("Signal path as a graph: split, two amps, two cabs, mix"));
    roomButton.onClick = [this] { setRoomShown (true); };
    rowButton.onClick = [this]
    {
        setRoomShown (false);
        setRoutingShown (false);
    };
    nodesButton.onClick = [this]
    {
        setRoomShown (false);
        setRoutingShown (true);
    };

    // The room is the starting presentation wherever 3D is allowed. The choice between row and
    // graph underneath it follows the chain: a branching one starts as a graph.
    roomShown = allows3d();
    routingShown = !chain.isSimpleChain();

    // openDevice sets view before it selects a module, so a rebuild started from here already sees
    // the new level.
    chain.onSelectionChanged = [this]
    {
        rebuildDetail();
        if (roomPanel != nullptr)
            roomPanel->selectionChanged();
    };
    // Both flat views are refreshed, even the hidden one, because updateSignalPathView may switch
    // from row to graph when the chain has begun to branch.
    chain.onRoutingChanged = [this]
    {
        chainView.refresh();
        routingView.refresh();
        if (roomPanel != nullptr)
            roomPanel->graphChanged();
        updateSignalPathView();
        updateSize();
    };

    if (insideStandaloneApp())
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 700);

    forEachModelListener ([this] (const juce::String& id)
                          { processor.getParameterState().addParameterListener (id, this); });

    // The room must exist before the next two calls: updateSignalPathView and inRoom both test
    // roomPanel, and without it the row or graph would be shown and a flat face built.
    if (roomShown)
        createRoom();
    updateSignalPathView();
    rebuildDetail();
    // The graph opens showing the whole signal path.
    if (routingShown)
        routingView.zoomToFit();
    startCard.getCard().toFront (false);
}

AmpSimEditor::~AmpSimEditor()
{
    cancelPendingUpdate();
    chainView.removeMouseListener (this);
    circuitView.reset();
    forEachModelListener ([this] (const juce::String& id)
                          { processor.getParameterState().removeParameterListener (id, this); });
    auto& chain = *processor.getChain();
    // These callbacks capture the editor while the chain belongs to the processor, which outlives
    // it. Left in place, the next selection or routing change would call into a destroyed object.
    chain.onSelectionChanged = nullptr;
    chain.onRoutingChanged = nullptr;
    builder.reset();
    // content is declared after viewport and so is destroyed before it; detaching it first keeps
    // the viewport from holding a dead component.
    viewport.setViewedComponent (nullptr, false);
    // lookAndFeel is a member and is gone before the Component base class is destroyed, so the
    // pointer to it has to be cleared here.
    setLookAndFeel (nullptr);
}

// Visits the model parameter of every circuit pedal and amp in the chain. Constructor and
// destructor both use it, so the ids registered and removed come from the same rule. Cabs are left
// out, and handleAsyncUpdate rebuilds for the same two kinds.
void AmpSimEditor::forEachModelListener (const std::function<void (const juce::String&)>& visit) const
{
    for (const auto& module : processor.getChain()->getModules())
    {
        if (auto* pedal = dynamic_cast<CircuitPedalModule*> (module.get()))
            visit (pedal->getModelParameterId());
        else if (auto* amp = dynamic_cast<AmpModule*> (module.get()))
            visit (amp->getModelParameterId());
    }
}

void AmpSimEditor::setUpPresentationButton (plugins::ui::IconTextButton& button, const juce::String& tooltip)
{
    button.setTooltip (tooltip);
    button.setColour (juce::TextButton::buttonOnColourId, theme::accent.withAlpha (0.6f));
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha (0.3f));
}

// Looked up afresh on each call rather than cached, and null when the selected id matches no
// module, so callers have to check.
Module* AmpSimEditor::selectedModule() const
{
    auto& chain = *processor.getChain();
    return chain.findModule (chain.getSelectedModuleId());
}

void AmpSimEditor::paint (juce::Graphics& g) { g.fillAll (theme::backgroundBase); }

// Cuts strips off the top of the remaining area, one after another, so the order of the calls is
// the order on screen. Each cut is clamped to the height left, which keeps a very small window
// from producing negative sizes.
void AmpSimEditor::resized()
{
    hostRoom.editorResized();
    stateNotice.placeIn (getLocalBounds());
    auto area = getLocalBounds();
    const int x = area.getX(), w = area.getWidth();

    header.setBounds (area.removeFromTop (std::min (area.getHeight(), headerHeight)));

    recorder.setBounds (area.removeFromTop (
        std::min (area.getHeight(), recorder.isOpen() ? RecorderPanel::openHeight : RecorderPanel::closedHeight)));

    if (view == rigLevel)
    {
        const int r = area.getHeight();
        // The strip gets its wished height unless the window is short. For the row, which wants
        // 100: with 600 left it gets 100, with 150 left max(80, 30) limits it to 80, and with 60
        // left it gets those 60.
        const int s = std::min ({ std::max (80, r - 120), r, signalPathHeight() });
        auto path = area.removeFromTop (s);
        const int cw = std::min (84, w);
        // Three buttons share the strip's height, at most 26 each including a gap of 2. A strip of
        // 100 gives 26 and buttons 24 high; a strip of 50 gives 42 / 3 = 14 and buttons 12 high.
        const int t = std::min (26, (s - 8) / 3);
        const int y = path.getY();
        int slot = 0;
        for (auto* button : { &roomButton, &rowButton, &nodesButton })
        {
            const int top = y + 5 + slot * t;
            const int height = std::max (0, std::min (t - 2, path.getBottom() - top));
            button->setBounds (x + 3, top, std::max (0, cw - 6), height);
            ++slot;
        }
        // Room and graph share one rectangle, and the row sits 4 further in on both sides. All are
        // placed whether visible or not, so switching between them needs no new positions.
        const juce::Rectangle<int> presentation (x + cw + 4, y + 4, std::max (0, w - cw - 8), std::max (0, s - 8));
        if (roomPanel != nullptr)
            roomPanel->setBounds (presentation);
        routingView.setBounds (presentation);
        chainView.setBounds (x + cw + 8, y + 4, std::max (0, w - cw - 16), std::max (0, s - 8));
        area.removeFromTop (std::min (8, area.getHeight()));
    }

    viewport.setBounds (area);
    // The height depends on the width and the width on the scroll bar, so this takes two passes.
    // If the content at full width is taller than the viewport, the bar's thickness comes off and
    // the height is worked out again. The content is never shorter than the viewport.
    const int vh = area.getHeight();
    int contentWidth = getWidth();
    if (contentHeight (contentWidth) > vh)
        contentWidth -= viewport.getScrollBarThickness();
    content.setSize (contentWidth, std::max (vh, contentHeight (contentWidth)));

    auto detail = content.getLocalBounds();
    // An open builder takes the whole detail area. Nothing else needs placing, because openBuilder
    // has destroyed the face, the 3D panels and the parameter panel.
    if (view == rigLevel && builder != nullptr)
    {
        builder->setBounds (detail);
        return;
    }
    // Places the face at the top of what is left of detail and removes its height, so whatever is
    // placed next lands below it. The flat face and its 3D panel get identical bounds, which lets
    // applyView swap them without a new layout. Without a face it takes nothing.
    auto placeFace = [this, &detail, contentWidth]
    {
        if (faceView == nullptr)
            return;
        const int f = std::min (faceHeight (contentWidth), detail.getHeight());
        const juce::Rectangle<int> face (detail.getX() + 16, detail.getY(), std::max (0, contentWidth - 32), f);
        faceView->setBounds (face);
        if (devicePanel != nullptr)
            devicePanel->setBounds (face);
        button3d.setBounds (detail.getX() + 22, detail.getY() + 6, 40, 22);
        detail.removeFromTop (f);
    };
    if (view == rigLevel)
    {
        // Sits over the top right corner, 12 from the edge (136 - 124), and takes no height from
        // detail.
        openDeviceButton.setBounds (detail.getRight() - 136, detail.getY() + 4, 124, 28);
        placeFace();
        layoutStudio (detail);
    }
    else if (view == deviceLevel)
    {
        deviceBar.setBounds (detail.removeFromTop (std::min (36, detail.getHeight())));
        detail.removeFromTop (std::min (8, detail.getHeight()));
        placeFace();
        layoutStudio (detail);
    }
    else
    {
        deviceBar.setBounds (detail.removeFromTop (std::min (36, detail.getHeight())));
        if (circuitView != nullptr)
            circuitView->setBounds (detail.removeFromTop (std::min (600, detail.getHeight())));
    }
    if (detailView != nullptr)
        detailView->setBounds (detail);
}

// Places the studio panel and takes its height from area only once its view is running; until then
// the controls below stay at the top. A cab has no face, so the 3D button is placed here instead
// of in placeFace.
void AmpSimEditor::layoutStudio (juce::Rectangle<int>& area)
{
    if (faceView == nullptr)
        button3d.setBounds (area.getX() + 22, area.getY() + 6, 40, 22);
    if (studioPanel == nullptr)
        return;
    studioPanel->setBounds (area.getX() + 16, area.getY(), std::max (0, area.getWidth() - 32), 360);
    // 360 for the panel plus a gap of 8. studioHeight reports the same 368, so the two numbers
    // must change together.
    if (showsStudio())
        area.removeFromTop (std::min (368, area.getHeight()));
}

// An existing panel is not enough: its view has to be ready and not failed. applyView keeps the
// flat face visible until this turns true.
bool AmpSimEditor::shows3d() const
{
    return devicePanel != nullptr && devicePanel->getView().isReady() && !devicePanel->getView().hasFailed();
}

bool AmpSimEditor::showsStudio() const
{
    return studioPanel != nullptr && studioPanel->getView().isReady() && !studioPanel->getView().hasFailed();
}

int AmpSimEditor::studioHeight() const { return showsStudio() ? 368 : 0; }

// False at the device and circuit levels even while roomShown stays true. Changing level can
// therefore change what rebuildDetail builds, which is why openDevice and showRig rebuild whenever
// the room is shown.
bool AmpSimEditor::inRoom() const noexcept { return roomShown && roomPanel != nullptr && view == rigLevel; }

int AmpSimEditor::signalPathHeight() const
{
    // The room takes what the screen allows, within 200 to 548. With a maximum of 900 and the
    // recorder closed, 592 is cut to 548; with it open the result is 474. With a maximum of 600
    // and the recorder open, 174 is raised to 200.
    if (roomShown && roomPanel != nullptr)
        return juce::jlimit (200, 548, maximumHeight() - (recorder.isOpen() ? 426 : 308));
    return routingShown ? 330 : 100;
}

// Brings the three buttons and the three presentations in line with roomShown, routingShown and
// view. It can be called at any time and repeating it changes nothing.
void AmpSimEditor::updateSignalPathView()
{
    if (!processor.getChain()->isSimpleChain())
    {
        // A branching chain cannot be drawn as a row, so the graph is forced. The flag stays set
        // when the chain becomes simple again, until the row is asked for.
        routingShown = true;
        rowButton.setEnabled (false);
        rowButton.setTooltip (TRANS ("The signal path branches: use the graph (the row needs a simple chain)"));
    }
    else
    {
        rowButton.setEnabled (true);
        rowButton.setTooltip (TRANS ("Signal path as a row: input, pedals, amp, cab, output"));
    }
    if (roomShown && roomPanel != nullptr)
    {
        // Set without notification, as these buttons only mirror the flags; a notification could
        // run their click handlers and re-enter this code.
        roomButton.setToggleState (true, juce::dontSendNotification);
        rowButton.setToggleState (false, juce::dontSendNotification);
        nodesButton.setToggleState (false, juce::dontSendNotification);
        chainView.setVisible (false);
        routingView.setVisible (false);
        roomPanel->setVisible (view == rigLevel);
        return;
    }
    roomButton.setToggleState (false, juce::dontSendNotification);
    rowButton.setToggleState (!routingShown, juce::dontSendNotification);
    nodesButton.setToggleState (routingShown, juce::dontSendNotification);
    chainView.setVisible (view == rigLevel && !routingShown);
    routingView.setVisible (view == rigLevel && routingShown);
    if (roomPanel != nullptr)
        roomPanel->setVisible (false);
}

// Shows or hides the room. Hiding destroys the panel and showing builds a new one. A request to
// show it where 3D is not allowed takes the hiding branch.
void AmpSimEditor::setRoomShown (bool show)
{
    if (show && allows3d())
    {
        if (roomShown)
        {
            // Nothing changes here, but the click may have altered the button's look, so the
            // states are written again.
            updateSignalPathView();
            return;
        }
        roomShown = true;
        if (roomPanel == nullptr)
            createRoom();
    }
    else
    {
        if (!roomShown)
        {
            updateSignalPathView();
            return;
        }
        roomShown = false;
        roomPanel.reset();
    }
    // Entering or leaving the room changes whether a face is built, so updating visibility alone
    // would not do. The rebuild also makes the graph visible and requests the new size before it
    // is fitted.
    rebuildDetail();
    if (!roomShown && routingShown)
        routingView.zoomToFit();
}

void AmpSimEditor::setRoutingShown (bool show)
{
    if (show == routingShown)
    {
        updateSignalPathView();
        return;
    }
    routingShown = show;
    updateSignalPathView();
    updateSize();
    // Tests the field, not the argument, because updateSignalPathView may have overruled it:
    // asking for the row on a branching chain ends with the graph shown.
    if (routingShown)
        routingView.zoomToFit();
}

// Can be called on whichever thread changes the parameter, so no component is touched here.
// Several changes before the message thread gets round to it lead to one update.
void AmpSimEditor::parameterChanged (const juce::String&, float) { triggerAsyncUpdate(); }

// The parameter's id is not kept, so the detail is rebuilt whenever the selected module is of a
// kind that has models, even if another module changed.
void AmpSimEditor::handleAsyncUpdate()
{
    auto* module = selectedModule();
    if (dynamic_cast<AmpModule*> (module) != nullptr || dynamic_cast<CircuitPedalModule*> (module) != nullptr)
        rebuildDetail();
    updateTrail();
}

// Escape goes back one step at a time. In the circuit it is used up by clearing a selection if
// there is one, and the next press leaves the circuit. Returning false lets other handlers have
// the key.
bool AmpSimEditor::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey || view == rigLevel)
        return false;
    if (view == deviceLevel)
    {
        showRig();
        return true;
    }
    if (circuitView != nullptr && circuitView->clearSelection())
        return true;
    stepBackFromCircuit();
    return true;
}

// With the room shown the way back skips the front panel, just as opensCircuitDirectly skips it on
// the way in.
void AmpSimEditor::stepBackFromCircuit()
{
    if (roomShown)
        showRig();
    else
        openDevice (processor.getChain()->getSelectedModuleId(), false);
}

void AmpSimEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Ignored while a zoom is running, so one long turn of the wheel does not start a second
    // change of level. Movements of 0.01 or less do not count.
    if (view == deviceLevel && e.mods.isCtrlDown() && std::abs (wheel.deltaY) > 0.01f && !zoomTransition.isRunning())
    {
        if (wheel.deltaY > 0.0f)
            openDevice (processor.getChain()->getSelectedModuleId(), true);
        else
            showRig();
        return;
    }
    juce::AudioProcessorEditor::mouseWheelMove (e, wheel);
}

void AmpSimEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The editor also receives double-clicks on its own surface, so only those from the row or its
    // children open a device.
    if (e.eventComponent == &chainView || chainView.isParentOf (e.eventComponent))
        openDevice (processor.getChain()->getSelectedModuleId(), false);
}

void AmpSimEditor::drawModuleIcon (const juce::String& moduleId, juce::Graphics& g, juce::Rectangle<float> area) const
{
    // The module may be null. The casts below then fail, model stays empty, and the id itself
    // serves as the kind when looking for a picture.
    auto* module = processor.getChain()->findModule (moduleId);
    juce::String model;
    if (auto* amp = dynamic_cast<AmpModule*> (module))
    {
        const auto& models = amp->getModels();
        const int index = amp->getSelectedModelIndex();
        if (juce::isPositiveAndBelow (index, (int)models.size()))
            model = models[(size_t)index].id;
    }
    else if (auto* cab = dynamic_cast<CabModule*> (module))
    {
        const auto& models = cab->getModels();
        // The stored value is clamped to the list: with three models, a value of 5 gives index 2.
        // The amp branch instead leaves the model empty when its index is out of range.
        if (auto* value = processor.getParameterState().getRawParameterValue (moduleId + ".model");
            value != nullptr && !models.empty())
            model = models[(size_t)juce::jlimit (0, (int)models.size() - 1, (int)value->load())].id;
    }
    const auto kind = module != nullptr && module->getInfo().kind.isNotEmpty() ? module->getInfo().kind : moduleId;
    const auto assetId = thumbnailAssetId (*assets, kind, model);
    if (assetId.isEmpty() || !assets->contains (assetId))
        return;
    // Fits the picture into the area without distorting it: 200 by 100 in a 50 by 50 area is drawn
    // 50 by 25, with 12.5 free above and below.
    const auto size = assets->logicalSize (assetId);
    const auto placed = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                            .appliedTo (juce::Rectangle<float> ((float)size.x, (float)size.y), area);
    assets->draw (g, assetId, placed, {}, 0.0f);
}
} // namespace nq::ampsim
