/*
 * Moves the editor between the rig, the front panel and the circuit, and builds and destroys the
 * views each needs. openDevice and showRig hand changeLevel a function that applies the new level,
 * and it animates between a picture from before and one from after. rebuildDetail recreates the
 * selected device's views from nothing, while applyView only works out visibility, trail and size
 * for the views that exist; every rebuild with no builder open ends in it. An open circuit builder
 * replaces the detail views until closeBuilder. Callbacks that may end up destroying the view that
 * raised them are posted to the message queue.
 */
#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/artwork/RigFaces.h"
#include "nq/ampsim/cab/CabModule.h"
#include "nq/ampsim/editor/AmpSimEditor.h"
#include "nq/ampsim/editor/ModuleViews.h"
#include "nq/ampsim/pedals/CustomPedalModule.h"
#include "nq/ampsim/schematic/BuilderDomain.h"
#include "nq/ampsim/schematic/CircuitBuilderView.h"
#include "nq/ampsim/schematic/CircuitView.h"
#include "nq/ampsim/ui3d/ViewSettings.h"
#include "nq/ampsim/ui3d/DevicePanel.h"
#include "nq/ampsim/ui3d/StudioPanel.h"
#include "nq/ampsim/ui3d/room/RoomPanel.h"

#include "nq/plugins/ui3d/SceneView.h"

namespace nq::ampsim
{
namespace
{
bool environmentAllows3d() { return plugins::ui3d::SceneView::isAllowedByEnvironment(); }

/** Posts a call that runs only while the editor still exists. */
void postToEditor (AmpSimEditor* editor, std::function<void (AmpSimEditor&)> call)
{
    // A direct call could destroy the component whose callback is still running: onOpenBoard, for
    // one, leads to openBuilder, which destroys the circuit view.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<AmpSimEditor> (editor), call = std::move (call)]
        {
            if (safe != nullptr)
                call (*safe);
        });
}

/** Gives the panel's builder button, when it has one, the click that opens the builder. */
void wireBuilderButton (plugins::ui::PanelDescription& panel, std::function<void()> open)
{
    for (auto& section : panel.sections)
        for (auto& control : section.controls)
            if (control.kind == plugins::ui::Control::button && control.parameterId == openBuilderControlId)
                control.onClick = open;
}

// Points into the amp's own list, so the result is for immediate use. It is null when the index
// lies outside the list, -1 included.
const AmpModel* selectedModelOf (const AmpModule& amp)
{
    const auto& models = amp.getModels();
    const int index = amp.getSelectedModelIndex();
    return juce::isPositiveAndBelow (index, (int)models.size()) ? &models[(size_t)index] : nullptr;
}
} // namespace

bool AmpSimEditor::isDevice (const Module& module)
{
    // Relies on the numeric order of ModuleInfo::Type: the values 1 to 4 can be opened. Reordering
    // or inserting enumerators changes which modules this accepts.
    const auto type = (int)module.getInfo().type;
    return type >= 1 && type <= 4;
}

// True only while the room is shown and the selected module is not a cab. It decides both where
// the open button leads and which text applyView gives it.
bool AmpSimEditor::opensCircuitDirectly() const
{
    auto* module = selectedModule();
    return module != nullptr && roomShown && dynamic_cast<CabModule*> (module) == nullptr;
}

int AmpSimEditor::packRecorderState (const TapeRecorder& recorder)
{
    // State 2 on record track 1 with looping gives 2 + 16 * 2 + 256 = 290. A track of -1 adds 0.
    // The parts can be told apart only while the state and the track + 1 both stay below 16.
    return (int)recorder.getState() + 16 * (recorder.getRecordTrack() + 1) + (recorder.isLoopEnabled() ? 256 : 0);
}

