#include "nq/ampsim/ui3d/room/RoomPanel.h"

#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/editor/RigIcons.h"
#include "nq/ampsim/ui3d/ViewSettings.h"
#include "nq/ampsim/ui3d/room/RoomParameterDock.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::ampsim::ui3d
{
namespace
{
using plugins::ui3d::Framing;
using plugins::ui3d::OrbitCamera;

/** The camera the panel keeps to return to after a shake, before any was taken. */
OrbitCamera initialCamera()
{
    OrbitCamera camera;
    camera.fieldOfView = 0.5585053f;
    return camera;
}

} // namespace

RoomPanel::RoomPanel (RigChain& rigChain, juce::AudioProcessorValueTreeState& tree, const plugins::ui::AssetLibrary& library, Arrival when)
    : repairButton (TRANS ("Repair"), {}), chain (rigChain), parameters (tree), assets (library), scene (rigChain, tree, library),
      edits (rigChain, tree, scene, [this] (const juce::String& text)
             { showMessage (text); }),
      view (when == Arrival::afterShowing ? plugins::ui3d::SceneView::GlxCheck::afterShowing : plugins::ui3d::SceneView::GlxCheck::atOnce),
      gestures (*this), gear (*this), topButton (TRANS ("Top"), {}), undoButton (TRANS ("Undo"), {}), redoButton (TRANS ("Redo"), {}), removeButton (TRANS ("Remove"), {}), secondAmpButton (TRANS ("2nd amp"), {}), lookInsideButton (TRANS ("Look inside"), {}), namesButton (TRANS ("Names"), {}), savedCamera (initialCamera())
{
    setWantsKeyboardFocus (true);
    addAndMakeVisible (view);
    view.setInteraction (this);
    view.setQuality (ViewSettings::getQuality());
    view.addMouseListener (this, false);

    overlay = std::make_unique<Overlay> (*this);
    addAndMakeVisible (*overlay);
    addAndMakeVisible (browser);

    scene.onChanged = [this] (bool geometry)
    {
        view.setScene (scene.scene, geometry);
        overlay->repaint();
    };
    view.onFrame = [this]
    { overlay->repaint(); };
    view.onStatusChanged = [this]
    {
        overlay->repaint();
        startTimerHz (6);
        if (onViewStateChanged)
            onViewStateChanged();
    };

    setupButton (topButton, TRANS ("Look at the rig from above: the cabling at a glance"), [this]
                 {
                     auto framing = scene.getHomeFraming();
                     framing.height *= 1.5f;
                     framing.yaw = 0.0f;
                     framing.pitch = 1.3962635f;
                     view.showFraming (framing, true); });
    setupButton (namesButton, TRANS ("Show the names of all devices"), [this]
                 {
                     namesShown = namesButton.getToggleState();
                     overlay->repaint(); });
    namesButton.setClickingTogglesState (true);
    namesButton.setToggleState (namesShown, juce::dontSendNotification);
    setupButton (undoButton, TRANS ("Undo the last change to the signal path"), [this]
                 { chain.undoRouting(); });
    setupButton (redoButton, TRANS ("Redo"), [this]
                 { chain.redoRouting(); });
    setupButton (removeButton, TRANS ("Remove the selected device or cable (Del)"), [this]
                 { deleteSelection(); });
    setupButton (secondAmpButton, TRANS ("Second amp: adds a split, a second amp with its own cab and a mixer"), [this]
                 { addSecondAmp (-1); });
    setupButton (lookInsideButton, TRANS ("Look inside the selected device: its circuit"), [this]
                 {
                     const auto* item = itemOrNull (scene.selectedItem);
                     if (item != nullptr && onLookInside && item->moduleId.isNotEmpty())
                         onLookInside (item->moduleId); });

    browser.setCategories ({ TRANS ("Amps"), TRANS ("Cabs"), TRANS ("Effects"), TRANS ("Post FX"), TRANS ("Routing"), TRANS ("Mics"), TRANS ("Rooms"), TRANS ("Speakers") },
                           { rigicons::amp(), rigicons::cab(), rigicons::pedal(), rigicons::rack(), rigicons::routing(), rigicons::microphone(), rigicons::room(), rigicons::speaker() });

    repairButton.setIcon (rigicons::repair());
    setupButton (repairButton, TRANS ("Repair the amp: new tubes, dry chassis"), [this]
                 { repairAmps(); });
    repairButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFB32E2E));
    repairButton.setVisible (false);

    topButton.setIcon (rigicons::fromAbove());
    namesButton.setIcon (rigicons::tag());
    undoButton.setIcon (rigicons::undo());
    redoButton.setIcon (rigicons::redo());
    removeButton.setIcon (rigicons::remove());
    secondAmpButton.setIcon (rigicons::twoAmps());
    lookInsideButton.setIcon (rigicons::inside());

    browser.onCategoryChanged = [this] (int)
    { rebuildBrowser(); };
    browser.onChoose = [this] (const plugins::ui::GearBrowser::Entry& entry)
    { choose (entry, {}, false); };
    browser.onThumbnailNeeded = [this] (const plugins::ui::GearBrowser::Entry& entry)
    { gear.queueThumbnail (entry); };

    if (when == Arrival::atOnce)
        buildRoom();
    else
    {
        arrival = std::make_unique<RoomArrival> (
            scene, [this]
            { return placeholderPainted; },
            [this]
            {
                framesBeforeRoom = view.getFrameCount();
                buildRoom();
                overlay->repaint();
                if (onArrived)
                    onArrived();
            });
        updateButtons();
    }
    startTimerHz (30);
}

