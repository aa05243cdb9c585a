/*
 * Keeps the 3D room, its camera and the controls around it in step with the rig. Changes arrive
 * through graphChanged and selectionChanged, through selectItem, or from the timer's
 * scene.refresh; scene.onChanged hands the composed scene to the view. Quick views, home framing,
 * browser and buttons are derived from the scene, so scene.rebuild has to come before them. One
 * timer drives spinner, previews, flight, the blown-amp animation and the message, and changes its
 * rate to suit. reportedBlown remembers what onAmpBlown was last told.
 */
#include "nq/ampsim/ui3d/room/RoomPanel.h"

#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/editor/RigIcons.h"
#include "nq/ampsim/ui3d/ViewSettings.h"
#include "nq/ampsim/ui3d/room/RoomParameterDock.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::ampsim::ui3d
{
RoomPanel::RoomPanel (RigChain& rigChain, juce::AudioProcessorValueTreeState& tree,
                      const plugins::ui::AssetLibrary& library, Arrival when)
    : chain (rigChain), parameters (tree), assets (library), scene (rigChain, tree, library),
      edits (rigChain, tree, scene, [this] (const juce::String& text) { showMessage (text); }),
      view (when == Arrival::afterShowing ? plugins::ui3d::SceneView::GlxCheck::afterShowing
                                          : plugins::ui3d::SceneView::GlxCheck::atOnce),
      quickViews (*this, [this] (int index) { showQuickView (index, true); }), cameraMoves (scene, view),
      gestures (*this), gear (*this)
{
    setWantsKeyboardFocus (true);
    addAndMakeVisible (view);
    view.setInteraction (this);
    view.setQuality (ViewSettings::getQuality());
    view.addMouseListener (this, false);

    // Added after the view so that it lies on top of it, and created before the callbacks below,
    // which use it unchecked.
    overlay = std::make_unique<Overlay> (*this);
    addAndMakeVisible (*overlay);
    addAndMakeVisible (browser);

    // Set before buildRoom can run, so that changes made by the first build already reach the
    // view.
    scene.onChanged = [this] (bool geometry)
    {
        view.setScene (scene.getComposed(), geometry);
        overlay->repaint();
    };
    view.onFrame = [this] { overlay->repaint(); };
    view.onStatusChanged = [this]
    {
        overlay->repaint();
        startTimerHz (6);
        if (onViewStateChanged)
            onViewStateChanged();
    };

    setupButton (topBar.getTopButton(), TRANS ("Look at the rig from above: the cabling at a glance"),
                 [this]
                 {
                     // Works on a copy of the home framing, which itself stays as it is. The pitch
                     // is 80 degrees in radians.
                     auto framing = scene.getHomeFraming();
                     framing.height *= 1.5f;
                     framing.yaw = 0.0f;
                     framing.pitch = 1.3962635f;
                     view.showFraming (framing, true);
                 });
    setupButton (topBar.getNamesButton(), TRANS ("Show the names of all devices"),
                 [this]
                 {
                     // JUCE flips the toggle before it calls onClick, so this reads the new state.
                     namesShown = topBar.getNamesButton().getToggleState();
                     overlay->repaint();
                 });
    topBar.getNamesButton().setClickingTogglesState (true);
    topBar.getNamesButton().setToggleState (namesShown, juce::dontSendNotification);
    setupButton (topBar.getUndoButton(), TRANS ("Undo the last change to the signal path"),
                 [this] { chain.undoRouting(); });
    setupButton (topBar.getRedoButton(), TRANS ("Redo"), [this] { chain.redoRouting(); });
    setupButton (topBar.getRemoveButton(), TRANS ("Remove the selected device or cable (Del)"),
                 [this] { deleteSelection(); });
    setupButton (topBar.getSecondAmpButton(),
                 TRANS ("Second amp: adds a split, a second amp with its own cab and a mixer"),
                 [this] { addSecondAmp (-1); });
    setupButton (topBar.getLookInsideButton(), TRANS ("Look inside the selected device: its circuit"),
                 [this]
                 {
                     const auto* item = itemOrNull (scene.getSelectedItem());
                     if (item != nullptr && onLookInside && item->moduleId.isNotEmpty())
                         onLookInside (item->moduleId);
                 });

    // Names and icons pair up by position, and selectItem relies on the order: 0 is amps, 1 is
    // cabs, and 5 and up are mics, rooms and speakers.
    browser.setCategories ({ TRANS ("Amps"), TRANS ("Cabs"), TRANS ("Effects"), TRANS ("Post FX"), TRANS ("Routing"),
                             TRANS ("Mics"), TRANS ("Rooms"), TRANS ("Speakers") },
                           { rigicons::amp(), rigicons::cab(), rigicons::pedal(), rigicons::rack(), rigicons::routing(),
                             rigicons::microphone(), rigicons::room(), rigicons::speaker() });

    // The red and the hiding must follow setupButton, which paints the button black and makes it
    // visible.
    auto& repairButton = topBar.getRepairButton();
    setupButton (repairButton, TRANS ("Repair the amp: new tubes, dry chassis"), [this] { repairAmps(); });
    repairButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFB32E2E));
    repairButton.setVisible (false);

    browser.onCategoryChanged = [this] (int) { rebuildBrowser(); };
    browser.onChoose = [this] (const plugins::ui::GearBrowser::Entry& entry) { choose (entry, {}, false); };
    browser.onThumbnailNeeded = [this] (const plugins::ui::GearBrowser::Entry& entry) { gear.queueThumbnail (entry); };

    if (when == Arrival::atOnce)
        buildRoom();
    else
    {
        arrival = std::make_unique<RoomArrival> (
            scene, [this] { return placeholderPainted; },
            [this]
            {
                // Read before the scene is handed over, so that isRoomOnScreen can tell later
                // frames from those of the empty view.
                framesBeforeRoom = view.getFrameCount();
                buildRoom();
                overlay->repaint();
                if (onArrived)
                    onArrived();
            });
        // buildRoom has not run yet, so the buttons get their first state here.
        updateButtons();
    }
    startTimerHz (30);
}