// Opens a module at the front panel or circuit level, selecting it if necessary. Ids that are
// unknown or belong to something that is not a device are ignored, and so is a request for what is
// already open.
void AmpSimEditor::openDevice (const juce::String& moduleId, bool circuit)
{
    auto& chain = *processor.getChain();
    auto* module = chain.findModule (moduleId);
    if (module == nullptr || !isDevice (*module))
        return;
    // Has to go before any rebuild, because rebuildDetail returns early while a builder exists.
    if (builder != nullptr)
        builder.reset();
    const bool sameSelected = chain.getSelectedModuleId() == moduleId;
    const int target = circuit ? circuitLevel : deviceLevel;
    if (view == target && sameSelected && (!circuit || circuitView != nullptr))
        return;
    const int before = view;
    // Works because the levels are numbered from the outside in. A change to another device at the
    // same level counts as zooming out.
    const bool zoomIn = view < target;
    changeLevel (
        zoomIn,
        [this, before, zoomIn, moduleId]
        {
            // From the rig the zoom starts at the module's place in the signal path; in the other
            // cases it is centred on the device's own face or panel.
            if (before == rigLevel && zoomIn)
                return moduleBoundsInSignalPath (moduleId);
            return deviceBoundsInEditor();
        },
        [this, target, sameSelected, moduleId]
        {
            auto& rig = *processor.getChain();
            // Set before the selection changes, since the chain's selection callback rebuilds the
            // detail and must find the new level.
            view = target;
            if (!sameSelected)
                rig.selectChainItem (moduleId);
            // The circuit view lives only at the circuit level. It is kept if it already shows
            // this module; otherwise the old one is destroyed before the new one is built, so two
            // never exist together.
            if (target == deviceLevel)
                destroyCircuitView();
            else if (circuitView == nullptr || circuitView->getModuleId() != moduleId)
            {
                circuitView.reset();
                circuitView = std::make_unique<CircuitView> (processor, moduleId);
                wireCircuitView();
                content.addAndMakeVisible (*circuitView);
            }
            // With the room shown, the change of level changes what has to be built. The second
            // case follows a builder, which left no detail behind. After a new selection the
            // chain's callback has done the rebuilding, so visibility is enough.
            if (roomShown || (sameSelected && faceView == nullptr && detailView == nullptr))
                rebuildDetail();
            else
                applyView();
        });
}

void AmpSimEditor::wireCircuitView()
{
    circuitView->onSelectionChanged = [this] { updateTrail(); };
    circuitView->onSavePreset = [this] { header.getPresetBar().beginSave(); };
    // This and the zoom-out callback are posted because both can destroy the circuit view that
    // calls them; the other two leave it alive and run directly.
    circuitView->onOpenBoard = [this] { postToEditor (this, [] (AmpSimEditor& e) { e.openAmpBuilder(); }); };
    circuitView->onZoomOutAtMinimum = [this]
    {
        postToEditor (this,
                      [] (AmpSimEditor& e)
                      {
                          // The level may have changed between posting and running, for example
                          // when the wheel posted several calls, so it is checked again.
                          if (e.view == circuitLevel)
                              e.stepBackFromCircuit();
                      });
    };
}

void AmpSimEditor::destroyCircuitView() { circuitView.reset(); }

// Runs apply between two snapshots of the viewport area and starts the zoom from one to the other.
// focus gives the area the zoom aims at, in the editor's coordinates.
void AmpSimEditor::changeLevel (bool zoomIn, std::function<juce::Rectangle<int>()> focus, std::function<void()> apply)
{
    // With no window on screen or no width there is nothing to picture, so the change happens at
    // once and focus is not called.
    if (!((isShowing() || transitionsWithoutWindow) && viewport.getWidth() > 0))
    {
        apply();
        return;
    }
    // Ended before the first snapshot, because the transition is a child of the editor and would
    // otherwise appear in the picture.
    zoomTransition.finish();
    const auto before = createComponentSnapshot (viewport.getBounds().getIntersection (getLocalBounds()), true, 1.0f);
    juce::Rectangle<int> focusArea;
    // Zooming in, the target is measured in the old layout, before apply hides it. Zooming out, it
    // is measured afterwards, because the signal path is only laid out at the rig level.
    if (zoomIn)
        focusArea = focus();
    apply();
    const auto after = createComponentSnapshot (viewport.getBounds().getIntersection (getLocalBounds()), true, 1.0f);
    if (!zoomIn)
        focusArea = focus();
    zoomTransition.start (before, after, viewport.getBounds(), focusArea, zoomIn);
}

void AmpSimEditor::showRig()
{
    if (view == rigLevel)
        return;
    // Read before the change, so the zoom returns to the device that was open.
    const auto selected = processor.getChain()->getSelectedModuleId();
    changeLevel (
        false, [this, selected] { return moduleBoundsInSignalPath (selected); },
        [this]
        {
            view = rigLevel;
            destroyCircuitView();
            if (roomShown)
                rebuildDetail();
            else
                applyView();
        });
}