bool RoomPanel::isRoomOnScreen() const noexcept
{
    // A frame begun before the scene was handed over may still end after it: wait for the next.
    return hasArrived() && (view.hasFailed() || arrival == nullptr || view.getFrameCount() > framesBeforeRoom + 1);
}

void RoomPanel::buildRoom()
{
    scene.rebuild();
    scene.setDrinksAllowed (ViewSettings::areDrinksAllowed(), signText());
    view.setHomeFraming (scene.getHomeFraming(), scene.getCameraLimits(), true);
    rebuildQuickViews();
    syncSelection();
    updateButtons();
    rebuildBrowser();
    updateButtons();
}

RoomPanel::~RoomPanel()
{
    stopTimer();
    if (onAmpBlown && (reportedBlown || scene.anyBlown()))
        onAmpBlown (false);
    view.setInteraction (nullptr);
    view.removeMouseListener (this);
}

void RoomPanel::setupButton (juce::TextButton& button, const juce::String& tooltip, std::function<void()> action)
{
    button.setTooltip (tooltip);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha (0.45f));
    button.setColour (juce::TextButton::buttonOnColourId, plugins::ui::theme::accent.withAlpha (0.6f));
    button.onClick = std::move (action);
    addAndMakeVisible (button);
}

const RoomScene::Item* RoomPanel::itemOrNull (int index) const
{
    if (index < 0 || index >= (int)scene.items.size())
        return nullptr;
    return scene.items[(size_t)index].get();
}

void RoomPanel::syncSelection()
{
    const auto index = scene.findItemForModule (chain.getSelectedModuleId());
    if (index >= 0 && !(scene.selectedItem == index && scene.selectedCable < 0))
    {
        scene.setSelection (index, -1);
        rebuildBrowser();
    }
}

void RoomPanel::graphChanged()
{
    if (!hasArrived())
        return; // the arriving room is built from the graph as it is when it lands
    scene.rebuild();
    rebuildQuickViews();
    view.setHomeFraming (scene.getHomeFraming(), scene.getCameraLimits(), false);
    syncSelection();
    updateButtons();
    rebuildBrowser();
    updateButtons();
}

void RoomPanel::selectionChanged()
{
    if (!hasArrived())
        return;
    syncSelection();
    updateButtons();
}

void RoomPanel::sceneRebuilt()
{
    rebuildQuickViews();
    view.setHomeFraming (scene.getHomeFraming(), scene.getCameraLimits(), false);
}

void RoomPanel::selectItem (int index)
{
    scene.setSelection (index, -1);
    if (const auto* item = itemOrNull (index))
    {
        const auto category = browser.getCategory();
        if (item->kind == RoomScene::Kind::amp && category != 0)
            browser.setCategory (0);
        else if (item->kind == RoomScene::Kind::cab && category != 1 && category < 5)
            browser.setCategory (1);
        if (item->moduleId.isNotEmpty() && onSelectModule)
            onSelectModule (item->moduleId);
    }
    rebuildBrowser();
    updateButtons();
}