// With framesBeforeRoom at 12, a count of 13 may be the frame already under way, so the answer
// turns true at 14. A failed view counts as shown because no frame would come, and a room built in
// the constructor counts at once.
bool RoomPanel::isRoomOnScreen() const noexcept
{
    // A frame begun before the scene was handed over may still end after it: wait for the next.
    return hasArrived() && (view.hasFailed() || arrival == nullptr || view.getFrameCount() > framesBeforeRoom + 1);
}

// Framing, quick views, selection and buttons all read the scene, so the rebuild and the drinks
// setting come first.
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

// Takes back a reported blown amp so that the processor is not left damaged; whatever onAmpBlown
// captures must therefore still be alive here. The view is declared before gestures and gear and
// so outlives them, which is why it has to let go of the panel first.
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

// Takes -1 or an index past the end and returns null, so callers can pass getSelectedItem()
// unchecked but must test the result.
const RoomScene::Item* RoomPanel::itemOrNull (int index) const
{
    const auto& items = scene.getItems();
    if (index < 0 || index >= (int)items.size())
        return nullptr;
    return items[(size_t)index].get();
}

// Carries the chain's selection into the room without calling onSelectModule, so it starts no
// loop. A module with no item leaves the room's selection alone; a selected cable gives way to the
// item.
void RoomPanel::syncSelection()
{
    const auto index = scene.findItemForModule (chain.getSelectedModuleId());
    if (index >= 0 && !(scene.getSelectedItem() == index && scene.getSelectedCable() < 0))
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
    // Nothing is lost by returning: buildRoom reads the chain's selection when the room lands.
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

// The scene's selection is set before onSelectModule runs, so if the owner answers with
// selectionChanged, syncSelection finds the item already selected and stops.
void RoomPanel::selectItem (int index)
{
    scene.setSelection (index, -1);
    if (const auto* item = itemOrNull (index))
    {
        // An amp brings up its own category from any other. A cab does so from 0 to 4: with
        // effects (2) open the browser moves to cabs (1), but with mics (5) open it stays, as
        // categories 5 to 7 are left in place.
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

// A negative index and one past the end both lead to view type 0 without a module; a real item
// gives type 2 with its module id.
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
    message.show (text);
    overlay->repaint();
}

// The event may come from another component, so its position is first converted to the view's
// coordinates. The cast is needed because getEventRelativeTo takes a non-const pointer.
plugins::ui3d::Ray RoomPanel::rayFor (const juce::MouseEvent& event) const
{
    return view.rayAt (event.getEventRelativeTo (const_cast<plugins::ui3d::SceneView*> (&view)).position);
}

// Brings everything that depends on selection or blown state up to date, including the dock, so it
// is called after each change to either.
void RoomPanel::updateButtons()
{
    auto& undo = chain.getRoutingUndo();
    const auto* selected = itemOrNull (scene.getSelectedItem());
    const bool cableSelected =
        scene.getSelectedCable() >= 0 && scene.getSelectedCable() < (int)scene.getCables().size();
    int amps = 0;
    for (const auto& item : scene.getItems())
        amps += item->kind == RoomScene::Kind::amp ? 1 : 0;
    const bool lookInside = selected != nullptr &&
                            (selected->kind == RoomScene::Kind::amp || selected->kind == RoomScene::Kind::effect) &&
                            selected->moduleId.isNotEmpty();
    // Input and output do not count as removable, and a second amp is offered while exactly one
    // amp stands in the room.
    topBar.update (undo.canUndo(), undo.canRedo(),
                   cableSelected || (selected != nullptr && selected->kind != RoomScene::Kind::input &&
                                     selected->kind != RoomScene::Kind::output),
                   amps == 1, lookInside);
    if (topBar.showRepair (scene.anyBlown()))
        resized();
    clearStaleBlown();
    updateDock();
}

// The flag changes before the callback runs, so a call that comes back into clearStaleBlown sees
// the new state.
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
    const auto* selected = itemOrNull (scene.getSelectedItem());
    juce::String moduleId;
    if (selected != nullptr && selected->moduleId.isNotEmpty() &&
        (selected->kind == RoomScene::Kind::cab || selected->kind == RoomScene::Kind::mix ||
         selected->kind == RoomScene::Kind::pan))
        moduleId = selected->moduleId;
    // Comparing ids keeps the open dock, and any drag on it, alive through repeated updates. When
    // the module changes, the old dock goes first and resized places the new one.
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

// The panel also listens to the view's mouse events, so a click in the room brings the keyboard
// here for delete, undo and flight. JUCE expects a component to be showing when it grabs focus.
void RoomPanel::mouseDown (const juce::MouseEvent&)
{
    if (isShowing())
        grabKeyboardFocus();
}

// Left empty to stop JUCE's default, which passes the wheel on to the parent component.
void RoomPanel::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}

// At 1000 x 600 the browser takes the bottom 112, the view and overlay share the 488 above, the
// top bar is 34 high and the quick views 26. Each jmin caps a height at what is left, so a very
// low panel gives zero heights rather than negative ones.
void RoomPanel::resized()
{
    const auto bounds = getLocalBounds();
    const int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const int s = juce::jmin (h, 112);
    browser.setBounds (x, y + h - s, w, s);
    view.setBounds (x, y, w, h - s);
    overlay->setBounds (x, y, w, h - s);

    const int b = juce::jmin (h - s, 34);
    topBar.layOut (bounds, b);

    const int r = juce::jmin (h - s - b, 26);
    quickViews.layOut (x + 8, y + b + 1, w - 16, r);

    if (dock != nullptr)
    {
        // Two headers and six rows give 36 + 52 + 150 = 238; in a 600 high panel the limit is 488
        // - 34 - 26 - 26 = 402, so all of it fits.
        const int d = 36 + 26 * dock->getNumHeaders() + 25 * dock->getNumParameterRows();
        dock->setBounds (x + w - 270, y + b + r + 4, 262, juce::jmin (d, (h - s - b) - r - 26));
    }
}

// Each early return holds back the later steps: no scene work before arrival, and no refresh or
// message countdown while the view starts or the camera flies. Previews are still made during both
// of the latter.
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
    if (cameraMoves.isFlying())
    {
        fly();
        return;
    }
    // Read before the rate may change, as this is the interval that the animation and the message
    // count. 6 Hz gives 166 ms and 30 Hz gives 33 ms.
    const auto intervalMs = getTimerInterval();
    if (scene.anyBlown())
    {
        const auto dt = (float)intervalMs * 0.001f;
        scene.advanceGag (dt);
        cameraMoves.shake (dt);
        // Raises a 166 ms timer to 30 Hz and leaves a 33 ms one running. The 99 below works the
        // other way, so the timer is not restarted on every tick.
        if (intervalMs > 40)
            startTimerHz (30);
    }
    else if (intervalMs <= 99)
        startTimerHz (6);

    if (getRecorderState)
    {
        // Three values packed in one int: bits 0 to 3, bits 4 to 7 less one, and bit 8 as a flag.
        // 0x132 gives 2, 2 and true; a zero in the middle field gives -1.
        const auto c = getRecorderState();
        scene.setRecorderState (c & 15, ((c >> 4) & 15) - 1, ((c >> 8) & 1) != 0);
    }
    // The pressed control is tested first, so refresh is not called during a drag and cannot
    // change the scene under it.
    if (gestures.getPressedControl() < 0 && scene.refresh())
    {
        rebuildQuickViews();
        view.setHomeFraming (scene.getHomeFraming(), scene.getCameraLimits(), false);
        rebuildBrowser();
    }
    if (message.elapse (intervalMs))
        overlay->repaint();
}

// Both points are in the view's coordinates. A drag from x 100 to 200 presses at 100, moves to
// 125, 150, 175 and 200, then releases at 200. The control found at the start gets every call,
// even when the pointer leaves it; with no control there, nothing happens.
void RoomPanel::simulateDrag (juce::Point<float> from, juce::Point<float> to)
{
    const int id = controlAt (view.rayAt (from));
    if (id < 0)
        return;
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto make = [&] (juce::Point<float> at, bool dragged)
    {
        return juce::MouseEvent (source, at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &view, &view, juce::Time::getCurrentTime(), from, juce::Time::getCurrentTime(), 1,
                                 dragged);
    };
    controlPressed (id, make (from, false));
    for (auto t : { 0.25f, 0.5f, 0.75f, 1.0f })
        controlDragged (id, make (from + (to - from) * t, true));
    controlReleased (id, make (to, true));
}
} // namespace nq::ampsim::ui3d