// Returns editor coordinates, or an empty rectangle if the module has no place in the current
// presentation.
juce::Rectangle<int> AmpSimEditor::moduleBoundsInSignalPath (const juce::String& moduleId) const
{
    if (roomShown && roomPanel != nullptr)
    {
        // The room gives no position for a single module, so a 200 by 120 box around its centre
        // stands for it. A panel at (88, 100) sized 800 by 400 gives a box at (388, 240).
        const auto b = roomPanel->getBounds();
        return { b.getX() + b.getWidth() / 2 - 100, b.getY() + b.getHeight() / 2 - 60, 200, 120 };
    }
    if (routingShown)
    {
        const auto r = routingView.getModuleBounds (moduleId);
        if (r.getWidth() < 1 || r.getHeight() < 1)
            return {};
        // The graph answers in its own coordinates; as a direct child of the editor, its position
        // is all that has to be added.
        return r + routingView.getPosition();
    }
    if (auto* tile = chainView.getTile (moduleId))
        return getLocalArea (tile, tile->getLocalBounds());
    return {};
}

juce::Rectangle<int> AmpSimEditor::deviceBoundsInEditor() const
{
    if (faceView != nullptr)
        return getLocalArea (faceView.get(), faceView->getLocalBounds());
    if (detailView != nullptr)
        return getLocalArea (detailView.get(), detailView->getLocalBounds());
    return {};
}

// Index 0 leads to the rig, 1 to the front panel, 2 clears the circuit's selection and 3 selects
// the current section again. Other values do nothing.
void AmpSimEditor::navigate (int index)
{
    switch (index)
    {
        case 0: showRig(); break;
        case 1: openDevice (processor.getChain()->getSelectedModuleId(), false); break;
        case 2:
            if (circuitView != nullptr)
                circuitView->clearSelection();
            break;
        case 3:
            if (circuitView != nullptr)
                circuitView->selectSection (circuitView->getSelectedSection());
            break;
        default: break;
    }
}

// Writes the device bar's path, for example model name, Circuit, section, component. An amp goes
// by its selected model, another module by the title of its open circuit if there is one, and
// otherwise by its own name.
void AmpSimEditor::updateTrail()
{
    auto* module = selectedModule();
    if (module == nullptr)
        return;
    juce::StringArray trail;
    juce::String name = module->getInfo().name;
    if (auto* amp = dynamic_cast<AmpModule*> (module))
    {
        if (auto* model = selectedModelOf (*amp))
            name = model->name;
    }
    else if (circuitView != nullptr && circuitView->getDescription().title.isNotEmpty())
        name = circuitView->getDescription().title;
    trail.add (name);
    if (view == circuitLevel && circuitView != nullptr)
    {
        trail.add (circuitView->isElectrical() ? TRANS ("Circuit") : TRANS ("Function blocks"));
        const auto section = circuitView->getSelectedSectionTitle();
        // Added even when empty; the component follows only when a section is selected.
        trail.add (section);
        if (section.isNotEmpty())
            trail.add (circuitView->getSelectedComponentName());
    }
    else if (view == deviceLevel)
        trail.add (TRANS ("Front panel"));
    deviceBar.setTrail (trail);
    deviceBar.setCircuitShown (view == circuitLevel);
}

void AmpSimEditor::destroyDetail()
{
    devicePanel.reset();
    studioPanel.reset();
    faceView.reset();
    detailView.reset();
}