void RoomPanel::focusItem (int index, bool animate)
{
    if (index < 0)
        showViewOf (0, {}, animate);
    else if (const auto* item = itemOrNull (index))
        showViewOf (2, item->moduleId, animate);
    else
        showViewOf (0, {}, animate);
}

void RoomPanel::showMessage (const juce::String& text)
{
    message = text;
    messageActive = 30;
    messageMillisLeft = 5000;
    overlay->repaint();
}

plugins::ui3d::Ray RoomPanel::rayFor (const juce::MouseEvent& event) const
{
    return view.rayAt (event.getEventRelativeTo (const_cast<plugins::ui3d::SceneView*> (&view)).position);
}

void RoomPanel::updateButtons()
{
    auto& undo = chain.getRoutingUndo();
    undoButton.setEnabled (undo.canUndo());
    redoButton.setEnabled (undo.canRedo());

    const auto* selected = itemOrNull (scene.selectedItem);
    const bool cableSelected = scene.selectedCable >= 0 && scene.selectedCable < (int)scene.cables.size();
    removeButton.setEnabled (cableSelected || (selected != nullptr && selected->kind != RoomScene::Kind::input && selected->kind != RoomScene::Kind::output));

    int amps = 0;
    for (const auto& item : scene.items)
        amps += item->kind == RoomScene::Kind::amp ? 1 : 0;
    secondAmpButton.setEnabled (amps == 1);

    const bool blown = scene.anyBlown();
    if (repairButton.isVisible() != blown)
    {
        repairButton.setVisible (blown);
        resized();
    }
    clearStaleBlown();
    updateDock();
    lookInsideButton.setEnabled (selected != nullptr && (selected->kind == RoomScene::Kind::amp || selected->kind == RoomScene::Kind::effect) && selected->moduleId.isNotEmpty());
}

void RoomPanel::reportBlown (bool blown)
{
    reportedBlown = blown;
    if (onAmpBlown)
        onAmpBlown (blown);
}

void RoomPanel::clearStaleBlown()
{
    // A blown amp can leave the room (undo, removal) without a repair; the processor must not stay damaged.
    if (reportedBlown && !scene.anyBlown())
        reportBlown (false);
}

void RoomPanel::updateDock()
{
    const auto* selected = itemOrNull (scene.selectedItem);
    juce::String moduleId;
    if (selected != nullptr && selected->moduleId.isNotEmpty() && (selected->kind == RoomScene::Kind::cab || selected->kind == RoomScene::Kind::mix || selected->kind == RoomScene::Kind::pan))
        moduleId = selected->moduleId;
    if (moduleId != dockModuleId)
    {
        dockModuleId = moduleId;
        dock.reset();
        if (moduleId.isNotEmpty())
        {
            dock = std::make_unique<ParameterDock> (parameters, moduleId, selected->title);
            addAndMakeVisible (*dock);
        }
        resized();
    }
}

void RoomPanel::mouseDown (const juce::MouseEvent&)
{
    if (isShowing())
        grabKeyboardFocus();
}

void RoomPanel::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}