// Destroys and recreates all views of the selected device, so pointers obtained from the getters
// do not survive it. With no module selected the detail stays empty.
void AmpSimEditor::rebuildDetail()
{
    // The builder occupies the detail area, so only the row is refreshed. closeBuilder calls this
    // again once the builder is gone.
    if (builder != nullptr)
    {
        chainView.refresh();
        return;
    }
    destroyDetail();
    auto& parameters = processor.getParameterState();
    if (auto* module = selectedModule())
    {
        // The room already shows the device, so inside it neither a face nor a separate 3D panel
        // is made; the parameter panel still is.
        const bool room = inRoom();
        const bool threeD = !room && ui3d::ViewSettings::isEnabled() && environmentAllows3d();
        plugins::ui::FaceDescription face;
        if (auto* amp = dynamic_cast<AmpModule*> (module))
        {
            if (auto* model = selectedModelOf (*amp))
            {
                face = ampFace (*model, module->getInfo().id);
                if (threeD)
                    devicePanel = std::make_unique<ui3d::DevicePanel> (parameters, *assets, model, face);
            }
        }
        else if (auto* cab = dynamic_cast<CabModule*> (module))
        {
            if (threeD)
            {
                studioPanel = std::make_unique<ui3d::StudioPanel> (parameters, *assets, *cab);
                // Posted because checkStudioPanel may destroy the very panel that reports.
                studioPanel->onViewStateChanged = [this]
                { postToEditor (this, [] (AmpSimEditor& e) { e.checkStudioPanel(); }); };
                content.addAndMakeVisible (*studioPanel);
            }
        }
        else if (const auto type = module->getInfo().type;
                 type == ModuleInfo::Type::effect || type == ModuleInfo::Type::postEffect)
            face = pedalFace (*assets, *module, parameters);

        if (face.assetId.isNotEmpty() && !(room && devicePanel == nullptr))
        {
            if (devicePanel == nullptr && threeD && dynamic_cast<AmpModule*> (module) == nullptr)
            {
                // Devices other than amps have no model to pass on. If no 3D panel could be built
                // for this face, it is dropped and the flat face stands alone.
                devicePanel = std::make_unique<ui3d::DevicePanel> (parameters, *assets, nullptr, face);
                if (!devicePanel->built)
                    devicePanel.reset();
            }
            if (devicePanel != nullptr)
            {
                devicePanel->onViewStateChanged = [this]
                { postToEditor (this, [] (AmpSimEditor& e) { e.checkDevicePanel(); }); };
                content.addAndMakeVisible (*devicePanel);
            }
            if (!room)
            {
                // Made even beside a 3D panel, as the picture while that loads or after it fails.
                // Being added later, it lies in front until applyView hides it.
                faceView = std::make_unique<plugins::ui::DeviceFaceView> (parameters, *assets, face);
                content.addAndMakeVisible (*faceView);
            }
        }
        // The order matters: the description is completed first, then its builder button is wired,
        // and only then is it moved into the PanelView. Afterwards panel is no longer usable.
        auto panel = module->describe();
        addModuleViews (*module, panel, parameters);
        const auto& id = module->getInfo().id;
        // The first amplifier's button opens its circuit, the custom pedal's the Effect Builder.
        if (id == "amp" && dynamic_cast<AmpModule*> (module) != nullptr)
            wireBuilderButton (panel, [this] { openDevice ("amp", true); });
        else if (id == "custom-pedal" && dynamic_cast<CustomPedalModule*> (module) != nullptr)
            wireBuilderButton (panel, [this] { openPedalBuilder(); });
        detailView = std::make_unique<plugins::ui::PanelView> (parameters, std::move (panel));
        detailView->setJustified (true);
        content.addAndMakeVisible (*detailView);
    }
    chainView.refresh();
    applyView();
}

// Runs after the 3D view reports a change. A failed panel is dropped, and applyView then brings
// back the flat face; with a ready one it hides the face.
void AmpSimEditor::checkDevicePanel()
{
    if (devicePanel != nullptr && devicePanel->getView().hasFailed())
        devicePanel.reset();
    applyView();
}

void AmpSimEditor::checkStudioPanel()
{
    if (studioPanel != nullptr && studioPanel->getView().hasFailed())
        studioPanel.reset();
    applyView();
}

// Derives every view's visibility from the level and from which views exist, so it can be repeated
// freely. It builds nothing.
void AmpSimEditor::applyView()
{
    auto* module = selectedModule();
    // The outer levels need a device that can be opened. Without one the editor falls back to the
    // rig and calls itself once more; that second call cannot get here again, as view is now
    // rigLevel.
    if (view != rigLevel && (module == nullptr || !isDevice (*module)))
    {
        view = rigLevel;
        destroyCircuitView();
        applyView();
        return;
    }
    if (view == rigLevel)
    {
        roomButton.setVisible (environmentAllows3d());
        rowButton.setVisible (true);
        nodesButton.setVisible (true);
        updateSignalPathView();
        deviceBar.setVisible (false);
        openDeviceButton.setVisible (builder == nullptr && module != nullptr && isDevice (*module));
    }
    else
    {
        for (auto* button : { &roomButton, &rowButton, &nodesButton })
            button->setVisible (false);
        updateSignalPathView();
        deviceBar.setVisible (true);
        openDeviceButton.setVisible (false);
    }
    openDeviceButton.setButtonText (opensCircuitDirectly() ? TRANS ("Look inside") : TRANS ("Open device"));
    if (faceView != nullptr)
        faceView->setVisible (view != circuitLevel && !shows3d());
    if (devicePanel != nullptr)
        devicePanel->setVisible (view != circuitLevel);
    if (studioPanel != nullptr)
    {
        studioPanel->setVisible (view != circuitLevel);
        const bool running = showsStudio();
        // Until it runs, the studio panel stays technically visible but fully transparent, behind
        // the others and closed to the mouse, so the controls in its place can be used.
        studioPanel->setAlpha (running ? 1.0f : 0.0f);
        studioPanel->setInterceptsMouseClicks (running, running);
        if (!running)
            studioPanel->toBack();
    }
    // Offered only for devices with a 3D counterpart to switch to: those with a flat face, and
    // cabs, which have none.
    button3d.setVisible (view != circuitLevel && !inRoom() && builder == nullptr && module != nullptr &&
                         (faceView != nullptr || dynamic_cast<CabModule*> (module) != nullptr) &&
                         environmentAllows3d());
    if (detailView != nullptr)
        detailView->setVisible (true);
    if (circuitView != nullptr)
        circuitView->setVisible (view == circuitLevel);
    updateTrail();
    // Comes after the visibility changes, and the two buttons are raised last because freshly
    // built views were added above them.
    updateSize();
    openDeviceButton.toFront (false);
    button3d.toFront (false);
    // Lets the circuit receive keys at once. JUCE expects a component to be on screen when it
    // takes the focus, hence isShowing.
    if (view == circuitLevel && circuitView != nullptr && isShowing())
        circuitView->grabKeyboardFocus();
}