void RoomPanel::resized()
{
    const auto bounds = getLocalBounds();
    const int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const int s = juce::jmin (h, 112);
    browser.setBounds (x, y + h - s, w, s);
    view.setBounds (x, y, w, h - s);
    overlay->setBounds (x, y, w, h - s);

    const int b = juce::jmin (h - s, 34);
    const int bh = juce::jmax (b - 8, 0);
    int usable = juce::jmax (w - 16, 0);

    int left = x + 8;
    for (auto* button : { &topButton, &namesButton })
    {
        const int width = juce::jmin (button->getIdealWidth (bh), usable);
        button->setBounds (left, y + 4, width, bh);
        usable -= width;
        const int gap = juce::jmin (usable, 4);
        usable -= gap;
        left += width + gap;
    }

    const int r = juce::jmin (h - s - b, 26);
    int rowUsable = juce::jmax (w - 16, 0), rowLeft = x + 8;
    for (auto& button : quickButtons)
    {
        const int width = juce::jmin (button->getIdealWidth (juce::jmax (r - 2, 0)), rowUsable);
        button->setBounds (rowLeft, y + b + 1, width, juce::jmax (r - 2, 0));
        rowUsable -= width;
        const int gap = juce::jmin (rowUsable, 4);
        rowUsable -= gap;
        rowLeft += width + gap;
    }

    if (dock != nullptr)
    {
        const int d = 36 + 26 * dock->getNumHeaders() + 25 * dock->getNumParameterRows();
        dock->setBounds (x + w - 270, y + b + r + 4, 262, juce::jmin (d, (h - s - b) - r - 26));
    }

    int right = x + w - 8;
    for (auto* button : { &repairButton, &lookInsideButton, &secondAmpButton, &removeButton, &redoButton, &undoButton })
    {
        if (button == &repairButton && !repairButton.isVisible())
            continue;
        const int width = juce::jmin (button->getIdealWidth (bh), usable);
        button->setBounds (right - width, y + 4, width, bh);
        usable -= width;
        const int gap = juce::jmin (usable, 4);
        usable -= gap;
        right -= width + gap;
    }
}

void RoomPanel::timerCallback()
{
    spinnerPhase += 0.2f;
    if (!hasArrived())
    {
        overlay->repaint();
        return;
    }
    clearStaleBlown();
    makeNextThumbnail();
    if (!view.isReady() && !view.hasFailed())
    {
        overlay->repaint();
        return;
    }
    if (flying)
    {
        fly();
        return;
    }
    const auto intervalMs = getTimerInterval();
    if (scene.anyBlown())
    {
        const auto dt = (float)intervalMs * 0.001f;
        scene.advanceGag (dt);
        shakeTime += dt;
        if (shakeTime > 0.3f && shakeTime < 0.9f)
        {
            auto& random = juce::Random::getSystemRandom();
            auto camera = savedCamera;
            camera.yaw += (random.nextFloat() - 0.5f) * 0.012f;
            camera.pitch += (random.nextFloat() - 0.5f) * 0.008f;
            view.setCamera (camera, false);
            shaking = true;
        }
        else if (shakeTime >= 0.9f && shaking)
        {
            view.setCamera (savedCamera, false);
            shaking = false;
        }
        else if (shakeTime <= 0.3f)
        {
            if (shaking)
            {
                view.setCamera (savedCamera, false);
                shaking = false;
            }
            else
                savedCamera = view.getCamera();
        }
        if (intervalMs > 40)
            startTimerHz (30);
    }
    else if (intervalMs <= 99)
        startTimerHz (6);

    if (getRecorderState)
    {
        const auto c = getRecorderState();
        scene.setRecorderState (c & 15, ((c >> 4) & 15) - 1, ((c >> 8) & 1) != 0);
    }
    if (gestures.getPressedControl() < 0 && scene.refresh())
    {
        rebuildQuickViews();
        view.setHomeFraming (scene.getHomeFraming(), scene.getCameraLimits(), false);
        rebuildBrowser();
    }
    messageMillisLeft -= intervalMs;
    if (messageActive > 0 && messageMillisLeft <= 0)
    {
        messageActive = 0;
        message.clear();
        overlay->repaint();
    }
}

void RoomPanel::simulateDrag (juce::Point<float> from, juce::Point<float> to)
{
    const int id = controlAt (view.rayAt (from));
    if (id < 0)
        return;
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto make = [&] (juce::Point<float> at, bool dragged)
    {
        return juce::MouseEvent (source, at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &view, &view,
                                 juce::Time::getCurrentTime(), from, juce::Time::getCurrentTime(), 1, dragged);
    };
    controlPressed (id, make (from, false));
    for (auto t : { 0.25f, 0.5f, 0.75f, 1.0f })
        controlDragged (id, make (from + (to - from) * t, true));
    controlReleased (id, make (to, true));
}
bool RoomPanel::isRowKind (RoomScene::Kind kind)
{
    return kind == RoomScene::Kind::effect || kind == RoomScene::Kind::split || kind == RoomScene::Kind::mix || kind == RoomScene::Kind::pan;
}
} // namespace nq::ampsim::ui3d