void AmpSimEditor::openBuilder (std::unique_ptr<BuilderDomain> domain)
{
    // The builder is laid out only at the rig level, so an open device is left first, without a
    // zoom.
    if (view != rigLevel)
    {
        view = rigLevel;
        destroyCircuitView();
        applyView();
    }
    destroyDetail();
    builder.reset();
    builder = std::make_unique<CircuitBuilderView> (processor, std::move (domain), *assets);
    // Posted because closeBuilder destroys the builder that raises this.
    builder->onClose = [this] { postToEditor (this, [] (AmpSimEditor& e) { e.closeBuilder(); }); };
    content.addAndMakeVisible (*builder);
    openDeviceButton.setVisible (false);
    button3d.setVisible (false);
    updateSize();
}

void AmpSimEditor::openAmpBuilder() { openBuilder (makeAmpBuilderDomain (processor)); }

void AmpSimEditor::openPedalBuilder() { openBuilder (makePedalBuilderDomain (processor)); }

void AmpSimEditor::closeBuilder()
{
    // Must come first, or rebuildDetail would see the builder and leave the detail empty.
    builder.reset();
    rebuildDetail();
}

void AmpSimEditor::createRoom()
{
    auto& chain = *processor.getChain();
    // Destroys an earlier room before the new one is constructed; plain assignment would have both
    // alive for a moment.
    roomPanel.reset();
    // The window shows at once with the room's placeholder; the room arrives after it.
    roomPanel = std::make_unique<ui3d::RoomPanel> (chain, processor.getParameterState(), *assets,
                                                   ui3d::RoomPanel::Arrival::afterShowing);
    roomPanel->onSelectModule = [&chain] (const juce::String& id) { chain.selectChainItem (id); };
    // The id is copied into the posted call, since the reference is only good during the callback.
    roomPanel->onLookInside = [this] (const juce::String& id)
    { postToEditor (this, [id] (AmpSimEditor& e) { e.openDevice (id, true); }); };
    // The room reports from its destructor too, when the editor may be half gone: hold the processor.
    roomPanel->onAmpBlown = [&p = processor] (bool blown) { p.setAmpsBlown (blown); };
    roomPanel->onShowRecorder = [this] { recorder.setOpen (true); };
    roomPanel->onRecorderKey = [this] (int key) { recorder.pressKey (key); };
    roomPanel->getRecorderState = [&p = processor] { return packRecorderState (p.getRecorder()); };
    roomPanel->onViewStateChanged = [this] { postToEditor (this, [] (AmpSimEditor& e) { e.checkRoom(); }); };
    // Added hidden, leaving updateSignalPathView to decide when it shows. As the newest child it
    // would cover the zoom and the start card, so both are raised again.
    addChildComponent (*roomPanel);
    zoomTransition.toFront (false);
    startCard.getCard().toFront (false);
}

// When the 3D view has failed, the editor goes back to the row or graph and destroys the room. The
// 3D button can then build a new one.
void AmpSimEditor::checkRoom()
{
    if (roomPanel != nullptr && roomPanel->getView().hasFailed())
        setRoomShown (false);
}
} // namespace nq::ampsim
